#pragma once
// The SQL functions of the host's dialect that a statement may call by name,
// and the SQLite function each one becomes (most keep their name: the
// session registers Oracle's behaviour under it).
#include <string>

namespace dialect {

// nullptr when the server knows no function of that (upper-case) name.
const char* sqliteFunctionName(const std::string& oracleName);

// The same on PostgreSQL: its own function where it behaves as Oracle's,
// else the helper of that behaviour in kaldo_sys.
const char* postgresFunctionName(const std::string& oracleName);

}  // namespace dialect
