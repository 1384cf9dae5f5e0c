#pragma once
// Server errors in the host's own words: "ORA-nnnnn: text". Every failure of
// the stand-in that reaches a client is a db::DbError carrying such a text.
#include "platform/db/DbError.h"

#include <string>

struct sqlite3;

namespace hostdb {

namespace ora {
inline constexpr const char* kInvalidStatement = "ORA-00900: invalid SQL statement";
inline constexpr const char* kInvalidCharacter = "ORA-00911: invalid character";
inline constexpr const char* kTableNotFound = "ORA-00942: table or view does not exist";
inline constexpr const char* kInsufficientPrivileges = "ORA-01031: insufficient privileges";
inline constexpr const char* kNotAllBound = "ORA-01008: not all variables bound";
inline constexpr const char* kUniqueViolated = "ORA-00001: unique constraint violated";
inline constexpr const char* kLogonDenied = "ORA-01017: invalid username/password; logon denied";
inline constexpr const char* kUnknownService = "ORA-12154: TNS:could not resolve the connect identifier specified";
inline constexpr const char* kSequenceNotFound = "ORA-02289: sequence does not exist";
inline constexpr const char* kDivisorZero = "ORA-01476: divisor is equal to zero";
inline constexpr const char* kTooManyRows = "ORA-01427: single-row subquery returns more than one row";
inline constexpr const char* kInvalidNumber = "ORA-01722: invalid number";
inline constexpr const char* kNumericOverflow = "ORA-01426: numeric overflow";
inline constexpr const char* kInvalidNumberModel = "ORA-01481: invalid number format model";
inline constexpr const char* kYearOutOfRange = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
inline constexpr const char* kDateNotValidForMonth = "ORA-01839: date not valid for month specified";
inline constexpr const char* kNotAValidMonth = "ORA-01843: not a valid month";
inline constexpr const char* kDayOfMonth = "ORA-01847: day of month must be between 1 and last day of month";
inline constexpr const char* kSetOperatorTypes = "ORA-01790: expression must have same datatype as corresponding expression";
}  // namespace ora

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
