#include "platform/hostdb/engine/SystemDb.h"

#include "platform/hostdb/SystemTables.h"
#include "platform/hostdb/engine/OraError.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace hostdb {

namespace {

constexpr const char* kCreateTables = R"(
CREATE TABLE USERS(USERNAME TEXT PRIMARY KEY, PASSWORD_HASH TEXT NOT NULL);
CREATE TABLE ROLES(ROLE TEXT PRIMARY KEY, PASSWORD_HASH TEXT NOT NULL);
CREATE TABLE ROLE_GRANTS(USERNAME TEXT NOT NULL, ROLE TEXT NOT NULL, PRIMARY KEY (USERNAME, ROLE));
CREATE TABLE SEQUENCES(NAME TEXT PRIMARY KEY, NEXT_VALUE REAL NOT NULL, INCREMENT_BY REAL NOT NULL DEFAULT 1);
CREATE TABLE SETTINGS(NAME TEXT PRIMARY KEY, VALUE TEXT);
INSERT INTO SETTINGS(NAME, VALUE) VALUES ('clock_offset_days', '0');
)";

constexpr int kBusyTimeoutMs = 10000;

void configure(sqlite3* db) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sql::exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
}

std::optional<std::string> singleText(sqlite3* db, const char* query, const std::string& a,
                                      const std::string* b = nullptr) {
    auto stmt = sql::prepare(db, query);
    sqlite3_bind_text(stmt.get(), 1, a.c_str(), -1, SQLITE_TRANSIENT);
    if (b)
        sqlite3_bind_text(stmt.get(), 2, b->c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW)
        return sql::columnText(stmt.get(), 0);
    if (rc != SQLITE_DONE)
        raise(oracleMessage(db, rc));
    return std::nullopt;
}

void write(sqlite3* db, const char* statement, const std::string& a, const std::string* b = nullptr) {
    auto stmt = sql::prepare(db, statement);
    sqlite3_bind_text(stmt.get(), 1, a.c_str(), -1, SQLITE_TRANSIENT);
    if (b)
        sqlite3_bind_text(stmt.get(), 2, b->c_str(), -1, SQLITE_TRANSIENT);
    sql::runToEnd(stmt.get());
}

}  // namespace

std::string SystemDb::path(const std::string& folder) { return (fs::path(folder) / kSystemFile).string(); }

void SystemDb::create(const std::string& folder) {
    fs::create_directories(folder);
    const std::string file = path(folder);
    if (fs::exists(file))
        throw std::runtime_error("The folder " + folder + " already holds a server (" + kSystemFile + ")");
    auto db = sql::open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        "Cannot create " + file);
    configure(db.get());
    sql::exec(db.get(), std::string("BEGIN;") + kCreateTables + "COMMIT;");
}

SystemDb::SystemDb(const std::string& folder) {
    const std::string file = path(folder);
    if (!fs::is_regular_file(file))
        raise(ora::kUnknownService);
    db_ = sql::open(file, SQLITE_OPEN_READWRITE, ora::kUnknownService);
    configure(db_.get());
}

SystemDb::~SystemDb() = default;

sqlite3_stmt* SystemDb::cached(sql::StmtHandle& slot, const char* text) {
    if (!slot)
        slot = sql::prepare(db_.get(), text, SQLITE_PREPARE_PERSISTENT);
    return slot.get();
}

std::optional<std::string> SystemDb::userHash(const std::string& user) {
    return singleText(db_.get(), "SELECT PASSWORD_HASH FROM USERS WHERE USERNAME = ?1", user);
}

std::optional<std::string> SystemDb::roleHash(const std::string& role) {
    return singleText(db_.get(), "SELECT PASSWORD_HASH FROM ROLES WHERE ROLE = ?1", role);
}

bool SystemDb::granted(const std::string& user, const std::string& role) {
    return singleText(db_.get(), "SELECT 1 FROM ROLE_GRANTS WHERE USERNAME = ?1 AND ROLE = ?2", user, &role)
        .has_value();
}

double SystemDb::clockOffsetDays() {
    sqlite3_stmt* version = cached(dataVersion_, "PRAGMA data_version");
    long long current = -1;
    {
        sql::ResetGuard reset(version);
        if (sqlite3_step(version) == SQLITE_ROW)
            current = sqlite3_column_int64(version, 0);
    }
    if (current == lastDataVersion_ && current != -1)
        return clockOffset_;
    sqlite3_stmt* q = cached(clock_, "SELECT VALUE FROM SETTINGS WHERE NAME = 'clock_offset_days'");
    sql::ResetGuard reset(q);
    const int rc = sqlite3_step(q);
    if (rc == SQLITE_ROW) {
        const std::string value = sql::columnText(q, 0);
        double parsed = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
        clockOffset_ = ec == std::errc() ? parsed : 0;
    } else if (rc == SQLITE_DONE) {
        clockOffset_ = 0;
    } else {
        raise(oracleMessage(db_.get(), rc));
    }
    lastDataVersion_ = current;
    return clockOffset_;
}

