#include "platform/pgdb/PgErrors.h"

#include "platform/db/ServerErrors.h"

#include <string_view>

namespace pgdb {

namespace {

struct Mapping {
    std::string_view sqlState;
    const char* message;
};

// SQLSTATE codes of the PostgreSQL documentation (appendix A).
constexpr Mapping kMappings[] = {
    {"28P01", db::ora::kLogonDenied},              // invalid_password
    {"28000", db::ora::kLogonDenied},              // invalid_authorization_specification
    {"42501", db::ora::kInsufficientPrivileges},   // insufficient_privilege
    {"42P01", db::ora::kTableNotFound},            // undefined_table
    {"21000", db::ora::kTooManyRows},              // cardinality_violation
    {"22012", db::ora::kDivisorZero},              // division_by_zero
    {"22P02", db::ora::kInvalidNumber},            // invalid_text_representation
    {"22003", db::ora::kNumericOverflow},          // numeric_value_out_of_range
    {"22007", db::ora::kLiteralDoesNotMatchFormat},   // invalid_datetime_format
    {"23505", db::ora::kUniqueViolated},           // unique_violation
    {"42601", db::ora::kInvalidStatement},         // syntax_error
};

}  // namespace

std::string serverMessage(const std::string& sqlState, const std::string& pgMessage) {
    // The first line of the server's text (libpq ends it with a line feed),
    // without the severity libpq puts before it ("ERROR:  ").
    std::string text = pgMessage;
    if (const size_t end = text.find('\n'); end != std::string::npos)
        text.erase(end);
    for (const char* severity : {"ERROR:  ", "FATAL:  ", "PANIC:  "})
        if (text.rfind(severity, 0) == 0) {
            text.erase(0, std::string_view(severity).size());
            break;
        }
    // Raised by our own server functions in the host's words: kept as it is.
    if (text.rfind("ORA-", 0) == 0)
        return text;
    // datetime_field_overflow of a date or an interval beyond the server's
    // range ("timestamp out of range", "interval out of range").
    if (sqlState == "22008" && (text.rfind("timestamp out of range", 0) == 0 || text.rfind("interval out of range", 0) == 0))
        return db::ora::kYearOutOfRange;
    // datatype_mismatch of the members of a set operation ("UNION types
    // numeric and character varying cannot be matched").
    if (sqlState == "42804")
        for (const char* setOperator : {"UNION types ", "INTERSECT types ", "EXCEPT types "})
            if (text.rfind(setOperator, 0) == 0)
                return db::ora::kSetOperatorTypes;
    for (const Mapping& m : kMappings)
        if (m.sqlState == sqlState)
            return m.message;
    return text.empty() ? "PostgreSQL: SQLSTATE " + sqlState : text;
}

}  // namespace pgdb
