#pragma once
// Decimal arithmetic of the host's NUMBER on doubles: rounding and truncation
// work on the decimal value a person reads (the shortest text that reads back
// to the same double), halves away from zero, as the server's ROUND does:
// ROUND(2.675, 2) is 2.68 although the double lies just below 2.675.
#include <string>

namespace hostdb::dialect {

double roundDecimal(double value, int places);
double truncateDecimal(double value, int places);

// TO_CHAR of a number without a format: "1", "-2.5", ".5", "100".
std::string numberText(double value);

// TO_CHAR of a number with a format model of 9 0 , . G D and an FM prefix.
// Throws "ORA-01481: invalid number format model" for anything else.
std::string formatNumber(double value, const std::string& model);

}  // namespace hostdb::dialect
