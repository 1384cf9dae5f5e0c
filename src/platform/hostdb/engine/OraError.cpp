/*
 * Turns a failure reported by SQLite into the message an Oracle client expects. The result code
 * decides first. Plain SQL errors share one general code, so for them the English text of SQLite's
 * message is matched, one phrase after another. What matches nothing ends as ORA-00600 with code
 * and text kept. The matching depends on SQLite's exact wording, including the lengths of the
 * phrases it skips.
 */
#include "platform/hostdb/engine/OraError.h"

#include "platform/text/Numbers.h"

#include <sqlite3.h>

#include <cstdlib>

namespace hostdb {

using dialect::quotedParts;

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Precondition: s begins with the prefix. The text is cut by length alone, and substr throws
// std::out_of_range when s is shorter than the prefix.
std::string after(const std::string& s, const char* prefix) { return s.substr(std::string(prefix).size()); }

// "NOT NULL constraint failed: ITEM_PRECO.PRECO" -> ("ITEM_PRECO"."PRECO")
std::string quotedPath(const std::string& dotted) { return "(" + quotedParts(dotted) + ")"; }

}  // namespace


std::string oracleMessage(int rc, const std::string& m) {
    if (startsWith(m, "ORA-"))
        return m;
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE, 2067, gives
    // 19, SQLITE_CONSTRAINT. The inner switch needs the whole rc to tell the constraints apart.
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        switch (rc) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return ora::kUniqueViolated;
        case SQLITE_CONSTRAINT_NOTNULL:
            return "ORA-01400: cannot insert NULL into " + quotedPath(after(m, "NOT NULL constraint failed: "));
        case SQLITE_CONSTRAINT_CHECK:
            return "ORA-02290: check constraint violated";
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return "ORA-02291: integrity constraint violated - parent key not found";
        default:
            // A bare SQLITE_CONSTRAINT without its extended part also lands here, and then only
            // the text can identify a unique violation.
            if (startsWith(m, "UNIQUE constraint failed"))
                return ora::kUniqueViolated;
            return "ORA-20000: " + m;
        }
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired";
    case SQLITE_AUTH:
        return ora::kInsufficientPrivileges;
    case SQLITE_READONLY:
        return "ORA-16000: database or pluggable database open for read-only access";
    case SQLITE_INTERRUPT:
        return "ORA-01013: user requested cancel of current operation";
    case SQLITE_NOMEM:
        return "ORA-04030: out of process memory";
    case SQLITE_FULL:
        return "ORA-01653: unable to extend table (" + m + ")";
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
        return "ORA-01115: IO error reading block from file (" + m + ")";
    case SQLITE_TOOBIG:
        return "ORA-01704: string literal too long";
    default:
        break;
    }
    if (startsWith(m, "no such table: ") || startsWith(m, "no such view: "))
        return ora::kTableNotFound;
    if (startsWith(m, "no such column: "))
        return invalidIdentifier(after(m, "no such column: "));
    if (startsWith(m, "no such function: "))
        return invalidIdentifier(after(m, "no such function: "));
    // The 21 is the length of " has no column named ", so "table T has no column named X" yields
    // X.
    if (startsWith(m, "table ") && m.find(" has no column named ") != std::string::npos)
        return invalidIdentifier(m.substr(m.find(" has no column named ") + 21));
    if (startsWith(m, "wrong number of arguments to function "))
        return "ORA-00909: invalid number of arguments";
    if (startsWith(m, "ambiguous column name: "))
        return "ORA-00918: column ambiguously defined";
    if (m.find("sub-select returns") != std::string::npos || m.find("row value misused") != std::string::npos)
        return "ORA-00913: too many values";
    // For "3 values for 2 columns" strtol reads 3 at the start and 2 after the 12 characters of "
    // values for ", which gives ORA-00913; with 1 and 2 it is ORA-00947.
    if (m.find(" values for ") != std::string::npos && m.find(" columns") != std::string::npos) {
        const long given = std::strtol(m.c_str(), nullptr, 10);
        const long wanted = std::strtol(m.c_str() + m.find(" values for ") + 12, nullptr, 10);
        return given > wanted ? "ORA-00913: too many values" : "ORA-00947: not enough values";
    }
    if (m.find("do not have the same number of result columns") != std::string::npos)
        return "ORA-01789: query block has incorrect number of result columns";
    if (m.find("misuse of aggregate") != std::string::npos || m.find("aggregate functions are not allowed") != std::string::npos)
        return "ORA-00934: group function is not allowed here";
    // SQLite puts the offending token before "syntax error", so that phrase is searched for
    // anywhere, while "incomplete input" is the whole message.
    if (m.find("syntax error") != std::string::npos || m == "incomplete input")
        return "ORA-00933: SQL command not properly ended (" + m + ")";
    return "ORA-00600: internal error code, arguments: [" + std::to_string(rc) + "], [" + m + "]";
}

// sqlite3_errmsg describes the latest call on the connection, so this must run before another call
// on db replaces the text.
std::string oracleMessage(sqlite3* db, int rc) { return oracleMessage(rc, sqlite3_errmsg(db)); }

}  // namespace hostdb
