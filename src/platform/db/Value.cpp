#include "platform/db/Value.h"

#include "platform/db/DbError.h"
#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"

#include <cmath>
#include <optional>

namespace db {

Value Value::integer(std::int64_t v) { Value r; r.v_ = v; return r; }
Value Value::number(double v) { Value r; r.v_ = v; return r; }
Value Value::text(std::string v) { Value r; r.v_ = std::move(v); return r; }
Value Value::dateTime(double days) { Value r; r.v_ = DateTimeValue{days}; return r; }

ValueKind Value::kind() const { return static_cast<ValueKind>(v_.index()); }

namespace {

bool blank(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

// A number typed in the locale's format or with '.'; 0 for blank text,
// nullopt for anything else.
std::optional<double> numberInText(const std::string& s) {
    if (blank(s))
        return 0.0;
    if (auto n = text::parseNumber(s))
        return n;
    return text::parseNumberInvariant(s);
}

}  // namespace

double Value::asDouble() const {
    switch (kind()) {
    case ValueKind::Null: return 0;
    case ValueKind::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
    case ValueKind::Double: return std::get<double>(v_);
    case ValueKind::DateTime: return std::get<DateTimeValue>(v_).days;
    case ValueKind::Text: {
        const std::string& s = std::get<std::string>(v_);
        if (const auto n = numberInText(s))
            return *n;
        throw DbError("'" + s + "' não é um número válido");
    }
    }
    return 0;
}

namespace {

// Whether a whole double converts to a 64-bit integer: [-2^63, 2^63).
bool fitsInteger(double whole) { return whole >= -9223372036854775808.0 && whole < 9223372036854775808.0; }

}  // namespace

std::int64_t Value::asInteger() const {
    switch (kind()) {
    case ValueKind::Integer: return std::get<std::int64_t>(v_);
    case ValueKind::Text: {
        const std::string& s = std::get<std::string>(v_);
        const auto n = numberInText(s);
        if (!n || *n != std::trunc(*n) || !fitsInteger(*n))
            throw DbError("'" + s + "' não é um número inteiro válido");
        return static_cast<std::int64_t>(*n);
    }
    default: {
        // Numbers are rounded, as the framework's AsInteger of a float does.
        const double rounded = std::round(asDouble());
        if (!fitsInteger(rounded))
            throw DbError("'" + asText() + "' não é um número inteiro válido");
        return static_cast<std::int64_t>(rounded);
    }
    }
}

std::string Value::asText() const {
    switch (kind()) {
    case ValueKind::Null: return {};
    case ValueKind::Integer: return std::to_string(std::get<std::int64_t>(v_));
    case ValueKind::Double: return text::formatNumber(std::get<double>(v_));
    case ValueKind::Text: return std::get<std::string>(v_);
    case ValueKind::DateTime: return text::formatDateTimeShort(std::get<DateTimeValue>(v_).days);
    }
    return {};
}

double Value::asDateTime() const {
    if (kind() == ValueKind::Text) {
        const std::string& s = std::get<std::string>(v_);
        if (auto d = text::parseDateTime(s))
            return *d;
        throw DbError("'" + s + "' não é uma data e hora válida");
    }
    return asDouble();
}

std::string describe(const Value& v) {
    static const char* names[] = {"null", "integer", "double", "text", "datetime"};
    return std::string(names[static_cast<int>(v.kind())]) + "(" + v.asText() + ")";
}

}  // namespace db
