#pragma once
// How the writes of a long operation are committed (see CommitGroup.h): in
// groups of units, or each block on its own as its statements say.
#include <chrono>

namespace db {

struct CommitPolicy {
    // false: every block commits on its own, and each row is visible to
    // other sessions the moment it is written.
    bool grouped = true;
    // A group commits once it has run this long or holds this many units;
    // other sessions wait for at most one group.
    std::chrono::milliseconds maxAge{100};
    int maxUnits = 300;
};

}  // namespace db
