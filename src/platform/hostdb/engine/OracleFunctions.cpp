/*
 * Gives a SQLite connection Oracle's SQL functions, with Oracle's rules for NULL, numbers, dates
 * and errors. SQLite calls an entry of kFunctions through guarded, which runs the implementation;
 * that reads its arguments with number or textOf, computes on doubles or on decoded characters,
 * and hands the answer back through resultNumber, resultText or a direct SQLite result call. Dates
 * travel as plain numbers, so a format model or the function chosen decides whether a value is
 * treated as a date. Errors are raised as exceptions and become SQL errors in guarded. The only
 * session state used is the FunctionHost passed at registration, for sequences and the user name.
 */
#include "platform/hostdb/engine/OracleFunctions.h"

#include "platform/dialect/DateFormat.h"
#include "platform/dialect/Decimal.h"
#include "platform/hostdb/SessionState.h"
#include "platform/hostdb/engine/OraError.h"
#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"
#include "platform/text/Rounding.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hostdb {

// The number and date models are the dialect's own.
using namespace ::dialect;

namespace {

// ---- arguments and results ---------------------------------------------------

[[noreturn]] void invalidNumber() { raise(ora::kInvalidNumber); }

// The server has no empty strings: an empty text is NULL wherever it comes from.
bool isNull(sqlite3_value* v) {
    // Only TEXT of zero bytes counts as NULL; blanks are a value. Callers that have ruled out NULL
    // here may dereference the results of number and textOf, because both treat empty text the
    // same way.
    const int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

std::string rawText(sqlite3_value* v) {
    // sqlite3_value_text comes first because it may convert the value, and the byte count must be
    // that of the converted text. Using the count instead of a terminator keeps embedded zero
    // bytes.
    const auto* p = sqlite3_value_text(v);
    return std::string(p ? reinterpret_cast<const char*>(p) : "", sqlite3_value_bytes(v));
}

// A value as a NUMBER: nullopt only for NULL. Text is read as the server
// reads it (blank text is no number: ORA-01722); a value beyond NUMBER's
// range is ORA-01426, so what comes back is always finite.
std::optional<double> number(sqlite3_value* v) {
    if (isNull(v))
        return std::nullopt;
    switch (sqlite3_value_type(v)) {
    // An integer needs no range check, but beyond 2^53 the double may not hold it exactly;
    // fCompare therefore compares two integers without coming through here.
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return checkedNumber(sqlite3_value_double(v));
    default: {
        if (auto n = readNumber(rawText(v)))
            return *n;
        invalidNumber();
    }
    }
}

// A whole number from a finite double, truncated toward zero and clamped to
// [lo, hi] first, so that no conversion leaves the integer's range.
long wholeNumber(double x, long lo, long hi) {
    // The limits are tested while the value is still a double, since casting a double outside the
    // integer's range is undefined. With limits 0 and 5, 2.9 gives 2, -7 gives 0 and 1e300 gives
    // 5.
    const double t = std::trunc(x);
    if (t <= static_cast<double>(lo))
        return lo;
    if (t >= static_cast<double>(hi))
        return hi;
    return static_cast<long>(t);
}

// Text of a value as the server converts it: numbers as TO_CHAR writes them.
std::optional<std::string> textOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberText(checkedNumber(sqlite3_value_double(v)));
    default: {
        std::string s = rawText(v);
        if (s.empty())
            return std::nullopt;
        return s;
    }
    }
}

// Decimal places of ROUND and TRUNC: far beyond any double's digits either way.
int integerArgument(sqlite3_value* v) {
    const auto n = number(v);
    // NULL gives 0 here, but fRound and fTrunc have already answered NULL for a NULL second
    // argument.
    return n ? static_cast<int>(wholeNumber(*n, -1000000, 1000000)) : 0;
}

