#include "HostdbDataSupport.h"

#include "platform/hostdb/HostDriver.h"
#include "platform/hostdb/Schema.h"
#include "platform/hostdb/ServerObjects.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace hostdbtest {

RawServer::RawServer(const std::string& folder) {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK)
        throw std::runtime_error("cannot open SQLite");
    for (const char* owner : hostdb::ownerNames()) {
        sqlite3_stmt* attach = nullptr;
        sqlite3_prepare_v2(db_, (std::string("ATTACH ?1 AS ") + owner).c_str(), -1, &attach, nullptr);
        const std::string file = folder + "/" + owner + ".db";
        sqlite3_bind_text(attach, 1, file.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(attach);
        sqlite3_finalize(attach);
        if (rc != SQLITE_DONE)
            throw std::runtime_error("cannot attach " + file);
    }
    // The session's USER, which the engine gives every session; the view of
    // permitted companies needs it.
    sqlite3_create_function(
        db_, "HOSTDB_USER", 0, SQLITE_UTF8, &user_,
        [](sqlite3_context* c, int, sqlite3_value**) {
            const auto* user = static_cast<const std::string*>(sqlite3_user_data(c));
            sqlite3_result_text(c, user->c_str(), -1, SQLITE_TRANSIENT);
        },
        nullptr, nullptr);
}

RawServer::~RawServer() { sqlite3_close(db_); }

void RawServer::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in " + sql);
    }
}

std::vector<std::vector<std::string>> RawServer::rows(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
    std::vector<std::vector<std::string>> result;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row.emplace_back(t ? t : "");
        }
        result.push_back(std::move(row));
    }
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(message);
    return result;
}

std::string RawServer::text(const std::string& sql) {
    const auto r = rows(sql);
    return r.empty() ? "<none>" : r.front().front();
}

double RawServer::number(const std::string& sql) { return std::stod(text(sql)); }

void RawServer::registerObjects(hostdb::SessionState& state) {
    user_ = state.user;
    hostdb::registerServerObjects(db_, &state);
}

std::unique_ptr<db::Session> logon(const std::string& folder, const std::string& user, const std::string& password) {
    return hostdb::makeDriver()->connect({{"Database", folder}, {"User_Name", user}, {"Password", password}});
}

std::vector<std::vector<db::Value>> query(db::Session& session, const std::string& sql, const db::BindList& binds) {
    auto cursor = session.run(sql, binds);
    std::vector<std::vector<db::Value>> rows;
    std::vector<db::Value> row;
    while (cursor->fetch(row))
        rows.push_back(row);
    return rows;
}

db::Value single(db::Session& session, const std::string& sql, const db::BindList& binds) {
    const auto rows = query(session, sql, binds);
    if (rows.empty() || rows.front().empty())
        throw std::runtime_error("no row from " + sql);
    return rows.front().front();
}

std::string errorOf(db::Session& session, const std::string& sql, const db::BindList& binds) {
    try {
        query(session, sql, binds);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

std::string contentDigest(const std::string& folder) {
    RawServer server(folder);
    std::uint64_t hash = 1469598103934665603ull;   // FNV-1a
    const auto mix = [&](const std::string& s) {
        for (unsigned char ch : s)
            hash = (hash ^ ch) * 1099511628211ull;
        hash = (hash ^ 0xFF) * 1099511628211ull;
    };
    for (const char* owner : hostdb::ownerNames()) {
        for (const auto& table : server.rows(std::string("SELECT name FROM ") + owner +
                                             ".sqlite_master WHERE type = 'table' ORDER BY name")) {
            const std::string name = std::string(owner) + "." + table[0];
            const auto columns = server.rows("SELECT COUNT(*) FROM pragma_table_info('" + table[0] + "', '" + owner + "')");
            std::string order;
            for (int i = 1; i <= std::stoi(columns[0][0]); ++i)
                order += (i > 1 ? ", " : "") + std::to_string(i);
            mix(name);
            for (const auto& row : server.rows("SELECT * FROM " + name + " ORDER BY " + order))
                for (const auto& cell : row)
                    mix(cell);
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace hostdbtest
