#include "CliConnection.h"

#include "Command.h"
#include "data/ModuleSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace cli {

data::TGlobal_Library& connect(const std::string& settingsFile) {
    std::ifstream in(settingsFile, std::ios::binary);
    if (!in)
        throw UsageError("cannot read settings file '" + settingsFile + "'");
    std::stringstream text;
    text << in.rdbuf();
    const data::HostSettings settings = data::parseHostSettings(text.str());
    if (settings.serverName.empty())
        throw UsageError("settings file '" + settingsFile + "' has no SERVER NAME line");

    const char* env = std::getenv("PRECIFICACAO_MODULE_SETTINGS");
    const std::string moduleSettings = env && *env
        ? std::string(env)
        : (std::filesystem::path(settingsFile).parent_path() / "modulo.conf").string();

    static std::unique_ptr<data::TGlobal_Library> library;
    if (!library) {
        library = std::make_unique<data::TGlobal_Library>();
        data::Global_Library = library.get();
    }
    library->useSettings(data::ModuleSettings::loadFile(moduleSettings));
    library->Connect(settings);
    return *library;
}

}  // namespace cli