void resultNumber(sqlite3_context* ctx, double value) {
    // Called for its range check alone; it raises when the result does not fit a NUMBER.
    checkedNumber(value);
    // Whole results go back as integers, so 5.0 is stored and shown as 5 and can take the exact
    // integer path of fCompare. The limit 9e15 lies just under 2^53, up to which a double holds
    // every whole number exactly.
    if (value == std::trunc(value) && std::fabs(value) < 9e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(value));
    else
        sqlite3_result_double(ctx, value);
}

// The server has no empty strings: an empty result is NULL.
void resultText(sqlite3_context* ctx, const std::string& s) {
    if (s.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// The user data is the pointer given to registerOracleFunctions, so it must still be alive
// whenever a statement calls one of the session functions.
FunctionHost& host(sqlite3_context* ctx) { return *static_cast<FunctionHost*>(sqlite3_user_data(ctx)); }

// ---- UTF-8 characters ----------------------------------------------------------

std::vector<char32_t> decode(const std::string& s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the sequence length: 110 is two bytes, 1110 three, 11110
        // four. A stray continuation byte or other invalid lead is taken alone, with its byte
        // value as the character.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text is read byte by byte, so the loop below never
        // reads past the end.
        if (i + n > s.size())
            n = 1;
        // The mask keeps the payload bits of the lead byte, 0x1f for n = 2. For C3 A9 that is 3,
        // then (3 << 6) | 0x29 = 0xE9, the letter é.
        char32_t cp = n == 1 ? c : c & (0xff >> (n + 1));
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::string encode(const std::vector<char32_t>& cps, size_t from = 0, size_t to = std::string::npos) {
    std::string out;
    // from and to are character positions, not bytes, and to is exclusive. It is cut to the
    // length, and a from at or beyond it gives an empty text.
    to = std::min(to, cps.size());
    for (size_t i = from; i < to; ++i) {
        const char32_t c = cps[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Upper and lower case of ASCII and the Latin-1 letters (Portuguese accents).
char32_t toUpper(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // Latin-1 pairs lie 32 apart, so é (0xE9) becomes É (0xC9). 0xF7 is the division sign, not a
    // letter, and ÿ (0xFF) is left out because its capital is outside Latin-1.
    if (c >= 0xe0 && c <= 0xfe && c != 0xf7)
        return c - 32;
    return c;
}
char32_t toLower(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // 0xD7 is the multiplication sign, the counterpart of the exception in toUpper.
    if (c >= 0xc0 && c <= 0xde && c != 0xd7)
        return c + 32;
    return c;
}
// A letter is a character whose two case forms differ, so the ranges in toUpper and toLower also
// decide where fInitcap sees a word end.
bool isLetterOrDigit(char32_t c) { return (c >= '0' && c <= '9') || toUpper(c) != toLower(c); }

// ---- functions -------------------------------------------------------------------

using Impl = void (*)(sqlite3_context*, int, sqlite3_value**);

void fRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto x = number(argv[0]);
    if (!x || (argc > 1 && isNull(argv[1])))
        return sqlite3_result_null(ctx);
    resultNumber(ctx, text::roundDecimal(*x, argc > 1 ? integerArgument(argv[1]) : 0));
}

bool isFormatText(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return false;
    // Text that reads as a number is a count of places, other text is a date model: '2' gives
    // false, 'MM' gives true. fTrunc has excluded NULL and empty text before asking.
    return !text::parseNumberInvariant(rawText(v));
}

void fTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto x = number(argv[0]);
    if (!x || (argc > 1 && isNull(argv[1])))
        return sqlite3_result_null(ctx);
    // The first argument cannot show whether it is a date, since dates are numbers too; only the
    // second one tells TRUNC(d, 'MM') from TRUNC(x, 2).
    if (argc > 1 && isFormatText(argv[1]))
        return resultNumber(ctx, truncateDate(*x, *textOf(argv[1])));
    resultNumber(ctx, text::truncateDecimal(*x, argc > 1 ? integerArgument(argv[1]) : 0));
}

void fToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
        return sqlite3_result_null(ctx);
    if (argc == 1) {
        // Text without a model passes through unchanged and is not read as a number, so 'abc'
        // raises nothing here. With a model the value must be numeric.
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
            return resultText(ctx, *textOf(argv[0]));
        return resultText(ctx, numberText(*number(argv[0])));
    }
    const std::string model = *textOf(argv[1]);
    // The model alone decides between date and number formatting, because both kinds of value
    // arrive as a number.
    if (isDateModel(model))
        return resultText(ctx, formatDate(*number(argv[0]), model));
    resultText(ctx, formatNumber(*number(argv[0]), model));
}

void fToCharDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto d = number(argv[0]);
    if (!d || (argc > 1 && isNull(argv[1])))
        return sqlite3_result_null(ctx);
    // Unlike TO_CHAR with one argument, which writes the number, a missing model here means the
    // default date format.
    resultText(ctx, formatDate(*d, argc > 1 ? *textOf(argv[1]) : kDefaultDateFormat));
}

void fToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // When a model is given, commas are dropped before reading: '1,234.50' becomes '1234.50' and
    // gives 1234.5. Without a model the text goes to number as it stands, commas included.
    if (argc > 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        std::string s = *textOf(argv[0]);
        std::erase(s, ',');
        if (auto n = readNumber(s))
            return resultNumber(ctx, *n);
        invalidNumber();
    }
    const auto n = number(argv[0]);
    if (!n)
        return sqlite3_result_null(ctx);
    resultNumber(ctx, *n);
}

void fToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
        return sqlite3_result_null(ctx);
    // A value that is already numeric is taken as a date as it is. Dates are returned as doubles
    // even when whole, unlike the results of resultNumber.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return sqlite3_result_double(ctx, *number(argv[0]));
    const std::string s = *textOf(argv[0]);
    if (argc > 1)
        return sqlite3_result_double(ctx, parseDate(s, *textOf(argv[1])));
    // Without a model the first format that parses wins, so the order matters. parseDate reports a
    // mismatch by throwing, which here only moves on to the next model; with an explicit model
    // above, its error reaches the caller.
    for (const char* model : {"DD/MM/YYYY HH24:MI:SS", "DD/MM/YYYY", "YYYY-MM-DD HH24:MI:SS", "YYYY-MM-DD"}) {
        try {
            return sqlite3_result_double(ctx, parseDate(s, model));
        } catch (const std::exception&) {
            // try the next default model
        }
    }
    raise("ORA-01861: literal does not match format string");
}

void fSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto s = textOf(argv[0]);
    const auto pos = number(argv[1]);
    if (!s || !pos || (argc > 2 && isNull(argv[2])))
        return sqlite3_result_null(ctx);
    const auto cps = decode(*s);
    const long n = static_cast<long>(cps.size());
    // Positions beyond either end of the text all give NULL.
    long start = wholeNumber(*pos, -n - 1, n + 1);
    // Position 0 means 1, and a negative one counts from the end. SUBSTR('ABCDE', -3, 2) has n =
    // 5, start = 5 - 3 + 1 = 3 and length 2, which gives 'CD'. The clamped extremes -n - 1 and n +
    // 1 become 0 and n + 1, both rejected below.
    if (start == 0)
        start = 1;
    if (start < 0)
        start = n + start + 1;
    if (start < 1 || start > n)
        return sqlite3_result_null(ctx);
    long length = n - start + 1;
    if (argc > 2) {
        // Clamping to what is left after start keeps start - 1 + length within the text, however
        // large the requested length is.
        const long l = wholeNumber(*number(argv[2]), 0, length);
        if (l < 1)
            return sqlite3_result_null(ctx);
        length = l;
    }
    resultText(ctx, encode(cps, start - 1, start - 1 + length));
}

void fInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto s = textOf(argv[0]);
    const auto sub = textOf(argv[1]);
    if (!s || !sub || (argc > 2 && isNull(argv[2])) || (argc > 3 && isNull(argv[3])))
        return sqlite3_result_null(ctx);
    const auto hay = decode(*s), needle = decode(*sub);
    const long n = static_cast<long>(hay.size()), m = static_cast<long>(needle.size());
    // Positions beyond either end find nothing; the occurrence must be positive.
    long position = argc > 2 ? wholeNumber(*number(argv[2]), -n - 1, n + 1) : 1;
    if (argc > 3) {
        // Tested before truncation, so 0.5 is refused as well. A huge occurrence is clamped to n +
        // 1 below, more than the text can have matches, and so finds nothing.
        const double o = *number(argv[3]);
        if (o < 1)
            raise("ORA-01428: argument '" + numberText(o) + "' is out of range");
    }
    long occurrence = argc > 3 ? wholeNumber(*number(argv[3]), 1, n + 1) : 1;
    if (position == 0)
        return sqlite3_result_int(ctx, 0);
    // Precondition: i + m <= n, because std::equal checks only the needle's end. Both loops keep i
    // within that bound.
    auto matchesAt = [&](long i) { return std::equal(needle.begin(), needle.end(), hay.begin() + i); };
    if (position > 0) {
        // The scan moves one character at a time, so overlapping matches count: INSTR('AAA', 'AA',
        // 1, 2) matches at i = 0 and i = 1 and returns 2.
        for (long i = position - 1; i + m <= n; ++i)
            if (matchesAt(i) && --occurrence == 0)
                return sqlite3_result_int64(ctx, i + 1);
    } else {
        // A negative position searches backwards, and the result still counts from the front.
        // INSTR('ABCABC', 'BC', -1) starts at min(6 - 1, 6 - 2) = 4, matches there and returns 5.
        // A needle longer than the text makes the start negative, so the loop does not run.
        for (long i = std::min(n + position, n - m); i >= 0; --i)
            if (matchesAt(i) && --occurrence == 0)
                return sqlite3_result_int64(ctx, i + 1);
    }
    sqlite3_result_int(ctx, 0);
}

void fReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    const auto from = textOf(argv[1]);
    // A missing or NULL replacement is an empty text, so the matches are deleted; a NULL search
    // text leaves s unchanged.
    const std::string to = argc > 2 ? textOf(argv[2]).value_or("") : "";
    if (!from)
        return resultText(ctx, *s);
    std::string out;
    size_t start = 0;
    // Searching bytes is enough, as valid UTF-8 cannot match in the middle of a character. The
    // scan resumes after each match and never rereads inserted text: REPLACE('AAA', 'AA', 'A')
    // gives 'AA'. from is not empty, so every match moves start forward.
    while (true) {
        const size_t at = s->find(*from, start);
        if (at == std::string::npos)
            break;
        out += s->substr(start, at - start) + to;
        start = at + from->size();
    }
    out += s->substr(start);
    resultText(ctx, out);
}

void trimWith(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left, bool right) {
    const auto s = textOf(argv[0]);
    if (!s || (argc > 1 && isNull(argv[1])))
        return sqlite3_result_null(ctx);
    const auto cps = decode(*s);
    // The second argument is a set of characters, not a word: LTRIM('xyxA', 'xy') gives 'A'. If
    // everything is trimmed, b meets e and the empty result becomes NULL.
    const auto set = decode(argc > 1 ? *textOf(argv[1]) : std::string(" "));
    auto inSet = [&](char32_t c) { return std::find(set.begin(), set.end(), c) != set.end(); };
    size_t b = 0, e = cps.size();
    while (left && b < e && inSet(cps[b]))
        ++b;
    while (right && e > b && inSet(cps[e - 1]))
        --e;
    resultText(ctx, encode(cps, b, e));
}
void fTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) { trimWith(ctx, argc, argv, true, true); }
void fLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) { trimWith(ctx, argc, argv, true, false); }
void fRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) { trimWith(ctx, argc, argv, false, true); }

