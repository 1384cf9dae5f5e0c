#include "platform/pgdb/PgHostSession.h"

#include "platform/db/DbError.h"
#include "platform/db/ServerErrors.h"
#include "platform/text/Numbers.h"

#include <algorithm>
#include <strings.h>

namespace pgdb {


namespace {

constexpr size_t kMaxCachedStatements = 512;

std::string param(const db::ParamList& params, const char* name) {
    for (const auto& [n, v] : params)
        if (strcasecmp(n.c_str(), name) == 0)
            return v;
    return {};
}

// The server folds unquoted names to lower case; the host's server reports
// them in upper case.
std::string hostColumnName(const std::string& name) {
    return std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) ? name
                                                                                              : text::upper(name);
}

}  // namespace

class PgHostSession::BlockSteps final : public dialect::BlockTarget {
public:
    explicit BlockSteps(PgHostSession& s) : s_(s) {}
    dialect::Rows query(const dialect::Translation& sql, const db::BindList& binds,
                        const std::vector<dialect::LoopFrame>& frames) override {
        return s_.query(sql, binds, frames);
    }
    std::int64_t execute(const dialect::Translation& sql, const db::BindList& binds,
                         const std::vector<dialect::LoopFrame>& frames) override {
        return s_.execute(sql, binds, frames);
    }
    void commitInBlock() override {
        if (s_.explicitTransaction_)
            return;
        s_.pg_->run("COMMIT");
        s_.pg_->defer("BEGIN");
    }
    void rollbackInBlock() override {
        if (s_.explicitTransaction_) {
            s_.pg_->run("ROLLBACK TO SAVEPOINT ora_block");
            return;
        }
        s_.pg_->run("ROLLBACK");
        s_.pg_->defer("BEGIN");
    }

private:
    PgHostSession& s_;
};

PgHostSession::PgHostSession(const db::ParamList& params)
    // The host's user names do not tell case apart; the server keeps them
    // in lower case.
    : pg_(std::make_unique<PgSession>(param(params, "Database"), text::lower(param(params, "User_Name")),
                                      param(params, "Password"))) {
    // The dialect's helpers and date operators come before the server's own.
    pg_->run("SET search_path = kaldo_sys, pg_catalog");
    // Compiling the worksheet's statement to machine code costs a tenth of
    // a second or more at every run, more than the compiled code saves.
    pg_->run("SET jit = off");
}

const dialect::Command* PgHostSession::parsed(const std::string& sql) {
    if (auto it = cache_.find(sql); it != cache_.end())
        return &it->second;
    dialect::Command command = dialect::parseCommand(sql, dialect::SqlTarget::Postgres);
    if (command.kind == dialect::CommandKind::SetRole) {
        // SET ROLE carries a password: it is never kept in the cache.
        setRole(command.role);
        return nullptr;
    }
    if (cache_.size() >= kMaxCachedStatements)
        cache_.clear();
    return &cache_.emplace(sql, std::move(command)).first->second;
}

std::vector<db::Value> PgHostSession::parameters(const dialect::Translation& sql, const db::BindList& binds,
                                                 const std::vector<dialect::LoopFrame>& frames) const {
    std::vector<db::Value> values;
    values.reserve(sql.slots.size());
    for (const dialect::BindSlot& slot : sql.slots) {
        if (slot.kind != dialect::SlotKind::Named && slot.kind != dialect::SlotKind::RecordField)
            throw db::DbError("ORA-00600: internal error code, arguments: [slot without a value]");
        const db::Value& v = dialect::slotValue(slot, binds, frames);
        // The host's server has no empty texts: '' is NULL.
        values.push_back(v.kind() == db::ValueKind::Text && v.asText().empty() ? db::Value() : v);
    }
    return values;
}

dialect::Rows PgHostSession::query(const dialect::Translation& sql, const db::BindList& binds,
                                   const std::vector<dialect::LoopFrame>& frames) {
    PgResult r = pg_->runPrepared(sql.sql, parameters(sql, binds, frames));
    dialect::Rows rows;
    rows.columns = std::move(r.described);
    for (auto& c : rows.columns)
        c.name = hostColumnName(c.name);
    rows.rows = std::move(r.rows);
    return rows;
}

std::int64_t PgHostSession::execute(const dialect::Translation& sql, const db::BindList& binds,
                                    const std::vector<dialect::LoopFrame>& frames) {
    return pg_->runPrepared(sql.sql, parameters(sql, binds, frames)).rowsAffected;
}

