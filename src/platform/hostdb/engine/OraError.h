#pragma once
// Server errors in the host's own words: "ORA-nnnnn: text". Every failure of
// the stand-in that reaches a client is a db::DbError carrying such a text.
#include "platform/db/DbError.h"
#include "platform/db/ServerErrors.h"
#include "platform/dialect/DialectError.h"

#include <string>

struct sqlite3;

namespace hostdb {

// The server's messages, shared by every driver, and the dialect's ways of
// raising them.
namespace ora = ::db::ora;
using dialect::invalidIdentifier;
using dialect::raise;
using dialect::unsupported;

// The server's text for a failure SQLite reported on `db` with result code
// `rc` (extended codes welcome). Messages that already are server errors
// (raised by our own SQL functions) pass unchanged.
std::string oracleMessage(sqlite3* db, int rc);
std::string oracleMessage(int rc, const std::string& sqliteMessage);

}  // namespace hostdb
