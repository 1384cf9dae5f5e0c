#include "platform/formula/Value.h"

#include "platform/text/Numbers.h"

#include <strings.h>

namespace formula {

namespace {
struct ErrorName {
    ErrorCode code;
    const char* text;
};
constexpr ErrorName errorNames[] = {
    {ErrorCode::Div0, "#DIV/0!"}, {ErrorCode::Value, "#VALUE!"}, {ErrorCode::Name, "#NAME?"},
    {ErrorCode::Num, "#NUM!"},    {ErrorCode::NA, "#N/A"},
};
}  // namespace

const char* errorText(ErrorCode code) {
    for (const auto& e : errorNames)
        if (e.code == code)
            return e.text;
    return "#VALUE!";
}

std::optional<ErrorCode> errorFromText(std::string_view text) {
    for (const auto& e : errorNames)
        if (text.size() == std::char_traits<char>::length(e.text) &&
            strncasecmp(text.data(), e.text, text.size()) == 0)
            return e.code;
    return std::nullopt;
}

Value Value::text(std::string v) {
    Value r;
    r.kind_ = Kind::Text;
    r.text_ = std::make_shared<const std::string>(std::move(v));
    return r;
}

const std::string& Value::asText() const {
    static const std::string none;
    return text_ ? *text_ : none;
}

bool Value::operator==(const Value& other) const {
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case Kind::Empty: return true;
    case Kind::Number:
    case Kind::Boolean: return number_ == other.number_;
    case Kind::Text: return asText() == other.asText();
    case Kind::Error: return error_ == other.error_;
    }
    return false;
}

std::string describe(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Empty: return "empty";
    case Value::Kind::Number: return "number " + text::formatNumberInvariant(v.asNumber());
    case Value::Kind::Text: return "text " + v.asText();
    case Value::Kind::Boolean: return v.asBoolean() ? "boolean TRUE" : "boolean FALSE";
    case Value::Kind::Error: return std::string("error ") + errorText(v.asError());
    }
    return "empty";
}

}  // namespace formula
