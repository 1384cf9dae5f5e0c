#pragma once
// Numbers of the host's NUMBER as the server writes them (ROUND and TRUNC
// round as platform/text/Rounding.h does).
#include <string>

namespace hostdb::dialect {

// TO_CHAR of a number without a format: "1", "-2.5", ".5", "100".
std::string numberText(double value);

// TO_CHAR of a number with a format model of 9 0 , . G D and an FM prefix.
// Throws "ORA-01481: invalid number format model" for anything else.
std::string formatNumber(double value, const std::string& model);

}  // namespace hostdb::dialect
