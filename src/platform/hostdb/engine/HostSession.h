#pragma once
// One logged-on session of the stand-in server: its own SQLite connection
// (DUAL in memory, each owner's file attached under the owner's name), the
// server's file for logon, sequences and clock, the role, the dialect's
// translation and a cache of prepared statements per statement text.
//
// Transactions, as on the host's server: a statement outside a block commits
// on its own; a PL/SQL block runs as one unit (BEGIN IMMEDIATE when it
// writes), its COMMIT commits what it did so far and a failure undoes what it
// did since; sequence steps are never undone. Inside an explicit transaction
// of the client (beginTransaction) nothing commits on its own: a block's
// COMMIT does not commit either, it stays part of that transaction, and a
// failing block undoes only its own work (a savepoint); COMMIT and ROLLBACK
// sent as statements are ignored there, only commit() and rollback() end it.
// The client's savepoints live inside that transaction.
//
// Waiting for the write lock: the session retries every millisecond for up
// to ten seconds, announcing that it waits, and before it takes the lock
// itself it lets an announced waiter go first (WriterTurn.h).
#include "platform/db/Driver.h"
#include "platform/hostdb/SessionState.h"
#include "platform/dialect/BlockRunner.h"
#include "platform/dialect/Command.h"
#include "platform/hostdb/engine/OracleFunctions.h"
#include "platform/hostdb/engine/Sqlite.h"
#include "platform/hostdb/engine/SystemDb.h"
#include "platform/hostdb/engine/WriterTurn.h"

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hostdb {

class HostSession final : public db::Session, private FunctionHost {
public:
    // Logs on: params "Database" (the folder), "User_Name", "Password".
    explicit HostSession(const db::ParamList& params);
    ~HostSession() override;

    std::unique_ptr<db::Cursor> run(const std::string& sql, const db::BindList& binds,
                                    std::int64_t* rowsAffected) override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return explicitTransaction_; }
    void savepoint(const std::string& name) override;
    void rollbackToSavepoint(const std::string& name) override;
    void releaseSavepoint(const std::string& name) override;

    // Rows of a query, as the cursor and the FOR loops see them.
    using ResultSet = dialect::Rows;

    // The authorizer's view of the session (a C callback reads it).
    bool internalWork() const { return internal_ > 0; }
    bool roleEnabled() const { return state_.roleEnabled; }
    void noteDenial(std::string message) { denial_ = std::move(message); }

private:
    struct Compiled;
    class BlockSteps;
    using LoopFrame = dialect::LoopFrame;

    // FunctionHost
    const SessionState& sessionState() const override { return state_; }
    double nextValue(const std::string& sequence) override;
    double currentValue(const std::string& sequence) override;

    void openConnection();
    Compiled* cached(const std::string& sql);
    Compiled& remember(const std::string& sql, dialect::Command command);
    void prepareAll(Compiled& c);
    void prepareSteps(Compiled& c, const std::vector<dialect::BlockStep>& steps);
    sqlite3_stmt* prepared(Compiled& c, const dialect::Translation& tr);
    void clearCache();

    void bind(sqlite3_stmt* stmt, const dialect::Translation& tr, const db::BindList& binds,
              const std::vector<LoopFrame>& frames);
    ResultSet query(sqlite3_stmt* stmt, const dialect::Translation& tr, const db::BindList& binds,
                    const std::vector<LoopFrame>& frames);
    std::int64_t execute(sqlite3_stmt* stmt, const dialect::Translation& tr, const db::BindList& binds,
                         const std::vector<LoopFrame>& frames);
    std::int64_t runBlock(Compiled& c, const db::BindList& binds);
    void setRole(const dialect::SetRoleRequest& request);
    void control(const std::string& sql);
    // Begins a write transaction (BEGIN IMMEDIATE), taking the write lock in
    // its turn (WriterTurn.h).
    void beginWrite();
    static int busy(void* session, int retries);
    void publishIfChanged();

    SessionState state_;
    std::unique_ptr<SystemDb> system_;
    std::unique_ptr<WriterTurn> turn_;
    std::chrono::steady_clock::time_point busySince_{};
    bool clockRead_ = false;   // the clock setting was read in this call
    sql::DbHandle db_;
    int internal_ = 0;
    std::string denial_;
    bool explicitTransaction_ = false;
    std::map<std::string, double> currentValues_;
    std::map<std::string, sql::StmtHandle> controls_;

    // Statement cache, most recently used first.
    std::list<std::pair<std::string, std::unique_ptr<Compiled>>> cache_;
    std::unordered_map<std::string, decltype(cache_)::iterator> cacheIndex_;

    struct Published {
        bool role = false, nls = false;
        double empresa = 0;
        bool operator==(const Published&) const = default;
    } published_;
};

}  // namespace hostdb
