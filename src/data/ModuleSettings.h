#pragma once
// The module's own settings, in a settings file, never in the code: the
// password of the database role KALDO_USER (never logged or shown), and how
// the long operations commit their writes. The file is named by the
// environment variable PRECIFICACAO_MODULE_SETTINGS, else "modulo.conf"
// beside the host program, and holds lines "NAME=value":
//
//   ROLE PASSWORD=<password>
//   COMMIT PER BLOCK=1      every block of an application, an undo or a
//                           child repricing commits on its own, so that each
//                           row is visible the moment it is written; without
//                           it (or with 0) the writes commit in groups
//                           (platform/db/CommitGroup.h).
#include "platform/db/CommitPolicy.h"

#include <stdexcept>
#include <string>

namespace data {

struct ModuleSettings {
    std::string rolePassword;
    bool commitPerBlock = false;

    // Reads the file named above. A missing file or a missing entry leaves
    // rolePassword empty (the connection setup then refuses to connect) and
    // the writes grouped.
    static ModuleSettings load();
    static ModuleSettings loadFile(const std::string& path);
    // Where load() looks.
    static std::string path();

    // The commit policy these settings give a connection.
    db::CommitPolicy commitPolicy() const;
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
