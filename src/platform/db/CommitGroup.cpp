#include "platform/db/CommitGroup.h"

namespace db {

namespace {
constexpr const char* kUnit = "PREC_UNIT";
}

CommitGroup::CommitGroup(Connection& connection)
    : connection_(connection), policy_(connection.commitPolicy), grouped_(policy_.grouped) {}

CommitGroup::~CommitGroup() {
    if (!open_ || borrowed_)
        return;
    try {
        connection_.session().commit();
    } catch (const std::exception&) {
        // Reached only while an operation ends by an error, which is the one
        // its caller reports; the server discards the group's work.
        try {
            connection_.session().rollback();
        } catch (const std::exception&) {
            // As above: the session discards the work when it closes.
        }
    }
}

void CommitGroup::beginUnit() {
    Session& session = connection_.session();
    if (!open_) {
        borrowed_ = session.inTransaction();
        if (!borrowed_)
            session.beginTransaction();
        open_ = true;
        units_ = 0;
        begun_ = Clock::now();
    }
    session.savepoint(kUnit);
}

void CommitGroup::closeUnit() { connection_.session().releaseSavepoint(kUnit); }

void CommitGroup::endUnit(int weight) {
    units_ += weight;
    if (units_ >= policy_.maxUnits || Clock::now() - begun_ >= policy_.maxAge)
        commit();
}

void CommitGroup::failUnit() {
    Session& session = connection_.session();
    try {
        session.rollbackToSavepoint(kUnit);
        session.releaseSavepoint(kUnit);
    } catch (...) {
        // The session ended the transaction (Driver.h): nothing is pending.
        open_ = false;
        throw;
    }
    commit();
}

void CommitGroup::commit() {
    if (!open_)
        return;
    if (borrowed_) {
        // Someone else's transaction: its owner commits or rolls it back.
        // The next unit continues in it.
        return;
    }
    open_ = false;
    connection_.session().commit();
}

}  // namespace db
