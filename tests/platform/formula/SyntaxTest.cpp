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
    {"Empty", "", "Erro de sintaxe na posição 1 da fórmula: fórmula vazia"},
    {"OnlyEquals", "=", "Erro de sintaxe na posição 2 da fórmula: fórmula vazia"},
    {"OnlyBlanks", "   ", "Erro de sintaxe na posição 4 da fórmula: fórmula vazia"},
    {"EndsWithOperator", "1+", "Erro de sintaxe na posição 3 da fórmula: a fórmula termina antes do esperado"},
    {"OpenParenthesis", "(1+2", "Erro de sintaxe na posição 5 da fórmula: falta ')' para o '(' da posição 1"},
    {"ExtraParenthesis", "1+2)", "Erro de sintaxe na posição 4 da fórmula: ')' inesperado"},
    {"TwoOperands", "1 2", "Erro de sintaxe na posição 3 da fórmula: '2' inesperado"},
    {"TwoNames", "preco_base margem", "Erro de sintaxe na posição 12 da fórmula: 'margem' inesperado"},
    {"DoubleOperator", "2**3", "Erro de sintaxe na posição 3 da fórmula: '*' inesperado"},
    {"TooFewArguments", "ROUND(1)", "Erro de sintaxe na posição 1 da fórmula: ROUND recebe 2 argumentos, não 1"},
    {"TooManyArguments", "1+ABS(1,2)", "Erro de sintaxe na posição 3 da fórmula: ABS recebe 1 argumento, não 2"},
    {"IfAlone", "IF(1)", "Erro de sintaxe na posição 1 da fórmula: IF recebe de 2 a 3 argumentos, não 1"},
    {"IfTooMany", "IF(1,2,3,4)", "Erro de sintaxe na posição 1 da fórmula: IF recebe de 2 a 3 argumentos, não 4"},
    {"SumOfNothing", "SUM()", "Erro de sintaxe na posição 1 da fórmula: SUM recebe pelo menos 1 argumento, não 0"},
    {"UnclosedCall", "ROUND(1,2", "Erro de sintaxe na posição 10 da fórmula: falta ')' depois dos argumentos de ROUND"},
    {"UnterminatedText", "\"abc", "Erro de sintaxe na posição 1 da fórmula: texto sem as aspas de fechamento"},
    {"UnknownCharacter", "1 @ 2", "Erro de sintaxe na posição 3 da fórmula: caractere inesperado '@'"},
    {"PositionInCharacters", "preço @", "Erro de sintaxe na posição 7 da fórmula: caractere inesperado '@'"},
    {"Range", "SUM(A1:B2)", "Erro de sintaxe na posição 7 da fórmula: caractere inesperado ':'"},
    {"Semicolon", "ROUND(1;2)", "Erro de sintaxe na posição 8 da fórmula: caractere inesperado ';'"},
    {"ArrayConstant", "{1,2}", "Erro de sintaxe na posição 1 da fórmula: caractere inesperado '{'"},
    {"UnknownErrorValue", "#REF!", "Erro de sintaxe na posição 1 da fórmula: valor de erro desconhecido"},
    {"IncompleteExponent", "1e+", "Erro de sintaxe na posição 1 da fórmula: número inválido"},
    {"NumberOutOfRange", "1e999", "Erro de sintaxe na posição 1 da fórmula: número fora dos limites"},
    {"SheetWithoutCell", "Sheet1!x", "Erro de sintaxe na posição 8 da fórmula: falta uma referência de célula depois de 'Sheet1!'"},
    {"DollarWithoutCell", "$x", "Erro de sintaxe na posição 1 da fórmula: referência de célula inválida"},
    {"TooDeep", repeat("(", 101) + "1" + repeat(")", 101),
     "Erro de sintaxe na posição 101 da fórmula: fórmula com mais de 100 níveis de parênteses e funções"},
    {"FunctionsTooDeep", repeat("ABS(", 101) + "1" + repeat(")", 101),
     "Erro de sintaxe na posição 401 da fórmula: fórmula com mais de 100 níveis de parênteses e funções"},
    {"TooLong", repeat("1+", 4096) + "1", "Erro de sintaxe na posição 8193 da fórmula: fórmula com mais de 8192 caracteres"},
    {"TooManyArgumentsForAnyFunction", "SUM(" + repeat("1,", 255) + "1)",
     "Erro de sintaxe na posição 515 da fórmula: SUM tem mais de 255 argumentos"},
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
            ASSERT_NE(std::string(e.what()).find("Erro de sintaxe na posição "), std::string::npos);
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