void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    const auto s = textOf(argv[0]);
    const auto n = number(argv[1]);
    if (!s || !n || (argc > 2 && isNull(argv[2])))
        return sqlite3_result_null(ctx);
    // The server's texts hold at most 4000 characters.
    const long width = wholeNumber(*n, 0, 4000);
    if (width < 1)
        return sqlite3_result_null(ctx);
    auto cps = decode(*s);
    const auto filler = decode(argc > 2 ? *textOf(argv[2]) : std::string(" "));
    // Text that is too long loses its end in both directions: LPAD('12345', 3) gives '123', as
    // RPAD does.
    if (static_cast<long>(cps.size()) >= width)
        return resultText(ctx, encode(cps, 0, width));
    std::vector<char32_t> fill;
    // The filler repeats from its first character and is cut where the width is reached: LPAD('7',
    // 4, 'ab') builds 'aba' and gives 'aba7'. It cannot be empty, which would make the modulo
    // divide by zero, because isNull has refused an empty one.
    for (long i = 0; static_cast<long>(fill.size()) < width - static_cast<long>(cps.size()); ++i)
        fill.push_back(filler[i % filler.size()]);
    if (left)
        cps.insert(cps.begin(), fill.begin(), fill.end());
    else
        cps.insert(cps.end(), fill.begin(), fill.end());
    resultText(ctx, encode(cps));
}
void fLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, true); }
void fRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, false); }

void fUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    // Case is changed on decoded characters, since an accented letter takes two bytes in UTF-8 and
    // a bytewise change would miss it.
    auto cps = decode(*s);
    for (auto& c : cps)
        c = toUpper(c);
    resultText(ctx, encode(cps));
}

void fLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    auto cps = decode(*s);
    for (auto& c : cps)
        c = toLower(c);
    resultText(ctx, encode(cps));
}

void fInitcap(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    auto cps = decode(*s);
    bool start = true;
    for (auto& c : cps) {
        // start is true at the beginning and after anything but a letter or digit, so 'JOÃO da
        // silva' gives 'João Da Silva'. A digit continues the word: '2ND' gives '2nd'.
        c = start ? toUpper(c) : toLower(c);
        start = !isLetterOrDigit(c);
    }
    resultText(ctx, encode(cps));
}

void fChr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto n = number(argv[0]);
    if (!n)
        return sqlite3_result_null(ctx);
    // The number is a Unicode code point, clamped to the highest one, 1114111, before the cast
    // drops its fraction. CHR(233) therefore gives é as two UTF-8 bytes.
    resultText(ctx, encode(std::vector<char32_t>{static_cast<char32_t>(std::clamp(*n, 0.0, 1114111.0))}));
}

void fAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    // front() needs at least one character, which holds because textOf returns no empty text. The
    // result is the whole code point, 233 for é, not its first byte.
    sqlite3_result_int64(ctx, decode(*s).front());
}

// a || b || ...: NULL counts as an empty text; an empty result is NULL.
void fConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string out;
    for (int i = 0; i < argc; ++i)
        if (auto s = textOf(argv[i]))
            out += *s;
    resultText(ctx, out);
}

void fDivisor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto n = number(argv[0]);
    // SQLite answers a division by zero with NULL, so the zero has to be caught on the divisor
    // itself. Any other value, NULL included, passes on with its type unchanged; text that is no
    // number already fails in number.
    if (n && *n == 0)
        raise(ora::kDivisorZero);
    sqlite3_result_value(ctx, argv[0]);
}

void fTooManyRows(sqlite3_context*, int, sqlite3_value**) { raise(ora::kTooManyRows); }

