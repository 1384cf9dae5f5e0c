#pragma once
// The server's own file of a stand-in folder (layout in SystemTables.h): who
// may log on, the role, its grants, the sequences and the server clock. Each
// session keeps one connection to it beside its session connection, so that
// a sequence step commits at once and is never undone by the session's
// rollback, as sequences behave on the host's server. Like the server's
// sequence cache, each connection reserves values in blocks, so only one
// step in a block costs a commit: 20 values first, then blocks that double
// while the session uses them up (a long application takes thousands);
// values stay unique across sessions and processes, and the unused rest of a
// block is skipped when the session ends.
#include "platform/hostdb/engine/Sqlite.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace hostdb {

class SystemDb {
public:
    static std::string path(const std::string& folder);
    // Creates the file with its tables; fails when it exists.
    static void create(const std::string& folder);

    // Opens the file of `folder`; "ORA-12154" when the folder holds none.
    explicit SystemDb(const std::string& folder);
    ~SystemDb();
    SystemDb(const SystemDb&) = delete;
    SystemDb& operator=(const SystemDb&) = delete;

    // Names are compared as given: callers pass them in upper case.
    std::optional<std::string> userHash(const std::string& user);
    std::optional<std::string> roleHash(const std::string& role);
    bool granted(const std::string& user, const std::string& role);

    // The clock setting, read again only when another connection changed the
    // file since the last reading.
    double clockOffsetDays();

    // Next value of an owner-qualified sequence ("KALDO_VEN.SQ_ITEM_PRECO"),
    // taken from this connection's reserved block, reserving (and committing)
    // a new block when it is used up; "ORA-02289" for an unknown one.
    double nextValue(const std::string& sequence);

    void putUser(const std::string& user, const std::string& passwordHash);
    void putRole(const std::string& role, const std::string& passwordHash);
    void grant(const std::string& user, const std::string& role);
    void revoke(const std::string& user, const std::string& role);
    void createSequence(const std::string& sequence, double startWith);
    void setClockOffsetDays(double days);

    sqlite3* handle() const { return db_.get(); }

private:
    // The first block of a sequence in a session; each block used up is
    // followed by one twice as large, up to kMostCached.
    static constexpr int kSequenceCacheSize = 20;
    static constexpr int kMostCached = 1000;
    struct SequenceBlock {
        double next = 0;
        double increment = 1;
        int remaining = 0;
        int size = 0;
    };
    SequenceBlock reserve(const std::string& sequence, int size);
    sqlite3_stmt* cached(sql::StmtHandle& slot, const char* text);

    sql::DbHandle db_;
    sql::StmtHandle dataVersion_, clock_, reserve_;
    std::unordered_map<std::string, SequenceBlock> sequenceCache_;
    long long lastDataVersion_ = -1;
    double clockOffset_ = 0;
};

}  // namespace hostdb
