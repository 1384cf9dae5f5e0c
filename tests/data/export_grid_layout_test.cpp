// The worksheet grid exported and read back by xlrd: bands, headers and
// their colours, group rows with their outline levels, and each cell in its
// own type and format.
#include "data/export/GridWorkbook.h"
#include "export_fakes.h"
#include "support/TempDir.h"
#include "support/XlsReadBack.h"

#include <gtest/gtest.h>

namespace {

using data::ExportColumnKind;
using exporttest::GridRow;
using exporttest::ScriptedGrid;
using testsupport::readXls;
using xls::Color;

constexpr const char* k3 = ",0.000;-,0.000";
constexpr const char* k4 = ",0.0000;-,0.0000";
constexpr const char* kExcel3 = "#,##0.000;-#,##0.000";
constexpr const char* kExcel4 = "#,##0.0000;-#,##0.0000";

data::ExportColumn column(std::string caption, std::optional<std::uint32_t> color, const char* format,
                          ExportColumnKind kind = ExportColumnKind::Number, int width = 64) {
    data::ExportColumn c;
    c.caption = std::move(caption);
    if (color)
        c.headerColor = Color::rgb(*color);
    c.whiteBoldHeader = color == 0x0078F0u || color == 0x008000u;
    c.boldHeader = color == 0xC0C0C0u;
    c.displayFormat = format;
    c.kind = kind;
    c.widthPixels = width;
    return c;
}

data::ExportBand band(std::string caption, std::optional<std::uint32_t> color, int columns) {
    data::ExportBand b;
    b.caption = std::move(caption);
    if (color)
        b.headerColor = Color::rgb(*color);
    b.columnCount = columns;
    return b;
}

std::vector<db::Value> item(double code, const std::string& description, const std::string& unit, double transit,
                            std::optional<double> lastPurchase) {
    auto n = [](double v) { return db::Value::number(v); };
    return {n(0), n(code), db::Value::text(description), db::Value::text(unit),
            n(12.5), n(3), n(transit), n(12.5 + transit), n(45.1234), n(44.9),
            n(0), n(10), lastPurchase ? n(*lastPurchase) : db::Value(),
            n(120), n(40), n(1234.5678), n(10), n(12), n(15),
            n(59.9), n(45.1234), n(32.7432), n(30), n(58.6604), n(59.9), n(32.7432)};
}

// The worksheet's five bands and 26 visible columns.
ScriptedGrid worksheetGrid() {
    ScriptedGrid g;
    g.bandList = {band("Produto", std::nullopt, 4), band("Estoque", 0x9FCFFF, 6), band("Compras", 0xFFBB77, 3),
                  band("Vendas", 0xB9FFB9, 6), band("Preços", std::nullopt, 7)};
    g.columnList = {
        column("", 0xFEE789, "", ExportColumnKind::Boolean, 20),
        column("Código", std::nullopt, ""),
        column("Descrição", std::nullopt, "", ExportColumnKind::Text, 250),
        column("Unid.", std::nullopt, "", ExportColumnKind::Text, 40),
        column("Atual", 0x9FCFFF, k3), column("Volumes", 0x9FCFFF, k3), column("Trânsito", 0x9FCFFF, k3),
        column("", 0x0078F0, k3), column("CMP", 0x0078F0, k4), column("Ult. Entr.", 0x0078F0, k4),
        column("Solicitado", 0xFFBB77, k3), column("Comprado", 0xFFBB77, k3), column("Ult.Comp", 0xFF8000, k3),
        column("Vendas", 0xB9FFB9, k3), column("p/ Mês", 0xB9FFB9, k3), column("R$ / Mês", 0x008000, k4),
        column("Sem - 3", 0xB9FFB9, k3), column("Sem - 2", 0xB9FFB9, k3), column("Sem - 1", 0xB9FFB9, k3),
        column("R$ Ref.", std::nullopt, k4), column("B. Calc.", std::nullopt, k4),
        column("% Atual", std::nullopt, ""), column("Marg. %", 0xFEE789, k4),
        column("Calculado", 0xC0C0C0, k4), column("Ajustado", 0xFEE789, k4), column("Marg.Aj.", 0xC0C0C0, k4),
    };
    g.rows = {
        GridRow::groupRow("Família: CARNES", 0),
        GridRow::groupRow("Grupo: BOVINOS", 1),
        GridRow::dataRow(item(1001, "Picanha bovina resfriada", "KG", -1.5, 46.5)),
        GridRow::dataRow(item(1002, "Acém em cubos", "KG", 0, std::nullopt)),
        GridRow::groupRow("Grupo: SUÍNOS", 1),
        GridRow::dataRow(item(1101, "Lombo suíno temperado", "KG", 2, 18.25)),
        GridRow::groupRow("Família: LATICÍNIOS", 0),
        GridRow::groupRow("Grupo: QUEIJOS", 1),
        GridRow::dataRow(item(2001, "Queijo minas frescal — peça", "UN", 0, 21)),
    };
    return g;
}

class GridLayout : public ::testing::Test {
protected:
    testsupport::TempDir dir;

