// Texts that are not formulas are refused with what is wrong and where; no
// text, however long, nested or random, crashes or hangs the engine.
#include "platform/formula/Formula.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using formula::Formula;
using formula::SyntaxError;

struct Refused {
    const char* name;
    std::string formula;
    std::string message;
};
void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }


std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

class Syntax : public ::testing::TestWithParam<Refused> {};

TEST_P(Syntax, IsRefusedSayingWhatAndWhere) {
    const Refused& c = GetParam();
    try {
        Formula::compile(c.formula);
        FAIL() << "accepted: " << c.formula;
    } catch (const SyntaxError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

const Refused refused[] = {
    {"Empty", "", "Syntax error at position 1: empty formula"},
    {"OnlyEquals", "=", "Syntax error at position 2: empty formula"},
    {"OnlyBlanks", "   ", "Syntax error at position 4: empty formula"},
    {"EndsWithOperator", "1+", "Syntax error at position 3: unexpected end of formula"},
    {"OpenParenthesis", "(1+2", "Syntax error at position 5: missing ')' for the '(' at position 1"},
    {"ExtraParenthesis", "1+2)", "Syntax error at position 4: unexpected ')'"},
    {"TwoOperands", "1 2", "Syntax error at position 3: unexpected '2'"},
    {"TwoNames", "preco_base margem", "Syntax error at position 12: unexpected 'margem'"},
    {"DoubleOperator", "2**3", "Syntax error at position 3: unexpected '*'"},
    {"TooFewArguments", "ROUND(1)", "Syntax error at position 1: ROUND takes 2 arguments, not 1"},
    {"TooManyArguments", "1+ABS(1,2)", "Syntax error at position 3: ABS takes 1 argument, not 2"},
    {"IfAlone", "IF(1)", "Syntax error at position 1: IF takes 2 to 3 arguments, not 1"},
    {"IfTooMany", "IF(1,2,3,4)", "Syntax error at position 1: IF takes 2 to 3 arguments, not 4"},
    {"SumOfNothing", "SUM()", "Syntax error at position 1: SUM takes at least 1 argument, not 0"},
    {"UnclosedCall", "ROUND(1,2", "Syntax error at position 10: missing ')' after the arguments of ROUND"},
    {"UnterminatedText", "\"abc", "Syntax error at position 1: unterminated text"},
    {"UnknownCharacter", "1 @ 2", "Syntax error at position 3: unexpected character '@'"},
    {"PositionInCharacters", "preço @", "Syntax error at position 7: unexpected character '@'"},
    {"Range", "SUM(A1:B2)", "Syntax error at position 7: unexpected character ':'"},
    {"Semicolon", "ROUND(1;2)", "Syntax error at position 8: unexpected character ';'"},
    {"ArrayConstant", "{1,2}", "Syntax error at position 1: unexpected character '{'"},
    {"UnknownErrorValue", "#REF!", "Syntax error at position 1: unknown error value"},
    {"IncompleteExponent", "1e+", "Syntax error at position 1: invalid number"},
    {"NumberOutOfRange", "1e999", "Syntax error at position 1: number out of range"},
    {"SheetWithoutCell", "Sheet1!x", "Syntax error at position 8: expected a cell reference after 'Sheet1!'"},
    {"DollarWithoutCell", "$x", "Syntax error at position 1: invalid cell reference"},
    {"TooDeep", repeat("(", 101) + "1" + repeat(")", 101),
     "Syntax error at position 101: formula nested more than 100 levels deep"},
    {"FunctionsTooDeep", repeat("ABS(", 101) + "1" + repeat(")", 101),
     "Syntax error at position 401: formula nested more than 100 levels deep"},
    {"TooLong", repeat("1+", 4096) + "1", "Syntax error at position 8193: formula longer than 8192 characters"},
    {"TooManyArgumentsForAnyFunction", "SUM(" + repeat("1,", 255) + "1)",
     "Syntax error at position 515: SUM has more than 255 arguments"},
};
INSTANTIATE_TEST_SUITE_P(Formulas, Syntax, ::testing::ValuesIn(refused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Syntax, NestingUpToTheLimitIsAccepted) {
    const Formula f = Formula::compile(repeat("(", 100) + "1" + repeat(")", 100));
    EXPECT_EQ(formula::describe(f.evaluate({})), "number 1");
    const Formula g = Formula::compile(repeat("ABS(", 99) + "-1" + repeat(")", 99));
    EXPECT_EQ(formula::describe(g.evaluate({})), "number 1");
}

TEST(Syntax, LongRunsOfSignsAndTermsEvaluate) {
    EXPECT_EQ(formula::describe(Formula::compile(repeat("-", 8000) + "1").evaluate({})), "number 1");
    EXPECT_EQ(formula::describe(Formula::compile(repeat("1+", 4000) + "1").evaluate({})), "number 4001");
    EXPECT_EQ(formula::describe(Formula::compile(repeat("IF(TRUE,", 50) + "7" + repeat(")", 50)).evaluate({})),
              "number 7");
}

// Random texts built from pieces of the language: each either compiles and
// evaluates to some value, or is refused with a SyntaxError. Anything else
// (another exception, a crash, a hang) fails the test.
TEST(Syntax, RandomTextsGiveAValueOrASyntaxError) {
    static const char* pieces[] = {"1",   "2.5", "0",   "-",     "+",      "*",     "/",    "^",    "%",
                                   "&",   "=",   "<>",  "<",     ">=",     "(",     ")",    ",",    "\"",
                                   "\"a\"", "x", "B8",  "$A$1",  "Sheet1!", "TRUE", "#N/A", "ROUND(", "IF(",
                                   "IFERROR(", "SUM(", "CHOOSE(", "MOD(", " ", "\n", "é", "'", "!", "$", "e",
                                   "1e5", ".", "#", "ABS(", "NOSUCH(", "{", ":", "\x01", "\xff"};
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    int compiled = 0, refused = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(rng); n > 0; --n)
            text += pieces[pick(rng)];
        try {
            const Formula f = Formula::compile(text);
            const std::vector<formula::Value> slots(f.slotCount(), formula::Value::number(3));
            f.evaluate(slots);
            ++compiled;
        } catch (const SyntaxError& e) {
            ASSERT_NE(std::string(e.what()).find("Syntax error at position "), std::string::npos);
            ASSERT_GE(e.position(), 1);
            ++refused;
        }
    }
    // Both outcomes occur, so the generator exercises both paths.
    EXPECT_GT(compiled, 100);
    EXPECT_GT(refused, 100);
}

TEST(Syntax, RandomBytesAreRefusedWithinTheText) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 5000; ++i) {
        std::string text(static_cast<size_t>(byte(rng)) % 64, '\0');
        for (char& c : text)
            c = static_cast<char>(byte(rng));
        try {
            const Formula f = Formula::compile(text);
            const std::vector<formula::Value> slots(f.slotCount());
            f.evaluate(slots);
        } catch (const SyntaxError& e) {
            // The position points into the text or just past its end.
            ASSERT_GE(e.position(), 1);
            ASSERT_LE(e.position(), static_cast<int>(text.size()) + 1);
        }
    }
}

TEST(Syntax, HugeDeeplyNestedTextIsRefusedQuickly) {
    const std::string deep = repeat("(", 1'000'000) + "1" + repeat(")", 1'000'000);
    EXPECT_THROW(Formula::compile(deep), SyntaxError);
    const std::string number(5000, '9');
    EXPECT_THROW(Formula::compile(number), SyntaxError);
}

}  // namespace