namespace {

bool rollsBack(const std::vector<dialect::BlockStep>& steps) {
    return std::any_of(steps.begin(), steps.end(), [](const dialect::BlockStep& s) {
        return s.kind == dialect::BlockStep::Kind::Rollback || rollsBack(s.body);
    });
}

}  // namespace

std::int64_t PgHostSession::runBlock(const dialect::Command& command, const db::BindList& binds) {
    const bool own = !explicitTransaction_;
    // Inside a savepoint of the client, the client undoes a failed block by
    // rolling back to it, as it must after any failure there: the block
    // needs no savepoint of its own unless it rolls back itself.
    const bool guarded = !own && !savepoints_.empty() && !rollsBack(command.block);
    // Sent with the block's first statement.
    if (!guarded)
        pg_->defer(own ? "BEGIN" : "SAVEPOINT ora_block");
    try {
        BlockSteps target(*this);
        std::vector<dialect::LoopFrame> frames;
        const std::int64_t changed = dialect::runSteps(target, command.block, binds, frames);
        if (own)
            pg_->run("COMMIT");
        else if (!guarded)
            pg_->defer("RELEASE SAVEPOINT ora_block");
        return changed;
    } catch (...) {
        try {
            if (own) {
                pg_->run("ROLLBACK");
            } else if (!guarded) {
                pg_->run("ROLLBACK TO SAVEPOINT ora_block");
                pg_->run("RELEASE SAVEPOINT ora_block");
            }
        } catch (const std::exception&) {
            // The block's own error is the one to report.
        }
        throw;
    }
}

bool PgHostSession::deferWrites(const std::vector<dialect::BlockStep>& steps, const db::BindList& binds) {
    if (!explicitTransaction_ || savepoints_.empty())
        return false;
    for (const dialect::BlockStep& step : steps) {
        const bool write = step.kind == dialect::BlockStep::Kind::Statement && step.sql.kind != dialect::StatementKind::Query;
        if (!write && step.kind != dialect::BlockStep::Kind::Commit)   // COMMIT waits for commit() here
            return false;
    }
    std::vector<std::vector<db::Value>> values;
    for (const dialect::BlockStep& step : steps)
        if (step.kind == dialect::BlockStep::Kind::Statement)
            values.push_back(parameters(step.sql, binds, {}));
    size_t next = 0;
    for (const dialect::BlockStep& step : steps)
        if (step.kind == dialect::BlockStep::Kind::Statement)
            pg_->deferPrepared(step.sql.sql, std::move(values[next++]));
    return true;
}

void PgHostSession::setRole(const dialect::SetRoleRequest& request) {
    if (request.none) {
        pg_->run("RESET ROLE");
        return;
    }
    const PgResult check = pg_->run("SELECT kaldo_sys.check_role_password($1, $2)",
                                    {db::Value::text(request.role),
                                     request.password ? db::Value::text(*request.password) : db::Value()});
    const bool accepted = !check.rows.empty() && !check.rows[0].empty() && !check.rows[0][0].isNull() &&
                          (check.rows[0][0].asText() == "t" || check.rows[0][0].asText() == "true");
    if (!accepted)
        throw db::DbError("ORA-01979: missing or invalid password for role '" + request.role + "'");
    // The role's name comes from the check above, which knows only ours.
    pg_->run("SET ROLE kaldo_user");
}

std::unique_ptr<db::Cursor> PgHostSession::run(const std::string& sql, const db::BindList& binds,
                                               std::int64_t* rowsAffected) {
    if (rowsAffected)
        *rowsAffected = 0;
    std::unique_ptr<db::Cursor> cursor = std::make_unique<dialect::RowsCursor>();
    std::int64_t changed = 0;
    const dialect::Command* known = parsed(sql);
    if (!known)
        return cursor;   // SET ROLE, done
    const dialect::Command& command = *known;
    switch (command.kind) {
    case dialect::CommandKind::Sql:
        if (explicitTransaction_ && savepoints_.empty()) {
            // The server gives up the whole transaction on a failure: a
            // statement that may fail outside the client's savepoints gets
            // one of its own, so that only its work is undone.
            pg_->defer("SAVEPOINT ora_statement");
            try {
                cursor = runStatement(command.sql, binds, changed);
            } catch (...) {
                try {
                    pg_->run("ROLLBACK TO SAVEPOINT ora_statement");
                } catch (const std::exception&) {
                    // The statement's own error is the one to report.
                }
                throw;
            }
            pg_->defer("RELEASE SAVEPOINT ora_statement");
        } else {
            cursor = runStatement(command.sql, binds, changed);
        }
        break;
    case dialect::CommandKind::Block:
        if (!deferWrites(command.block, binds))
            changed = runBlock(command, binds);
        break;
    default:
        // COMMIT and ROLLBACK: outside an explicit transaction every
        // statement is committed already; inside one only commit() and
        // rollback() end it.
        break;
    }
    if (rowsAffected)
        *rowsAffected = changed;
    return cursor;
}

