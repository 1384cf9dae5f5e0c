#include "platform/formula/Coerce.h"

#include "platform/formula/Numeric.h"
#include "platform/text/FormatSettings.h"
#include "platform/text/Numbers.h"

#include <cctype>
#include <strings.h>

namespace formula {

std::optional<double> numberFromText(std::string_view raw) {
    std::string t = text::trim(raw);
    double scale = 1;
    if (!t.empty() && t.back() == '%') {
        t.pop_back();
        t = text::trim(t);
        scale = 100;
    }
    if (t.empty())
        return std::nullopt;
    auto n = text::parseNumber(t);
    if (!n)
        return std::nullopt;
    return *n / scale;
}

bool toNumber(const Value& v, double& out, ErrorCode& error) {
    switch (v.kind()) {
    case Value::Kind::Number:
    case Value::Kind::Boolean:
        out = v.asNumber();
        return true;
    case Value::Kind::Empty:
        out = 0;
        return true;
    case Value::Kind::Text:
        if (auto n = numberFromText(v.asText())) {
            out = *n;
            return true;
        }
        error = ErrorCode::Value;
        return false;
    case Value::Kind::Error:
        error = v.asError();
        return false;
    }
    return false;
}

bool toBoolean(const Value& v, bool& out, ErrorCode& error) {
    switch (v.kind()) {
    case Value::Kind::Number:
    case Value::Kind::Boolean:
        out = v.asNumber() != 0;
        return true;
    case Value::Kind::Empty:
        out = false;
        return true;
    case Value::Kind::Text: {
        const std::string& s = v.asText();
        if (strcasecmp(s.c_str(), "TRUE") == 0 || strcasecmp(s.c_str(), "FALSE") == 0) {
            out = s[0] == 'T' || s[0] == 't';
            return true;
        }
        error = ErrorCode::Value;
        return false;
    }
    case Value::Kind::Error:
        error = v.asError();
        return false;
    }
    return false;
}

std::string toText(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Number: return numeric::format15(v.asNumber(), text::formatSettings().decimalSeparator);
    case Value::Kind::Text: return v.asText();
    case Value::Kind::Boolean: return v.asBoolean() ? "TRUE" : "FALSE";
    case Value::Kind::Error: return errorText(v.asError());
    case Value::Kind::Empty: return {};
    }
    return {};
}

namespace {
int rank(Value::Kind k) {
    switch (k) {
    case Value::Kind::Number: return 0;
    case Value::Kind::Text: return 1;
    case Value::Kind::Boolean: return 2;
    default: return 3;
    }
}

int compareText(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A blank in a comparison stands for the other side's kind of nothing.
Value blankLike(const Value& other) {
    switch (other.kind()) {
    case Value::Kind::Text: return Value::text({});
    case Value::Kind::Boolean: return Value::boolean(false);
    default: return Value::number(0);
    }
}
}  // namespace

int compareValues(const Value& a, const Value& b) {
    if (a.isEmpty() && b.isEmpty())
        return 0;
    if (a.isEmpty())
        return compareValues(blankLike(b), b);
    if (b.isEmpty())
        return compareValues(a, blankLike(a));
    if (a.kind() != b.kind())
        return rank(a.kind()) < rank(b.kind()) ? -1 : 1;
    switch (a.kind()) {
    case Value::Kind::Number: return numeric::compare15(a.asNumber(), b.asNumber());
    case Value::Kind::Text: return compareText(a.asText(), b.asText());
    case Value::Kind::Boolean: return static_cast<int>(a.asBoolean()) - static_cast<int>(b.asBoolean());
    default: return 0;
    }
}

}  // namespace formula
