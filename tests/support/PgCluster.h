#pragma once
// A throwaway PostgreSQL server for one test program: its own data folder and
// socket under a temporary folder, run as an unprivileged user (the
// `postgres` account when the tests run as root), listening on no network
// address, and stopped with its folder removed when the object dies, however
// the test ends.
#include "support/TempDir.h"

#include <string>

namespace testsupport {

class PgCluster {
public:
    // Tests run without flushing to disk (a test's data dies with it); a
    // benchmark that times commits wants the server's default, every commit
    // flushed as on a real server.
    enum class Durability { NoFlush, FlushOnCommit };

    // throws std::runtime_error with what initdb or pg_ctl said
    explicit PgCluster(Durability durability = Durability::NoFlush);
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // A libpq URI over the cluster's Unix socket.
    std::string uri(const std::string& database = "postgres") const;
    // The superuser that initdb made, with its password.
    static constexpr const char* kAdmin = "prec_admin";
    const std::string& adminPassword() const { return adminPassword_; }

private:
    std::string run(const std::string& tool, const std::string& arguments) const;

    // A shell that waits for this process to end, however it ends, and then
    // stops the server and removes its folder.
    void startWatcher();

    TempDir dir_;
    std::string adminPassword_;
    std::string asServer_;   // the prefix that runs a tool as the server's account
    int watcherPipe_ = -1;   // write end; the watcher reads end of file when it closes
    int watcherPid_ = -1;
};

}  // namespace testsupport