std::unique_ptr<db::Cursor> PgHostSession::runStatement(const dialect::Translation& sql, const db::BindList& binds,
                                                        std::int64_t& changed) {
    if (sql.kind == dialect::StatementKind::Query)
        return std::make_unique<dialect::RowsCursor>(query(sql, binds, {}));
    changed = execute(sql, binds, {});
    return std::make_unique<dialect::RowsCursor>();
}

void PgHostSession::beginTransaction() {
    if (explicitTransaction_)
        throw db::DbError("ORA-01453: SET TRANSACTION must be first statement of transaction");
    pg_->defer("BEGIN");
    explicitTransaction_ = true;
}

void PgHostSession::commit() {
    if (!explicitTransaction_)
        return;
    explicitTransaction_ = false;
    savepoints_.clear();
    try {
        pg_->run("COMMIT");
    } catch (const db::DbError&) {
        // A deferred write failed and the server skipped the COMMIT: the
        // transaction is given up, as a failed commit gives it up.
        pg_->discardDeferred();
        try {
            pg_->run("ROLLBACK");
        } catch (const db::DbError&) {
            // The commit's error is the one to report.
        }
        throw;
    }
}

void PgHostSession::rollback() {
    if (!explicitTransaction_)
        return;
    explicitTransaction_ = false;
    savepoints_.clear();
    // What waits to be sent belongs to the transaction given up; in a failed
    // transaction it would keep the ROLLBACK from running.
    pg_->discardDeferred();
    pg_->run("ROLLBACK");
}

namespace {

// Savepoint names are identifiers of the client (Driver.h); anything else
// is refused rather than sent.
const std::string& checkedName(const std::string& name) {
    bool ok = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char c : name)
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    if (!ok)
        throw db::DbError("Nome de savepoint inválido: " + name);
    return name;
}

}  // namespace

void PgHostSession::savepoint(const std::string& name) {
    if (!explicitTransaction_)
        throw db::DbError("Savepoint fora de uma transação");
    pg_->defer("SAVEPOINT " + checkedName(name));
    savepoints_.push_back(name);
}

void PgHostSession::rollbackToSavepoint(const std::string& name) {
    // What waits to be sent since the savepoint is undone by going back to it.
    pg_->discardDeferredAfter("SAVEPOINT " + checkedName(name));
    try {
        pg_->run("ROLLBACK TO SAVEPOINT " + checkedName(name));
    } catch (const db::DbError&) {
        // The transaction is gone: nothing of it is left.
        rollback();
        throw db::DbError("ORA-01086: savepoint '" + name + "' never established in this session or is invalid");
    }
    // The savepoints set after it are gone; it stays.
    forgetSavepointsAfter(name, false);
}

void PgHostSession::releaseSavepoint(const std::string& name) {
    // Deferred writes are confirmed here at the latest: their failure is
    // this call's, while the savepoint is still there to go back to.
    if (pg_->holdsDeferredStatements())
        pg_->run("RELEASE SAVEPOINT " + checkedName(name));
    else
        pg_->defer("RELEASE SAVEPOINT " + checkedName(name));
    // Releasing a savepoint releases those set after it too.
    forgetSavepointsAfter(name, true);
}

void PgHostSession::forgetSavepointsAfter(const std::string& name, bool andItself) {
    for (auto it = savepoints_.rbegin(); it != savepoints_.rend(); ++it)
        if (*it == name) {
            savepoints_.erase(andItself ? std::next(it).base() : it.base(), savepoints_.end());
            return;
        }
}

bool isServerUri(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

namespace {

class PgDriver final : public db::Driver {
public:
    std::unique_ptr<db::Session> connect(const db::ParamList& params) override {
        return std::make_unique<PgHostSession>(params);
    }
};

}  // namespace

std::shared_ptr<db::Driver> makeDriver() { return std::make_shared<PgDriver>(); }

}  // namespace pgdb
