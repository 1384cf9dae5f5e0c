#pragma once
// Turns at the write lock among the sessions of one stand-in folder.
//
// SQLite lets a writer that finds the lock taken only poll for it. A session
// that commits and begins its next write at once (a commit group, or one
// block after another) would find the lock free again every time, and a
// writer of another process that polls in between could wait until it gives
// up. On the host's server a waiting writer is queued; here a waiting session
// announces itself in a small file of the folder that every session maps,
// and a session about to take the lock lets a recent announcer go first.
// A waiter withdraws when it has the lock; one that died stops announcing,
// so nobody waits for it for long.
#include <atomic>
#include <cstdint>
#include <string>

namespace hostdb {

class WriterTurn {
public:
    // Maps "WRITE_TURN.shm" of `folder`, creating it when missing. Where the
    // file cannot be made or mapped, sessions go without turns.
    explicit WriterTurn(const std::string& folder);
    ~WriterTurn();
    WriterTurn(const WriterTurn&) = delete;
    WriterTurn& operator=(const WriterTurn&) = delete;

    // This session waits for the write lock (called at each retry).
    void waiting();
    // Before taking the write lock: while another session announced within
    // the last few milliseconds that it waits, gives it time to take the lock
    // first (a bounded time, so a stuck waiter holds nobody up for long).
    void letWaitersGoFirst();
    // This session holds the write lock: its announcement, when it is the
    // last one, is withdrawn, so that nobody waits for it any longer.
    void tookTheLock();

private:
    struct Shared {
        std::atomic<std::int64_t> lastWaitNs;   // steady clock, shared by all processes
        std::atomic<std::int64_t> waiter;       // token of the session that announced
    };
    static_assert(std::atomic<std::int64_t>::is_always_lock_free);

    Shared* shared_ = nullptr;
    std::int64_t token_ = 0;
};

}  // namespace hostdb
