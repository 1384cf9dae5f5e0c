/*
 * Translates the name of an Oracle SQL function into the name to call on SQLite or on PostgreSQL.
 * Both public lookups go through one binary search over a constant table and differ only in the
 * column they read from the row found. Nothing is built or changed at run time, and the returned
 * pointers are to string literals, so callers may keep them and must not free them.
 */
#include "platform/dialect/FunctionNames.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace dialect {

namespace {

// One row serves both targets. Every row fills all three columns, so a null result from a lookup
// can only mean that the name is not in the table.
struct FunctionName {
    const char* oracle;
    const char* sqlite;
    const char* postgres;
};

// Sorted by Oracle name.
constexpr FunctionName kFunctions[] = {
    {"ABS", "ABS", "ABS"},
    {"ADD_MONTHS", "ADD_MONTHS", "kaldo_sys.ora_add_months"},
    {"ASCII", "ASCII", "ASCII"},
    {"AVG", "AVG", "AVG"},
    {"CEIL", "CEIL", "CEIL"},
    {"CHR", "CHR", "CHR"},
    {"COALESCE", "COALESCE", "COALESCE"},
    {"CONCAT", "CONCAT", "kaldo_sys.ora_concat"},
    {"COUNT", "COUNT", "COUNT"},
    {"DENSE_RANK", "DENSE_RANK", "DENSE_RANK"},
    {"EXP", "EXP", "EXP"},
    {"FIRST_VALUE", "FIRST_VALUE", "FIRST_VALUE"},
    {"FLOOR", "FLOOR", "FLOOR"},
    {"GREATEST", "MAX", "GREATEST"},
    {"INITCAP", "INITCAP", "INITCAP"},
    {"INSTR", "INSTR", "kaldo_sys.ora_instr"},
    {"LAG", "LAG", "LAG"},
    {"LAST_DAY", "LAST_DAY", "kaldo_sys.ora_last_day"},
    {"LAST_VALUE", "LAST_VALUE", "LAST_VALUE"},
    {"LEAD", "LEAD", "LEAD"},
    {"LEAST", "MIN", "LEAST"},
    {"LENGTH", "LENGTH", "LENGTH"},
    {"LN", "LN", "kaldo_sys.ora_ln"},
    {"LOWER", "LOWER", "kaldo_sys.ora_lower"},
    {"LPAD", "LPAD", "kaldo_sys.ora_lpad"},
    {"LTRIM", "LTRIM", "kaldo_sys.ora_ltrim"},
    {"MAX", "MAX", "MAX"},
    {"MIN", "MIN", "MIN"},
    {"MOD", "MOD", "kaldo_sys.ora_mod"},
    {"MONTHS_BETWEEN", "MONTHS_BETWEEN", "kaldo_sys.ora_months_between"},
    {"NTILE", "NTILE", "NTILE"},
    {"NULLIF", "NULLIF", "NULLIF"},
    {"NVL", "COALESCE", "COALESCE"},
    {"POWER", "POWER", "kaldo_sys.ora_power"},
    {"RANK", "RANK", "RANK"},
    {"REPLACE", "REPLACE", "kaldo_sys.ora_replace"},
    {"ROUND", "ROUND", "kaldo_sys.ora_round"},
    {"ROW_NUMBER", "ROW_NUMBER", "ROW_NUMBER"},
    {"RPAD", "RPAD", "kaldo_sys.ora_rpad"},
    {"RTRIM", "RTRIM", "kaldo_sys.ora_rtrim"},
    {"SIGN", "SIGN", "SIGN"},
    {"SQRT", "SQRT", "kaldo_sys.ora_sqrt"},
    {"SUBSTR", "SUBSTR", "kaldo_sys.ora_substr"},
    {"SUM", "SUM", "SUM"},
    {"TO_CHAR", "TO_CHAR", "kaldo_sys.ora_to_char"},
    {"TO_DATE", "TO_DATE", "kaldo_sys.ora_to_date"},
    {"TO_NUMBER", "TO_NUMBER", "kaldo_sys.ora_to_number"},
    {"TRIM", "TRIM", "kaldo_sys.ora_trim"},
    {"TRUNC", "TRUNC", "kaldo_sys.ora_trunc"},
    {"UPPER", "UPPER", "kaldo_sys.ora_upper"},
};

const FunctionName* find(const std::string& oracleName) {
    // The binary search relies on the table's byte order: a row added out of place can make itself
    // or its neighbours unfindable. The comparison is case-sensitive, so "nvl" sorts after every
    // row and is not found.
    const auto it = std::lower_bound(std::begin(kFunctions), std::end(kFunctions), oracleName,
                                     [](const FunctionName& f, const std::string& n) { return std::strcmp(f.oracle, n.c_str()) < 0; });
    // lower_bound gives the first row not less than the name, which need not be equal: "NVL2"
    // lands on POWER and is rejected here. The end test must come first, because a name after
    // UPPER has no row to read.
    if (it == std::end(kFunctions) || oracleName != it->oracle)
        return nullptr;
    return it;
}

}  // namespace

const char* sqliteFunctionName(const std::string& oracleName) {
    const FunctionName* f = find(oracleName);
    // NVL gives COALESCE, and GREATEST gives MAX.
    return f ? f->sqlite : nullptr;
}

const char* postgresFunctionName(const std::string& oracleName) {
    const FunctionName* f = find(oracleName);
    return f ? f->postgres : nullptr;
}

}  // namespace dialect
