#pragma once
// The SQL functions of the host's dialect, registered on a session's
// connection under the names the translator emits: Oracle's ROUND, TRUNC,
// TO_CHAR, TO_DATE, SUBSTR, INSTR, TRIM... (NULL for an empty text, as the
// server has no empty strings), and the helpers of the translation
// (ORA_CONCAT, ORA_DIVISOR, ORA_NEXTVAL, HOSTDB_USER...).
#include <string>

struct sqlite3;

namespace hostdb {

struct SessionState;

// What the functions need of the session that owns the connection.
class FunctionHost {
public:
    virtual ~FunctionHost() = default;
    virtual const SessionState& sessionState() const = 0;
    // Sequences; throw db::DbError with the server's message.
    virtual double nextValue(const std::string& sequence) = 0;
    virtual double currentValue(const std::string& sequence) = 0;
};

// `host` outlives the connection. Throws std::runtime_error when SQLite
// refuses a registration.
void registerOracleFunctions(sqlite3* db, FunctionHost* host);

}  // namespace hostdb
