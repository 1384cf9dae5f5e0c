// precificacao export: the worksheet written as the screen's export writes it,
// on the stand-in and on a PostgreSQL server.
#include "support/DemoDb.h"
#include "support/OnBackends.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"
#include "support/XlsReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using Outcome = testsupport::CommandOutcome;
using testsupport::Backend;

// Warehouse and price table are fixed at 1, so tests that call this differ only in backend and
// target file. The demo is the shared one, not a copy.
Outcome exportTo(Backend backend, const std::string& file) {
    return testsupport::runCli("export --settings " +
                               testsupport::shellQuoted(testsupport::sharedSmallDemo(backend).settingsFile) +
                               " --warehouse 1 --table 1 --out " + testsupport::shellQuoted(file));
}

class ExportCliTest : public ::testing::TestWithParam<Backend> {
protected:
    // The member hides the free function of the same name, so the leading :: is needed to reach
    // that one. Without it the call would look for a two-argument member and fail to compile.
    Outcome exportTo(const std::string& file) { return ::exportTo(GetParam(), file); }
    testsupport::TempDir dir;
};

TEST_P(ExportCliTest, WritesTheGridWithBandsHeadersGroupsAndTypedCells) {
    // The capital letters in the extension are deliberate input: .XLS must be accepted just as
    // .xls is in the comparison test below.
    const Outcome o = exportTo(dir.file("planilha.XLS"));
    ASSERT_EQ(o.status, 0) << o.out;
    EXPECT_NE(o.out.find("Exportação do grid concluída."), std::string::npos);
    const testsupport::XlsSheetInfo sheet = testsupport::readXls(dir.file("planilha.XLS"), "0-4").sheets.at(0);
    std::vector<std::string> bands;
    // A band's heading spans several columns but its text is in one cell, so empty and absent
    // cells are skipped and what remains is the list of headings from left to right.
    for (int column = 0; column < sheet.columns; ++column)
        if (sheet.has(0, column) && !sheet.cell(0, column).value.empty())
            bands.push_back(sheet.cell(0, column).value);
    EXPECT_EQ(bands, (std::vector<std::string>{"Produto", "Estoque", "Compras", "Vendas", "Preços"}));
    EXPECT_EQ(sheet.cell(1, 1).value, "Código");
    EXPECT_EQ(sheet.cell(1, 6).value, "Trânsito");
    // The group row reads as a label, a colon and a value. Only the part before the colon is
    // compared, so the check does not depend on which family comes first.
    EXPECT_EQ(sheet.cell(2, 0).value.substr(0, sheet.cell(2, 0).value.find(':')), "Família");
    // The code must be stored as a number, not as text that looks like one.
    EXPECT_EQ(sheet.cell(4, 1).type, "number");
}

TEST_P(ExportCliTest, AnotherExtensionIsRefusedAndNothingIsWritten) {
    const Outcome o = exportTo(dir.file("planilha.xlsx"));
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.out.find("Extensão de arquivo não suportada!"), std::string::npos) << o.out;
    // A refusal that came after the file had been opened would leave an empty file behind, which
    // this rules out.
    EXPECT_FALSE(std::filesystem::exists(dir.file("planilha.xlsx")));
}

INSTANTIATE_ON_BACKENDS(ExportCliTest);

// The same demo exports the same sheet from either backend: every cell with
// its type, format and look, numbers to the fourth place (decimals on the
// server, doubles on the stand-in), the groups and the merged bands.
TEST(ExportCliOnBothBackends, TheSameDemoGivesTheSameSheet) {
    testsupport::TempDir dir;
    std::vector<testsupport::XlsSheetInfo> sheets;
    for (const Backend backend : {Backend::StandIn, Backend::Postgres}) {
        // Both exports go to the same folder, so the backend's name is used as the file name to
        // keep the second from replacing the first.
        const std::string file = dir.file(std::string(testsupport::backendName(backend)) + ".xls");
        const Outcome o = exportTo(backend, file);
        ASSERT_EQ(o.status, 0) << o.out;
        sheets.push_back(testsupport::readXls(file).sheets.at(0));
    }
    const testsupport::XlsSheetInfo &standIn = sheets[0], &server = sheets[1];
    // Two sheets with nothing but headings would agree with each other, so the comparison first
    // makes sure there is data in them.
    ASSERT_GT(standIn.rows, 5) << "the worksheet has no rows to compare";
    EXPECT_EQ(server.rows, standIn.rows);
    EXPECT_EQ(server.columns, standIn.columns);
    EXPECT_EQ(server.merged, standIn.merged);
    EXPECT_EQ(server.columnWidths, standIn.columnWidths);
    int differing = 0;
    for (const auto& [at, expected] : standIn.cells) {
        const auto found = server.cells.find(at);
        const std::string where = "row " + std::to_string(at.first) + ", column " + std::to_string(at.second);
        if (found == server.cells.end()) {
            ADD_FAILURE() << where << ": missing on the server";
            ++differing;
            continue;
        }
        const testsupport::XlsCellInfo& got = found->second;
        // Numbers may differ by less than 0.00005: 12.34561 and 12.34564 count as equal, 12.3456
        // and 12.3457 do not. When either cell is not a number the texts must match exactly.
        const bool sameValue = expected.type == "number" && got.type == "number"
                                   ? std::fabs(got.number() - expected.number()) < 5e-5
                                   : got.value == expected.value;
        const bool same = sameValue && got.type == expected.type && got.format == expected.format &&
                          got.bold == expected.bold && got.fontColor == expected.fontColor &&
                          got.fill == expected.fill && got.alignment == expected.alignment;
        // The counter goes up for each cell that differs, but the message is written only while
        // the count is at most 10, so a broken column does not flood the log. The total is still
        // checked after the loop.
        if (!same && ++differing <= 10)
            ADD_FAILURE() << where << ": stand-in " << expected.type << " '" << expected.value << "' ("
                          << expected.format << "), server " << got.type << " '" << got.value << "' (" << got.format
                          << ")";
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(server.cells.size(), standIn.cells.size());
    for (const auto& [row, info] : standIn.rowInfo) {
        const auto found = server.rowInfo.find(row);
        // This has to stop the test, because the next line reads through the iterator and the end
        // iterator points to nothing.
        ASSERT_NE(found, server.rowInfo.end()) << "row " << row;
        EXPECT_EQ(found->second.outlineLevel, info.outlineLevel) << "row " << row;
    }
}

}  // namespace
