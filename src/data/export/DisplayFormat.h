#pragma once
// The grid's display formats in the spreadsheet's own notation.
#include <string>
#include <string_view>

namespace data {

// A number display format: a "," anywhere in a section turns on thousands
// separators, which the spreadsheet writes as "#,##0"; sections (";"),
// literal text and the rest carry over. ",0.000" gives "#,##0.000",
// ",0.0000;-,0.0000" gives "#,##0.0000;-#,##0.0000"; empty gives "General".
std::string excelNumberFormat(std::string_view displayFormat);

// The grid's display format of a number with `decimals` places (grouped,
// the minus sign written): ",0.000;-,0.000" for 3; empty for 0 or fewer.
std::string fixedDisplayFormat(int decimals);

// A date display format ("dd/mm/yyyy hh:nn"): minutes "n" become "m";
// empty gives "dd/mm/yyyy".
std::string excelDateFormat(std::string_view displayFormat);

}  // namespace data
