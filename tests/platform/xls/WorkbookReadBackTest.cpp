// Workbooks written by the writer and read back by xlrd.
#include "platform/xls/Workbook.h"
#include "support/TempDir.h"
#include "support/XlsReadBack.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using testsupport::readXls;
using testsupport::TempDir;
using xls::Color;
using xls::HorizontalAlignment;
using xls::Style;
using xls::Workbook;

Style header(std::uint32_t fill, bool whiteText = false) {
    Style s;
    s.bold = true;
    if (whiteText)
        s.fontColor = Color::rgb(0xFFFFFF);
    s.fillColor = Color::rgb(fill);
    s.alignment = HorizontalAlignment::Center;
    return s;
}

Style formatted(const char* format) {
    Style s;
    s.numberFormat = format;
    return s;
}

class WorkbookReadBack : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(WorkbookReadBack, CellsKeepTheirTypesValuesAndStyles) {
    Workbook book;
    xls::Sheet& sheet = book.addSheet("Planilha");
    const auto lightHeader = book.addStyle(header(0x9FCFFF));
    const auto darkHeader = book.addStyle(header(0x0078F0, true));
    const auto threeDecimals = book.addStyle(formatted("#,##0.000;-#,##0.000"));
    const auto fourDecimals = book.addStyle(formatted("#,##0.0000"));

    sheet.setText(0, 0, "Trânsito", lightHeader);
    sheet.setText(0, 1, "Família", darkHeader);
    sheet.setText(0, 2, "R$ / Mês");
    sheet.setText(0, 3, "Preço € — promoção");   // characters beyond ISO-8859-1
    sheet.setNumber(1, 0, 1234.5, threeDecimals);
    sheet.setNumber(1, 1, -0.125, threeDecimals);
    sheet.setNumber(1, 2, 12.3456, fourDecimals);
    sheet.setNumber(1, 3, 42);
    sheet.setDate(2, 0, 45306.0);          // 15/01/2024
    sheet.setDate(2, 1, 45306.75, book.addStyle(formatted("dd/mm/yyyy hh:mm")));
    sheet.setBoolean(2, 2, true);
    sheet.setBoolean(2, 3, false);
    sheet.setNumber(3, 0, std::numeric_limits<double>::quiet_NaN());
    sheet.setBlank(3, 4, lightHeader);
    const std::string path = dir.file("cells.xls");
    book.save(path);

    const auto read = readXls(path);
    EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
    ASSERT_EQ(read.sheets.size(), 1u);
    EXPECT_EQ(read.dateMode, 0);
    const auto& s = read.sheets[0];
    EXPECT_EQ(s.name, "Planilha");
    EXPECT_EQ(s.rows, 4);
    EXPECT_EQ(s.columns, 5);

    const auto& transito = s.cell(0, 0);
    EXPECT_EQ(transito.type, "text");
    EXPECT_EQ(transito.value, "Trânsito");
    EXPECT_TRUE(transito.bold);
    EXPECT_EQ(transito.fill, "9FCFFF");
    EXPECT_EQ(transito.fontColor, "-");
    EXPECT_EQ(transito.alignment, 2);
    const auto& familia = s.cell(0, 1);
    EXPECT_EQ(familia.value, "Família");
    EXPECT_TRUE(familia.bold);
    EXPECT_EQ(familia.fontColor, "FFFFFF");
    EXPECT_EQ(familia.fill, "0078F0");
    EXPECT_EQ(s.cell(0, 2).value, "R$ / Mês");
    EXPECT_FALSE(s.cell(0, 2).bold);
    EXPECT_EQ(s.cell(0, 2).fill, "-");
    EXPECT_EQ(s.cell(0, 3).value, "Preço € — promoção");

    EXPECT_EQ(s.cell(1, 0).type, "number");
    EXPECT_EQ(s.cell(1, 0).number(), 1234.5);
    EXPECT_EQ(s.cell(1, 0).format, "#,##0.000;-#,##0.000");
    EXPECT_EQ(s.cell(1, 1).number(), -0.125);
    EXPECT_EQ(s.cell(1, 2).number(), 12.3456);
    EXPECT_EQ(s.cell(1, 2).format, "#,##0.0000");
    EXPECT_EQ(s.cell(1, 3).number(), 42);
    EXPECT_EQ(s.cell(1, 3).format, "General");

    EXPECT_EQ(s.cell(2, 0).type, "date");
    EXPECT_EQ(s.cell(2, 0).number(), 45306.0);
    EXPECT_EQ(s.cell(2, 0).format, "dd/mm/yyyy");
    EXPECT_EQ(s.cell(2, 1).type, "date");
    EXPECT_EQ(s.cell(2, 1).number(), 45306.75);
    EXPECT_EQ(s.cell(2, 2).type, "boolean");
    EXPECT_EQ(s.cell(2, 2).value, "1");
    EXPECT_EQ(s.cell(2, 3).value, "0");

