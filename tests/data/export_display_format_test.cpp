#include "data/export/DisplayFormat.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* name;
    const char* display;
    const char* excel;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class NumberFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormats, BecomeTheSpreadsheetNotation) {
    EXPECT_EQ(data::excelNumberFormat(GetParam().display), GetParam().excel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFormats,
    ::testing::Values(FormatCase{"Unformatted", "", "General"},
                      FormatCase{"ThreeDecimals", ",0.000;-,0.000", "#,##0.000;-#,##0.000"},
                      FormatCase{"FourDecimals", ",0.0000;-,0.0000", "#,##0.0000;-#,##0.0000"},
                      FormatCase{"OneSection", ",0.000", "#,##0.000"},
                      FormatCase{"NoGrouping", "0.00", "0.00"},
                      FormatCase{"AlreadySpreadsheetLike", "#,##0.00", "#,##0.00"},
                      FormatCase{"CommaAfterTheDigits", "0,.00", "#,##0.00"},
                      FormatCase{"TwoRequiredDigits", ",00", "#,#00"},
                      FormatCase{"ZeroSection", ",0.00;-,0.00;'zero'", "#,##0.00;-#,##0.00;\"zero\""},
                      FormatCase{"QuotedLiteralKeepsItsComma", ",0.0 'kg, líquido'", "#,##0.0 \"kg, líquido\""},
                      FormatCase{"SemicolonInsideALiteral", "\"a;b\" 0", "\"a;b\" 0"},
                      FormatCase{"Percent", "0 %", "0 %"}),
    [](const auto& info) { return std::string(info.param.name); });

class DateFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateFormats, BecomeTheSpreadsheetNotation) {
    EXPECT_EQ(data::excelDateFormat(GetParam().display), GetParam().excel);
}

INSTANTIATE_TEST_SUITE_P(Cases, DateFormats,
                         ::testing::Values(FormatCase{"Unformatted", "", "dd/mm/yyyy"},
                                           FormatCase{"DateOnly", "dd/mm/yyyy", "dd/mm/yyyy"},
                                           FormatCase{"MinutesAreN", "dd/mm/yyyy hh:nn:ss", "dd/mm/yyyy hh:mm:ss"},
                                           FormatCase{"LiteralKept", "dd/mm 'no ano'", "dd/mm \"no ano\""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
