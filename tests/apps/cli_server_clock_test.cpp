// precificacao server-clock on a stand-in folder and on a throwaway
// PostgreSQL server: the same command, the same answer.
#include "platform/hostdb/Admin.h"
#include "platform/pgdb/PgSchema.h"
#include "platform/pgdb/PgSession.h"
#include "platform/text/DateTime.h"
#include "support/PgCluster.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace {

using testsupport::shellQuoted;

// The clock a command printed, checked to be one "dd/mm/yyyy hh:mm:ss" line.
double printedClock(const testsupport::CommandOutcome& r) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\n)"))) << r.out;
    const auto parsed = text::parseDateTime(r.out.substr(0, r.out.size() - 1));
    EXPECT_TRUE(parsed.has_value()) << r.out;
    return parsed.value_or(0);
}

TEST(CliServerClock, SetsAndShowsTheOffsetOnAServerAsOnAFolder) {
    testsupport::PgCluster cluster;
    pgdb::PgSession admin(cluster.uri(), testsupport::PgCluster::kAdmin, cluster.adminPassword());
    pgdb::installSchema(admin);
    const std::string uri = "postgresql://" + std::string(testsupport::PgCluster::kAdmin) + "@/postgres?host=" +
                            cluster.uri().substr(cluster.uri().find("host=") + 5);
    const auto onServer = [&](const std::string& arguments) {
        return testsupport::runCommand("PGPASSWORD=" + shellQuoted(cluster.adminPassword()) + " " + PREC_BINARY_DIR +
                                           "/precificacao server-clock --server " + shellQuoted(uri) + arguments,
                                       true);
    };
    testsupport::TempDir dir;
    hostdb::Admin::createServer(dir.path());
    const auto onFolder = [&](const std::string& arguments) {
        return testsupport::runCli("server-clock " + shellQuoted(dir.path()) + arguments, true);
    };
    constexpr double kMinute = 1.0 / 24 / 60;

    const double machine = text::nowUtc();
    EXPECT_LT(std::fabs(printedClock(onServer("")) - machine), kMinute);
    const double folderAhead = printedClock(onFolder(" --offset-hours 50"));
    const double serverAhead = printedClock(onServer(" --offset-hours 50"));
    EXPECT_LT(std::fabs(serverAhead - folderAhead), kMinute);
    EXPECT_LT(std::fabs(serverAhead - (text::nowUtc() + 50.0 / 24)), kMinute);
    // Shown again without a change, the offset stays.
    EXPECT_LT(std::fabs(printedClock(onServer("")) - serverAhead), kMinute);
    EXPECT_EQ(admin.run("SELECT offset_days FROM kaldo_sys.server_clock").rows.at(0).at(0).asDouble(), 50.0 / 24);
    const double behind = printedClock(onServer(" --offset-hours -3.5"));
    EXPECT_LT(std::fabs(behind - (text::nowUtc() - 3.5 / 24)), kMinute);

    // A folder and a server at once, or neither, is a usage error.
    EXPECT_EQ(onServer(" " + shellQuoted(dir.path())).status, 2);
    EXPECT_EQ(testsupport::runCli("server-clock", true).status, 2);
}

}  // namespace
