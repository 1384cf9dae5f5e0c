// precificacao server-clock: the server's clock, shifted from its UTC time by
// a number of hours (so that tests and demos can put the server ahead of or
// behind the workstation), on a stand-in folder or a PostgreSQL server (the
// administrator's password from PGPASSWORD or ~/.pgpass).
#include "Command.h"

#include "platform/hostdb/Admin.h"
#include "platform/hostdb/SessionState.h"
#include "platform/pgdb/PgAdmin.h"
#include "platform/pgdb/PgSession.h"
#include "platform/text/DateTime.h"

#include <iostream>

namespace {

constexpr const char* kUsage = "server-clock (FOLDER | --server URL) [--offset-hours H]";

// The server's SYSDATE after the change, if any.
double folderClock(const std::string& folder, const cli::Options& options) {
    hostdb::Admin admin(folder);
    if (options.has("offset-hours"))
        admin.setClockOffsetDays(options.number("offset-hours", 0) / 24.0);
    hostdb::SessionState server;
    server.clockOffsetDays = admin.clockOffsetDays();
    return server.sysdate();
}

double serverClock(const std::string& uri, const cli::Options& options) {
    pgdb::PgSession session(uri, "", "");
    if (options.has("offset-hours"))
        pgdb::PgAdmin(session).setClockOffsetDays(options.number("offset-hours", 0) / 24.0);
    return session.run("SELECT kaldo_sys.sysdate()").rows.at(0).at(0).asDateTime();
}

int runServerClock(const cli::Args& args) {
    cli::Options options(args, {"offset-hours", "server"}, {});
    const bool onServer = options.has("server");
    if (options.positional().size() != (onServer ? 0u : 1u))
        throw cli::UsageError(std::string("give the server's folder or --server URL (") + kUsage + ")");
    const double now =
        onServer ? serverClock(options.value("server"), options) : folderClock(options.positional()[0], options);
    std::cout << text::formatDateTime(now) << "\n";
    return 0;
}

}  // namespace

PREC_COMMAND("server-clock", kUsage, runServerClock);
