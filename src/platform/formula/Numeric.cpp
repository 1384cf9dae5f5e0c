#include "platform/formula/Numeric.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace formula::numeric {

namespace {

// |x| = mantissa * 10^exponent with a mantissa of at most 15 digits.
struct Decimal {
    std::int64_t mantissa = 0;
    int exponent = 0;
    int leadExponent = 0;   // exponent of the first significant digit
};

Decimal decimal15(double x) {
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    Decimal d;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.mantissa = d.mantissa * 10 + (*p - '0');
    int e = 0;
    if (p < res.ptr)
        std::from_chars(p + 1 + (p[1] == '+'), res.ptr, e);
    d.leadExponent = e;
    d.exponent = e - 14;
    return d;
}

double fromDecimal(bool negative, std::int64_t mantissa, int exponent) {
    if (mantissa == 0)
        return 0;
    char buf[48];
    char* p = std::to_chars(buf, buf + 24, mantissa).ptr;
    *p++ = 'e';
    p = std::to_chars(p, buf + sizeof buf, exponent).ptr;
    double v = 0;
    const auto res = std::from_chars(buf, p, v);
    if (res.ec == std::errc::result_out_of_range)
        v = exponent > 0 ? HUGE_VAL : 0.0;
    return negative ? -v : v;
}

constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The magnitude rounded to an integer by `mode` (sign given apart).
double roundMagnitude(double whole, bool hasFraction, bool halfOrMore, bool negative, Rounding mode) {
    switch (mode) {
    case Rounding::HalfAwayFromZero: return halfOrMore ? whole + 1 : whole;
    case Rounding::AwayFromZero: return hasFraction ? whole + 1 : whole;
    case Rounding::TowardZero: return whole;
    case Rounding::Down: return negative && hasFraction ? whole + 1 : whole;
    case Rounding::Up: return !negative && hasFraction ? whole + 1 : whole;
    }
    return whole;
}

double roundDecimalExact(double x, int digits, Rounding mode) {
    const bool negative = x < 0;
    const Decimal d = decimal15(x);
    const int drop = -digits - d.exponent;   // digits of the mantissa to remove
    if (drop <= 0)
        return fromDecimal(negative, d.mantissa, d.exponent);
    std::int64_t kept = 0, rest = d.mantissa;
    bool half = false;
    if (drop <= 15) {
        std::int64_t p = 1;
        for (int i = 0; i < drop; ++i)
            p *= 10;
        kept = d.mantissa / p;
        rest = d.mantissa % p;
        half = rest * 2 >= p;
    }
    // drop > 15: the whole mantissa is below half a unit of the result.
    const double k = roundMagnitude(static_cast<double>(kept), rest != 0, half, negative, mode);
    return fromDecimal(negative, static_cast<std::int64_t>(k), -digits);
}

}  // namespace

double roundTo15Digits(double x) {
    if (x == 0 || !std::isfinite(x))
        return x;
    const Decimal d = decimal15(x);
    return fromDecimal(x < 0, d.mantissa, d.exponent);
}

int compare15(double a, double b) {
    if (a == b)
        return 0;
    // Two numbers with the same 15-digit value differ by at most one unit in
    // the 15th digit of the larger: anything further apart compares as is.
    const double big = std::max(std::fabs(a), std::fabs(b));
    if (std::fabs(a - b) > big * 1e-14) {
        return a < b ? -1 : 1;
    }
    const double ra = roundTo15Digits(a), rb = roundTo15Digits(b);
    return ra == rb ? 0 : (ra < rb ? -1 : 1);
}

double add(double a, double b) {
    const double r = a + b;
    if (r != 0 && (a < 0) != (b < 0)) {
        // About 16 units in the last place of the larger operand.
        constexpr double noise = 1.0 / (1LL << 48);
        if (std::fabs(r) < std::max(std::fabs(a), std::fabs(b)) * noise)
            return 0;
    }
    return r;
}

double roundDecimal(double x, int digits, Rounding mode) {
    if (x == 0 || !std::isfinite(x))
        return x;
    digits = std::clamp(digits, -308, 308);
    if (digits >= -15 && digits <= 15) {
        const double scale = powersOfTen[digits < 0 ? -digits : digits];
        const double y = std::fabs(digits >= 0 ? x * scale : x / scale);
        if (y < 1e15) {
            const double whole = std::floor(y);
            const double frac = y - whole;
            // The binary product may sit a hair off the decimal value; only
            // when it is clearly away from the rounding boundary can the
            // result be taken from it directly. An exactly whole product is
            // the decimal value itself.
            const double boundaryDistance =
                mode == Rounding::HalfAwayFromZero ? std::fabs(frac - 0.5) : std::min(frac, 1 - frac);
            if (frac == 0 || boundaryDistance > y * 1e-13) {
                const double k = roundMagnitude(whole, frac != 0, frac >= 0.5, x < 0, mode);
                const double r = digits >= 0 ? k / scale : k * scale;
                return x < 0 ? -r : r;
            }
        }
    }
    return roundDecimalExact(x, digits, mode);
}

std::string format15(double x, char decimalSeparator) {
    if (x == 0)
        return "0";
    if (!std::isfinite(x))
        return x > 0 ? "INF" : "-INF";
    const Decimal d = decimal15(x);
    std::string digits = std::to_string(d.mantissa);
    const int lead = d.leadExponent;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = x < 0 ? "-" : "";
    const int n = static_cast<int>(digits.size());
    if (lead >= 15 || lead < -9) {
        out += digits[0];
        if (n > 1) {
            out += decimalSeparator;
            out.append(digits, 1, std::string::npos);
        }
        out += lead < 0 ? "E-" : "E+";
        const int e = std::abs(lead);
        if (e < 10)
            out += '0';
        out += std::to_string(e);
    } else if (lead < 0) {
        out += '0';
        out += decimalSeparator;
        out.append(static_cast<size_t>(-lead - 1), '0');
        out += digits;
    } else if (n <= lead + 1) {
        out += digits;
        out.append(static_cast<size_t>(lead + 1 - n), '0');
    } else {
        out.append(digits, 0, static_cast<size_t>(lead + 1));
        out += decimalSeparator;
        out.append(digits, static_cast<size_t>(lead + 1), std::string::npos);
    }
    return out;
}

}  // namespace formula::numeric
