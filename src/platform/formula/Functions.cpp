#include "platform/formula/Functions.h"

#include "platform/formula/Coerce.h"
#include "platform/formula/Numeric.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <strings.h>

namespace formula {

namespace {

using numeric::Rounding;

Value numberOrError(double r) {
    if (!std::isfinite(r))
        return Value::error(ErrorCode::Num);
    return Value::number(r == 0 ? 0.0 : r);
}

// The arguments as numbers; on the first that has none, its error.
template <size_t N>
bool numbers(std::span<Value> args, double (&out)[N], Value& error) {
    for (size_t i = 0; i < N && i < args.size(); ++i) {
        ErrorCode e;
        if (!toNumber(args[i], out[i], e)) {
            error = Value::error(e);
            return false;
        }
    }
    return true;
}

// A count of digits, truncated toward zero as spreadsheets do.
int digitsFrom(double d) {
    d = std::trunc(d);
    return static_cast<int>(std::clamp(d, static_cast<double>(INT_MIN / 2), static_cast<double>(INT_MAX / 2)));
}

Value rounding(std::span<Value> args, Rounding mode) {
    double v[2] = {0, 0};
    Value error;
    if (!numbers(args, v, error))
        return error;
    return numberOrError(numeric::roundDecimal(v[0], digitsFrom(v[1]), mode));
}

// --- aggregates: cells give only their numbers, arguments written in the
// formula are converted (TRUE is 1, "5" is 5, "abc" is #VALUE!) ------------

template <typename F>
bool eachNumber(std::span<Value> args, Value& error, F&& use) {
    for (const Value& a : args) {
        if (a.isError()) {
            error = Value::error(a.asError());
            return false;
        }
        if (a.fromReference()) {
            if (a.isNumber())
                use(a.asNumber());
            continue;
        }
        double x = 0;
        ErrorCode e;
        if (!toNumber(a, x, e)) {
            error = Value::error(e);
            return false;
        }
        use(x);
    }
    return true;
}

Value fnSum(std::span<Value> args) {
    double sum = 0;
    Value error;
    if (!eachNumber(args, error, [&](double x) { sum += x; }))
        return error;
    return numberOrError(sum);
}

Value fnAverage(std::span<Value> args) {
    double sum = 0;
    long count = 0;
    Value error;
    if (!eachNumber(args, error, [&](double x) { sum += x; ++count; }))
        return error;
    if (count == 0)
        return Value::error(ErrorCode::Div0);
    return numberOrError(sum / static_cast<double>(count));
}

template <bool Max>
Value fnExtreme(std::span<Value> args) {
    double best = 0;
    bool any = false;
    Value error;
    if (!eachNumber(args, error, [&](double x) {
            if (!any || (Max ? x > best : x < best))
                best = x;
            any = true;
        }))
        return error;
    return numberOrError(best);   // no numbers at all: 0
}

// AND and OR: cells give only numbers and truth values; written texts must
// be "TRUE" or "FALSE". With no truth value at all the result is #VALUE!.
template <bool All>
Value fnLogical(std::span<Value> args) {
    bool result = All, any = false;
    for (const Value& a : args) {
        if (a.isError())
            return Value::error(a.asError());
        if (a.fromReference() && !a.isNumber() && !a.isBoolean())
            continue;
        bool b = false;
        ErrorCode e;
        if (!toBoolean(a, b, e))
            return Value::error(e);
        result = All ? (result && b) : (result || b);
        any = true;
    }
    if (!any)
        return Value::error(ErrorCode::Value);
    return Value::boolean(result);
}

// --- one-number functions -------------------------------------------------

template <double (*F)(double)>
Value oneNumber(std::span<Value> args) {
    double v[1];
    Value error;
    if (!numbers(args, v, error))
        return error;
    return numberOrError(F(v[0]));
}

double absolute(double x) { return std::fabs(x); }
double sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
double integer(double x) { return numeric::roundDecimal(x, 0, Rounding::Down); }

Value fnSqrt(std::span<Value> args) {
    double v[1];
    Value error;
    if (!numbers(args, v, error))
        return error;
    if (v[0] < 0)
        return Value::error(ErrorCode::Num);
    return numberOrError(std::sqrt(v[0]));
}

Value fnPower(std::span<Value> args) {
    double v[2];
    Value error;
    if (!numbers(args, v, error))
        return error;
    return power(v[0], v[1]);
}

// MOD takes the sign of the divisor: MOD(-3,2) is 1, MOD(3,-2) is -1.
Value fnMod(std::span<Value> args) {
    double v[2];
    Value error;
    if (!numbers(args, v, error))
        return error;
    if (v[1] == 0)
        return Value::error(ErrorCode::Div0);
    double r = std::fmod(v[0], v[1]);
    if (r != 0 && (r < 0) != (v[1] < 0))
        r += v[1];
    if (r == v[1])
        r = 0;
    return numberOrError(r);
}

Value fnRound(std::span<Value> args) { return rounding(args, Rounding::HalfAwayFromZero); }
Value fnRoundUp(std::span<Value> args) { return rounding(args, Rounding::AwayFromZero); }
Value fnRoundDown(std::span<Value> args) { return rounding(args, Rounding::TowardZero); }
Value fnTrunc(std::span<Value> args) { return rounding(args, Rounding::TowardZero); }

// CEILING and FLOOR round to a multiple of the significance. A positive
// number with a negative significance is #NUM!; a negative number with a
// positive significance moves toward zero (CEILING) or away from it (FLOOR).
Value multiple(std::span<Value> args, Rounding mode) {
    double v[2];
    Value error;
    if (!numbers(args, v, error))
        return error;
    const double x = v[0], significance = v[1];
    if (x == 0)
        return Value::number(0);
    if (x > 0 && significance < 0)
        return Value::error(ErrorCode::Num);
    if (significance == 0)
        return mode == Rounding::Up ? Value::number(0) : Value::error(ErrorCode::Div0);
    const double steps = numeric::roundDecimal(x / significance, 0, mode);
    return numberOrError(numeric::roundTo15Digits(steps * significance));
}

Value fnCeiling(std::span<Value> args) { return multiple(args, Rounding::Up); }
Value fnFloor(std::span<Value> args) { return multiple(args, Rounding::Down); }

// --- choice and information ---------------------------------------------

Value fnChoose(std::span<Value> args) {
    double v[1];
    Value error;
    if (!numbers(args, v, error))
        return error;
    const double i = std::trunc(v[0]);
    if (i < 1 || i >= static_cast<double>(args.size()))
        return Value::error(ErrorCode::Value);
    return args[static_cast<size_t>(i)];
}

Value fnIsBlank(std::span<Value> args) { return Value::boolean(args[0].isEmpty()); }
Value fnIsError(std::span<Value> args) { return Value::boolean(args[0].isError()); }
Value fnIsNumber(std::span<Value> args) { return Value::boolean(args[0].isNumber()); }

Value fnNot(std::span<Value> args) {
    bool b = false;
    ErrorCode e;
    if (!toBoolean(args[0], b, e))
        return Value::error(e);
    return Value::boolean(!b);
}

Value fnTrue(std::span<Value>) { return Value::boolean(true); }
Value fnFalse(std::span<Value>) { return Value::boolean(false); }
Value fnNa(std::span<Value>) { return Value::error(ErrorCode::NA); }

// VALUE reads a number from text; a truth value is not one.
Value fnValue(std::span<Value> args) {
    const Value& a = args[0];
    switch (a.kind()) {
    case Value::Kind::Number: return Value::number(a.asNumber());
    case Value::Kind::Empty: return Value::number(0);
    case Value::Kind::Text:
        if (auto n = numberFromText(a.asText()))
            return numberOrError(*n);
        return Value::error(ErrorCode::Value);
    case Value::Kind::Error: return Value::error(a.asError());
    case Value::Kind::Boolean: return Value::error(ErrorCode::Value);
    }
    return Value::error(ErrorCode::Value);
}

constexpr int many = maxArguments;

// Sorted by name: findFunction searches it by halves.
constexpr FunctionInfo table[] = {
    {"ABS", 1, 1, oneNumber<absolute>},
    {"AND", 1, many, fnLogical<true>},
    {"AVERAGE", 1, many, fnAverage},
    {"CEILING", 2, 2, fnCeiling},
    {"CHOOSE", 2, many, fnChoose},
    {"FALSE", 0, 0, fnFalse},
    {"FLOOR", 2, 2, fnFloor},
    {"IF", 2, 3, nullptr},
    {"IFERROR", 2, 2, nullptr},
    {"INT", 1, 1, oneNumber<integer>},
    {"ISBLANK", 1, 1, fnIsBlank},
    {"ISERROR", 1, 1, fnIsError},
    {"ISNUMBER", 1, 1, fnIsNumber},
    {"MAX", 1, many, fnExtreme<true>},
    {"MIN", 1, many, fnExtreme<false>},
    {"MOD", 2, 2, fnMod},
    {"NA", 0, 0, fnNa},
    {"NOT", 1, 1, fnNot},
    {"OR", 1, many, fnLogical<false>},
    {"POWER", 2, 2, fnPower},
    {"ROUND", 2, 2, fnRound},
    {"ROUNDDOWN", 2, 2, fnRoundDown},
    {"ROUNDUP", 2, 2, fnRoundUp},
    {"SIGN", 1, 1, oneNumber<sign>},
    {"SQRT", 1, 1, fnSqrt},
    {"SUM", 1, many, fnSum},
    {"TRUE", 0, 0, fnTrue},
    {"TRUNC", 1, 2, fnTrunc},
    {"VALUE", 1, 1, fnValue},
};

int compareName(std::string_view a, std::string_view b) {
    const int c = strncasecmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0)
        return c;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

Value power(double x, double y) {
    if (x == 0 && y == 0)
        return Value::error(ErrorCode::Num);
    if (x == 0 && y < 0)
        return Value::error(ErrorCode::Div0);
    if (x < 0 && y != std::trunc(y))
        return Value::error(ErrorCode::Num);
    return numberOrError(std::pow(x, y));
}

std::span<const FunctionInfo> functions() { return table; }

int findFunction(std::string_view name) {
    const auto it = std::lower_bound(std::begin(table), std::end(table), name,
                                     [](const FunctionInfo& f, std::string_view n) { return compareName(f.name, n) < 0; });
    if (it == std::end(table) || compareName(it->name, name) != 0)
        return -1;
    return static_cast<int>(it - std::begin(table));
}

}  // namespace formula
