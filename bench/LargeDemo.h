#pragma once
// The demo databases the benchmarks share (built once into bench/data/large
// and bench/data/medium, git-ignored), on the embedded stand-in or copied
// from it onto a throwaway PostgreSQL server, private copies of them for runs
// that write, and a connection opened as the module opens it.
#include "data/GlobalLibrary.h"
#include "data/HostSettings.h"
#include "data/ModuleSettings.h"
#include "platform/hostdb/Admin.h"
#include "platform/hostdb/DemoData.h"
#include "platform/pgdb/PgAdmin.h"
#include "platform/pgdb/PgDemo.h"
#include "platform/pgdb/PgSchema.h"
#include "platform/pgdb/PgSession.h"
#include "platform/pgdb/PgTransaction.h"
#include "support/PgCluster.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <memory>
#include <sstream>
#include <string>

namespace benchsupport {

// The demo database of a scale, built once into bench/data/<scale>.
inline std::filesystem::path demoFolder(hostdb::DemoScale scale) {
    namespace fs = std::filesystem;
    const char* name = scale == hostdb::DemoScale::Large ? "large" : scale == hostdb::DemoScale::Medium ? "medium" : "small";
    const fs::path folder = fs::path(PREC_SOURCE_DIR) / "bench" / "data" / name;
    if (!fs::exists(folder / "precificacao.ini")) {
        std::cerr << "building the " << name << " demo database in " << folder << " (once)...\n";
        fs::remove_all(folder);
        fs::create_directories(folder.parent_path());
        hostdb::DemoOptions options;
        options.scale = scale;
        options.progress = [](const std::string& line) { std::cerr << "  " << line << "\n"; };
        hostdb::createDemoDatabase(folder.string(), options);
    }
    return folder;
}

inline std::filesystem::path largeDemoFolder() { return demoFolder(hostdb::DemoScale::Large); }

// The engine a benchmark runs on: the embedded stand-in, or a PostgreSQL
// server holding the same demo.
enum class Engine { StandIn, Postgres };

inline const char* engineName(Engine engine) { return engine == Engine::Postgres ? "PostgreSQL" : "StandIn"; }

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The demo's settings as the stand-in's folder holds them.
inline hostdb::DemoSettings folderSettings(const std::filesystem::path& folder) {
    const data::HostSettings host = data::parseHostSettings(readFile(folder / "precificacao.ini"));
    hostdb::DemoSettings settings;
    settings.folder = folder.string();
    settings.user = host.userName;
    settings.password = host.password;
    settings.rolePassword = data::ModuleSettings::loadFile((folder / "modulo.conf").string()).rolePassword;
    return settings;
}

// A throwaway PostgreSQL server of this process (started on first use,
// flushing every commit to disk as a real server does; stopped when the
// process ends, however it ends) holding each scale's demo, copied once from
// its stand-in folder into a database of its own ("demo_large"), vacuumed and
// analysed as a server's background work would leave it.
class ServerDemos {
public:
    static ServerDemos& instance() {
        static ServerDemos demos;
        return demos;
    }

    // The database holding the demo of `scale`, filled on first use.
    std::string database(hostdb::DemoScale scale) {
        const std::filesystem::path folder = demoFolder(scale);
        const std::string name = "demo_" + folder.filename().string();
        if (filled_.count(name))
            return name;
        std::cerr << "copying the " << folder.filename().string() << " demo onto the PostgreSQL server (once)...\n";
        admin().run("CREATE DATABASE " + name);
        {
            pgdb::PgSession session(cluster_.uri(name), testsupport::PgCluster::kAdmin, cluster_.adminPassword());
            {
                pgdb::PgTransaction transaction(session);
                pgdb::createServerContract(session);
                pgdb::copyStandInDemoToServer(session, folderSettings(folder), {});
                pgdb::PgAdmin(session).setClockOffsetDays(hostdb::Admin(folder.string()).clockOffsetDays());
                transaction.commit();
            }
            session.run("VACUUM (ANALYZE)");
        }
        filled_.insert(name);
        return name;
    }