bool isNumeric(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

std::string_view textView(sqlite3_value* v) {
    // The view points into SQLite's own buffer, so it must not be kept beyond the call or across a
    // conversion of the same value.
    const auto* p = sqlite3_value_text(v);
    return {p ? reinterpret_cast<const char*>(p) : "", static_cast<size_t>(sqlite3_value_bytes(v))};
}

// An argument read as a NUMBER; text that is constant in the statement (the
// literal of a comparison) is read once and kept with the statement.
double comparedNumber(sqlite3_context* ctx, sqlite3_value** argv, int index) {
    sqlite3_value* v = argv[index];
    if (isNumeric(v))
        return *number(v);
    // SQLite keeps this data between rows only for arguments that are constant in the statement;
    // for a column the lookup finds nothing and the text is read again. NULL must be excluded by
    // the caller.
    if (const auto* known = static_cast<const double*>(sqlite3_get_auxdata(ctx, index)))
        return *known;
    const double read = *number(v);
    // SQLite owns the double from here and may free it at once, so the local copy is returned, not
    // the stored one.
    sqlite3_set_auxdata(ctx, index, new double(read), [](void* p) { delete static_cast<double*>(p); });
    return read;
}

// ORA_COMPARE(a, b, op): a op b as the server compares them. Text with text
// compares as text (byte by byte); text with a number is read as a number,
// and text that is none is ORA-01722. NULL on either side gives NULL. It runs
// for every row a condition tests, so it allocates nothing.
void fCompare(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    int order;
    if (isNumeric(argv[0]) || isNumeric(argv[1])) {
        // Two integers are compared as such, because as doubles neighbours beyond 2^53 could look
        // equal.
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
            const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
            order = a < b ? -1 : a > b ? 1 : 0;
        } else {
            const double a = comparedNumber(ctx, argv, 0), b = comparedNumber(ctx, argv, 1);
            order = a < b ? -1 : a > b ? 1 : 0;
        }
    } else {
        // Two texts are not read as numbers: '10' against '9' gives order -1, while '10' against
        // the number 9 takes the branch above and gives 1.
        const int c = textView(argv[0]).compare(textView(argv[1]));
        order = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const std::string_view op = textView(argv[2]);
    bool result;
    if (op == "=")
        result = order == 0;
    else if (op == "<>")
        result = order != 0;
    else if (op == "<")
        result = order < 0;
    else if (op == ">")
        result = order > 0;
    else if (op == "<=")
        result = order <= 0;
    else if (op == ">=")
        result = order >= 0;
    else
        throw std::logic_error("ORA_COMPARE: unknown operator " + std::string(op));
    sqlite3_result_int(ctx, result ? 1 : 0);
}

void fMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto a = number(argv[0]), b = number(argv[1]);
    if (!a || !b)
        return sqlite3_result_null(ctx);
    // A zero divisor returns the dividend instead of an error. Otherwise the result has the
    // dividend's sign: MOD(-7, 3) is -1.
    resultNumber(ctx, *b == 0 ? *a : std::fmod(*a, *b));
}

void fPower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto a = number(argv[0]), b = number(argv[1]);
    if (!a || !b)
        return sqlite3_result_null(ctx);
    // std::pow yields NaN for a negative base with a fractional exponent, so that case is refused
    // first. Results too large are left to the check in resultNumber.
    if (*a < 0 && *b != std::trunc(*b))
        raise("ORA-01428: argument '" + numberText(*a) + "' is out of range");
    resultNumber(ctx, std::pow(*a, *b));
}

// Wraps a function of one double in the signature SQLite calls, adding NULL in, NULL out and the
// range check of the result. F is a template argument, so each instance is a plain function that
// can stand in the table.
template <double (*F)(double)>
void unary(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto a = number(argv[0]);
    if (!a)
        return sqlite3_result_null(ctx);
    resultNumber(ctx, F(*a));
}

double sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }
double checkedSqrt(double x) {
    if (x < 0)
        raise("ORA-01428: argument '" + numberText(x) + "' is out of range");
    return std::sqrt(x);
}
double checkedLn(double x) {
    // Zero is refused too, since its logarithm is minus infinity; checkedSqrt accepts it.
    if (x <= 0)
        raise("ORA-01428: argument '" + numberText(x) + "' is out of range");
    return std::log(x);
}
double ceilOf(double x) { return std::ceil(x); }
double floorOf(double x) { return std::floor(x); }
double expOf(double x) { return std::exp(x); }

void fAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto d = number(argv[0]), n = number(argv[1]);
    if (!d || !n)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, addMonths(*d, *n));
}

void fLastDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto d = number(argv[0]);
    if (!d)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, lastDay(*d));
}

void fMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto a = number(argv[0]), b = number(argv[1]);
    if (!a || !b)
        return sqlite3_result_null(ctx);
    // The result is a count of months, not a date, so it goes through resultNumber and a whole
    // count comes back as an integer.
    resultNumber(ctx, monthsBetween(*a, *b));
}

void fExtract(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const std::string part = textOf(argv[0]).value_or("");
    const auto d = number(argv[1]);
    // The NULL test precedes the part names, so a NULL date gives NULL even with an unknown part.
    // The names must match in upper case.
    if (!d)
        return sqlite3_result_null(ctx);
    const text::CivilDateTime c = text::decodeDateTime(checkedDate(*d));
    if (part == "YEAR")
        return sqlite3_result_int(ctx, serverYear(c.year));
    if (part == "MONTH")
        return sqlite3_result_int(ctx, c.month);
    if (part == "DAY")
        return sqlite3_result_int(ctx, c.day);
    if (part == "HOUR")
        return sqlite3_result_int(ctx, c.hour);
    if (part == "MINUTE")
        return sqlite3_result_int(ctx, c.minute);
    if (part == "SECOND")
        return sqlite3_result_int(ctx, c.second);
    raise("ORA-30076: invalid extract field for extract source");
}

void fNextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Each evaluation asks the host for another value, so the function must not be marked
    // deterministic: SQLite could then compute it once for several rows.
    resultNumber(ctx, host(ctx).nextValue(textOf(argv[0]).value_or("")));
}

void fCurrval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    resultNumber(ctx, host(ctx).currentValue(textOf(argv[0]).value_or("")));
}

void fUser(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, host(ctx).sessionState().user); }

