// What the format cannot hold is refused when it is set, before any file is
// written.
#include "platform/xls/Workbook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using xls::Color;
using xls::Workbook;
using xls::XlsError;

xls::Style filled(std::uint32_t rgb) {
    xls::Style s;
    s.fillColor = Color::rgb(rgb);
    return s;
}

struct Refusal {
    const char* name;
    std::function<void(Workbook&, xls::Sheet&)> act;
    const char* messagePart;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }


class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, ThrowWithAClearMessage) {
    Workbook book;
    xls::Sheet& sheet = book.addSheet("Planilha");
    try {
        GetParam().act(book, sheet);
        FAIL() << "no error";
    } catch (const XlsError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().messagePart), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        Refusal{"Row65537", [](Workbook&, xls::Sheet& s) { s.setNumber(65536, 0, 1); }, "65,536 rows"},
        Refusal{"TextInRow65537", [](Workbook&, xls::Sheet& s) { s.setText(65536, 0, "a"); }, "65,536 rows"},
        Refusal{"NegativeRow", [](Workbook&, xls::Sheet& s) { s.setNumber(-1, 0, 1); }, "rows"},
        Refusal{"Column257", [](Workbook&, xls::Sheet& s) { s.setNumber(0, 256, 1); }, "256 columns"},
        // The message counts from 1 without leaving the integer's range.
        Refusal{"LastIntegerRow", [](Workbook&, xls::Sheet& s) { s.setNumber(2147483647, 0, 1); },
                "Row 2147483648 is beyond"},
        Refusal{"LastIntegerColumn", [](Workbook&, xls::Sheet& s) { s.setText(0, 2147483647, "a"); },
                "Column 2147483648 is beyond"},
        Refusal{"OutlineLevel8", [](Workbook&, xls::Sheet& s) { s.setRowOutlineLevel(1, 8); }, "0 to 7"},
        Refusal{"TextTooLong",
                [](Workbook&, xls::Sheet& s) { s.setText(0, 0, std::string(32768, 'a')); }, "32,767"},
        Refusal{"OverlappingMerge",
                [](Workbook&, xls::Sheet& s) {
                    s.mergeCells(0, 0, 0, 3);
                    s.mergeCells(0, 3, 1, 4);
                },
                "overlap"},
        Refusal{"ReversedMerge", [](Workbook&, xls::Sheet& s) { s.mergeCells(2, 0, 1, 0); }, "merged range"},
        Refusal{"ColumnTooWide", [](Workbook&, xls::Sheet& s) { s.setColumnWidth(0, 256); }, "255"},
        Refusal{"BadSheetName", [](Workbook& b, xls::Sheet&) { b.addSheet("a/b"); }, "sheet name"},
        Refusal{"SheetNameTooLong", [](Workbook& b, xls::Sheet&) { b.addSheet(std::string(32, 'a')); },
                "sheet name"},
        Refusal{"SameSheetNameOtherCase", [](Workbook& b, xls::Sheet&) { b.addSheet("PLANILHA"); },
                "already has"},
        Refusal{"MoreThan56Colours",
                [](Workbook& b, xls::Sheet&) {
                    for (std::uint32_t i = 0; i < 60; ++i)
                        b.addStyle(filled(0x102030 + i));
                },
                "56 colours"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkbookLimits, TheLastRowAndColumnAreAccepted) {
    Workbook book;
    xls::Sheet& sheet = book.addSheet("Planilha");
    sheet.setNumber(65535, 255, 1);
    EXPECT_EQ(sheet.rowCount(), 65536);
    EXPECT_EQ(sheet.columnCount(), 256);
}

TEST(WorkbookLimits, FiftySixColoursFitEvenWhenAllAreNew) {
    Workbook book;
    for (std::uint32_t i = 0; i < 56; ++i)
        book.addStyle(filled(0x102030 + i));
    xls::Style text;
    text.fontColor = Color::rgb(0x000001);
    EXPECT_THROW(book.addStyle(text), XlsError);
    // A colour already in use costs nothing more.
    xls::Style boldFilled = filled(0x102030);
    boldFilled.bold = true;
    EXPECT_NO_THROW(book.addStyle(boldFilled));
}

TEST(WorkbookLimits, TheSameStyleGivesTheSameId) {
    Workbook book;
    xls::Style bold;
    bold.bold = true;
    xls::Style boldFormatted = bold;
    boldFormatted.numberFormat = "#,##0.000";
    const auto a = book.addStyle(boldFormatted);
    const auto b = book.addStyle(boldFormatted);
    const auto c = book.addStyle(bold);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(book.addStyle({}), xls::StyleId{});
}

}  // namespace
