#pragma once
// The module's own setting: the password of the database role KALDO_USER.
// It lives in a settings file, never in the code, and is never logged or
// shown. The file is named by the environment variable
// PRECIFICACAO_MODULE_SETTINGS, else "modulo.conf" beside the host program,
// and holds a line "ROLE PASSWORD=<password>".
#include <stdexcept>
#include <string>

namespace data {

struct ModuleSettings {
    std::string rolePassword;

    // Reads the file named above. A missing file or a missing entry leaves
    // rolePassword empty (the connection setup then refuses to connect).
    static ModuleSettings load();
    static ModuleSettings loadFile(const std::string& path);
    // Where load() looks.
    static std::string path();
};

// Throws data::ConfigurationError unless `password` can stand unquoted in
// "SET ROLE ... IDENTIFIED BY": a letter, then letters, digits, '_', '$' or
// '#', at most 30 characters. The message never contains the password.
void checkRolePassword(const std::string& password);

class ConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace data
