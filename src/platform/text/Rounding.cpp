#include "platform/text/Rounding.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace text {

namespace {

double compose(const ShortestDecimal& d, bool negative) {
    if (d.digits.empty())
        return 0.0;
    const std::string s = std::string(negative ? "-" : "") + "0." + d.digits + "e" + std::to_string(d.exponent);
    return std::strtod(s.c_str(), nullptr);
}

double adjust(double value, int places, bool roundHalfUp) {
    if (value == 0 || !std::isfinite(value))
        return value;
    const bool negative = value < 0;
    ShortestDecimal d = shortestDecimal(std::fabs(value));
    const long keep = static_cast<long>(d.exponent) + places;
    if (keep >= static_cast<long>(d.digits.size()))
        return value;
    if (keep < 0)
        return 0.0;
    const bool up = roundHalfUp && d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        long i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[i];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return compose(d, negative);
}

}  // namespace

ShortestDecimal shortestDecimal(double magnitude) {
    // Infinities and NaN have no digits ("inf" has no exponent to read).
    if (!std::isfinite(magnitude))
        throw std::invalid_argument("shortestDecimal: not a finite number");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string s(buffer, result.ptr);
    const size_t e = s.find('e');
    ShortestDecimal d;
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits += s[i];
    d.exponent = std::atoi(s.c_str() + e + 1) + 1;
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

std::optional<double> roundClearOfHalf(double value, int places) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    // Below 2^31 the product's rounding error stays under 2^-20, far inside
    // the margin kept around the half.
    constexpr double kLimit = 2147483648.0;
    constexpr double kMargin = 1e-4;
    if (places < 0 || places > 10 || !std::isfinite(value))
        return std::nullopt;
    const double scale = kPowers[places];
    const double scaled = std::fabs(value) * scale;
    if (scaled >= kLimit)
        return std::nullopt;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) <= kMargin)
        return std::nullopt;
    const double n = fraction > 0.5 ? whole + 1 : whole;
    if (n == 0)
        return 0.0;
    // Both operands are exact and the division is correctly rounded.
    const double magnitude = n / scale;
    return value < 0 ? -magnitude : magnitude;
}

double roundDecimal(double value, int places) {
    if (value != 0)
        if (const auto quick = roundClearOfHalf(value, places))
            return *quick;
    return adjust(value, places, true);
}

double truncateDecimal(double value, int places) { return adjust(value, places, false); }

}  // namespace text
