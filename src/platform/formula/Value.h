#pragma once
// The values a formula computes with: empty, number, text, truth value or a
// spreadsheet error. Errors are ordinary values that flow through evaluation;
// only misuse of the engine throws.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace formula {

enum class ErrorCode : std::uint8_t { Div0, Value, Name, Num, NA };

// "#DIV/0!", "#VALUE!", "#NAME?", "#NUM!", "#N/A".
const char* errorText(ErrorCode code);
// The code written as above (without regard to case), or nullopt.
std::optional<ErrorCode> errorFromText(std::string_view text);

class Value {
public:
    enum class Kind : std::uint8_t { Empty, Number, Text, Boolean, Error };

    Value() = default;   // empty: a blank cell or a missing argument
    static Value number(double v) { Value r; r.setNumber(v); return r; }
    static Value text(std::string v);
    static Value boolean(bool v) { Value r; r.kind_ = Kind::Boolean; r.number_ = v ? 1 : 0; return r; }
    static Value error(ErrorCode e) { Value r; r.setError(e); return r; }

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isBoolean() const { return kind_ == Kind::Boolean; }
    bool isError() const { return kind_ == Kind::Error; }

    // Accessors of the kind's payload; reading another kind's payload is a
    // programming error (asserted by the engine's callers, not checked here).
    double asNumber() const { return number_; }
    bool asBoolean() const { return number_ != 0; }
    ErrorCode asError() const { return error_; }
    const std::string& asText() const;

    // A value read from a cell (a name or a cell reference) rather than
    // computed: some functions treat such arguments differently (SUM ignores
    // text in a cell but converts text written in the formula).
    bool fromReference() const { return fromReference_; }
    void setFromReference(bool v) { fromReference_ = v; }

    void setNumber(double v) {
        kind_ = Kind::Number;
        number_ = v;
        fromReference_ = false;
        if (text_)
            text_.reset();
    }
    void setError(ErrorCode e) {
        kind_ = Kind::Error;
        error_ = e;
        fromReference_ = false;
    }

    // Same kind and payload (the reference mark is not compared).
    bool operator==(const Value& other) const;

private:
    double number_ = 0;                       // numbers; 1/0 for truth values
    std::shared_ptr<const std::string> text_; // text, shared: values are copied often
    Kind kind_ = Kind::Empty;
    ErrorCode error_ = ErrorCode::Value;
    bool fromReference_ = false;
};

// "number 12", "text abc", "boolean TRUE", "error #DIV/0!", "empty": for the
// CLI and test messages. Numbers as the shortest text that reads back.
std::string describe(const Value& v);

}  // namespace formula
