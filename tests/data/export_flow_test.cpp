// The export command: the save dialog, the overwrite question, the
// extension check, the completion message, and failures that leave the
// previous file as it was.
#include "data/export/GridExport.h"
#include "export_fakes.h"
#include "platform/xls/XlsError.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "support/XlsReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using data::MessageKind;
using exporttest::GridRow;
using exporttest::ScriptedChooser;
using exporttest::ScriptedGrid;
using testsupport::ScriptedMessages;
using testsupport::TempDir;

const char* const kCompleted = "Exportação do grid concluída.";
const char* const kReplace = "Arquivo já existe. Deseja substituí-lo?";
const char* const kUnsupported = "Extensão de arquivo não suportada!";

ScriptedGrid smallGrid(int rows = 3) {
    ScriptedGrid g;
    data::ExportColumn code;
    code.caption = "Código";
    code.kind = data::ExportColumnKind::Number;
    data::ExportColumn description;
    description.caption = "Descrição";
    g.columnList = {code, description};
    g.rows.push_back(GridRow::groupRow("Família: BEBIDAS", 0));
    for (int i = 0; i < rows; ++i)
        g.rows.push_back(GridRow::dataRow({db::Value::number(100 + i), db::Value::text("Suco de uva " + std::to_string(i))}));
    return g;
}

class GridExportFlow : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedMessages messages;

    void writeOld(const std::string& path) { std::ofstream(path, std::ios::binary) << "the previous export"; }
};

TEST_F(GridExportFlow, TheDialogIsAskedForAnXlsFileWithoutItsOwnOverwritePrompt) {
    ScriptedGrid grid = smallGrid();
    ScriptedChooser chooser("");
    data::ExportaGridExcel(grid, chooser, messages);
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Exportar dados do grid");
    EXPECT_EQ(chooser.asked[0].filter, "Excel|*.xls");
    EXPECT_EQ(chooser.asked[0].defaultExtension, "xls");   // a name typed without extension gets .xls
    EXPECT_FALSE(chooser.asked[0].overwritePrompt);
}

TEST_F(GridExportFlow, CancellingTheDialogDoesNothing) {
    ScriptedGrid grid = smallGrid();
    ScriptedChooser chooser("");
    data::ExportaGridExcel(grid, chooser, messages);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(testsupport::fileNamesIn(dir.path()).empty());
}

TEST_F(GridExportFlow, ANewFileIsWrittenAndTheUserTold) {
    ScriptedGrid grid = smallGrid();
    const std::string path = dir.file("bebidas.xls");
    ScriptedChooser chooser(path);
    data::ExportaGridExcel(grid, chooser, messages);

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown[0].text, kCompleted);
    const auto book = testsupport::readXls(path);
    const auto& s = book.sheets.at(0);
    EXPECT_EQ(s.rows, 5);
    EXPECT_EQ(s.cell(0, 1).value, "Descrição");
    EXPECT_EQ(s.cell(1, 0).value, "Família: BEBIDAS");
    EXPECT_EQ(s.cell(4, 1).value, "Suco de uva 2");
}

TEST_F(GridExportFlow, AnsweringNoToReplacingKeepsTheOldFile) {
    ScriptedGrid grid = smallGrid();
    const std::string path = dir.file("bebidas.xls");
    writeOld(path);
    ScriptedChooser chooser(path);
    messages.answers = {false};
    data::ExportaGridExcel(grid, chooser, messages);

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(messages.shown[0].text, kReplace);
    EXPECT_EQ(testsupport::readFile(path), "the previous export");
}

TEST_F(GridExportFlow, AnsweringYesReplacesTheFile) {
    ScriptedGrid grid = smallGrid();
    const std::string path = dir.file("bebidas.xls");
    writeOld(path);
    ScriptedChooser chooser(path);
    messages.answers = {true};
    data::ExportaGridExcel(grid, chooser, messages);

    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, kReplace);
    EXPECT_EQ(messages.shown[1].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown[1].text, kCompleted);
    EXPECT_EQ(testsupport::readXls(path).sheets.at(0).cell(2, 0).number(), 100);
    EXPECT_EQ(testsupport::fileNamesIn(dir.path()), std::vector<std::string>{"bebidas.xls"});
}

