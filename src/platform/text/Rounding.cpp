#include "platform/text/Rounding.h"

#include <cmath>

namespace text {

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

}  // namespace text
