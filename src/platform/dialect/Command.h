#pragma once
// One call of a client, parsed: a SQL statement, an anonymous PL/SQL block,
// SET ROLE, COMMIT or ROLLBACK. Everything else the host's server refuses is
// refused here with its message.
#include "platform/dialect/Translation.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dialect {

enum class CommandKind { Sql, Block, SetRole, Commit, Rollback };

struct BlockStep {
    enum class Kind { Statement, Commit, Rollback, Loop };
    Kind kind = Kind::Statement;
    Translation sql;               // Statement: SQL or procedure call; Loop: the cursor's query
    std::string record;            // Loop: the record name, upper case
    std::vector<BlockStep> body;   // Loop
};

struct SetRoleRequest {
    std::string role;                      // upper case
    std::optional<std::string> password;   // as the server reads it: upper case
    bool none = false;                     // SET ROLE NONE
};

struct Command {
    CommandKind kind = CommandKind::Sql;
    Translation sql;                 // Sql
    std::vector<BlockStep> block;    // Block
    bool writes = false;             // Block: holds INSERT, UPDATE or DELETE
    SetRoleRequest role;             // SetRole
};

// Throws db::DbError with the server's message.
Command parseCommand(std::string_view text, SqlTarget target = SqlTarget::Sqlite);

}  // namespace dialect
