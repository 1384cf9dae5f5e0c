#include "data/HostSettings.h"
#include "data/ModuleSettings.h"
#include "platform/text/FormatSettings.h"
#include "support/TempDir.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct SettingsCase {
    const char* name;
    std::string text;
    data::HostSettings expected;
};

class HostSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(HostSettingsTest, ReadsTheFourNames) {
    const auto& c = GetParam();
    const data::HostSettings s = data::parseHostSettings(c.text);
    EXPECT_EQ(s.serverName, c.expected.serverName);
    EXPECT_EQ(s.userName, c.expected.userName);
    EXPECT_EQ(s.password, c.expected.password);
    EXPECT_EQ(s.defaultCompany, c.expected.defaultCompany);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostSettingsTest,
    ::testing::Values(
        SettingsCase{"crlf", "SERVER NAME=/srv/db\r\nUSER NAME=ana\r\nPASSWORD=x=y\r\nDEFAULT COMPANY=2\r\n",
                     {"/srv/db", "ana", "x=y", "2"}},
        SettingsCase{"lower_case_names_and_lf", "server name=/a\nuser name=u\npassword=p\n", {"/a", "u", "p", ""}},
        SettingsCase{"cr_only_and_unknown_lines", "FOO=1\rSERVER NAME=s\rPassword=p", {"s", "", "p", ""}},
        SettingsCase{"first_line_wins", "SERVER NAME=one\nSERVER NAME=two\n", {"one", "", "", ""}},
        SettingsCase{"name_must_match_whole", "SERVER NAMES=x\nSERVER NAME=y\n", {"y", "", "", ""}},
        SettingsCase{"ansi_text_becomes_utf8", "SERVER NAME=/dados/pre\xe7o\n", {"/dados/pre\xc3\xa7o", "", "", ""}},
        SettingsCase{"empty_text", "", {"", "", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompanyFromSetting, UsesTheLocaleDecimalSeparatorAndZeroOtherwise) {
    testsupport::LocaleGuard locale(text::FormatSettings::brazilian());
    EXPECT_DOUBLE_EQ(data::companyFromSetting("3"), 3);
    EXPECT_DOUBLE_EQ(data::companyFromSetting("2,5"), 2.5);
    EXPECT_DOUBLE_EQ(data::companyFromSetting(""), 0);
    EXPECT_DOUBLE_EQ(data::companyFromSetting("abc"), 0);
}

TEST(ModuleSettings, ReadsTheRolePasswordLine) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("m.conf")) << "# module\r\nROLE PASSWORD=ABC123\r\n";
    EXPECT_EQ(data::ModuleSettings::loadFile(dir.file("m.conf")).rolePassword, "ABC123");
    EXPECT_EQ(data::ModuleSettings::loadFile(dir.file("absent.conf")).rolePassword, "");
}

TEST(ModuleSettings, CommitPerBlockLineChoosesTheCommitPolicy) {
    struct Case {
        const char* text;
        bool grouped;
    } cases[] = {
        {"ROLE PASSWORD=ABC123\n", true},
        {"COMMIT PER BLOCK=1\nROLE PASSWORD=ABC123\n", false},
        {"ROLE PASSWORD=ABC123\r\n commit per block = sim \r\n", false},
        {"COMMIT PER BLOCK=0\nROLE PASSWORD=ABC123\n", true},
        {"COMMIT PER BLOCK=\nROLE PASSWORD=ABC123\n", true},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(dir.file("m.conf"), std::ios::trunc) << c.text;
        const auto settings = data::ModuleSettings::loadFile(dir.file("m.conf"));
        EXPECT_EQ(settings.rolePassword, "ABC123");
        EXPECT_EQ(settings.commitPolicy().grouped, c.grouped);
    }
    EXPECT_TRUE(data::ModuleSettings::loadFile(dir.file("absent.conf")).commitPolicy().grouped);
}

TEST(RolePassword, OnlyAPlainIdentifierIsAccepted) {
    EXPECT_NO_THROW(data::checkRolePassword("K7QWERTYUIOPASDFGHJKLZXCVBNM1"));
    for (const char* bad : {"", "1ABC", "ABC DEF", "ABC;DROP", "A'B", "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345"}) {
        try {
            data::checkRolePassword(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const data::ConfigurationError& e) {
            if (*bad) {
                EXPECT_EQ(std::string(e.what()).find(bad), std::string::npos) << "message shows the password";
            }
        }
    }
}

}  // namespace