    EXPECT_EQ(s.cell(3, 0).type, "error");
    EXPECT_EQ(s.cell(3, 0).value, "#NUM!");
    EXPECT_EQ(s.cell(3, 4).type, "blank");
    EXPECT_EQ(s.cell(3, 4).fill, "9FCFFF");
}

// Numbers are stored in the compact RK form when it is exact and as full
// doubles otherwise; either way the reader must see the very same double.
TEST_F(WorkbookReadBack, NumbersReadBackExactly) {
    const double values[] = {
        0, 1, -1, 536870911, -536870912, 536870912,   // around the 30-bit integer limit
        0.35, -12.34, 1234567.89,                     // hundredths
        0.1, 1.0 / 3, 1e-300, 6.02214076e23, 1.5, 2.75, -0.0,
        std::pow(2.0, 40), 123456789.123456789, 99999999.99, 0.01, 5e-324,
    };
    Workbook book;
    xls::Sheet& sheet = book.addSheet("Números");
    for (std::size_t i = 0; i < std::size(values); ++i)
        sheet.setNumber(static_cast<int>(i), 0, values[i]);
    const std::string path = dir.file("numbers.xls");
    book.save(path);

    const auto read = readXls(path);
    const auto& s = read.sheets.at(0);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const auto& c = s.cell(static_cast<int>(i), 0);
        EXPECT_EQ(c.type, "number") << "row " << i;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(c.number()), std::bit_cast<std::uint64_t>(values[i]))
            << "row " << i << ": wrote " << values[i] << ", read " << c.value;
    }
}

TEST_F(WorkbookReadBack, MergedRangesOutlineLevelsAndWidths) {
    Workbook book;
    xls::Sheet& sheet = book.addSheet("Planilha");
    sheet.setText(0, 0, "Produto");
    sheet.setText(0, 3, "Estoque");
    sheet.mergeCells(0, 0, 0, 2);
    sheet.mergeCells(0, 3, 0, 8);
    const int levels[] = {0, 0, 0, 1, 2, 2, 1, 2};   // header rows, then family, group, items
    for (int r = 0; r < 8; ++r) {
        sheet.setText(r + 1, 0, "linha " + std::to_string(r));
        sheet.setRowOutlineLevel(r + 1, levels[r]);
    }
    sheet.setColumnWidth(0, 10);
    sheet.setColumnWidth(2, 35.5);
    const std::string path = dir.file("outline.xls");
    book.save(path);

    const auto read = readXls(path);
    EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
    const auto& s = read.sheets.at(0);
    ASSERT_EQ(s.merged.size(), 2u);
    EXPECT_EQ(s.merged[0], (std::array<int, 4>{0, 0, 0, 2}));
    EXPECT_EQ(s.merged[1], (std::array<int, 4>{0, 0, 3, 8}));
    for (int r = 0; r < 8; ++r) {
        ASSERT_TRUE(s.rowInfo.count(r + 1)) << "row " << r + 1;
        EXPECT_EQ(s.rowInfo.at(r + 1).outlineLevel, levels[r]) << "row " << r + 1;
        EXPECT_FALSE(s.rowInfo.at(r + 1).hidden) << "groups are written expanded";
        EXPECT_FALSE(s.rowInfo.at(r + 1).collapsed);
    }
    EXPECT_EQ(s.columnWidths.at(0), 10 * 256);
    EXPECT_EQ(s.columnWidths.at(2), static_cast<int>(35.5 * 256));
    EXPECT_EQ(s.columnWidths.count(1), 0u);
}

// The sheet list in the globals points at each sheet's place in the stream.
TEST_F(WorkbookReadBack, SeveralSheetsEachFoundAtItsOffset) {
    Workbook book;
    for (int i = 0; i < 3; ++i) {
        xls::Sheet& sheet = book.addSheet("Folha " + std::to_string(i + 1));
        for (int r = 0; r <= i * 100; ++r)
            sheet.setNumber(r, i, r * 10 + i);
    }
    const std::string path = dir.file("sheets.xls");
    book.save(path);

    const auto read = readXls(path, "0,100,200");
    ASSERT_EQ(read.sheets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& s = read.sheets[i];
        EXPECT_EQ(s.name, "Folha " + std::to_string(i + 1));
        EXPECT_EQ(s.rows, i * 100 + 1);
        EXPECT_EQ(s.columns, i + 1);
        EXPECT_EQ(s.cell(i * 100, i).number(), i * 100 * 10 + i);
    }
}

