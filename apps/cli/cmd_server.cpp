// precificacao server install: the host database's owners, tables, indexes,
// views and the role guarding them, created in an existing PostgreSQL
// database. The administrator's password comes from PGPASSWORD or ~/.pgpass,
// never from the command line, where other users of the machine can read it.
#include "Command.h"

#include "platform/pgdb/PgSchema.h"
#include "platform/pgdb/PgSession.h"

#include <iostream>

namespace {

int runServer(const cli::Args& args) {
    cli::Options options(args, {"server"}, {});
    if (options.positional().size() != 1 || options.positional()[0] != "install")
        throw cli::UsageError("give 'install'");
    if (!options.has("server"))
        throw cli::UsageError("give --server postgresql://[user@]host[:port]/database");
    pgdb::PgSession admin(options.value("server"), "", "");
    pgdb::installSchema(admin);
    std::cout << "installed\n";
    return 0;
}

}  // namespace

PREC_COMMAND("server", "server install --server URL", runServer);
