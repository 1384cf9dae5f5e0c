// The filter a user types into a column's filter cell.
#include "platform/text/FormatSettings.h"
#include "pricing/ui/grid/ColumnFilter.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

using pricing::ui::ColumnFilter;

namespace {

// One row of the table below: what is typed, the cell it meets and the expected answer. The cell
// is given twice, as raw value and as shown text, because a number filter compares the value and a
// text filter searches the text. Decimals is -1 in the rows for text columns.
struct FilterCase {
    const char* name;
    const char* typed;
    int decimals;
    QVariant value;
    const char* shown;
    bool matches;
};

class ColumnFilterCases : public ::testing::TestWithParam<FilterCase> {
protected:
    // The typed numbers use the comma, so this setting has to be in force when the filter is
    // parsed.
    testsupport::LocaleGuard locale_{text::FormatSettings::brazilian()};
};

TEST_P(ColumnFilterCases, Match) {
    const FilterCase& c = GetParam();
    const ColumnFilter f = ColumnFilter::parse(QString::fromUtf8(c.typed), c.decimals);
    EXPECT_EQ(f.matches(c.value, QString::fromUtf8(c.shown)), c.matches);
}

// Numbers are compared at the column's decimals: with four places 12.50004 counts as 12,5 but
// 12.5001 does not. A null value fails every comparison, even "<10". An operator with no number
// after it is searched for as plain text, and a blank filter lets anything through.
INSTANTIATE_TEST_SUITE_P(
    Typed, ColumnFilterCases,
    ::testing::Values(
        FilterCase{"text_contains_ignoring_case", "ARROZ", -1, QVariant("Arroz tipo 1"), "Arroz tipo 1", true},
        FilterCase{"text_contains_ignoring_accents", "feijao", -1, QVariant("Feijão preto"), "Feijão preto", true},
        FilterCase{"accented_filter_on_plain_text", "famÍlia", -1, QVariant("familia"), "familia", true},
        FilterCase{"text_not_contained", "queijo", -1, QVariant("Arroz"), "Arroz", false},
        FilterCase{"number_equals_as_shown", "12,5", 4, QVariant(12.50004), "12,5000", true},
        FilterCase{"number_differs_at_shown_decimals", "12,5", 4, QVariant(12.5001), "12,5001", false},
        FilterCase{"grouped_number", "1.234,5", 3, QVariant(1234.5), "1.234,500", true},
        FilterCase{"greater_than", ">10", 4, QVariant(10.5), "10,5000", true},
        FilterCase{"greater_than_equal_value", ">10", 4, QVariant(10.0), "10,0000", false},
        FilterCase{"at_least", ">=10", 4, QVariant(10.0), "10,0000", true},
        FilterCase{"less_than_negative", "<-1,5", 4, QVariant(-2.0), "-2,0000", true},
        FilterCase{"not_equal", "<>0", 0, QVariant(0.0), "0", false},
        FilterCase{"equal_operator", "=1", 0, QVariant(1.0), "", true},
        FilterCase{"null_never_compares", "<10", 4, QVariant(), "", false},
        FilterCase{"null_fails_plain_number", "0", 4, QVariant(), "", false},
        FilterCase{"operator_without_number_is_text", ">abc", -1, QVariant("x >abc y"), "x >abc y", true},
        FilterCase{"number_on_text_column_contains", "10", -1, QVariant("Lata 10 kg"), "Lata 10 kg", true},
        FilterCase{"blank_is_no_filter", "   ", -1, QVariant("anything"), "anything", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColumnFilter, BlankTextSetsNoFilter) {
    EXPECT_FALSE(ColumnFilter::parse("  ").active());
    // A single letter is enough for a filter, while blanks alone leave it inactive.
    EXPECT_TRUE(ColumnFilter::parse("a").active());
}

}  // namespace
