// precificacao export: the worksheet written as the screen's export writes it.
#include "support/DemoDb.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"
#include "support/XlsReadBack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using Outcome = testsupport::CommandOutcome;

class ExportCliTest : public ::testing::Test {
protected:
    Outcome exportTo(const std::string& file) {
        return testsupport::runCli("export --settings " + testsupport::shellQuoted(demo.settingsFile) +
                                   " --warehouse 1 --table 1 --out " + testsupport::shellQuoted(file));
    }
    const hostdb::DemoSettings& demo = testsupport::sharedSmallDemo();
    testsupport::TempDir dir;
};

TEST_F(ExportCliTest, WritesTheGridWithBandsHeadersGroupsAndTypedCells) {
    const Outcome o = exportTo(dir.file("planilha.XLS"));
    ASSERT_EQ(o.status, 0) << o.out;
    EXPECT_NE(o.out.find("Exportação do grid concluída."), std::string::npos);
    const testsupport::XlsSheetInfo sheet = testsupport::readXls(dir.file("planilha.XLS"), "0-4").sheets.at(0);
    std::vector<std::string> bands;
    for (int column = 0; column < sheet.columns; ++column)
        if (sheet.has(0, column) && !sheet.cell(0, column).value.empty())
            bands.push_back(sheet.cell(0, column).value);
    EXPECT_EQ(bands, (std::vector<std::string>{"Produto", "Estoque", "Compras", "Vendas", "Preços"}));
    EXPECT_EQ(sheet.cell(1, 1).value, "Código");
    EXPECT_EQ(sheet.cell(1, 6).value, "Trânsito");
    EXPECT_EQ(sheet.cell(2, 0).value.substr(0, sheet.cell(2, 0).value.find(':')), "Família");
    EXPECT_EQ(sheet.cell(4, 1).type, "number");
}

TEST_F(ExportCliTest, AnotherExtensionIsRefusedAndNothingIsWritten) {
    const Outcome o = exportTo(dir.file("planilha.xlsx"));
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.out.find("Extensão de arquivo não suportada!"), std::string::npos) << o.out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("planilha.xlsx")));
}

}  // namespace
