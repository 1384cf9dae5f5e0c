#pragma once
// The compiled form of a formula: code for a small stack machine. Operands
// are pushed, operators and functions replace their operands by the result.
// IF and IFERROR jump over the branch they do not take.
#include "platform/formula/Formula.h"

#include <cstdint>
#include <string>
#include <vector>

namespace formula {

enum class Op : std::uint8_t {
    Number,        // push `number`
    Text,          // push texts[index]
    Boolean,       // push index != 0
    Error,         // push error ErrorCode(index)
    Missing,       // push an empty value (an argument left out)
    Load,          // push slots[index], marked as read from a cell
    Negate, Plus, Percent,
    Add, Subtract, Multiply, Divide, Power, Concat,
    Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    Call,          // function `index` over the `count` values on top
    CallUnknown,   // drop `count` values, push #NAME?
    IfFalse,       // pop; error: push it, go to `target`; false: go to `index`
    Jump,          // go to `index`
    IfNotError,    // top is not an error: go to `index`; else pop it
};

struct Instruction {
    Op op;
    std::uint16_t count = 0;
    std::uint32_t index = 0;
    std::uint32_t target = 0;
    double number = 0;
};

struct Program {
    std::string text;
    std::vector<Instruction> code;
    std::vector<Value> texts;
    std::vector<Reference> references;
    std::vector<std::string> unknownFunctions;
    size_t maxStack = 0;
    size_t slotCount = 0;
};

// Parser.cpp
Program parse(std::string_view text);
// Interpreter.cpp
Value run(const Program& program, std::span<const Value> slots);

}  // namespace formula
