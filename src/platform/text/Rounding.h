#pragma once
// Rounding a double to a few decimals by plain arithmetic, for the common case
// where that gives the same result as rounding the decimal digits: callers
// keep their exact (and slower) digit path for the rest.
#include <optional>

namespace text {

// |value| rounded to `places` decimals (0 to 10) when |value| x 10^places is
// below 2^31 and not within 1e-4 of a half: there the binary value, its
// shortest decimal text and its exact decimal expansion all round the same
// way, and the result is the double nearest to the rounded decimal. The sign
// is kept (a result of zero is +0). nullopt when the case is not that clear.
std::optional<double> roundClearOfHalf(double value, int places);

}  // namespace text
