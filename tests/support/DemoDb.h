#pragma once
// Small demo databases for tests. The shared one is built once per test
// process and must only be read; a test that writes takes a fresh copy.
#include "platform/hostdb/DemoData.h"
#include "support/TempDir.h"

#include <memory>

namespace pgdb {
class PgSession;
}

namespace testsupport {

// Read-only: built on first use at scale small, seed 1.
const hostdb::DemoSettings& sharedSmallDemo();

// Where a demo database lives: the stand-in's folder, or a PostgreSQL server
// (a throwaway cluster that the test process starts on first use and that
// stops when the process ends, however it ends).
enum class Backend { StandIn, Postgres };
const char* backendName(Backend backend);

// A private copy of the shared database: in its own temporary folder, or on
// the server as a database of its own made from a template filled once per
// process with the same demo (same scale, seed and day). The settings files
// are in `dir` either way.
struct DemoCopy {
    std::unique_ptr<TempDir> dir;
    hostdb::DemoSettings settings;
    Backend backend = Backend::StandIn;
};
DemoCopy copySmallDemo(Backend backend = Backend::StandIn);

// The shared database on either backend, read-only likewise: on the server a
// copy made once per process.
const hostdb::DemoSettings& sharedSmallDemo(Backend backend);

// A session of the server's administrator on a copy's database, for what a
// test does behind the module's back (a trigger, a look at every table).
// Only for a copy on the server.
std::unique_ptr<pgdb::PgSession> administratorSession(const DemoCopy& copy);

}  // namespace testsupport
