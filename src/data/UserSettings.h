#pragma once
// What the module remembers for each database user between sessions (the
// screen's rounding rule and margin limits): one settings file beside the
// module's own settings (modulo.conf), one section per database user. The
// file is named by the environment variable PRECIFICACAO_USER_SETTINGS, else
// "preferencias.conf" in the folder of ModuleSettings::path().
//
// Per database user because that is who the module knows as the analyst: the
// history records the database user, and an ERP workstation is often shared
// by several analysts under one system login (and one analyst works from
// several workstations, all reading the same program folder). Nothing of it
// goes to the host's database.
#include <optional>
#include <string>

namespace data {

class UserSettings {
public:
    // The settings of `user` (compared without regard to case and blanks, as
    // the server compares user names) in the file at `path`.
    UserSettings(std::string path, const std::string& user);

    // The file the module uses (see above).
    static std::string path();

    const std::string& user() const { return user_; }

    // The value stored under `key` ("group/name"), or nullopt.
    std::optional<std::string> value(const std::string& key) const;
    // Stores the values given at once (an empty optional removes the key)
    // and writes the file, other users' sections untouched. Throws
    // ConfigurationError when the file cannot be written.
    void store(const std::initializer_list<std::pair<std::string, std::optional<std::string>>>& values);

private:
    std::string path_;
    std::string user_;
};

}  // namespace data
