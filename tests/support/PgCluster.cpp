#include "support/PgCluster.h"

#include "support/RunCommand.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr const char* kBinaries = "/usr/lib/postgresql/15/bin";

// The account the server runs as: PostgreSQL refuses to run as root.
const passwd* serverAccount() {
    if (geteuid() != 0)
        return nullptr;
    const passwd* account = getpwnam("postgres");
    if (!account)
        throw std::runtime_error("PgCluster: running as root and there is no 'postgres' account to run the server");
    return account;
}

std::string randomPassword() {
    std::random_device random;
    std::string password;
    for (int i = 0; i < 24; ++i)
        password += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    return password;
}

}  // namespace

PgCluster::PgCluster(Durability durability) : adminPassword_(randomPassword()) {
    const passwd* account = serverAccount();
    if (account)
        asServer_ = "runuser -u postgres -- ";
    startWatcher();
    // The temporary folder is the tests' own; the server's account needs to
    // reach it and to own what it writes there.
    const auto giveToServer = [&](const std::string& path) {
        if (account && chown(path.c_str(), account->pw_uid, account->pw_gid) != 0)
            throw std::runtime_error("PgCluster: cannot give " + path + " to the server's account");
    };
    chmod(dir_.path().c_str(), 0711);
    for (const char* sub : {"data", "socket"}) {
        std::filesystem::create_directory(dir_.file(sub));
        giveToServer(dir_.file(sub));
    }
    // The administrator's password, readable by the server's account only.
    const std::string passwordFile = dir_.file("socket/.admin");
    std::ofstream(passwordFile).close();
    chmod(passwordFile.c_str(), 0600);
    giveToServer(passwordFile);
    std::ofstream(passwordFile) << adminPassword_ << "\n";
    run("initdb", "-D " + shellQuoted(dir_.file("data")) + " -U " + kAdmin + " --pwfile=" + shellQuoted(passwordFile) +
                      " -A scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync");
    std::filesystem::remove(passwordFile);
    // Only the socket in our folder: no TCP address at all.
    run("pg_ctl", "-D " + shellQuoted(dir_.file("data")) + " -w -t 60 -l " + shellQuoted(dir_.file("data/server.log")) +
                      " -o " +
                      shellQuoted("-c listen_addresses='' -k " + dir_.file("socket") +
                                  (durability == Durability::NoFlush ? " -c fsync=off" : "")) +
                      " start");
}

// The watcher stops the server and removes its folder, at the end of a test
// as after a crash: closing its pipe is all there is to do here.
PgCluster::~PgCluster() {
    close(watcherPipe_);
    int status = 0;
    waitpid(watcherPid_, &status, 0);
}

void PgCluster::startWatcher() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error("PgCluster: cannot make the watcher's pipe");
    const std::string script = "read _; " + asServer_ + kBinaries + "/pg_ctl -D " + shellQuoted(dir_.file("data")) +
                               " -m immediate -w stop >/dev/null 2>&1; rm -rf " + shellQuoted(dir_.path());
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("PgCluster: cannot start the watcher");
    if (pid == 0) {
        // Only what is safe after fork: the shell reads the pipe as its input.
        dup2(ends[0], STDIN_FILENO);
        setpgid(0, 0);   // not in the test's process group: a kill of the group leaves it to clean up
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[0]);
    watcherPipe_ = ends[1];
    watcherPid_ = pid;
}

std::string PgCluster::uri(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + dir_.file("socket");
}

std::string PgCluster::run(const std::string& tool, const std::string& arguments) const {
    const CommandOutcome o = runCommand(asServer_ + kBinaries + "/" + tool + " " + arguments);
    if (o.status != 0)
        throw std::runtime_error("PgCluster: " + tool + " failed (" + std::to_string(o.status) + "): " + o.out);
    return o.out;
}

}  // namespace testsupport
