#pragma once
// The commit group of one writing operation of the screen (applying prices,
// undoing an application, repricing child tables): committed before any
// message is shown, so that no lock is held while the user reads, and at the
// end (finish), before the operation's own closing message. An operation that
// ends by an error keeps what its finished units wrote (CommitGroup.h).
#include "data/Messages.h"
#include "platform/db/CommitGroup.h"

namespace pricing {

class OperationCommits {
public:
    explicit OperationCommits(db::Connection& connection)
        : group_(connection), beforeMessages_([this] { group_.commit(); }) {}

    db::CommitGroup& group() { return group_; }
    // Commits what is pending; the operation's writes are done.
    void finish() { group_.commit(); }

private:
    db::CommitGroup group_;
    data::BeforeMessages beforeMessages_;
};

}  // namespace pricing
