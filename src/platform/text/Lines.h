#pragma once
// Statements kept as lists of lines, as the forms build them.
#include <string>
#include <vector>

namespace text {

// The lines joined with line feeds, none after the last.
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace text
