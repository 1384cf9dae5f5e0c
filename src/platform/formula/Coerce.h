#pragma once
// How values of one kind serve where another is needed, as spreadsheets do it:
// "5"+1 is 6, "abc"+1 is #VALUE!, TRUE is 1 in arithmetic, a blank cell is 0
// or "". Numbers and texts convert in the locale's number format, the way a
// user of the spreadsheet would type and read them.
#include "platform/formula/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace formula {

// Typed text as a number: the locale's decimal separator, blanks around it,
// an optional trailing '%'.
std::optional<double> numberFromText(std::string_view text);

// The value as a number for arithmetic; false with `error` set when it has none.
bool toNumber(const Value& v, double& out, ErrorCode& error);
// The value as a condition: numbers are true unless 0, texts "TRUE" and
// "FALSE" (any case) count, other texts are #VALUE!, a blank is false.
bool toBoolean(const Value& v, bool& out, ErrorCode& error);
// A value that is not an error as text: numbers at 15 significant digits,
// truth values "TRUE"/"FALSE", a blank "".
std::string toText(const Value& v);
// Order of two values that are not errors: numbers before texts before
// truth values; texts without regard to case; numbers at 15 significant
// digits; a blank takes the other side's kind (0, "" or FALSE).
int compareValues(const Value& a, const Value& b);

}  // namespace formula
