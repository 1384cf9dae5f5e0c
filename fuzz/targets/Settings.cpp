// The settings texts: the host's connection settings and the module's own
// file (written to a temporary file and read back).
#include "FuzzTargets.h"

#include "data/HostSettings.h"
#include "data/ModuleSettings.h"
#include "platform/text/Numbers.h"

#include <unistd.h>

#include <fstream>

namespace fuzz {

std::string settings(std::string_view input) {
    const data::HostSettings s = data::parseHostSettings(input);
    std::string out = s.serverName + "|" + s.userName + "|" + s.password + "|" + s.defaultCompany + "|" +
                      text::formatNumberInvariant(data::companyFromSetting(s.defaultCompany));
    const std::string file = "/tmp/prec-fuzz-settings-" + std::to_string(getpid()) + ".conf";
    {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    const data::ModuleSettings module = data::ModuleSettings::loadFile(file);
    unlink(file.c_str());
    try {
        data::checkRolePassword(module.rolePassword);
        out += "|role password accepted";
    } catch (const data::ConfigurationError&) {
        out += "|role password refused";   // the message names this program's folder
    }
    return out;
}

}  // namespace fuzz
