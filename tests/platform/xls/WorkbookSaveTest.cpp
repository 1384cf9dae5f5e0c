// Saving replaces the target only with a complete file: a failure leaves the
// previous file as it was and no temporary file behind.
#include "platform/xls/Workbook.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/XlsReadBack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testsupport::FileSizeLimit;
using testsupport::readXls;
using testsupport::TempDir;

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

xls::Workbook workbookOfRows(int rows) {
    xls::Workbook book;
    xls::Sheet& sheet = book.addSheet("Planilha");
    for (int r = 0; r < rows; ++r) {
        sheet.setNumber(r, 0, r + 0.5);
        sheet.setText(r, 1, "Descrição " + std::to_string(r));
    }
    return book;
}

class WorkbookSave : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(WorkbookSave, ReplacesAnExistingFileKeepingItsPermissions) {
    const std::string path = dir.file("planilha.xls");
    writeFile(path, "old contents");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    workbookOfRows(3).save(path);

    const auto read = readXls(path);
    EXPECT_EQ(read.sheets.at(0).rows, 3);
    EXPECT_EQ(read.sheets.at(0).cell(2, 1).value, "Descrição 2");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(testsupport::fileNamesIn(dir.path()), std::vector<std::string>{"planilha.xls"});
}

TEST_F(WorkbookSave, AFailedWriteLeavesThePreviousFileIntact) {
    const std::string path = dir.file("planilha.xls");
    const std::string old = "the previous export";
    writeFile(path, old);
    const xls::Workbook book = workbookOfRows(5000);   // far beyond the limit below

    try {
        FileSizeLimit limit(16 * 1024);
        book.save(path);
        FAIL() << "the write should have failed";
    } catch (const xls::XlsError& e) {
        EXPECT_NE(std::string(e.what()).find("planilha.xls"), std::string::npos) << e.what();
    }
    EXPECT_EQ(testsupport::readFile(path), old);
    EXPECT_EQ(testsupport::fileNamesIn(dir.path()), std::vector<std::string>{"planilha.xls"}) << "no temporary file is left";
}

struct BadTarget {
    const char* name;
    std::string (*prepare)(const TempDir&);   // returns the target path
};

void PrintTo(const BadTarget& c, std::ostream* os) { *os << c.name; }


class UnwritableTargets : public WorkbookSave, public ::testing::WithParamInterface<BadTarget> {};

TEST_P(UnwritableTargets, FailWithTheReasonAndWriteNothing) {
    const std::string path = GetParam().prepare(dir);
    const auto before = testsupport::fileNamesIn(dir.path());
    try {
        workbookOfRows(10).save(path);
        FAIL() << "no error";
    } catch (const xls::XlsError& e) {
        EXPECT_NE(std::string(e.what()).find("Não foi possível gravar o arquivo"), std::string::npos) << e.what();
    }
    EXPECT_EQ(testsupport::fileNamesIn(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableTargets,
    ::testing::Values(
        BadTarget{"FolderMissing", [](const TempDir& d) { return d.file("no-such-folder/planilha.xls"); }},
        BadTarget{"FolderIsAFile",
                  [](const TempDir& d) {
                      writeFile(d.file("pasta"), "a file where a folder should be");
                      return d.file("pasta/planilha.xls");
                  }},
        BadTarget{"TargetIsAFolder",
                  [](const TempDir& d) {
                      fs::create_directory(d.file("planilha.xls"));
                      return d.file("planilha.xls");
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkbookSave, ASmallWorkbookIsPaddedToARegularStream) {
    // Small streams would land in the compound file's short-sector area;
    // the workbook stream is kept at 4096 bytes or more.
    EXPECT_GE(workbookOfRows(1).workbookStream().size(), 4096u);
    const std::string path = dir.file("small.xls");
    workbookOfRows(1).save(path);
    const auto read = readXls(path);
    EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
    EXPECT_EQ(read.sheets.at(0).cell(0, 1).value, "Descrição 0");
}

}  // namespace
