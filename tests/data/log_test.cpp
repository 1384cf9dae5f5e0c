#include "data/NotificationLog.h"
#include "platform/text/DateTime.h"
#include "platform/text/FormatSettings.h"
#include "support/TempDir.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class NotificationLogTest : public ::testing::Test {
protected:
    testsupport::LocaleGuard locale_{text::FormatSettings::brazilian()};
    testsupport::TempDir dir;
    double now = text::encodeDateTime({2025, 1, 9, 14, 5, 7, 0});
    data::NotificationLog log{dir.file("LogPDV"), [this] { return now; }};
};

TEST_F(NotificationLogTest, WritesTheThreeLineForms) {
    log.save("processo INICIO e FIM", "");
    log.save("lote FIM", "");
    log.save("uma mensagem", "");
    log.save("", "");
    log.save("inicio fim", "");
    EXPECT_EQ(testsupport::readFile(dir.file("LogPDV/Notificacoes_250109.txt")),
              "processo INICIO e FIM\r\n"
              "lote FIM\r\n\r\n"
              "09/01/2025 14:05:07 - uma mensagem\r\n"
              "09/01/2025 14:05:07 - \r\n"
              "09/01/2025 14:05:07 - inicio fim\r\n");
}

TEST_F(NotificationLogTest, AMessageAfterMidnightGoesToANewFile) {
    log.save("antes", "");
    now = text::encodeDateTime({2025, 1, 10, 0, 0, 1, 0});
    log.save("depois", "");
    EXPECT_EQ(testsupport::readFile(dir.file("LogPDV/Notificacoes_250109.txt")), "09/01/2025 14:05:07 - antes\r\n");
    EXPECT_EQ(testsupport::readFile(dir.file("LogPDV/Notificacoes_250110.txt")), "10/01/2025 00:00:01 - depois\r\n");
}

TEST(NotificationLogClock, AMessageWrittenAcrossMidnightKeepsItsDayAndItsTime) {
    // Each reading of the clock moves a second past midnight.
    testsupport::TempDir dir;
    double now = text::encodeDateTime({2025, 1, 9, 23, 59, 59, 0});
    data::NotificationLog log{dir.file("LogPDV"), [&] {
                                  const double reading = now;
                                  now += 1.0 / 86400;
                                  return reading;
                              }};
    log.save("virada", "");
    EXPECT_EQ(testsupport::readFile(dir.file("LogPDV/Notificacoes_250109.txt")), "09/01/2025 23:59:59 - virada\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("LogPDV/Notificacoes_250110.txt")));
}

TEST_F(NotificationLogTest, APrefixReplacesTheDefaultNameInTheSameFolder) {
    log.save("x INICIO", "Vendas_");
    EXPECT_EQ(testsupport::readFile(dir.file("LogPDV/Vendas_250109.txt")), "x INICIO\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("LogPDV/Notificacoes_250109.txt")));
}

TEST_F(NotificationLogTest, TextIsWrittenInTheAnsiCodePage) {
    log.save("Preço INICIO", "");
    EXPECT_EQ(testsupport::readFile(dir.file("LogPDV/Notificacoes_250109.txt")), "Pre\xe7o INICIO\r\n");
}

TEST_F(NotificationLogTest, APrefixThatCouldLeaveTheFolderIsRefused) {
    for (const char* bad : {"../fora", "a/b", "a\\b", ".."})
        EXPECT_THROW(log.save("x", bad), std::invalid_argument) << bad;
    EXPECT_FALSE(std::filesystem::exists(dir.file("LogPDV")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("fora250109.txt")));
}

TEST_F(NotificationLogTest, AFolderThatCannotBeCreatedWritesNothingSilently) {
    std::ofstream(dir.file("LogPDV")) << "a file where the folder should be";
    EXPECT_NO_THROW(log.save("x", ""));
    EXPECT_EQ(testsupport::readFile(dir.file("LogPDV")), "a file where the folder should be");
}

TEST_F(NotificationLogTest, AFileThatCannotBeOpenedRaisesAnIoErrorAndRemovesNothing) {
    std::filesystem::create_directories(dir.file("LogPDV/Notificacoes_250109.txt"));
    std::ofstream(dir.file("LogPDV/Notificacoes_250109.txt/kept")) << "kept";
    try {
        log.save("x", "");
        FAIL() << "no error";
    } catch (const data::LogWriteError& e) {
        EXPECT_NE(e.code(), 0);
    }
    EXPECT_EQ(testsupport::readFile(dir.file("LogPDV/Notificacoes_250109.txt/kept")), "kept");
}

TEST(NotificationLogFolder, IsBesideTheRunningProgram) {
    const std::string folder = data::NotificationLog::defaultFolder();
    EXPECT_EQ(std::filesystem::path(folder).filename(), "LogPDV");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder).parent_path() / "test_data"));
}

}  // namespace
