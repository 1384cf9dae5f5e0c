#include "support/DemoDb.h"

#include "platform/pgdb/PgDemo.h"
#include "platform/pgdb/PgSession.h"
#include "support/PgCluster.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

namespace {
struct Shared {
    TempDir dir;
    hostdb::DemoSettings settings;
    Shared() {
        hostdb::DemoOptions options;
        options.scale = hostdb::DemoScale::Small;
        options.seed = 1;
        settings = hostdb::createDemoDatabase(dir.file("db"), options);
    }
};
}  // namespace

const hostdb::DemoSettings& sharedSmallDemo() {
    static Shared shared;
    return shared.settings;
}

namespace {

// The cluster and the demo template of the process: the same demo as the
// stand-in's shared one (scale, seed and day), put on the server once.
struct ServerTemplate {
    PgCluster cluster;
    TempDir dir;
    hostdb::DemoSettings settings;
    std::atomic<int> copies{0};
    ServerTemplate() {
        pgdb::PgSession admin(cluster.uri(), PgCluster::kAdmin, cluster.adminPassword());
        admin.run("CREATE DATABASE demo_template");
        pgdb::PgSession templateAdmin(cluster.uri("demo_template"), PgCluster::kAdmin, cluster.adminPassword());
        hostdb::DemoOptions options;
        options.scale = hostdb::DemoScale::Small;
        options.seed = 1;
        settings = pgdb::createServerDemo(templateAdmin, cluster.uri("demo_template"), dir.file("settings"), options,
                                          utcToday());
    }
    // The stand-in's demo is built for the machine's UTC day: so is this one.
    static double utcToday() { return std::floor(static_cast<double>(std::time(nullptr)) / 86400.0) + 25569.0; }
};

ServerTemplate& serverTemplate() {
    static ServerTemplate t;
    return t;
}

DemoCopy copyToServer() {
    ServerTemplate& t = serverTemplate();
    const std::string name = "demo_copy_" + std::to_string(++t.copies);
    {
        pgdb::PgSession admin(t.cluster.uri(), PgCluster::kAdmin, t.cluster.adminPassword());
        admin.run("CREATE DATABASE " + name + " TEMPLATE demo_template");
    }
    DemoCopy copy;
    copy.dir = std::make_unique<TempDir>();
    copy.settings = t.settings;
    copy.settings.folder = copy.dir->file("settings");
    std::filesystem::create_directories(copy.settings.folder);
    copy.settings.serverName = t.cluster.uri(name);
    copy.backend = Backend::Postgres;
    hostdb::writeSettingsFiles(copy.settings);
    return copy;
}

}  // namespace

const hostdb::DemoSettings& sharedSmallDemo(Backend backend) {
    if (backend == Backend::StandIn)
        return sharedSmallDemo();
    static const DemoCopy onServer = copyToServer();
    return onServer.settings;
}

std::unique_ptr<pgdb::PgSession> administratorSession(const DemoCopy& copy) {
    if (copy.backend != Backend::Postgres)
        throw std::logic_error("administratorSession: the copy is not on the server");
    const ServerTemplate& t = serverTemplate();
    return std::make_unique<pgdb::PgSession>(copy.settings.serverName, PgCluster::kAdmin, t.cluster.adminPassword());
}

const char* backendName(Backend backend) { return backend == Backend::Postgres ? "PostgreSQL" : "StandIn"; }

DemoCopy copySmallDemo(Backend backend) {
    if (backend == Backend::Postgres)
        return copyToServer();
    const hostdb::DemoSettings& source = sharedSmallDemo();
    DemoCopy copy;
    copy.dir = std::make_unique<TempDir>();
    const fs::path target = fs::path(copy.dir->path()) / "db";
    fs::create_directories(target);
    for (const auto& entry : fs::directory_iterator(source.folder))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), target / entry.path().filename());
    copy.settings = source;
    copy.settings.folder = target.string();
    hostdb::writeSettingsFiles(copy.settings);
    return copy;
}

}  // namespace testsupport
