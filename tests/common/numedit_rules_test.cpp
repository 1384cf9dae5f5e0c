// The numeric edit's rules on text, caret and selection, without a widget.
// Every table is written in a comma-decimal locale ("1.234,56") and run again
// in a point-decimal one with ',' and '.' swapped in every text and key, which
// must give the swapped result.
#include "common/NumEditRules.h"
#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

using common::KeyOutcome;
using common::NumEditRules;
using common::NumEditState;

namespace {

enum class Locale { CommaDecimal, PointDecimal };

text::FormatSettings settingsFor(Locale l) {
    if (l == Locale::CommaDecimal)
        return text::FormatSettings::brazilian();
    text::FormatSettings s;
    s.decimalSeparator = '.';
    s.thousandSeparator = ',';
    return s;
}

// The row as written (comma-decimal) or with ',' and '.' swapped.
QString inLocale(const std::string& s, Locale l) {
    QString out = QString::fromStdString(s);
    if (l == Locale::PointDecimal)
        for (QChar& c : out)
            c = c == u',' ? QChar(u'.') : c == u'.' ? QChar(u',') : c;
    return out;
}

// "12,3|4": caret between 3 and 4; "1[23]4": "23" selected.
NumEditState parseState(const QString& markup) {
    NumEditState st;
    int selEnd = -1;
    for (const QChar c : markup) {
        if (c == u'|')
            st.selStart = static_cast<int>(st.text.size());
        else if (c == u'[')
            st.selStart = static_cast<int>(st.text.size());
        else if (c == u']')
            selEnd = static_cast<int>(st.text.size());
        else
            st.text += c;
    }
    if (selEnd >= 0)
        st.selLength = selEnd - st.selStart;
    return st;
}

QString markup(const NumEditState& st) {
    QString s = st.text;
    if (st.selLength > 0) {
        s.insert(st.selStart + st.selLength, u']');
        s.insert(st.selStart, u'[');
    } else {
        s.insert(st.selStart, u'|');
    }
    return s;
}

class LocaleFixture {
protected:
    void useLocale(Locale l) {
        saved_ = text::formatSettings();
        text::setFormatSettings(settingsFor(l));
    }
    void restoreLocale() { text::setFormatSettings(saved_); }
    text::FormatSettings saved_;
};

std::string localeName(Locale l) { return l == Locale::CommaDecimal ? "comma" : "point"; }

// ---------------------------------------------------------------- value

struct ValueCase {
    const char* name;
    const char* text;
    double value;
};

const ValueCase kValueCases[] = {
    {"Empty", "", 0},
    {"MinusOnly", "-", 0},
    {"Letters", "abc", 0},
    {"GroupedWithDecimals", "1.234,56", 1234.56},
    {"LaterSeparatorsSkipped", "1,2,3", 1.23},
    {"LeadingSeparator", ",5", 0.5},
    {"TrailingSeparator", "12,", 12},
    {"TrailingMinusIgnored", "5-", 5},
    {"NegativeFraction", "-0,5", -0.5},
    {"MinusAfterBlanksIsTheSign", " -3", -3},
    {"LoneThousandsSeparatorIsTheDecimalPoint", "1.5", 1.5},   // never 15
    {"ShortGroupIsTheDecimalPoint", "12.5", 12.5},
    {"WellGroupedThousands", "1.234", 1234},
    {"BadGroupingKeepsDigitsAndFirstSeparator", "1.2.3,4", 123.4},
    {"NegativeGrouped", "-1.000.000", -1000000},
    {"BlanksAndLettersAround", "R$ 12,50 ", 12.5},
};

class TextoParaValorTest : public LocaleFixture,
                           public ::testing::TestWithParam<std::tuple<Locale, ValueCase>> {
protected:
    void SetUp() override { useLocale(std::get<0>(GetParam())); }
    void TearDown() override { restoreLocale(); }
};

TEST_P(TextoParaValorTest, ReadsOnlyDigitsFirstSeparatorAndLeadingMinus) {
    const auto& [locale, c] = GetParam();
    EXPECT_DOUBLE_EQ(NumEditRules::TextoParaValor(inLocale(c.text, locale)), c.value) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Rows, TextoParaValorTest,
                         ::testing::Combine(::testing::Values(Locale::CommaDecimal, Locale::PointDecimal),
                                            ::testing::ValuesIn(kValueCases)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    localeName(std::get<0>(info.param));
                         });

// ---------------------------------------------------------------- notation

struct NotationCase {
    const char* name;
    int decimals;
    double value;
    const char* fixed;
    const char* grouped;
};

const NotationCase kNotationCases[] = {
    {"TwoDecimalsPadded", 2, 1234.5, "1234,50", "1.234,50"},
    {"NegativeMillions", 2, -1234567.891, "-1234567,89", "-1.234.567,89"},
    {"HalfRoundsAwayFromZeroOnShownDecimal", 2, 0.125, "0,13", "0,13"},
    {"NegativeHalf", 2, -0.125, "-0,13", "-0,13"},
    {"NoDecimalsRoundsHalfUp", 0, 2.5, "3", "3"},
    {"CarryIntoThousands", 2, 999.995, "1000,00", "1.000,00"},
    {"TinyNegativeShowsNoSign", 2, -0.004, "0,00", "0,00"},
    {"Zero", 0, 0, "0", "0"},
    {"ZeroWithDecimals", 3, 0, "0,000", "0,000"},
    {"WholeNumberNoDecimals", 0, 1234567, "1234567", "1.234.567"},
};

class NotationTest : public LocaleFixture,
                     public ::testing::TestWithParam<std::tuple<Locale, NotationCase>> {
protected:
    void SetUp() override { useLocale(std::get<0>(GetParam())); }
    void TearDown() override { restoreLocale(); }
};

TEST_P(NotationTest, FixedAndGrouped) {
    const auto& [locale, c] = GetParam();
    NumEditRules rules(c.decimals);
    EXPECT_EQ(rules.fixedText(c.value), inLocale(c.fixed, locale));
    EXPECT_EQ(rules.groupedText(c.value), inLocale(c.grouped, locale));
    // The fixed text reads back to the rounded value.
    EXPECT_NEAR(NumEditRules::TextoParaValor(rules.fixedText(c.value)), c.value,
                0.5 * std::pow(10.0, -c.decimals) + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Rows, NotationTest,
                         ::testing::Combine(::testing::Values(Locale::CommaDecimal, Locale::PointDecimal),
                                            ::testing::ValuesIn(kNotationCases)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    localeName(std::get<0>(info.param));
                         });

// ---------------------------------------------------------------- typing

// Keys: printable characters as typed; \b Backspace, \x03 copy, \x16 paste,
// \x18 cut.
struct TypingCase {
    const char* name;
    int decimals;
    const char* before;
    const char* keys;
    const char* after;
    int beeps;
};

const TypingCase kTypingCases[] = {
    // Separator.
    {"ThousandsSeparatorStaysAsTyped", 2, "12|", ".", "12.|", 0},
    {"GroupedNumberTypedAsWritten", 2, "|", "1.234,5", "1.234,5|", 0},
    {"CommaIsLocaleSeparator", 2, "12|", ",", "12,|", 0},
    {"SeparatorRefusedWithoutDecimals", 0, "12|", ",", "12|", 1},
    {"ThousandsSeparatorRefusedWithoutDecimals", 0, "12|", ".", "12|", 1},   // codes are never grouped
    {"ThousandsSeparatorRefusedAmongDecimals", 2, "12,3|", ".", "12,3|", 1},
    {"SeparatorDropsThousandsSeparatorsAfterIt", 2, "1|.234", ",", "1,|23", 0},
    {"SeparatorCutsTextToDecimals", 2, "1|234", ",", "1,|23", 0},
    {"SeparatorNearEndKeepsText", 2, "12|34", ",", "12,|34", 0},
    {"SecondSeparatorMovesCaretBehindFirst", 2, "1|2,34", ",", "12,|34", 0},
    {"SeparatorOverWholeTextReplacesIt", 2, "[1234]", ",", ",|", 0},
    // Decimal limit.
    {"DigitAtEndOfFullDecimalsRefused", 2, "12,34|", "5", "12,34|", 1},
    {"BackspaceAtEndOfFullDecimals", 2, "12,34|", "\b", "12,3|", 0},
    {"DigitInsideFullDecimalsPushesLastOut", 2, "12,3|4", "9", "12,39|", 0},
    {"BackspaceInsideFullDecimalsDropsLastFirst", 2, "12,3|4", "\b", "12,|", 0},
    {"DigitBeforeSeparatorIsFree", 2, "12|,34", "5", "125|,34", 0},
    {"DigitOverSelectionInDecimals", 2, "12,[34]", "5", "12,5|", 0},
    {"TypedNumberStopsAtDecimals", 2, "|", "1234,567", "1234,56|", 1},
    {"PasteAtEndOfFullDecimalsRefused", 2, "12,34|", "\x16", "12,34|", 1},
    {"CopyInsideFullDecimalsChangesNothing", 2, "12,3|4", "\x03", "12,3|4", 0},
    {"CutWithoutSelectionChangesNothing", 2, "12,3|4", "\x18", "12,3|4", 0},
    {"CutRemovesSelection", 2, "1[23]4", "\x18", "1|4", 0},
    // Minus sign.
    {"MinusMakesNegativeCaretStaysAtDigit", 2, "1|5", "-", "-1|5", 0},
    {"MinusAtEnd", 0, "15|", "-", "-15|", 0},
    {"MinusTwiceRestoresPositive", 0, "15|", "--", "15|", 0},
    {"MinusOnZeroChangesNothing", 0, "0|", "-", "0|", 0},
    {"MinusOnEmptyChangesNothing", 0, "|", "-", "|", 0},
    {"MinusOverWholeTextReplacesIt", 0, "[15]", "-", "-|", 0},
    {"MinusAtStartOfNegativeRemovesIt", 0, "|-15", "-", "|15", 0},
    {"DigitInFrontOfMinusRefused", 0, "|-15", "7", "|-15", 1},
    {"BackspaceInFrontOfMinusRefused", 0, "|-15", "\b", "|-15", 1},
    {"DigitAfterMinusAccepted", 0, "-|15", "7", "-7|15", 0},
    // Filter.
    {"LetterRefused", 2, "1|", "a", "1|", 1},
    {"BlankRefused", 2, "1|", " ", "1|", 1},
    {"OtherControlCharacterRefused", 2, "1|", "\x01", "1|", 1},
    {"BackspaceDeletes", 2, "12|", "\b", "1|", 0},
};

class TypingTest : public LocaleFixture,
                   public ::testing::TestWithParam<std::tuple<Locale, TypingCase>> {
protected:
    void SetUp() override { useLocale(std::get<0>(GetParam())); }
    void TearDown() override { restoreLocale(); }
};

TEST_P(TypingTest, KeyHandlingThenInsertion) {
    const auto& [locale, c] = GetParam();
    NumEditRules rules(c.decimals);
    NumEditState state = parseState(inLocale(c.before, locale));
    int beeps = 0;
    for (const QChar k : inLocale(c.keys, locale))
        if (rules.type(k, state).beep)
            ++beeps;
    EXPECT_EQ(markup(state), inLocale(c.after, locale));
    EXPECT_EQ(beeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Rows, TypingTest,
                         ::testing::Combine(::testing::Values(Locale::CommaDecimal, Locale::PointDecimal),
                                            ::testing::ValuesIn(kTypingCases)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    localeName(std::get<0>(info.param));
                         });

// The character that leaves the handling is what the edit inserts: the
// decimal separator in place of a typed point where the point is not the
// thousands separator (a locale that groups with blanks), nothing for a
// cancelled minus.
TEST(NumEditRulesTest, HandleKeyReportsTheCharacterToInsert) {
    const auto saved = text::formatSettings();
    text::FormatSettings blanks = text::FormatSettings::brazilian();
    blanks.thousandSeparator = ' ';
    text::setFormatSettings(blanks);
    NumEditRules rules(2);
    NumEditState state{"12", 2, 0};
    EXPECT_EQ(rules.handleKey(u'.', state).key, QChar(u','));
    EXPECT_EQ(state.text, "12");   // the handling itself does not insert it
    const KeyOutcome minus = rules.handleKey(u'-', state);
    EXPECT_TRUE(minus.cancelled());
    EXPECT_FALSE(minus.beep);
    EXPECT_EQ(state.text, "-12");
    text::setFormatSettings(saved);
}

// ---------------------------------------------------------------- range

struct RangeCase {
    const char* name;
    double minValue, maxValue, value;
    bool inRange;
};

const RangeCase kRangeCases[] = {
    {"NoRangeAcceptsAnything", 0, 0, -1e9, true},
    {"BelowMin", 1, 10, 0, false},
    {"AtMin", 1, 10, 1, true},
    {"AtMax", 1, 10, 10, true},
    {"AboveMax", 1, 10, 10.01, false},
    {"MinOnlyMakesMaxZeroApply", 1, 0, 5, false},
    {"NegativeRange", -5, 0, -3, true},
    {"AboveNegativeRange", -5, 0, 1, false},
};

class RangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeTest, ValorNaFaixa) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(NumEditRules::ValorNaFaixa(c.value, c.minValue, c.maxValue), c.inRange);
}

INSTANTIATE_TEST_SUITE_P(Rows, RangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
