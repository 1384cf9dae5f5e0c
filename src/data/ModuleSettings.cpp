#include "data/ModuleSettings.h"

#include "data/ProgramFolder.h"
#include "platform/text/Numbers.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace data {

namespace {
// "1", "S", "SIM", "Y", "YES" or "TRUE", in any case.
bool isOn(const std::string& value) {
    for (const char* on : {"1", "S", "SIM", "Y", "YES", "TRUE"})
        if (strcasecmp(value.c_str(), on) == 0)
            return true;
    return false;
}
}  // namespace

std::string ModuleSettings::path() {
    if (const char* env = std::getenv("PRECIFICACAO_MODULE_SETTINGS"); env && *env)
        return env;
    return (programFolder() / "modulo.conf").string();
}

ModuleSettings ModuleSettings::load() { return loadFile(path()); }

ModuleSettings ModuleSettings::loadFile(const std::string& file) {
    ModuleSettings s;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return s;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string name = text::trim(line.substr(0, eq));
        const std::string value = text::trim(line.substr(eq + 1));
        if (strcasecmp(name.c_str(), "ROLE PASSWORD") == 0)
            s.rolePassword = value;
        else if (strcasecmp(name.c_str(), "COMMIT PER BLOCK") == 0)
            s.commitPerBlock = isOn(value);
    }
    return s;
}

db::CommitPolicy ModuleSettings::commitPolicy() const {
    db::CommitPolicy policy;
    policy.grouped = !commitPerBlock;
    return policy;
}

void checkRolePassword(const std::string& password) {
    if (password.empty())
        throw ConfigurationError("A senha do papel KALDO_USER não está configurada (ROLE PASSWORD em " +
                                 ModuleSettings::path() + ").");
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    bool ok = password.size() <= 30 && isLetter(password[0]);
    for (char c : password)
        if (!(isLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#'))
            ok = false;
    if (!ok)
        throw ConfigurationError(
            "A senha do papel KALDO_USER configurada não é um identificador válido: use letras, dígitos, "
            "'_', '$' ou '#', começando por letra, com no máximo 30 caracteres.");
}

}  // namespace data
