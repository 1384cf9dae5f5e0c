#pragma once
// Server errors in the host's own words, "ORA-nnnnn: text": what the module
// and its users read whichever database answers.
namespace db::ora {

inline constexpr const char* kInvalidStatement = "ORA-00900: invalid SQL statement";
inline constexpr const char* kInvalidCharacter = "ORA-00911: invalid character";
inline constexpr const char* kTableNotFound = "ORA-00942: table or view does not exist";
inline constexpr const char* kInsufficientPrivileges = "ORA-01031: insufficient privileges";
inline constexpr const char* kNotAllBound = "ORA-01008: not all variables bound";
inline constexpr const char* kUniqueViolated = "ORA-00001: unique constraint violated";
inline constexpr const char* kLogonDenied = "ORA-01017: invalid username/password; logon denied";
inline constexpr const char* kNoListener = "ORA-12541: TNS:no listener";
inline constexpr const char* kConnectionLost = "ORA-03113: end-of-file on communication channel";
inline constexpr const char* kNotConnected = "ORA-03114: not connected to ORACLE";
inline constexpr const char* kUnknownService = "ORA-12154: TNS:could not resolve the connect identifier specified";
inline constexpr const char* kSequenceNotFound = "ORA-02289: sequence does not exist";
inline constexpr const char* kDivisorZero = "ORA-01476: divisor is equal to zero";
inline constexpr const char* kTooManyRows = "ORA-01427: single-row subquery returns more than one row";
inline constexpr const char* kInvalidNumber = "ORA-01722: invalid number";
inline constexpr const char* kNumericOverflow = "ORA-01426: numeric overflow";
inline constexpr const char* kInvalidNumberModel = "ORA-01481: invalid number format model";
inline constexpr const char* kYearOutOfRange = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
inline constexpr const char* kDateNotValidForMonth = "ORA-01839: date not valid for month specified";
inline constexpr const char* kLiteralDoesNotMatchFormat = "ORA-01861: literal does not match format string";
inline constexpr const char* kNotAValidMonth = "ORA-01843: not a valid month";
inline constexpr const char* kDayOfMonth = "ORA-01847: day of month must be between 1 and last day of month";
inline constexpr const char* kSetOperatorTypes = "ORA-01790: expression must have same datatype as corresponding expression";

}  // namespace db::ora
