#pragma once
// The host's server on PostgreSQL: a session that speaks the host's dialect
// (the same front-end as the stand-in, written for PostgreSQL), with the
// host's transactions: a statement outside a block commits on its own, a
// PL/SQL block is one unit whose COMMIT commits what it did so far and whose
// failure undoes what it did since, and inside an explicit transaction of the
// client nothing commits until commit().
//
// The role KALDO_USER is enabled by SET ROLE ... IDENTIFIED BY: the server
// checks the role's password (kaldo_sys.check_role_password) before the
// session takes the role.
#include "platform/db/Driver.h"
#include "platform/dialect/BlockRunner.h"
#include "platform/dialect/Command.h"
#include "platform/pgdb/PgSession.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pgdb {

class PgHostSession final : public db::Session {
public:
    // params "Database" (a postgresql:// URI), "User_Name", "Password".
    explicit PgHostSession(const db::ParamList& params);

    std::unique_ptr<db::Cursor> run(const std::string& sql, const db::BindList& binds,
                                    std::int64_t* rowsAffected) override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return explicitTransaction_; }
    void savepoint(const std::string& name) override;
    void rollbackToSavepoint(const std::string& name) override;
    void releaseSavepoint(const std::string& name) override;
    bool answersByRoundTrip() const override { return true; }

private:
    class BlockSteps;

    dialect::Rows query(const dialect::Translation& sql, const db::BindList& binds,
                        const std::vector<dialect::LoopFrame>& frames);
    std::int64_t execute(const dialect::Translation& sql, const db::BindList& binds,
                         const std::vector<dialect::LoopFrame>& frames);
    std::vector<db::Value> parameters(const dialect::Translation& sql, const db::BindList& binds,
                                      const std::vector<dialect::LoopFrame>& frames) const;
    std::unique_ptr<db::Cursor> runStatement(const dialect::Translation& sql, const db::BindList& binds,
                                             std::int64_t& changed);
    std::int64_t runBlock(const dialect::Command& command, const db::BindList& binds);
    // Inside a savepoint of the client, a block that only writes is sent with
    // the next call, at the latest the savepoint's release, which reports its
    // failure; its count is not read (0). False when the block must run now.
    bool deferWrites(const std::vector<dialect::BlockStep>& steps, const db::BindList& binds);
    void forgetSavepointsAfter(const std::string& name, bool andItself);
    void setRole(const dialect::SetRoleRequest& request);
    // The statement's command, parsed once and kept; nullptr for SET ROLE,
    // which it runs (a password is never kept).
    const dialect::Command* parsed(const std::string& sql);

    std::unique_ptr<PgSession> pg_;
    bool explicitTransaction_ = false;
    std::vector<std::string> savepoints_;   // the client's, oldest first
    std::map<std::string, dialect::Command> cache_;
};

// The driver of `postgresql://` and `postgres://` connection strings.
std::shared_ptr<db::Driver> makeDriver();

// Whether a SERVER NAME names a PostgreSQL server.
bool isServerUri(const std::string& database);

}  // namespace pgdb