    testsupport::XlsSheetInfo exportAndRead(ScriptedGrid& grid) {
        const std::string path = dir.file("grid.xls");
        data::writeGridWorkbook(grid, path);
        const auto book = readXls(path);
        EXPECT_TRUE(book.warnings.empty()) << book.warnings.front();
        EXPECT_EQ(book.sheets.size(), 1u);
        return book.sheets.at(0);
    }
};

TEST_F(GridLayout, BandRowMergedOverItsColumnsInTheBandColours) {
    ScriptedGrid grid = worksheetGrid();
    const auto s = exportAndRead(grid);
    EXPECT_EQ(s.rows, 2 + 9);
    EXPECT_EQ(s.columns, 26);

    const struct {
        int first, last;
        const char* caption;
        const char* fill;
    } bands[] = {{0, 3, "Produto", "F0F0F0"},  {4, 9, "Estoque", "9FCFFF"}, {10, 12, "Compras", "FFBB77"},
                 {13, 18, "Vendas", "B9FFB9"}, {19, 25, "Preços", "F0F0F0"}};
    ASSERT_EQ(s.merged.size(), std::size(bands));
    for (std::size_t i = 0; i < std::size(bands); ++i) {
        const auto& b = bands[i];
        EXPECT_EQ(s.merged[i], (std::array<int, 4>{0, 0, b.first, b.last})) << b.caption;
        EXPECT_EQ(s.cell(0, b.first).value, b.caption);
        EXPECT_EQ(s.cell(0, b.first).alignment, 2) << b.caption;
        for (int c = b.first; c <= b.last; ++c)
            EXPECT_EQ(s.cell(0, c).fill, b.fill) << b.caption << " column " << c;
    }
}

TEST_F(GridLayout, ColumnHeadersCarryCaptionsAndHeaderColours) {
    ScriptedGrid grid = worksheetGrid();
    const auto s = exportAndRead(grid);
    const struct {
        int column;
        const char* caption;
        const char* fill;
        bool bold;
        const char* fontColor;
    } headers[] = {
        {0, "", "FEE789", false, "-"},          {1, "Código", "F0F0F0", false, "-"},
        {2, "Descrição", "F0F0F0", false, "-"}, {6, "Trânsito", "9FCFFF", false, "-"},
        {7, "", "0078F0", true, "FFFFFF"},      {8, "CMP", "0078F0", true, "FFFFFF"},
        {12, "Ult.Comp", "FF8000", false, "-"}, {14, "p/ Mês", "B9FFB9", false, "-"},
        {15, "R$ / Mês", "008000", true, "FFFFFF"}, {21, "% Atual", "F0F0F0", false, "-"},
        {22, "Marg. %", "FEE789", false, "-"},  {23, "Calculado", "C0C0C0", true, "-"},
        {25, "Marg.Aj.", "C0C0C0", true, "-"},
    };
    for (const auto& h : headers) {
        const auto& c = s.cell(1, h.column);
        EXPECT_EQ(c.type, *h.caption ? "text" : "blank") << h.column;
        EXPECT_EQ(c.value, h.caption) << h.column;
        EXPECT_EQ(c.fill, h.fill) << h.caption;
        EXPECT_EQ(c.bold, h.bold) << h.caption;
        EXPECT_EQ(c.fontColor, h.fontColor) << h.caption;
        EXPECT_EQ(c.alignment, 2) << h.caption;
    }
    EXPECT_EQ(s.columnWidths.at(2), 35 * 256) << "250 pixels";
    EXPECT_EQ(s.columnWidths.at(0), 2 * 256 + 37) << "20 pixels";   // 15/7 characters, rounded in 1/256
}

TEST_F(GridLayout, GroupRowsOpenEveryLevelAboveTheirRows) {
    ScriptedGrid grid = worksheetGrid();
    const auto s = exportAndRead(grid);
    const struct {
        int row;
        int level;
        const char* groupCaption;   // null for a data row
    } rows[] = {{2, 0, "Família: CARNES"}, {3, 1, "Grupo: BOVINOS"}, {4, 2, nullptr},
                {5, 2, nullptr},           {6, 1, "Grupo: SUÍNOS"},  {7, 2, nullptr},
                {8, 0, "Família: LATICÍNIOS"}, {9, 1, "Grupo: QUEIJOS"}, {10, 2, nullptr}};
    for (const auto& r : rows) {
        ASSERT_TRUE(s.rowInfo.count(r.row)) << r.row;
        EXPECT_EQ(s.rowInfo.at(r.row).outlineLevel, r.level) << "row " << r.row;
        EXPECT_FALSE(s.rowInfo.at(r.row).hidden) << "row " << r.row;
        if (r.groupCaption) {
            EXPECT_EQ(s.cell(r.row, 0).value, r.groupCaption);
            EXPECT_TRUE(s.cell(r.row, 0).bold) << r.groupCaption;
            EXPECT_FALSE(s.has(r.row, 1)) << "a group row has only its caption";
        }
    }
}

TEST_F(GridLayout, CellsKeepTheirTypesAndDisplayFormats) {
    ScriptedGrid grid = worksheetGrid();
    const auto s = exportAndRead(grid);
    const int picanha = 4, acem = 5, queijo = 10;

    EXPECT_EQ(s.cell(picanha, 0).type, "boolean");
    EXPECT_EQ(s.cell(picanha, 0).value, "0");
    EXPECT_EQ(s.cell(picanha, 1).type, "number");
    EXPECT_EQ(s.cell(picanha, 1).number(), 1001);
    EXPECT_EQ(s.cell(picanha, 1).format, "General");
    EXPECT_EQ(s.cell(picanha, 2).value, "Picanha bovina resfriada");
    EXPECT_EQ(s.cell(picanha, 3).value, "KG");
    EXPECT_EQ(s.cell(queijo, 2).value, "Queijo minas frescal — peça");

    EXPECT_EQ(s.cell(picanha, 6).type, "number");
    EXPECT_EQ(s.cell(picanha, 6).number(), -1.5);
    EXPECT_EQ(s.cell(picanha, 6).format, kExcel3);
    EXPECT_EQ(s.cell(picanha, 8).number(), 45.1234);
    EXPECT_EQ(s.cell(picanha, 8).format, kExcel4);
    EXPECT_EQ(s.cell(picanha, 15).number(), 1234.5678);
    EXPECT_EQ(s.cell(picanha, 21).format, "General") << "\"% Atual\" is unformatted";
    EXPECT_EQ(s.cell(picanha, 23).number(), 58.6604);
    EXPECT_EQ(s.cell(picanha, 23).format, kExcel4);
    EXPECT_EQ(s.cell(picanha, 12).number(), 46.5);
    EXPECT_FALSE(s.has(acem, 12)) << "a null value leaves the cell empty";
    // Data cells are plain: the header colours stay in the headers.
    EXPECT_EQ(s.cell(picanha, 6).fill, "-");
    EXPECT_FALSE(s.cell(picanha, 8).bold);
}

TEST_F(GridLayout, DatesAreDatesAndTextsInNumericColumnsStayTexts) {
    ScriptedGrid grid;
    grid.columnList = {column("Data", std::nullopt, "", ExportColumnKind::Date),
                       column("Aplicado em", std::nullopt, "dd/mm/yyyy hh:nn", ExportColumnKind::Date),
                       column("Usuário", std::nullopt, "", ExportColumnKind::Text),
                       column("Qtde", std::nullopt, k3)};
    grid.rows = {GridRow::dataRow({db::Value::dateTime(45306), db::Value::dateTime(45306.5),
                                   db::Value::text("JOÃO"), db::Value::text("n/d")}),
                 GridRow::dataRow({db::Value(), db::Value::dateTime(45307.25), db::Value::number(7),
                                   db::Value::integer(3)})};
    const auto s = exportAndRead(grid);
    EXPECT_EQ(s.rows, 3) << "no band row when the grid has no bands";
    EXPECT_TRUE(s.merged.empty());
    EXPECT_EQ(s.cell(0, 0).value, "Data");
    EXPECT_EQ(s.cell(1, 0).type, "date");
    EXPECT_EQ(s.cell(1, 0).number(), 45306);
    EXPECT_EQ(s.cell(1, 0).format, "dd/mm/yyyy");
    EXPECT_EQ(s.cell(1, 1).type, "date");
    EXPECT_EQ(s.cell(1, 1).number(), 45306.5);
    EXPECT_EQ(s.cell(1, 1).format, "dd/mm/yyyy hh:mm");
    EXPECT_EQ(s.cell(1, 2).value, "JOÃO");
    EXPECT_EQ(s.cell(1, 3).type, "text");
    EXPECT_EQ(s.cell(1, 3).value, "n/d");
    EXPECT_FALSE(s.has(2, 0));
    EXPECT_EQ(s.cell(2, 2).type, "text") << "a text column writes text";
    EXPECT_EQ(s.cell(2, 3).type, "number");
    EXPECT_EQ(s.cell(2, 3).number(), 3);
    EXPECT_EQ(s.rowInfo.at(1).outlineLevel, 0) << "no groups, no outline";
}

TEST(GridLayoutChecks, BandsThatDoNotCoverTheColumnsAreAProgrammingError) {
    ScriptedGrid grid = worksheetGrid();
    grid.bandList.back().columnCount = 6;
    EXPECT_THROW(data::buildGridWorkbook(grid), std::invalid_argument);
    grid = worksheetGrid();
    grid.rows.push_back(GridRow::dataRow({db::Value::number(1)}));
    EXPECT_THROW(data::buildGridWorkbook(grid), std::invalid_argument);
}

}  // namespace