struct SharedStringCase {
    const char* name;
    std::vector<std::string> (*texts)();
};

void PrintTo(const SharedStringCase& c, std::ostream* os) { *os << c.name; }


std::vector<std::string> manyShortTexts() {
    std::vector<std::string> t;
    for (int i = 0; i < 3000; ++i)
        t.push_back("Produto nº " + std::to_string(i) + " - Família Açúcar");
    return t;
}

std::vector<std::string> manyTwoByteTexts() {
    std::vector<std::string> t;
    for (int i = 0; i < 3000; ++i)
        t.push_back("Preço € " + std::to_string(i) + " — Trânsito");
    return t;
}

std::vector<std::string> oneVeryLongText() {
    std::string s;
    for (int i = 0; i < 20000; ++i)
        s += static_cast<char>('a' + i % 26);
    return {"antes", s, "depois"};
}

std::vector<std::string> oneVeryLongTwoByteText() {
    std::string s;
    for (int i = 0; i < 9000; ++i)
        s += (i % 2) ? "€" : "ç";
    return {"antes", s, "depois"};
}

// Odd lengths so that record boundaries fall at every offset of a string.
std::vector<std::string> mixedLengths() {
    std::vector<std::string> t;
    for (int i = 0; i < 2500; ++i)
        t.push_back(std::string(1 + i % 37, 'x') + (i % 3 ? "é" : "€") + std::to_string(i));
    t.push_back("");
    return t;
}

class SharedStrings : public WorkbookReadBack, public ::testing::WithParamInterface<SharedStringCase> {};

TEST_P(SharedStrings, SplitAcrossContinueRecordsAndReadBackIntact) {
    const auto texts = GetParam().texts();
    Workbook book;
    xls::Sheet& sheet = book.addSheet("Textos");
    for (std::size_t i = 0; i < texts.size(); ++i)
        sheet.setText(static_cast<int>(i), 0, texts[i]);
    const std::string path = dir.file("strings.xls");
    book.save(path);

    const auto read = readXls(path);
    EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
    EXPECT_GT(read.sstContinues, 0) << "the shared strings should need more than one record";
    EXPECT_LE(read.largestRecord, 8224);
    EXPECT_EQ(read.extsst, "ok");
    const auto& s = read.sheets.at(0);
    ASSERT_EQ(s.rows, static_cast<int>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(s.cell(static_cast<int>(i), 0).value, texts[i]) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedStrings,
                         ::testing::Values(SharedStringCase{"ManyShortTexts", manyShortTexts},
                                           SharedStringCase{"ManyTwoByteTexts", manyTwoByteTexts},
                                           SharedStringCase{"OneVeryLongText", oneVeryLongText},
                                           SharedStringCase{"OneVeryLongTwoByteText", oneVeryLongTwoByteText},
                                           SharedStringCase{"MixedLengths", mixedLengths}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkbookReadBack, TwentyThousandRowsOfAWorksheet) {
    constexpr int kRows = 20000, kColumns = 35;
    Workbook book;
    xls::Sheet& sheet = book.addSheet("Planilha");
    const auto number = book.addStyle(formatted("#,##0.000;-#,##0.000"));
    for (int r = 0; r < kRows; ++r) {
        sheet.setRowOutlineLevel(r, r % 50 == 0 ? 1 : 2);
        sheet.setNumber(r, 0, r);
        sheet.setText(r, 1, "PRODUTO " + std::to_string(r) + " KG");
        sheet.setText(r, 2, r % 2 ? "KG" : "UN");
        for (int c = 3; c < kColumns; ++c)
            sheet.setNumber(r, c, r * 1.001 + c * 0.25, number);
    }
    const std::string path = dir.file("large.xls");
    book.save(path);

    const auto read = readXls(path, "0-1,9999,19999");
    EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
    EXPECT_EQ(read.extsst, "ok");
    EXPECT_LE(read.largestRecord, 8224);
    const auto& s = read.sheets.at(0);
    EXPECT_EQ(s.rows, kRows);
    EXPECT_EQ(s.columns, kColumns);
    for (int r : {0, 1, 9999, 19999}) {
        EXPECT_EQ(s.cell(r, 0).number(), r);
        EXPECT_EQ(s.cell(r, 1).value, "PRODUTO " + std::to_string(r) + " KG");
        EXPECT_EQ(s.cell(r, 2).value, r % 2 ? "KG" : "UN");
        EXPECT_EQ(s.cell(r, 34).number(), r * 1.001 + 34 * 0.25);
        EXPECT_EQ(s.cell(r, 34).format, "#,##0.000;-#,##0.000");
        EXPECT_EQ(s.rowInfo.at(r).outlineLevel, r % 50 == 0 ? 1 : 2);
    }
}

}  // namespace
