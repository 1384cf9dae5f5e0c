#pragma once
// Server errors in the host's own words: "ORA-nnnnn: text". Every failure of
// the stand-in that reaches a client is a db::DbError carrying such a text.
#include "platform/db/DbError.h"
#include "platform/db/ServerErrors.h"

#include <string>

struct sqlite3;

namespace hostdb {

// The server's messages, shared by every driver.
namespace ora = ::db::ora;

[[noreturn]] inline void raise(const std::string& message) { throw db::DbError(message); }

// "ORA-03001" for what the stand-in's dialect leaves out.
[[noreturn]] inline void unsupported(const std::string& what) { raise("ORA-03001: unimplemented feature: " + what); }

// "ORA-00904: "X": invalid identifier", with each dotted part quoted and in
// upper case as the server shows it.
std::string invalidIdentifier(const std::string& name);

// The server's text for a failure SQLite reported on `db` with result code
// `rc` (extended codes welcome). Messages that already are server errors
// (raised by our own SQL functions) pass unchanged.
std::string oracleMessage(sqlite3* db, int rc);
std::string oracleMessage(int rc, const std::string& sqliteMessage);

}  // namespace hostdb
