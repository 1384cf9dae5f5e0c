// Formulas evaluated against a few named cells; each row names what it proves
// and the result as formula::describe shows it.
#include "platform/formula/Formula.h"
#include "platform/formula/Functions.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

using formula::ErrorCode;
using formula::Formula;
using formula::Value;

struct Case {
    const char* name;
    const char* formula;
    const char* expected;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }


// The cells the formulas may read by name.
const std::vector<std::string>& cellNames() {
    static const std::vector<std::string> names = {"preco_base", "percentual_margem", "neg", "txt", "word",
                                                   "yes", "blank", "err"};
    return names;
}
const std::vector<Value>& cellValues() {
    static const std::vector<Value> values = {Value::number(10), Value::number(20), Value::number(-2.5),
                                              Value::text("5"), Value::text("abc"), Value::boolean(true),
                                              Value(), Value::error(ErrorCode::Div0)};
    return values;
}

std::string evaluate(const std::string& text) {
    const Formula f = Formula::compile(text).bindNames(cellNames());
    return formula::describe(f.evaluate(cellValues()));
}

class Evaluate : public ::testing::TestWithParam<Case> {
protected:
    testsupport::LocaleGuard locale{testsupport::LocaleGuard::dotDecimal()};
};

TEST_P(Evaluate, GivesTheSpreadsheetResult) {
    const Case& c = GetParam();
    EXPECT_EQ(evaluate(c.formula), c.expected) << "formula: " << c.formula;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

const Case precedence[] = {
    {"UnaryMinusBeforePower", "-2^2", "number 4"},
    {"PowerIsLeftAssociative", "2^3^2", "number 64"},
    {"NegativeExponent", "2^-1", "number 0.5"},
    {"NegatedBaseNegativeExponent", "-2^-2", "number 0.25"},
    {"MultiplicationBeforeAddition", "2+3*4", "number 14"},
    {"Parentheses", "(2+3)*4", "number 20"},
    {"SubtractionLeftToRight", "10-4-3", "number 3"},
    {"DivisionLeftToRight", "8/4/2", "number 1"},
    {"PercentIsPostfix", "200*10%", "number 20"},
    {"PercentBeforePower", "4^50%", "number 2"},
    {"PercentTwice", "5%%", "number 0.0005"},
    {"NegatedPercent", "-50%", "number -0.5"},
    {"AdditionBeforeConcatenation", "1+2&3", "text 33"},
    {"ConcatenationBeforeComparison", "1&2=\"12\"", "boolean TRUE"},
    {"ComparisonsLeftToRight", "1<2=TRUE", "boolean TRUE"},
    {"MinusAfterOperator", "2*-3", "number -6"},
    {"SignRuns", "+-+3", "number -3"},
    {"DoubleMinus", "--3", "number 3"},
    {"NegatedName", "-preco_base^2", "number 100"},
    {"LeadingEquals", "=1+1", "number 2"},
    {"BlanksAndLineBreaks", "  = 1 +\r\n 1 ", "number 2"},
    {"PriceFormula", "preco_base*(1+percentual_margem/100)", "number 12"},
};
INSTANTIATE_TEST_SUITE_P(Precedence, Evaluate, ::testing::ValuesIn(precedence), caseName);

const Case comparisons[] = {
    {"FifteenDigitsEqual", "0.1+0.2=0.3", "boolean TRUE"},
    {"NoiseOfSumIsZero", "0.1+0.2-0.3", "number 0"},
    {"VisibleDifferenceKept", "1=1.0000000000001", "boolean FALSE"},
    {"VisibleDifferenceOrdered", "1<1.0000000000001", "boolean TRUE"},
    {"NoiseNotOrdered", "0.1+0.2>0.3", "boolean FALSE"},
    {"TextWithoutCase", "\"abc\"=\"ABC\"", "boolean TRUE"},
    {"TextOrder", "\"a\"<\"B\"", "boolean TRUE"},
    {"NumbersBeforeText", "1000<\"a\"", "boolean TRUE"},
    {"TextBeforeBooleans", "\"z\"<FALSE", "boolean TRUE"},
    {"FalseBeforeTrue", "FALSE<TRUE", "boolean TRUE"},
    {"NumberIsNotText", "12=\"12\"", "boolean FALSE"},
    {"BlankEqualsZero", "blank=0", "boolean TRUE"},
    {"BlankEqualsEmptyText", "blank=\"\"", "boolean TRUE"},
    {"BlankEqualsFalse", "blank=FALSE", "boolean TRUE"},
    {"NotEqual", "2<>3", "boolean TRUE"},
    {"GreaterOrEqual", "2>=2", "boolean TRUE"},
    {"LessOrEqual", "2<=1", "boolean FALSE"},
    {"ErrorPropagates", "err=1", "error #DIV/0!"},
};
INSTANTIATE_TEST_SUITE_P(Comparisons, Evaluate, ::testing::ValuesIn(comparisons), caseName);

const Case coercion[] = {
    {"NumericText", "\"5\"+1", "number 6"},
    {"NonNumericText", "\"abc\"+1", "error #VALUE!"},
    {"EmptyTextIsNotANumber", "\"\"+1", "error #VALUE!"},
    {"TextWithBlanks", "\" 5 \"+1", "number 6"},
    {"PercentText", "\"50%\"*2", "number 1"},
    {"TrueIsOne", "TRUE+1", "number 2"},
    {"BooleanCell", "yes*3", "number 3"},
    {"TextCell", "txt*2", "number 10"},
    {"WordCell", "word+1", "error #VALUE!"},
    {"BlankIsZero", "blank+1", "number 1"},
    {"BlankIsEmptyText", "blank&\"x\"", "text x"},
    {"BlankResultShowsZero", "blank", "number 0"},
    {"NegatedText", "-\"2\"", "number -2"},
    {"NumberAsText", "1.5&\"\"", "text 1.5"},
    {"BooleanAsText", "1&TRUE", "text 1TRUE"},
    {"TextAtFifteenDigits", "1/3&\"\"", "text 0.333333333333333"},
    {"NoiseHiddenInText", "(0.1+0.2)&\"\"", "text 0.3"},
    {"HugeNumberAsText", "2E+20&\"\"", "text 2E+20"},
    {"TinyNumberAsText", "1E-12&\"\"", "text 1E-12"},
    {"QuotedQuote", "\"say \"\"hi\"\"\"", "text say \"hi\""},
};
INSTANTIATE_TEST_SUITE_P(Coercion, Evaluate, ::testing::ValuesIn(coercion), caseName);

const Case errors[] = {
    {"DivisionByZero", "1/0", "error #DIV/0!"},
    {"DivisionByBlank", "1/blank", "error #DIV/0!"},
    {"ErrorCellPropagates", "err+1", "error #DIV/0!"},
    {"ErrorLiteral", "1+#N/A", "error #N/A"},
    {"LeftErrorFirst", "#VALUE!+1/0", "error #VALUE!"},
    {"LeftErrorFirstAgain", "1/0+#N/A", "error #DIV/0!"},
    {"UnknownName", "nome_inexistente+1", "error #NAME?"},
    {"UnknownFunction", "DESCONHECIDA(1)", "error #NAME?"},
    {"CellReferenceUnbound", "B8", "error #NAME?"},
    {"Overflow", "1E+308*10", "error #NUM!"},
    {"RootOfNegative", "(-8)^(1/3)", "error #NUM!"},
    {"ZeroToZero", "0^0", "error #NUM!"},
    {"ZeroToNegative", "0^-1", "error #DIV/0!"},
    {"ErrorInConcatenation", "\"x\"&err", "error #DIV/0!"},
    {"ErrorInPercent", "err%", "error #DIV/0!"},
    {"ErrorCondition", "IF(err,1,2)", "error #DIV/0!"},
    {"TextCondition", "IF(\"abc\",1,2)", "error #VALUE!"},
};
INSTANTIATE_TEST_SUITE_P(Errors, Evaluate, ::testing::ValuesIn(errors), caseName);

const Case names[] = {
    {"UpperCaseName", "PRECO_BASE*2", "number 20"},
    {"MixedCaseNames", "Preco_Base+Percentual_MARGEM", "number 30"},
    {"LowerCaseFunction", "round(1.5,0)", "number 2"},
    {"MixedCaseFunction", "Max(1,2)", "number 2"},
    {"LowerCaseBoolean", "true", "boolean TRUE"},
    {"LowerCaseError", "iserror(#div/0!)", "boolean TRUE"},
};
INSTANTIATE_TEST_SUITE_P(Names, Evaluate, ::testing::ValuesIn(names), caseName);

const Case functions[] = {
    {"AbsNegative", "ABS(-2.5)", "number 2.5"},
    {"AbsText", "ABS(\"-3\")", "number 3"},
    {"AbsWord", "ABS(word)", "error #VALUE!"},
    {"AndTrue", "AND(TRUE,1)", "boolean TRUE"},
    {"AndFalse", "AND(TRUE,0)", "boolean FALSE"},
    {"AndTextLiteral", "AND(\"true\",1)", "boolean TRUE"},
    {"AndWrongText", "AND(\"abc\")", "error #VALUE!"},
    {"AndIgnoresTextCells", "AND(yes,word)", "boolean TRUE"},
    {"AndNothingLogical", "AND(word)", "error #VALUE!"},
    {"AndEvaluatesAll", "AND(FALSE,1/0)", "error #DIV/0!"},
    {"OrFalse", "OR(FALSE,0)", "boolean FALSE"},
    {"OrTrue", "OR(FALSE,-2)", "boolean TRUE"},
    {"OrBlankOnly", "OR(blank)", "error #VALUE!"},
    {"Average", "AVERAGE(1,2,3,4)", "number 2.5"},
    {"AverageIgnoresTextCells", "AVERAGE(txt,2)", "number 2"},
    {"AverageConvertsWrittenText", "AVERAGE(\"4\",2)", "number 3"},
    {"AverageIgnoresBlankCells", "AVERAGE(blank,4)", "number 4"},
    {"AverageOfNothing", "AVERAGE(word)", "error #DIV/0!"},
    {"CeilingPositive", "CEILING(2.5,1)", "number 3"},
    {"CeilingBothNegative", "CEILING(-2.5,-2)", "number -4"},
    {"CeilingNegativeNumber", "CEILING(-2.5,2)", "number -2"},
    {"CeilingSignsDisagree", "CEILING(2.5,-2)", "error #NUM!"},
    {"CeilingZeroSignificance", "CEILING(2.5,0)", "number 0"},
    {"CeilingExactMultiple", "CEILING(1.5,0.5)", "number 1.5"},
    {"CeilingOnValueShown", "CEILING(0.3,0.1)", "number 0.3"},
    {"CeilingToCents", "CEILING(4.42,0.05)", "number 4.45"},
    {"FloorPositive", "FLOOR(2.5,1)", "number 2"},
    {"FloorBothNegative", "FLOOR(-2.5,-2)", "number -2"},
    {"FloorNegativeNumber", "FLOOR(-2.5,2)", "number -4"},
    {"FloorSignsDisagree", "FLOOR(2.5,-2)", "error #NUM!"},
    {"FloorZeroSignificance", "FLOOR(2.5,0)", "error #DIV/0!"},
    {"FloorOnValueShown", "FLOOR(0.3,0.1)", "number 0.3"},
    {"FloorToCents", "FLOOR(4.47,0.05)", "number 4.45"},
    {"ChooseText", "CHOOSE(2,\"a\",\"b\",\"c\")", "text b"},
    {"ChooseTruncatesIndex", "CHOOSE(2.9,10,20,30)", "number 20"},
    {"ChooseBelowRange", "CHOOSE(0,1,2)", "error #VALUE!"},
    {"ChooseAboveRange", "CHOOSE(3,1,2)", "error #VALUE!"},
    {"ChooseIgnoresOthers", "CHOOSE(1,5,1/0)", "number 5"},
    {"ChooseErrorIndex", "CHOOSE(err,1)", "error #DIV/0!"},
    {"IfTwoArgumentsFalse", "IF(1>2,\"a\")", "boolean FALSE"},
    {"IfTwoArgumentsTrue", "IF(1<2,\"a\")", "text a"},
    {"IfZeroIsFalse", "IF(0,1,2)", "number 2"},
    {"IfSkipsElse", "IF(TRUE,1,1/0)", "number 1"},
    {"IfSkipsThen", "IF(FALSE,1/0,3)", "number 3"},
    {"IfTextTrue", "IF(\"TRUE\",1,2)", "number 1"},
    {"IfBlankIsFalse", "IF(blank,1,2)", "number 2"},
    {"IfMissingThen", "IF(TRUE,,2)", "number 0"},
    {"IfNested", "IF(preco_base>5,IF(preco_base>20,3,2),1)", "number 2"},
    {"IfErrorCatches", "IFERROR(1/0,7)", "number 7"},
    {"IfErrorPasses", "IFERROR(5,1/0)", "number 5"},
    {"IfErrorCell", "IFERROR(err,\"x\")", "text x"},
    {"IfErrorNotAvailable", "IFERROR(#N/A,1)", "number 1"},
    {"IntDown", "INT(2.7)", "number 2"},
    {"IntNegative", "INT(-2.5)", "number -3"},
    {"IntWhole", "INT(-2)", "number -2"},
    {"IntText", "INT(\"3.9\")", "number 3"},
    {"IntOnValueShown", "INT((0.1+0.7)*10)", "number 8"},
    {"IsBlankCell", "ISBLANK(blank)", "boolean TRUE"},
    {"IsBlankZero", "ISBLANK(0)", "boolean FALSE"},
    {"IsBlankEmptyText", "ISBLANK(\"\")", "boolean FALSE"},
    {"IsErrorTrue", "ISERROR(1/0)", "boolean TRUE"},
    {"IsErrorFalse", "ISERROR(1)", "boolean FALSE"},
    {"IsErrorNotAvailable", "ISERROR(NA())", "boolean TRUE"},
    {"IsNumberTrue", "ISNUMBER(preco_base)", "boolean TRUE"},
    {"IsNumberText", "ISNUMBER(\"1\")", "boolean FALSE"},
    {"IsNumberTextCell", "ISNUMBER(txt)", "boolean FALSE"},
    {"IsNumberBlank", "ISNUMBER(blank)", "boolean FALSE"},
    {"Max", "MAX(1,5,3)", "number 5"},
    {"MaxNegatives", "MAX(-1,-5)", "number -1"},
    {"MaxOfNothing", "MAX(word)", "number 0"},
    {"MaxIgnoresTextCells", "MAX(txt,1)", "number 1"},
    {"MaxConvertsWrittenText", "MAX(\"7\",1)", "number 7"},
    {"MaxError", "MAX(1,err)", "error #DIV/0!"},
    {"Min", "MIN(4,2,8)", "number 2"},
    {"MinNegatives", "MIN(-1,-5)", "number -5"},
    {"MinIgnoresBlankCells", "MIN(blank,3)", "number 3"},
    {"Mod", "MOD(10,3)", "number 1"},
    {"ModNegativeDividend", "MOD(-3,2)", "number 1"},
    {"ModNegativeDivisor", "MOD(3,-2)", "number -1"},
    {"ModBothNegative", "MOD(-3,-2)", "number -1"},
    {"ModByZero", "MOD(5,0)", "error #DIV/0!"},
    {"ModFraction", "MOD(5.5,2)", "number 1.5"},
    {"ModExact", "MOD(6,3)", "number 0"},
    {"NotTrue", "NOT(TRUE)", "boolean FALSE"},
    {"NotZero", "NOT(0)", "boolean TRUE"},
    {"NotText", "NOT(\"abc\")", "error #VALUE!"},
    {"Power", "POWER(2,10)", "number 1024"},
    {"PowerNegativeOddRoot", "POWER(-8,1/3)", "error #NUM!"},
    {"PowerZeroZero", "POWER(0,0)", "error #NUM!"},
    {"PowerZeroNegative", "POWER(0,-1)", "error #DIV/0!"},
    {"PowerNegativeWhole", "POWER(-2,3)", "number -8"},
    {"PowerRoot", "POWER(4,0.5)", "number 2"},
    {"RoundHalfOnValueShown", "ROUND(1.005,2)", "number 1.01"},
    {"RoundHalfOnValueShownAgain", "ROUND(2.675,2)", "number 2.68"},
    {"RoundHalfUp", "ROUND(2.5,0)", "number 3"},
    {"RoundHalfAwayFromZero", "ROUND(-2.5,0)", "number -3"},
    {"RoundNegativeHalf", "ROUND(-1.005,2)", "number -1.01"},
    {"RoundHundreds", "ROUND(1234.5678,-2)", "number 1200"},
    {"RoundTensHalf", "ROUND(5,-1)", "number 10"},
    {"RoundTruncatesDigits", "ROUND(1.25,1.9)", "number 1.3"},
    {"RoundMissingDigits", "ROUND(2.5,)", "number 3"},
    {"RoundHuge", "ROUND(1E+20,2)", "number 100000000000000000000"},
    {"RoundText", "ROUND(word,1)", "error #VALUE!"},
    {"RoundUp", "ROUNDUP(3.2,0)", "number 4"},
    {"RoundUpNegative", "ROUNDUP(-3.2,0)", "number -4"},
    {"RoundUpCents", "ROUNDUP(1.001,2)", "number 1.01"},
    {"RoundUpOnValueShown", "ROUNDUP(0.1+0.2,1)", "number 0.3"},
    {"RoundUpHundreds", "ROUNDUP(31415.92654,-2)", "number 31500"},
    {"RoundDown", "ROUNDDOWN(3.7,0)", "number 3"},
    {"RoundDownNegative", "ROUNDDOWN(-3.7,0)", "number -3"},
    {"RoundDownOnValueShown", "ROUNDDOWN(4.35,2)", "number 4.35"},
    {"SignNegative", "SIGN(-2)", "number -1"},
    {"SignZero", "SIGN(0)", "number 0"},
    {"SignPositive", "SIGN(3)", "number 1"},
    {"Sqrt", "SQRT(16)", "number 4"},
    {"SqrtNegative", "SQRT(-1)", "error #NUM!"},
    {"SqrtZero", "SQRT(0)", "number 0"},
    {"Sum", "SUM(1,2,3)", "number 6"},
    {"SumIgnoresTextCells", "SUM(txt,1)", "number 1"},
    {"SumConvertsWrittenText", "SUM(\"5\",1)", "number 6"},
    {"SumWrongText", "SUM(\"abc\",1)", "error #VALUE!"},
    {"SumWrittenTrue", "SUM(TRUE,1)", "number 2"},
    {"SumIgnoresBooleanCells", "SUM(yes,1)", "number 1"},
    {"SumError", "SUM(1,err)", "error #DIV/0!"},
    {"SumMissingArgument", "SUM(1,)", "number 1"},
    {"Trunc", "TRUNC(8.9)", "number 8"},
    {"TruncNegative", "TRUNC(-8.9)", "number -8"},
    {"TruncDigits", "TRUNC(3.14159,2)", "number 3.14"},
    {"TruncHundreds", "TRUNC(1234,-2)", "number 1200"},
    {"Value", "VALUE(\"12.5\")", "number 12.5"},
    {"ValueWord", "VALUE(\"abc\")", "error #VALUE!"},
    {"ValueBoolean", "VALUE(TRUE)", "error #VALUE!"},
    {"ValueNumber", "VALUE(7)", "number 7"},
    {"ValueBlank", "VALUE(blank)", "number 0"},
    {"ValueEmptyText", "VALUE(\"\")", "error #VALUE!"},
    {"TrueFunction", "TRUE()", "boolean TRUE"},
    {"FalseFunction", "FALSE()", "boolean FALSE"},
    {"NotAvailable", "NA()", "error #N/A"},
};
INSTANTIATE_TEST_SUITE_P(Functions, Evaluate, ::testing::ValuesIn(functions), caseName);

TEST(FunctionTable, EveryFunctionIsFoundByItsNameInAnyCase) {
    for (const auto& f : formula::functions()) {
        std::string lower(f.name);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(formula::findFunction(lower), &f - formula::functions().data()) << f.name;
    }
    EXPECT_EQ(formula::findFunction("NOSUCH"), -1);
}

TEST(Evaluate, TextAndNumbersFollowTheLocale) {
    testsupport::LocaleGuard locale(text::FormatSettings::brazilian());
    EXPECT_EQ(evaluate("\"5,5\"+1"), "number 6.5");
    EXPECT_EQ(evaluate("1.5&\"\""), "text 1,5");
    EXPECT_EQ(evaluate("VALUE(\"2,25\")"), "number 2.25");
    EXPECT_EQ(evaluate("\"5.5\"+1"), "error #VALUE!");
}

TEST(Evaluate, CompiledOnceEvaluatesWithNewValues) {
    const Formula f = Formula::compile("ROUND(preco_base*(1+percentual_margem/100),2)")
                          .bindNames({"percentual_margem", "preco_base"});
    ASSERT_EQ(f.slotCount(), 2u);
    for (int i = 1; i <= 50; ++i) {
        const std::vector<Value> values = {Value::number(i), Value::number(10.0 * i)};
        const Value v = f.evaluate(values);
        ASSERT_TRUE(v.isNumber());
        EXPECT_DOUBLE_EQ(v.asNumber(), std::round(10.0 * i * (1 + i / 100.0) * 100) / 100) << i;
    }
}

TEST(Evaluate, ReferencesAreListedOnceInOrderOfUse) {
    const Formula f = Formula::compile("b*A+B+Sheet1!$C$3+c3+a");
    ASSERT_EQ(f.references().size(), 4u);
    EXPECT_EQ(f.references()[0].name, "b");
    EXPECT_EQ(f.references()[1].name, "A");
    EXPECT_TRUE(f.references()[2].isCell());
    EXPECT_EQ(f.references()[2].sheet, "Sheet1");
    EXPECT_EQ(f.references()[2].column, 2);
    EXPECT_EQ(f.references()[2].row, 3);
    EXPECT_EQ(f.references()[3].sheet, "");   // C3 without a sheet is another reference
    EXPECT_EQ(Formula::compile("X(1)+y(2)").unknownFunctions(), (std::vector<std::string>{"X", "y"}));
}

TEST(Evaluate, MisuseThrows) {
    const Formula f = Formula::compile("a+b");
    const std::vector<Value> one = {Value::number(1)};
    EXPECT_THROW(f.evaluate(one), std::invalid_argument);
    EXPECT_THROW(Formula().evaluate({}), std::logic_error);
}

}  // namespace
