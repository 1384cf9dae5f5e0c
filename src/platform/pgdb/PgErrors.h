#pragma once
// PostgreSQL's errors in the words the module relies on: the server's
// SQLSTATE mapped to the "ORA-nnnnn: text" of the same failure; a failure
// without such a counterpart keeps the server's own text.
#include <string>

namespace pgdb {

std::string serverMessage(const std::string& sqlState, const std::string& pgMessage);

}  // namespace pgdb