    // A database of its own made from the demo of `scale`; dropDatabase
    // removes it.
    std::string copyDatabase(const std::string& name, hostdb::DemoScale scale) {
        const std::string source = database(scale);
        dropDatabase(name);
        admin().run("CREATE DATABASE " + name + " TEMPLATE " + source);
        return name;
    }

    void dropDatabase(const std::string& name) { admin().run("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"); }

    std::string uri(const std::string& database) const { return cluster_.uri(database); }

    // A session of the server's administrator on `database`, to look into
    // what a run did.
    std::unique_ptr<pgdb::PgSession> administrator(const std::string& database) const {
        return std::make_unique<pgdb::PgSession>(cluster_.uri(database), testsupport::PgCluster::kAdmin,
                                                 cluster_.adminPassword());
    }

private:
    ServerDemos() : cluster_(testsupport::PgCluster::Durability::FlushOnCommit) {}

    pgdb::PgSession& admin() {
        if (!admin_)
            admin_ = std::make_unique<pgdb::PgSession>(cluster_.uri(), testsupport::PgCluster::kAdmin,
                                                       cluster_.adminPassword());
        return *admin_;
    }

    testsupport::PgCluster cluster_;
    std::unique_ptr<pgdb::PgSession> admin_;
    std::set<std::string> filled_;
};

// Where a benchmark finds a demo: the stand-in's folder, which holds the
// settings (user and passwords) on either engine, and the settings' SERVER
// NAME (the folder itself on the stand-in, a URI on PostgreSQL).
struct DemoPlace {
    std::filesystem::path folder;
    std::string serverName;
};

// The shared demo of `scale` on `engine`: to be read, not written.
inline DemoPlace demoPlace(Engine engine, hostdb::DemoScale scale) {
    const std::filesystem::path folder = demoFolder(scale);
    if (engine == Engine::StandIn)
        return {folder, folder.string()};
    ServerDemos& server = ServerDemos::instance();
    return {folder, server.uri(server.database(scale))};
}

// A private copy of a demo database (the large one unless told): on the
// stand-in a folder beside it (same file system), on PostgreSQL a database
// made from the demo's; removed when the run ends.
struct RunCopy {
    DemoPlace place;
    explicit RunCopy(const std::string& name, hostdb::DemoScale scale = hostdb::DemoScale::Large,
                     Engine engine = Engine::StandIn)
        : engine_(engine) {
        namespace fs = std::filesystem;
        const fs::path source = demoFolder(scale);
        if (engine == Engine::Postgres) {
            ServerDemos& server = ServerDemos::instance();
            database_ = server.copyDatabase(serverDatabaseName(name), scale);
            place = {source, server.uri(database_)};
            return;
        }
        const fs::path folder = source.parent_path() / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(source))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), folder / entry.path().filename());
        place = {folder, folder.string()};
    }
    ~RunCopy() {
        if (engine_ == Engine::Postgres)
            ServerDemos::instance().dropDatabase(database_);
        else
            std::filesystem::remove_all(place.folder);
    }
    RunCopy(const RunCopy&) = delete;
    RunCopy& operator=(const RunCopy&) = delete;

private:
    // "apply-grouped" -> "run_apply_grouped"
    static std::string serverDatabaseName(std::string name) {
        for (char& c : name)
            if (c == '-')
                c = '_';
        return "run_" + name;
    }
    Engine engine_;
    std::string database_;
};

inline std::unique_ptr<data::TGlobal_Library> connect(const DemoPlace& place) {
    data::HostSettings host = data::parseHostSettings(readFile(place.folder / "precificacao.ini"));
    host.serverName = place.serverName;
    auto library = std::make_unique<data::TGlobal_Library>();
    library->useSettings(data::ModuleSettings::loadFile((place.folder / "modulo.conf").string()));
    library->Connect(host);
    return library;
}

inline std::unique_ptr<data::TGlobal_Library> connect(const std::filesystem::path& folder) {
    return connect(DemoPlace{folder, folder.string()});
}

}  // namespace benchsupport
