#pragma once
// Commit groups: the writes of a long operation (applying prices, undoing an
// application, repricing child tables) committed a group of units at a time
// instead of one commit per block.
//
// A unit is what one block commits on its own (or a few statements that
// belong together); it runs under a savepoint, so it is kept whole or not at
// all. A unit that fails is rolled back to its savepoint, the units before it
// are committed, and its error goes on to the caller. The group commits when
// the connection's policy says it is due (age or number of units), when the
// caller asks (before a message box, at the end), and when it is destroyed,
// so an operation that ends by an error keeps what its finished units wrote.
// Inside the group the blocks' own COMMIT commits nothing (Driver.h).
//
// With the policy's grouped switch off, a unit simply runs: every block
// commits on its own. When the connection is already inside a transaction of
// someone else's, units are savepoints in it and the group never commits.
#include "platform/db/Connection.h"

#include <chrono>

namespace db {

class CommitGroup {
public:
    explicit CommitGroup(Connection& connection);
    ~CommitGroup();
    CommitGroup(const CommitGroup&) = delete;
    CommitGroup& operator=(const CommitGroup&) = delete;

    // Runs `work` as one unit; commits the group afterwards when it is due.
    // A unit that carries the work of several (a batch) counts as `weight`
    // units toward the policy's number.
    template <class Work>
    void unit(Work&& work, int weight = 1) {
        if (!grouped_) {
            work();
            return;
        }
        beginUnit();
        try {
            work();
            // A server may report the unit's failure only here.
            closeUnit();
        } catch (...) {
            failUnit();
            throw;
        }
        endUnit(weight);
    }

    // Commits the units run so far; nothing when none is pending.
    void commit();

    bool grouped() const { return grouped_; }

private:
    using Clock = std::chrono::steady_clock;

    void beginUnit();
    void closeUnit();
    void endUnit(int weight);
    void failUnit();

    Connection& connection_;
    const CommitPolicy policy_;
    const bool grouped_;
    bool open_ = false;       // a transaction of this group is running
    bool borrowed_ = false;   // it was someone else's: never committed here
    int units_ = 0;
    Clock::time_point begun_{};
};

}  // namespace db