double SystemDb::nextValue(const std::string& sequence) {
    auto cachedValues = sequenceCache_.find(sequence);
    if (cachedValues == sequenceCache_.end()) {
        cachedValues = sequenceCache_.emplace(sequence, reserve(sequence, kSequenceCacheSize)).first;
    } else if (cachedValues->second.remaining == 0) {
        // A session that uses its blocks up takes larger ones, so that a long
        // run of writes waits for the disk once per many values.
        const int size = std::min(cachedValues->second.size * 2, kMostCached);
        cachedValues->second = reserve(sequence, size);
    }
    SequenceBlock& block = cachedValues->second;
    const double value = block.next;
    block.next += block.increment;
    --block.remaining;
    return value;
}

SystemDb::SequenceBlock SystemDb::reserve(const std::string& sequence, int size) {
    sqlite3_stmt* q = cached(reserve_,
                             "UPDATE SEQUENCES SET NEXT_VALUE = NEXT_VALUE + INCREMENT_BY * ?2 WHERE NAME = ?1 "
                             "RETURNING NEXT_VALUE - INCREMENT_BY * ?2, INCREMENT_BY");
    sql::ResetGuard reset(q);
    sqlite3_bind_text(q, 1, sequence.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(q, 2, size);
    int rc = sqlite3_step(q);
    if (rc == SQLITE_DONE)
        raise(ora::kSequenceNotFound);
    if (rc != SQLITE_ROW)
        raise(oracleMessage(db_.get(), rc));
    const SequenceBlock block{sqlite3_column_double(q, 0), sqlite3_column_double(q, 1), size, size};
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        raise(oracleMessage(db_.get(), rc));
    return block;
}

void SystemDb::putUser(const std::string& user, const std::string& passwordHash) {
    write(db_.get(),
          "INSERT INTO USERS(USERNAME, PASSWORD_HASH) VALUES (?1, ?2) "
          "ON CONFLICT(USERNAME) DO UPDATE SET PASSWORD_HASH = excluded.PASSWORD_HASH",
          user, &passwordHash);
}

void SystemDb::putRole(const std::string& role, const std::string& passwordHash) {
    write(db_.get(),
          "INSERT INTO ROLES(ROLE, PASSWORD_HASH) VALUES (?1, ?2) "
          "ON CONFLICT(ROLE) DO UPDATE SET PASSWORD_HASH = excluded.PASSWORD_HASH",
          role, &passwordHash);
}

void SystemDb::grant(const std::string& user, const std::string& role) {
    if (!userHash(user))
        raise("ORA-01917: user or role '" + user + "' does not exist");
    if (!roleHash(role))
        raise("ORA-01919: role '" + role + "' does not exist");
    write(db_.get(), "INSERT OR IGNORE INTO ROLE_GRANTS(USERNAME, ROLE) VALUES (?1, ?2)", user, &role);
}

void SystemDb::revoke(const std::string& user, const std::string& role) {
    write(db_.get(), "DELETE FROM ROLE_GRANTS WHERE USERNAME = ?1 AND ROLE = ?2", user, &role);
}

void SystemDb::createSequence(const std::string& sequence, double startWith) {
    if (singleText(db_.get(), "SELECT 1 FROM SEQUENCES WHERE NAME = ?1", sequence))
        raise("ORA-00955: name is already used by an existing object");
    auto stmt = sql::prepare(db_.get(), "INSERT INTO SEQUENCES(NAME, NEXT_VALUE, INCREMENT_BY) VALUES (?1, ?2, 1)");
    sqlite3_bind_text(stmt.get(), 1, sequence.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt.get(), 2, startWith);
    sql::runToEnd(stmt.get());
}

void SystemDb::setClockOffsetDays(double days) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", days);
    const std::string name = "clock_offset_days";
    const std::string value = buffer;
    write(db_.get(),
          "INSERT INTO SETTINGS(NAME, VALUE) VALUES (?1, ?2) ON CONFLICT(NAME) DO UPDATE SET VALUE = excluded.VALUE",
          name, &value);
}

}  // namespace hostdb
