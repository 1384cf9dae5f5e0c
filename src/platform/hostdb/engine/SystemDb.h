#pragma once
// The server's own file of a stand-in folder (layout in SystemTables.h): who
// may log on, the role, its grants, the sequences and the server clock. Each
// session keeps one connection to it beside its session connection, so that
// a sequence step commits at once and is never undone by the session's
// rollback, as sequences behave on the host's server.
#include "platform/hostdb/engine/Sqlite.h"

#include <optional>
#include <string>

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
    // committed at once; "ORA-02289" for an unknown one.
    double nextValue(const std::string& sequence);

    void putUser(const std::string& user, const std::string& passwordHash);
    void putRole(const std::string& role, const std::string& passwordHash);
    void grant(const std::string& user, const std::string& role);
    void revoke(const std::string& user, const std::string& role);
    void createSequence(const std::string& sequence, double startWith);
    void setClockOffsetDays(double days);

    sqlite3* handle() const { return db_.get(); }

private:
    sqlite3_stmt* cached(sql::StmtHandle& slot, const char* text);

    sql::DbHandle db_;
    sql::StmtHandle dataVersion_, clock_, next_;
    long long lastDataVersion_ = -1;
    double clockOffset_ = 0;
};

}  // namespace hostdb