struct NameCase {
    const char* name;
    const char* fileName;   // inside the test folder
    bool accepted;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class FileNames : public GridExportFlow, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FileNames, OnlyTheXlsExtensionInAnyCaseIsAccepted) {
    ScriptedGrid grid = smallGrid();
    const std::string path = dir.file(GetParam().fileName);
    ScriptedChooser chooser(path);
    if (GetParam().accepted) {
        data::ExportaGridExcel(grid, chooser, messages);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, kCompleted);
        EXPECT_EQ(testsupport::readXls(path).sheets.at(0).rows, 5);
    } else {
        try {
            data::ExportaGridExcel(grid, chooser, messages);
            FAIL() << "accepted " << GetParam().fileName;
        } catch (const data::UserError& e) {
            EXPECT_STREQ(e.what(), kUnsupported);
        }
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_TRUE(testsupport::fileNamesIn(dir.path()).empty()) << "nothing is written";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileNames,
                         ::testing::Values(NameCase{"LowerCase", "planilha.xls", true},
                                           NameCase{"UpperCase", "PLANILHA.XLS", true},
                                           NameCase{"MixedCase", "planilha.XlS", true},
                                           NameCase{"DotsInTheName", "precos.2024.01.xls", true},
                                           NameCase{"Xlsx", "planilha.xlsx", false},
                                           NameCase{"Csv", "planilha.csv", false},
                                           NameCase{"DefaultExtensionNull", "planilha.Null", false},
                                           NameCase{"NoExtension", "planilha", false},
                                           NameCase{"DotOnlyInTheFolderName", "pasta.xls/planilha", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    std::string (*prepare)(const TempDir&);
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class WriteFailures : public GridExportFlow, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WriteFailures, RaiseTheErrorWithoutTheCompletionMessage) {
    ScriptedGrid grid = smallGrid();
    ScriptedChooser chooser(GetParam().prepare(dir));
    const auto before = testsupport::fileNamesIn(dir.path());
    EXPECT_THROW(data::ExportaGridExcel(grid, chooser, messages), xls::XlsError);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(testsupport::fileNamesIn(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailures,
    ::testing::Values(FailureCase{"FolderMissing", [](const TempDir& d) { return d.file("sumiu/planilha.xls"); }},
                      FailureCase{"FolderReplacedByAFile",
                                  [](const TempDir& d) {
                                      std::ofstream(d.file("pasta")) << "not a folder";
                                      return d.file("pasta/planilha.xls");
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridExportFlow, AWriteThatFailsHalfwayLeavesThePreviousFileIntact) {
    ScriptedGrid grid = smallGrid(3000);
    const std::string path = dir.file("bebidas.xls");
    writeOld(path);
    ScriptedChooser chooser(path);
    {
        testsupport::FileSizeLimit diskFull(16 * 1024);
        EXPECT_THROW(data::ExportaGridExcel(grid, chooser, messages), xls::XlsError);
    }
    EXPECT_EQ(testsupport::readFile(path), "the previous export");
    EXPECT_EQ(testsupport::fileNamesIn(dir.path()), std::vector<std::string>{"bebidas.xls"});
    ASSERT_EQ(messages.shown.size(), 1u) << "only the overwrite question";
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Confirmation);
}

// Two header rows and a group row leave room for 65,533 data rows.
TEST_F(GridExportFlow, AGridBeyondTheSheetsRowsIsRefusedBeforeWriting) {
    ScriptedGrid grid = smallGrid(65534);
    grid.bandList = {[] {
        data::ExportBand b;
        b.caption = "Produto";
        b.columnCount = 2;
        return b;
    }()};
    const std::string path = dir.file("bebidas.xls");
    writeOld(path);
    ScriptedChooser chooser(path);
    try {
        data::ExportaGridExcel(grid, chooser, messages);
        FAIL() << "65,537 rows accepted";
    } catch (const data::UserError& e) {
        EXPECT_NE(std::string(e.what()).find("65.536"), std::string::npos) << e.what();
    }
    EXPECT_EQ(testsupport::readFile(path), "the previous export");
    EXPECT_EQ(messages.shown.size(), 1u) << "no completion message";

    grid.rows.pop_back();   // 65,536 rows: the most a sheet holds
    messages.shown.clear();
    data::ExportaGridExcel(grid, chooser, messages);
    EXPECT_EQ(messages.shown.back().text, kCompleted);
    const auto book = testsupport::readXls(path, "65535");
    EXPECT_EQ(book.sheets.at(0).rows, 65536);
    EXPECT_EQ(book.sheets.at(0).cell(65535, 1).value, "Suco de uva 65532");
}

}  // namespace
