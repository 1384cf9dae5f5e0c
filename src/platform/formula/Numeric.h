#pragma once
// The numeric conventions of spreadsheets, which price formulas rely on
// without saying so: numbers are shown and compared at 15 significant digits,
// a sum that is only rounding noise next to its operands is 0, and rounding
// works on the decimal value the user sees (ROUND(1.005,2) is 1.01 although
// the nearest double to 1.005 lies below it).
#include <string>

namespace formula::numeric {

enum class Rounding {
    HalfAwayFromZero,   // ROUND
    AwayFromZero,       // ROUNDUP
    TowardZero,         // ROUNDDOWN, TRUNC
    Down,               // toward minus infinity: INT, FLOOR
    Up,                 // toward plus infinity: CEILING
};

// The nearest double to x written with 15 significant digits.
double roundTo15Digits(double x);

// -1, 0 or 1: a and b compared as their 15-significant-digit values.
int compare15(double a, double b);

// a + b, except that a result which is only rounding noise next to operands
// of opposite sign is 0 (0.1+0.2-0.3 is 0).
double add(double a, double b);

// x rounded to `digits` decimals (negative: to tens, hundreds...) on its
// 15-digit decimal value. Huge results may be infinite; callers map that to
// #NUM!.
double roundDecimal(double x, int digits, Rounding mode);

// x as a spreadsheet shows it when it becomes text: at most 15 significant
// digits, no trailing zeros, scientific ("1.5E+20", "1E-10") outside the
// range where plain digits stay readable.
std::string format15(double x, char decimalSeparator);

}  // namespace formula::numeric
