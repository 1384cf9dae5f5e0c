#pragma once
// The function library, one table sorted by name. The parser looks a name up
// once; the interpreter calls the handler by index.
//
// ABS AND AVERAGE CEILING CHOOSE FALSE FLOOR IF IFERROR INT ISBLANK ISERROR
// ISNUMBER MAX MIN MOD NA NOT OR POWER ROUND ROUNDDOWN ROUNDUP SIGN SQRT SUM
// TRUE TRUNC VALUE, with the spreadsheet's semantics (Excel's where
// spreadsheets differ).
#include "platform/formula/Value.h"

#include <span>
#include <string_view>

namespace formula {

// Computes the result from the evaluated arguments (which it may modify).
using FunctionHandler = Value (*)(std::span<Value> args);

struct FunctionInfo {
    std::string_view name;   // upper case
    int minArgs;
    int maxArgs;
    FunctionHandler handler; // null for IF and IFERROR, which the parser compiles to jumps
};

// The table in name order.
std::span<const FunctionInfo> functions();
// Index into functions() of `name` (without regard to case), or -1.
int findFunction(std::string_view name);

// x^y as both the ^ operator and POWER compute it: 0^0 is #NUM!, 0 to a
// negative power #DIV/0!, a negative base to a fractional power #NUM!.
Value power(double x, double y);

// Most arguments a function call may have, as in spreadsheet files.
constexpr int maxArguments = 255;

}  // namespace formula
