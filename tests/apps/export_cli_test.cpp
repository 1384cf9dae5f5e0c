// precificacao export: the worksheet written as the screen's export writes it.
#include "support/DemoDb.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using Outcome = testsupport::CommandOutcome;
using testsupport::runCommand;

class ExportCliTest : public ::testing::Test {
protected:
    Outcome exportTo(const std::string& file) {
        return runCommand(std::string(PREC_BINARY_DIR) + "/precificacao export --settings '" + demo.settingsFile +
                       "' --warehouse 1 --table 1 --out '" + file + "'");
    }
    const hostdb::DemoSettings& demo = testsupport::sharedSmallDemo();
    testsupport::TempDir dir;
};

TEST_F(ExportCliTest, WritesTheGridWithBandsHeadersGroupsAndTypedCells) {
    const Outcome o = exportTo(dir.file("planilha.XLS"));
    ASSERT_EQ(o.status, 0) << o.out;
    EXPECT_NE(o.out.find("Exportação do grid concluída."), std::string::npos);
    const std::string script =
        "import xlrd,sys\n"
        "s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "print([v for v in s.row_values(0) if v])\n"
        "print(s.row_values(1)[1], s.row_values(1)[6])\n"
        "print(s.row_values(2)[0].split(':')[0])\n"
        "print(type(s.cell_value(4,1)).__name__, s.cell_type(4,1))\n";
    const Outcome read =
        runCommand("/usr/bin/python3 -c \"" + script + "\" '" + dir.file("planilha.XLS") + "'");
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out,
              "['Produto', 'Estoque', 'Compras', 'Vendas', 'Preços']\n"
              "Código Trânsito\n"
              "Família\n"
              "float 2\n");
}

TEST_F(ExportCliTest, AnotherExtensionIsRefusedAndNothingIsWritten) {
    const Outcome o = exportTo(dir.file("planilha.xlsx"));
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.out.find("Extensão de arquivo não suportada!"), std::string::npos) << o.out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("planilha.xlsx")));
}

}  // namespace
