// precificacao server-clock: the stand-in server's clock, shifted from the
// machine's UTC time by a number of hours (so that tests and demos can put
// the server ahead of or behind the workstation).
#include "Command.h"

#include "platform/hostdb/Admin.h"
#include "platform/hostdb/SessionState.h"
#include "platform/text/DateTime.h"

#include <iostream>

namespace {

int runServerClock(const cli::Args& args) {
    cli::Options options(args, {"offset-hours"}, {});
    if (options.positional().size() != 1)
        throw cli::UsageError("give the server's folder");
    const std::string folder = options.positional()[0];
    hostdb::Admin admin(folder);
    if (options.has("offset-hours"))
        admin.setClockOffsetDays(options.number("offset-hours", 0) / 24.0);
    hostdb::SessionState server;
    server.clockOffsetDays = admin.clockOffsetDays();
    std::cout << text::formatDateTime(server.sysdate()) << "\n";
    return 0;
}

}  // namespace

PREC_COMMAND("server-clock", "server-clock FOLDER [--offset-hours H]", runServerClock);
