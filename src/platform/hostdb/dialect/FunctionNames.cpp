/*
 * Looks up an Oracle function name by binary search in a fixed table and gives the SQLite name to
 * write in its place. GREATEST, LEAST and NVL change name, the other entries map to themselves. A
 * null result means the name is not in the table.
 */
#include "platform/hostdb/dialect/FunctionNames.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace hostdb::dialect {

namespace {

// A row whose two names are equal still counts: without it the lookup would report the function as
// unknown.
struct FunctionName {
    const char* oracle;
    const char* sqlite;
};

// Sorted by Oracle name.
constexpr FunctionName kFunctions[] = {
    {"ABS", "ABS"},
    {"ADD_MONTHS", "ADD_MONTHS"},
    {"ASCII", "ASCII"},
    {"AVG", "AVG"},
    {"CEIL", "CEIL"},
    {"CHR", "CHR"},
    {"COALESCE", "COALESCE"},
    {"CONCAT", "CONCAT"},
    {"COUNT", "COUNT"},
    {"DENSE_RANK", "DENSE_RANK"},
    {"EXP", "EXP"},
    {"FIRST_VALUE", "FIRST_VALUE"},
    {"FLOOR", "FLOOR"},
    {"GREATEST", "MAX"},
    {"INITCAP", "INITCAP"},
    {"INSTR", "INSTR"},
    {"LAG", "LAG"},
    {"LAST_DAY", "LAST_DAY"},
    {"LAST_VALUE", "LAST_VALUE"},
    {"LEAD", "LEAD"},
    {"LEAST", "MIN"},
    {"LENGTH", "LENGTH"},
    {"LN", "LN"},
    {"LOWER", "LOWER"},
    {"LPAD", "LPAD"},
    {"LTRIM", "LTRIM"},
    {"MAX", "MAX"},
    {"MIN", "MIN"},
    {"MOD", "MOD"},
    {"MONTHS_BETWEEN", "MONTHS_BETWEEN"},
    {"NTILE", "NTILE"},
    {"NULLIF", "NULLIF"},
    {"NVL", "COALESCE"},
    {"POWER", "POWER"},
    {"RANK", "RANK"},
    {"REPLACE", "REPLACE"},
    {"ROUND", "ROUND"},
    {"ROW_NUMBER", "ROW_NUMBER"},
    {"RPAD", "RPAD"},
    {"RTRIM", "RTRIM"},
    {"SIGN", "SIGN"},
    {"SQRT", "SQRT"},
    {"SUBSTR", "SUBSTR"},
    {"SUM", "SUM"},
    {"TO_CHAR", "TO_CHAR"},
    {"TO_DATE", "TO_DATE"},
    {"TO_NUMBER", "TO_NUMBER"},
    {"TRIM", "TRIM"},
    {"TRUNC", "TRUNC"},
    {"UPPER", "UPPER"},
};

}  // namespace

const char* sqliteFunctionName(const std::string& oracleName) {
    // The search compares bytes, so a new row must go in strcmp order and the name must come in
    // upper case: "nvl" finds nothing.
    const auto it = std::lower_bound(std::begin(kFunctions), std::end(kFunctions), oracleName,
                                     [](const FunctionName& f, const std::string& n) { return std::strcmp(f.oracle, n.c_str()) < 0; });
    // lower_bound stops at the first name not less than the key: "NVL2" lands on POWER, so
    // equality is checked too.
    if (it == std::end(kFunctions) || oracleName != it->oracle)
        return nullptr;
    return it->sqlite;
}

}  // namespace hostdb::dialect
