#include "platform/dialect/Decimal.h"

#include "platform/dialect/DialectError.h"
#include "platform/text/Numbers.h"
#include "platform/text/Rounding.h"

#include <charconv>
#include <cmath>

namespace dialect {

namespace {

// The digits of |value| rounded to `decimals`: integer part (no leading
// zeros, empty for 0) and fraction part (exactly `decimals` digits).
std::pair<std::string, std::string> fixedDigits(double value, int decimals) {
    const double rounded = std::fabs(text::roundDecimal(value, decimals));
    std::string integer, fraction;
    if (rounded != 0) {
        const text::ShortestDecimal d = text::shortestDecimal(rounded);
        for (int i = 0; i < d.exponent; ++i)
            integer += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
        for (int i = 0; i < decimals; ++i) {
            const int at = d.exponent + i;
            fraction += at >= 0 && at < static_cast<int>(d.digits.size()) ? d.digits[at] : '0';
        }
    } else {
        fraction.assign(decimals, '0');
    }
    return {integer, fraction};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Beyond this exponent a text's value is out of every range that matters
// here; keeps the exponent arithmetic far from overflow.
constexpr long kExponentCap = 100000;

}  // namespace

double checkedNumber(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e126)
        raise(ora::kNumericOverflow);
    return value;
}

std::optional<double> readNumber(std::string_view raw) {
    const std::string s = text::trim(raw);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const size_t mantissaStart = i;
    // The decimal exponent of the first significant digit, from the digits
    // before the point (counted) or the zeros after it (subtracted).
    long integerDigits = 0, leadingZeros = 0, digits = 0;
    bool significant = false, point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (!isDigit(c))
            break;
        ++digits;
        if (!point) {
            if (significant || c != '0') {
                significant = true;
                ++integerDigits;
            }
        } else if (!significant) {
            if (c == '0')
                ++leadingZeros;
            else
                significant = true;
        }
    }
    if (digits == 0)
        return std::nullopt;
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            negativeExponent = s[i++] == '-';
        const size_t exponentStart = i;
        for (; i < s.size() && isDigit(s[i]); ++i)
            exponent = std::min(kExponentCap, exponent * 10 + (s[i] - '0'));
        if (i == exponentStart)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != s.size())
        return std::nullopt;
    if (!significant)
        return 0.0;
    // The value lies in [10^(magnitude-1), 10^magnitude).
    const long magnitude = (integerDigits > 0 ? integerDigits : -leadingZeros) + exponent;
    if (magnitude > 126)
        raise(ora::kNumericOverflow);
    if (magnitude < -400)
        return 0.0;
    const size_t from = s[0] == '+' ? mantissaStart : 0;
    double value = 0;
    const auto result = std::from_chars(s.data() + from, s.data() + s.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return 0.0;   // only an underflow is left at this point
    if (result.ec != std::errc() || result.ptr != s.data() + s.size())
        return std::nullopt;
    return checkedNumber(value);
}

std::string numberText(double value) {
    if (value == 0)
        return "0";
    if (!std::isfinite(value))
        return value > 0 ? "~" : "-~";
    const text::ShortestDecimal d = text::shortestDecimal(std::fabs(value));
    std::string out = value < 0 ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent <= 0)
        out += "." + std::string(-d.exponent, '0') + d.digits;
    else if (d.exponent >= n)
        out += d.digits + std::string(d.exponent - n, '0');
    else
        out += d.digits.substr(0, d.exponent) + "." + d.digits.substr(d.exponent);
    return out;
}

std::string formatNumber(double value, const std::string& rawModel) {
    checkedNumber(value);
    std::string model = text::upper(rawModel);
    bool fillMode = false;
    if (model.rfind("FM", 0) == 0) {
        fillMode = true;
        model.erase(0, 2);
    }
    size_t point = std::string::npos;
    int integerSlots = 0, decimals = 0, firstZero = -1;
    for (size_t i = 0; i < model.size(); ++i) {
        const char c = model[i];
        if (c == '.' || c == 'D') {
            if (point != std::string::npos)
                raise(ora::kInvalidNumberModel);
            point = i;
        } else if (c == '9' || c == '0') {
            if (point == std::string::npos) {
                if (c == '0' && firstZero < 0)
                    firstZero = integerSlots;
                ++integerSlots;
            } else {
                ++decimals;
            }
        } else if (c == ',' || c == 'G') {
            // A group separator neither begins the model nor follows the point.
            if (i == 0 || point != std::string::npos)
                raise(ora::kInvalidNumberModel);
        } else {
            raise(ora::kInvalidNumberModel);
        }
    }
    // A model without a digit has no place for the number.
    if (integerSlots + decimals == 0)
        raise(ora::kInvalidNumberModel);
    const size_t integerEnd = point == std::string::npos ? model.size() : point;
    auto [integer, fraction] = fixedDigits(value, decimals);
    const bool negative = value < 0 && (!integer.empty() || fraction.find_first_not_of('0') != std::string::npos);
    if (static_cast<int>(integer.size()) > integerSlots)
        return std::string(model.size() + 1, '#');
    // Digits are printed from the first significant digit or the first 0 of the model.
    const int zeroDigits = firstZero < 0 ? 0 : integerSlots - firstZero;
    const int printed = std::max<int>(static_cast<int>(integer.size()), zeroDigits);
    std::string out;
    size_t lastSlot = std::string::npos;   // where the last integer digit goes in `out`
    int slot = 0;   // integer slots seen so far, from the left
    for (size_t i = 0; i < integerEnd; ++i) {
        const char c = model[i];
        if (c == '9' || c == '0') {
            const int fromRight = integerSlots - slot;   // 1-based position from the right
            ++slot;
            lastSlot = out.size();
            if (fromRight <= printed) {
                const int index = static_cast<int>(integer.size()) - fromRight;
                out += index >= 0 ? integer[index] : '0';
            } else {
                out += ' ';
            }
        } else {
            const int fromRight = integerSlots - slot;
            out += fromRight < printed ? ',' : ' ';
        }
    }
    // Zero shows one 0 in the integer part when no decimals stand for it.
    if (printed == 0 && decimals == 0 && lastSlot != std::string::npos)
        out[lastSlot] = '0';
    if (point != std::string::npos) {
        out += '.';
        std::string f = fraction;
        if (fillMode) {
            // FM drops the trailing zeros that stand on 9s.
            size_t keep = f.size();
            size_t lastZeroSlot = 0, k = 0;
            for (size_t i = point + 1; i < model.size(); ++i) {
                if (model[i] == '0')
                    lastZeroSlot = ++k;
                else if (model[i] == '9')
                    ++k;
            }
            while (keep > lastZeroSlot && f[keep - 1] == '0')
                --keep;
            f.resize(keep);
        }
        out += f;
    }
    // The sign takes the place before the first printed character.
    const size_t firstChar = out.find_first_not_of(' ');
    const std::string sign = negative ? "-" : (fillMode ? "" : " ");
    if (firstChar == std::string::npos)
        out = sign + out;
    else
        out.insert(firstChar, sign);
    if (fillMode) {
        const size_t start = out.find_first_not_of(' ');
        out = start == std::string::npos ? std::string() : out.substr(start);
    }
    return out;
}

}  // namespace dialect
