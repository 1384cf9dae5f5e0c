#pragma once
// Numbers of the host's NUMBER as the server reads and writes them (ROUND
// and TRUNC round as platform/text/Rounding.h does). NUMBER holds magnitudes
// below 1e126: anything larger is "ORA-01426: numeric overflow".
#include <optional>
#include <string>
#include <string_view>

namespace dialect {

// `value` when NUMBER can hold it; throws ORA-01426 for infinities, NaN and
// magnitudes of 1e126 and above.
double checkedNumber(double value);

// A text read as a NUMBER: optional blanks around an optional sign, digits
// with one optional '.', an optional exponent ("12", "-.5", "1e-3"). nullopt
// when the text is no number (blank text included); throws ORA-01426 when it
// is a number beyond NUMBER's range. Magnitudes below the smallest double
// read as 0, as the server rounds what it cannot hold to zero.
std::optional<double> readNumber(std::string_view text);

// TO_CHAR of a number without a format: "1", "-2.5", ".5", "100".
std::string numberText(double value);

// TO_CHAR of a number with a format model of 9 0 , . G D and an FM prefix,
// with at least one digit (9 or 0); a comma neither first nor after the
// decimal point. Throws "ORA-01481: invalid number format model" for
// anything else, ORA-01426 for a value beyond NUMBER's range.
std::string formatNumber(double value, const std::string& model);

}  // namespace dialect
