// precificacao demo-db create FOLDER: builds the demo database and the
// settings files that the host program and the CLI connect with; with
// --server, the database goes to a PostgreSQL server (the administrator's
// password from PGPASSWORD or ~/.pgpass) and FOLDER holds the settings only.
#include "Command.h"

#include "platform/hostdb/DemoData.h"
#include "platform/pgdb/PgDemo.h"
#include "platform/pgdb/PgSession.h"

#include <cmath>
#include <iostream>
#include <limits>

namespace {

constexpr const char* kUsage = "demo-db create FOLDER [--scale small|medium|large] [--seed N] [--server URL]";

hostdb::DemoScale parseScale(const std::string& text) {
    if (text == "small")
        return hostdb::DemoScale::Small;
    if (text == "medium")
        return hostdb::DemoScale::Medium;
    if (text == "large")
        return hostdb::DemoScale::Large;
    throw cli::UsageError("unknown scale '" + text + "' (small, medium or large)");
}

unsigned parseSeed(const cli::Options& options) {
    const double seed = options.number("seed", 1);
    if (seed < 0 || seed != std::floor(seed) || seed > std::numeric_limits<unsigned>::max())
        throw cli::UsageError("--seed takes a whole number from 0 to " +
                              std::to_string(std::numeric_limits<unsigned>::max()));
    return static_cast<unsigned>(seed);
}

int runDemoDb(const cli::Args& args) {
    hostdb::DemoOptions demo;
    std::string folder, server;
    try {
        cli::Options options(args, {"scale", "seed", "server"}, {});
        const auto& words = options.positional();
        if (words.empty() || words[0] != "create")
            throw cli::UsageError("the only action is 'create' (" + std::string(kUsage) + ")");
        if (words.size() < 2)
            throw cli::UsageError("missing FOLDER (" + std::string(kUsage) + ")");
        if (words.size() > 2)
            throw cli::UsageError("unexpected argument '" + words[2] + "'");
        folder = words[1];
        demo.scale = parseScale(options.value("scale", "small"));
        demo.seed = parseSeed(options);
        server = options.value("server");
        if (options.has("server") && server.empty())
            throw cli::UsageError("--server takes a URL (postgresql://[user@]host[:port]/database)");
    } catch (const cli::UsageError& e) {
        // One line: the reason, with the usage where it helps.
        std::cerr << "precificacao demo-db: " << e.what() << "\n";
        return 2;
    }
    if (demo.scale != hostdb::DemoScale::Small)
        demo.progress = [](const std::string& line) { std::cout << "... " << line << std::endl; };
    hostdb::DemoSettings settings;
    if (server.empty()) {
        settings = hostdb::createDemoDatabase(folder, demo);
    } else {
        pgdb::PgSession admin(server, "", "");
        settings = pgdb::createServerDemo(admin, server, folder, demo);
    }
    std::cout << "demo database created in " << (server.empty() ? settings.folder : settings.serverName) << "\n"
              << "host connection settings: " << settings.settingsFile << "\n"
              << "module settings (role password): " << settings.moduleSettingsFile << "\n";
    return 0;
}

}  // namespace

PREC_COMMAND("demo-db", kUsage, runDemoDb);