// Every implementation runs behind this firewall: SQLite is C, so an error
// becomes the statement's error message.
template <Impl F>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // No exception may pass through SQLite's C frames. SQLite copies the message, and a text that
    // begins with "ORA-" later passes through oracleMessage unchanged.
    try {
        F(ctx, argc, argv);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Deterministic functions with constant arguments may be computed once per statement. Innocuous
// ones may also be used in views and triggers when the schema is not trusted, while direct-only
// ones are refused there.
constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
constexpr int kSession = SQLITE_UTF8 | SQLITE_DIRECTONLY;
constexpr int kRaising = SQLITE_UTF8 | SQLITE_INNOCUOUS;

// One row describes one name with one argument count; a function with optional arguments needs a
// row for each count, and its implementation looks at argc.
struct FunctionDef {
    const char* name;
    int arguments;   // -1: any number
    int flags;
    Impl impl;
};

// An entry replaces SQLite's built-in function of the same name and argument count on this
// connection, as for ROUND or SUBSTR. Built-ins with other counts stay available.
constexpr FunctionDef kFunctions[] = {
    {"ROUND", 1, kPure, guarded<fRound>},
    {"ROUND", 2, kPure, guarded<fRound>},
    {"TRUNC", 1, kPure, guarded<fTrunc>},
    {"TRUNC", 2, kPure, guarded<fTrunc>},
    {"TO_CHAR", 1, kPure, guarded<fToChar>},
    {"TO_CHAR", 2, kPure, guarded<fToChar>},
    {"ORA_TO_CHAR_DATE", 1, kPure, guarded<fToCharDate>},
    {"ORA_TO_CHAR_DATE", 2, kPure, guarded<fToCharDate>},
    {"TO_NUMBER", 1, kPure, guarded<fToNumber>},
    {"TO_NUMBER", 2, kPure, guarded<fToNumber>},
    {"TO_DATE", 1, kPure, guarded<fToDate>},
    {"TO_DATE", 2, kPure, guarded<fToDate>},
    {"SUBSTR", 2, kPure, guarded<fSubstr>},
    {"SUBSTR", 3, kPure, guarded<fSubstr>},
    {"INSTR", 2, kPure, guarded<fInstr>},
    {"INSTR", 3, kPure, guarded<fInstr>},
    {"INSTR", 4, kPure, guarded<fInstr>},
    {"REPLACE", 2, kPure, guarded<fReplace>},
    {"REPLACE", 3, kPure, guarded<fReplace>},
    {"TRIM", 1, kPure, guarded<fTrim>},
    {"TRIM", 2, kPure, guarded<fTrim>},
    {"LTRIM", 1, kPure, guarded<fLtrim>},
    {"LTRIM", 2, kPure, guarded<fLtrim>},
    {"RTRIM", 1, kPure, guarded<fRtrim>},
    {"RTRIM", 2, kPure, guarded<fRtrim>},
    {"LPAD", 2, kPure, guarded<fLpad>},
    {"LPAD", 3, kPure, guarded<fLpad>},
    {"RPAD", 2, kPure, guarded<fRpad>},
    {"RPAD", 3, kPure, guarded<fRpad>},
    {"UPPER", 1, kPure, guarded<fUpper>},
    {"LOWER", 1, kPure, guarded<fLower>},
    {"INITCAP", 1, kPure, guarded<fInitcap>},
    {"CHR", 1, kPure, guarded<fChr>},
    {"ASCII", 1, kPure, guarded<fAscii>},
    {"CONCAT", 2, kPure, guarded<fConcat>},
    {"ORA_CONCAT", -1, kPure, guarded<fConcat>},
    // Never evaluated ahead of time: they raise errors only where reached.
    {"ORA_DIVISOR", 1, kRaising, guarded<fDivisor>},
    {"ORA_TOO_MANY_ROWS", 0, kRaising, guarded<fTooManyRows>},
    {"ORA_COMPARE", 3, kPure, guarded<fCompare>},
    {"MOD", 2, kPure, guarded<fMod>},
    {"POWER", 2, kPure, guarded<fPower>},
    {"SQRT", 1, kPure, guarded<unary<checkedSqrt>>},
    {"SIGN", 1, kPure, guarded<unary<sign>>},
    {"CEIL", 1, kPure, guarded<unary<ceilOf>>},
    {"FLOOR", 1, kPure, guarded<unary<floorOf>>},
    {"EXP", 1, kPure, guarded<unary<expOf>>},
    {"LN", 1, kPure, guarded<unary<checkedLn>>},
    {"ADD_MONTHS", 2, kPure, guarded<fAddMonths>},
    {"LAST_DAY", 1, kPure, guarded<fLastDay>},
    {"MONTHS_BETWEEN", 2, kPure, guarded<fMonthsBetween>},
    {"ORA_EXTRACT", 2, kPure, guarded<fExtract>},
    {"ORA_NEXTVAL", 1, kSession, guarded<fNextval>},
    {"ORA_CURRVAL", 1, kSession, guarded<fCurrval>},
    // The session's USER, read by the views of the company context.
    {"HOSTDB_USER", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, guarded<fUser>},
};

}  // namespace

void registerOracleFunctions(sqlite3* db, FunctionHost* host) {
    for (const FunctionDef& f : kFunctions) {
        // The host is only borrowed: no destructor is passed, so it must outlive the use of these
        // functions on db. The first failure throws and leaves the entries registered so far in
        // place.
        if (sqlite3_create_function_v2(db, f.name, f.arguments, f.flags, host, f.impl, nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(std::string("cannot register SQL function ") + f.name + ": " + sqlite3_errmsg(db));
    }
}

}  // namespace hostdb
