#pragma once
// Decimal rounding of doubles on the decimal value a person reads: the
// shortest text that reads back to the same double. ROUND(2.675, 2) is 2.68
// although the double lies just below 2.675, as the host's NUMBER and the
// numeric edits round it.
#include <optional>
#include <string>

namespace text {

// Rounded to `places` decimals (negative: tens, hundreds...), halves away
// from zero; a value that rounds to nothing gives +0.
double roundDecimal(double value, int places);
// Truncated to `places` decimals, toward zero.
double truncateDecimal(double value, int places);

// |value| = 0.digits x 10^exponent, digits of the shortest text without
// leading or trailing zeros ("0" for zero). `magnitude` must be finite
// (std::invalid_argument otherwise).
struct ShortestDecimal {
    std::string digits;
    int exponent = 0;
};
ShortestDecimal shortestDecimal(double magnitude);

// |value| rounded to `places` decimals (0 to 10) by plain arithmetic when
// |value| x 10^places is below 2^31 and not within 1e-4 of a half: there the
// binary value, its shortest decimal text and its exact decimal expansion all
// round the same way, and the result is the double nearest to the rounded
// decimal. The sign is kept (a result of zero is +0). nullopt when the case
// is not that clear: the caller's exact path decides.
std::optional<double> roundClearOfHalf(double value, int places);

}  // namespace text
