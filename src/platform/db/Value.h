#pragma once
// The one value type of the data-access layer: null, integer, double, text or
// date-time (days since 1899-12-30). Reading converts between kinds the way
// the module's data-access framework does: a null reads as 0 or "".
#include <cstdint>
#include <string>
#include <variant>

namespace db {

enum class ValueKind { Null, Integer, Double, Text, DateTime };

class Value {
public:
    Value() = default;  // null
    static Value integer(std::int64_t v);
    static Value number(double v);
    static Value text(std::string v);
    static Value dateTime(double days);

    ValueKind kind() const;
    bool isNull() const { return kind() == ValueKind::Null; }

    // Conversions. Text that is not a number reads as an error (std::runtime_error
    // with the message the user reads); null reads as 0, "" or date 0.
    std::int64_t asInteger() const;
    double asDouble() const;
    std::string asText() const;   // numbers in the locale's format, dates dd/mm/yyyy[ hh:nn:ss]
    double asDateTime() const;

    bool operator==(const Value& other) const = default;

private:
    struct DateTimeValue {
        double days;
        bool operator==(const DateTimeValue&) const = default;
    };
    std::variant<std::monostate, std::int64_t, double, std::string, DateTimeValue> v_;
};

std::string describe(const Value& v);   // for test messages: kind and text

}  // namespace db
