#pragma once
// Helpers of the stand-in's data tests: raw SQLite access to a server
// folder's owner files, a session through the stand-in's driver, and a digest
// of every row of the owners' files.
#include "platform/db/Driver.h"
#include "platform/hostdb/SessionState.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace hostdbtest {

// A connection with the four owners' files attached under their names.
class RawServer {
public:
    explicit RawServer(const std::string& folder);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    sqlite3* handle() const { return db_; }
    void exec(const std::string& sql);
    // The first column of the first row, as text ("" for NULL, "<none>" without a row).
    std::string text(const std::string& sql);
    double number(const std::string& sql);
    std::vector<std::vector<std::string>> rows(const std::string& sql);
    // Registers the server objects for `state`; HOSTDB_USER() answers its user.
    void registerObjects(hostdb::SessionState& state);

private:
    sqlite3* db_ = nullptr;
    std::string user_;
};

// A session of `user` on the folder, through the stand-in's driver.
std::unique_ptr<db::Session> logon(const std::string& folder, const std::string& user, const std::string& password);
// All rows of one statement.
std::vector<std::vector<db::Value>> query(db::Session& session, const std::string& sql, const db::BindList& binds = {});
db::Value single(db::Session& session, const std::string& sql, const db::BindList& binds = {});
// The message of the error the statement raises, "" when it succeeds.
std::string errorOf(db::Session& session, const std::string& sql, const db::BindList& binds = {});

// A digest of every row of every table of the owners' files.
std::string contentDigest(const std::string& folder);

}  // namespace hostdbtest
