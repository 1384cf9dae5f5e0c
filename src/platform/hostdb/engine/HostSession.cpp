#include "platform/hostdb/engine/HostSession.h"

#include "platform/hostdb/Schema.h"
#include "platform/hostdb/schema/OwnerSchemas.h"
#include "platform/hostdb/ServerObjects.h"
#include "platform/hostdb/SessionRegistry.h"
#include "platform/hostdb/engine/OraError.h"
#include "platform/hostdb/engine/Passwords.h"
#include "platform/hostdb/engine/ResultColumns.h"
#include "platform/text/Numbers.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <strings.h>
#include <thread>

namespace fs = std::filesystem;

namespace hostdb {

namespace {

// How long a session waits for the write lock before it gives up, and how
// often it looks again meanwhile.
constexpr auto kBusyTimeout = std::chrono::seconds(10);
constexpr auto kBusyRetry = std::chrono::milliseconds(1);
// Each owner file is read through a memory map of up to this size, so reading
// a page costs no system call and no copy into the page cache of SQLite.
constexpr long long kMapBytes = 1LL << 30;
constexpr size_t kCacheCapacity = 256;

std::string param(const db::ParamList& params, const char* name) {
    for (const auto& [n, v] : params)
        if (strcasecmp(n.c_str(), name) == 0)
            return v;
    return {};
}

bool isOwner(const char* schema) {
    if (!schema)
        return false;
    for (const char* owner : ownerNames())
        if (strcasecmp(owner, schema) == 0)
            return true;
    return false;
}

bool isSqliteObject(const char* name) { return name && strncasecmp(name, "sqlite_", 7) == 0; }

// The server's privileges, checked by SQLite as it prepares each statement:
// the owners' objects need the role, nothing outside the owners may be
// written, and no command of SQLite's own runs for a client.
int authorize(void* userData, int action, const char* a, const char* b, const char* schema, const char*) {
    auto* session = static_cast<HostSession*>(userData);
    if (session->internalWork())
        return SQLITE_OK;
    auto deny = [&](std::string message) {
        session->noteDenial(std::move(message));
        return SQLITE_DENY;
    };
    switch (action) {
    case SQLITE_READ:
        if (isSqliteObject(a))
            return SQLITE_OK;
        if (isOwner(schema) && !session->roleEnabled())
            return deny(ora::kInsufficientPrivileges);
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // SQLite's own bookkeeping (a table function's first use): clients
        // cannot name SQLite's tables, the translator refuses them.
        if (isSqliteObject(a))
            return SQLITE_OK;
        if (isOwner(schema) && session->roleEnabled())
            return SQLITE_OK;
        return deny(ora::kInsufficientPrivileges);
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (b && (strcasecmp(b, "load_extension") == 0 || strcasecmp(b, "fts3_tokenizer") == 0 ||
                  strncasecmp(b, "sqlite_", 7) == 0 || strcasecmp(b, "readfile") == 0 || strcasecmp(b, "writefile") == 0))
            return deny(invalidIdentifier(b));
        return SQLITE_OK;
    default:
        return deny(ora::kInsufficientPrivileges);
    }
}

void bindValue(sqlite3_stmt* stmt, int index, const db::Value& v) {
    switch (v.kind()) {
    case db::ValueKind::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case db::ValueKind::Integer:
        sqlite3_bind_int64(stmt, index, v.asInteger());
        break;
    case db::ValueKind::Double:
    case db::ValueKind::DateTime:
        sqlite3_bind_double(stmt, index, v.asDouble());
        break;
    case db::ValueKind::Text: {
        // The server has no empty strings: '' is NULL.
        const std::string s = v.asText();
        if (s.empty())
            sqlite3_bind_null(stmt, index);
        else
            sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

}  // namespace

struct HostSession::Compiled {
    dialect::Command command;
    std::map<const dialect::Translation*, sql::StmtHandle> statements;
};

// The statements of one block, run by the dialect's interpreter on this
// session's prepared statements.
class HostSession::BlockSteps final : public dialect::BlockTarget {
public:
    BlockSteps(HostSession& session, Compiled& compiled) : s_(session), c_(compiled) {}
    dialect::Rows query(const dialect::Translation& sql, const db::BindList& binds,
                        const std::vector<LoopFrame>& frames) override {
        return s_.query(s_.prepared(c_, sql), sql, binds, frames);
    }
    std::int64_t execute(const dialect::Translation& sql, const db::BindList& binds,
                         const std::vector<LoopFrame>& frames) override {
        return s_.execute(s_.prepared(c_, sql), sql, binds, frames);
    }
    // Inside the client's explicit transaction a block's COMMIT commits
    // nothing, and its ROLLBACK undoes the block's own work only.
    void commitInBlock() override {
        if (s_.explicitTransaction_)
            return;
        s_.control("COMMIT");
        reopen();
    }
    void rollbackInBlock() override {
        if (s_.explicitTransaction_) {
            s_.control("ROLLBACK TO ORA_BLOCK");
            return;
        }
        s_.control("ROLLBACK");
        reopen();
    }

private:
    void reopen() {
        if (c_.command.writes)
            s_.beginWrite();
        else
            s_.control("BEGIN");
    }
    HostSession& s_;
    Compiled& c_;
};

// Marks the session's own work (opening, control statements) for the authorizer.
class InternalScope {
public:
    explicit InternalScope(int& counter) : counter_(counter) { ++counter_; }
    ~InternalScope() { --counter_; }
    InternalScope(const InternalScope&) = delete;
    InternalScope& operator=(const InternalScope&) = delete;
private:
    int& counter_;
};

HostSession::HostSession(const db::ParamList& params) {
    const std::string folder = param(params, "Database");
    if (folder.empty())
        raise(ora::kUnknownService);
    system_ = std::make_unique<SystemDb>(folder);
    const std::string user = text::upper(text::trim(param(params, "User_Name")));
    const auto hash = user.empty() ? std::nullopt : system_->userHash(user);
    if (!hash || !verifyPassword(*hash, param(params, "Password")))
        raise(ora::kLogonDenied);
    state_.folder = folder;
    state_.user = user;
    state_.clockOffsetDays = system_->clockOffsetDays();
    turn_ = std::make_unique<WriterTurn>(folder);
    openConnection();
    registerSession(state_);
    published_ = {state_.roleEnabled, state_.nlsSet, state_.empresa};
}

HostSession::~HostSession() {
    try {
        unregisterSession(state_);
    } catch (const std::exception&) {
        // The list drops entries of ended processes by itself; a destructor
        // has no one to tell.
    }
    clearCache();
    controls_.clear();
    db_.reset();
}

void HostSession::openConnection() {
    // A session, like a client connection, is used by one thread at a time,
    // so the connection goes without its own lock (taken by every call of
    // the SQLite API otherwise).
    db_ = sql::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    "ORA-12560: TNS:protocol adapter error");
    sqlite3* db = db_.get();
    sqlite3_busy_handler(db, &HostSession::busy, this);
    // "x" names a column, never a text, as on the host's server.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    InternalScope internal(internal_);
    sql::exec(db, "CREATE TABLE DUAL(DUMMY VARCHAR2(1)); INSERT INTO DUAL VALUES ('X');");
    for (const char* owner : ownerNames()) {
        const std::string file = schema::ownerFile(state_.folder, owner);
        if (!fs::is_regular_file(file))
            continue;   // the owner's objects then do not exist
        auto attach = sql::prepare(db, std::string("ATTACH DATABASE ?1 AS ") + owner);
        sqlite3_bind_text(attach.get(), 1, file.c_str(), -1, SQLITE_TRANSIENT);
        sql::runToEnd(attach.get());
        sql::exec(db, std::string("PRAGMA ") + owner + ".journal_mode=WAL; PRAGMA " + owner + ".synchronous=FULL;" +
                          "PRAGMA " + owner + ".mmap_size=" + std::to_string(kMapBytes) + ";");
    }
    sql::exec(db, "PRAGMA case_sensitive_like=ON;");
    registerOracleFunctions(db, this);
    registerServerObjects(db, &state_);
    sqlite3_set_authorizer(db, authorize, this);
}

// ---- statements -------------------------------------------------------------

HostSession::Compiled* HostSession::cached(const std::string& sqlText) {
    const auto it = cacheIndex_.find(sqlText);
    if (it == cacheIndex_.end())
        return nullptr;
    cache_.splice(cache_.begin(), cache_, it->second);
    return it->second->second.get();
}

HostSession::Compiled& HostSession::remember(const std::string& sqlText, dialect::Command command) {
    auto compiled = std::make_unique<Compiled>();
    compiled->command = std::move(command);
    prepareAll(*compiled);
    cache_.emplace_front(sqlText, std::move(compiled));
    cacheIndex_[sqlText] = cache_.begin();
    if (cache_.size() > kCacheCapacity) {
        cacheIndex_.erase(cache_.back().first);
        cache_.pop_back();
    }
    return *cache_.front().second;
}

void HostSession::prepareAll(Compiled& c) {
    // A block is compiled whole before any of it runs, as the server does.
    if (c.command.kind == dialect::CommandKind::Sql)
        prepared(c, c.command.sql);
    else if (c.command.kind == dialect::CommandKind::Block)
        prepareSteps(c, c.command.block);
}

void HostSession::prepareSteps(Compiled& c, const std::vector<dialect::BlockStep>& steps) {
    for (const auto& step : steps) {
        if (step.kind == dialect::BlockStep::Kind::Statement || step.kind == dialect::BlockStep::Kind::Loop)
            prepared(c, step.sql);
        prepareSteps(c, step.body);
    }
}

sqlite3_stmt* HostSession::prepared(Compiled& c, const dialect::Translation& tr) {
    auto& slot = c.statements[&tr];
    if (!slot) {
        denial_.clear();
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v3(db_.get(), tr.sql.data(), static_cast<int>(tr.sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        sql::StmtHandle stmt(raw);
        if (rc != SQLITE_OK) {
            std::string message = (rc & 0xff) == SQLITE_AUTH && !denial_.empty() ? denial_ : oracleMessage(db_.get(), rc);
            c.statements.erase(&tr);
            raise(message);
        }
        slot = std::move(stmt);
    }
    return slot.get();
}

void HostSession::clearCache() {
    cacheIndex_.clear();
    cache_.clear();
}

void HostSession::bind(sqlite3_stmt* stmt, const dialect::Translation& tr, const db::BindList& binds,
                       const std::vector<LoopFrame>& frames) {
    for (size_t k = 0; k < tr.slots.size(); ++k) {
        const auto& slot = tr.slots[k];
        const int index = static_cast<int>(k) + 1;
        switch (slot.kind) {
        case dialect::SlotKind::Named:
        case dialect::SlotKind::RecordField:
            bindValue(stmt, index, dialect::slotValue(slot, binds, frames));
            break;
        case dialect::SlotKind::Sysdate:
            // The clock setting is read by the first SYSDATE of a call, not
            // for every statement: reading it takes locks of the server file.
            if (!clockRead_) {
                state_.clockOffsetDays = system_->clockOffsetDays();
                clockRead_ = true;
            }
            sqlite3_bind_double(stmt, index, state_.sysdate());
            break;
        case dialect::SlotKind::User:
            sqlite3_bind_text(stmt, index, state_.user.c_str(), -1, SQLITE_TRANSIENT);
            break;
        }
    }
}

HostSession::ResultSet HostSession::query(sqlite3_stmt* stmt, const dialect::Translation& tr,
                                          const db::BindList& binds, const std::vector<LoopFrame>& frames) {
    sql::ResetGuard reset(stmt);
    bind(stmt, tr, binds, frames);
    ResultSet rs;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i)
        rs.columns.push_back(describeColumn(stmt, i, i < static_cast<int>(tr.dateColumns.size()) && tr.dateColumns[i]));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<db::Value> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.push_back(columnValue(stmt, i, rs.columns[i].type));
        rs.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        raise(oracleMessage(db_.get(), rc));
    settleColumnTypes(rs.columns, rs.rows);
    if (tr.setOperator)
        checkSetOperatorTypes(rs.columns, rs.rows);
    return rs;
}

std::int64_t HostSession::execute(sqlite3_stmt* stmt, const dialect::Translation& tr, const db::BindList& binds,
                                  const std::vector<LoopFrame>& frames) {
    sql::ResetGuard reset(stmt);
    bind(stmt, tr, binds, frames);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        raise(oracleMessage(db_.get(), rc));
    return sqlite3_changes64(db_.get());
}

int HostSession::busy(void* session, int retries) {
    auto* self = static_cast<HostSession*>(session);
    const auto now = std::chrono::steady_clock::now();
    if (retries == 0)
        self->busySince_ = now;
    else if (now - self->busySince_ >= kBusyTimeout)
        return 0;
    self->turn_->waiting();
    std::this_thread::sleep_for(kBusyRetry);
    return 1;
}

void HostSession::control(const std::string& sqlText) {
    auto& slot = controls_[sqlText];
    if (!slot)
        slot = sql::prepare(db_.get(), sqlText, SQLITE_PREPARE_PERSISTENT);
    sql::runToEnd(slot.get());
}

std::int64_t HostSession::runBlock(Compiled& c, const db::BindList& binds) {
    // A block runs as one unit: a failure anywhere in it undoes what it did
    // since its start or its last COMMIT. Inside an explicit transaction of
    // the client its COMMIT does not commit: the client's commit() does.
    const bool own = !explicitTransaction_;
    if (!own)
        control("SAVEPOINT ORA_BLOCK");
    else if (c.command.writes)
        beginWrite();
    else
        control("BEGIN");
    try {
        std::vector<LoopFrame> frames;
        BlockSteps target(*this, c);
        const std::int64_t changed = dialect::runSteps(target, c.command.block, binds, frames);
        control(own ? "COMMIT" : "RELEASE ORA_BLOCK");
        return changed;
    } catch (...) {
        try {
            if (own) {
                if (!sqlite3_get_autocommit(db_.get()))
                    control("ROLLBACK");
            } else {
                control("ROLLBACK TO ORA_BLOCK");
                control("RELEASE ORA_BLOCK");
            }
        } catch (const std::exception&) {
            // The block's own error is the one to report; SQLite rolls a
            // transaction back by itself when it cannot go on.
        }
        throw;
    }
}

void HostSession::setRole(const dialect::SetRoleRequest& request) {
    if (request.none) {
        state_.roleEnabled = false;
        clearCache();
        return;
    }
    const auto hash = system_->roleHash(request.role);
    if (!hash || !system_->granted(state_.user, request.role))
        raise("ORA-01924: role '" + request.role + "' not granted or does not exist");
    if (!request.password || !verifyPassword(*hash, *request.password))
        raise("ORA-01979: missing or invalid password for role '" + request.role + "'");
    if (!state_.roleEnabled) {
        state_.roleEnabled = true;
        clearCache();
    }
}

std::unique_ptr<db::Cursor> HostSession::run(const std::string& sqlText, const db::BindList& binds,
                                             std::int64_t* rowsAffected) {
    if (rowsAffected)
        *rowsAffected = 0;
    try {
        clockRead_ = false;
        std::unique_ptr<db::Cursor> cursor = std::make_unique<dialect::RowsCursor>();
        std::int64_t changed = 0;
        Compiled* known = cached(sqlText);
        std::optional<dialect::Command> parsed;
        if (!known)
            parsed = dialect::parseCommand(sqlText);
        if (parsed && parsed->kind == dialect::CommandKind::SetRole) {
            // SET ROLE carries a password: it is never kept in the cache.
            setRole(parsed->role);
        } else {
            Compiled& c = known ? *known : remember(sqlText, std::move(*parsed));
            switch (c.command.kind) {
            case dialect::CommandKind::Sql: {
                sqlite3_stmt* stmt = prepared(c, c.command.sql);
                if (c.command.sql.kind == dialect::StatementKind::Query) {
                    cursor = std::make_unique<dialect::RowsCursor>(query(stmt, c.command.sql, binds, {}));
                } else {
                    const bool own = !explicitTransaction_;
                    if (own)
                        turn_->letWaitersGoFirst();
                    changed = execute(stmt, c.command.sql, binds, {});
                    if (own)
                        turn_->tookTheLock();
                }
                break;
            }
            case dialect::CommandKind::Block:
                changed = runBlock(c, binds);
                break;
            default:
                // COMMIT and ROLLBACK: every statement outside an explicit
                // transaction is committed already; inside one, only the
                // client's commit() and rollback() end it.
                break;
            }
        }
        if (rowsAffected)
            *rowsAffected = changed;
        publishIfChanged();
        return cursor;
    } catch (...) {
        try {
            publishIfChanged();
        } catch (const std::exception&) {
            // The statement's own error is the one the client must see.
        }
        throw;
    }
}

void HostSession::publishIfChanged() {
    const Published now{state_.roleEnabled, state_.nlsSet, state_.empresa};
    if (now == published_)
        return;
    publishSession(state_);
    published_ = now;
}

void HostSession::beginTransaction() {
    if (explicitTransaction_)
        raise("ORA-01453: SET TRANSACTION must be first statement of transaction");
    beginWrite();
    explicitTransaction_ = true;
}

void HostSession::beginWrite() {
    turn_->letWaitersGoFirst();
    control("BEGIN IMMEDIATE");
    turn_->tookTheLock();
}

void HostSession::commit() {
    const bool pending = explicitTransaction_ && !sqlite3_get_autocommit(db_.get());
    explicitTransaction_ = false;
    if (!pending)
        return;
    try {
        control("COMMIT");
    } catch (...) {
        // A commit that failed leaves no transaction behind: the next one
        // must not find this one still open.
        try {
            if (!sqlite3_get_autocommit(db_.get()))
                control("ROLLBACK");
        } catch (const std::exception&) {
            // The commit's own error is the one to report.
        }
        throw;
    }
}

void HostSession::rollback() {
    explicitTransaction_ = false;
    if (!sqlite3_get_autocommit(db_.get()))
        control("ROLLBACK");
}

namespace {

// A client's savepoint name, checked before it goes into a control statement.
const std::string& savepointName(const std::string& name) {
    bool ok = !name.empty() && std::isalpha(static_cast<unsigned char>(name[0]));
    for (char c : name)
        ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!ok)
        raise(invalidIdentifier(name));
    return name;
}

std::string savepointInvalid(const std::string& name) {
    return "ORA-01086: savepoint '" + name + "' never established in this session or is invalid";
}

}  // namespace

void HostSession::savepoint(const std::string& name) {
    if (!explicitTransaction_ || sqlite3_get_autocommit(db_.get()))
        unsupported("SAVEPOINT outside an explicit transaction");
    control("SAVEPOINT " + savepointName(name));
}

void HostSession::rollbackToSavepoint(const std::string& name) {
    savepointName(name);
    if (explicitTransaction_ && sqlite3_get_autocommit(db_.get())) {
        // SQLite ended the transaction by itself (a failure it cannot undo
        // part of): nothing of it is left.
        explicitTransaction_ = false;
        raise(savepointInvalid(name));
    }
    try {
        control("ROLLBACK TO " + name);
    } catch (const std::exception&) {
        rollback();
        raise(savepointInvalid(name));
    }
}

void HostSession::releaseSavepoint(const std::string& name) {
    savepointName(name);
    if (!explicitTransaction_ || sqlite3_get_autocommit(db_.get()))
        raise(savepointInvalid(name));
    control("RELEASE " + name);
}

double HostSession::nextValue(const std::string& sequence) {
    if (!state_.roleEnabled)
        raise(ora::kInsufficientPrivileges);
    const double value = system_->nextValue(sequence);
    currentValues_[sequence] = value;
    return value;
}

double HostSession::currentValue(const std::string& sequence) {
    if (!state_.roleEnabled)
        raise(ora::kInsufficientPrivileges);
    const auto it = currentValues_.find(sequence);
    if (it == currentValues_.end())
        raise("ORA-08002: sequence " + sequence + ".CURRVAL is not yet defined in this session");
    return it->second;
}

}  // namespace hostdb
