// Statements run by the stand-in on a demo copy, each in a transaction that
// is rolled back, so that every input meets the same data.
#include "FuzzTargets.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/hostdb/DemoData.h"
#include "platform/dialect/Command.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fuzz {

namespace {

void exec(db::Connection& c, const std::string& sql) {
    db::Statement q(c);
    q.setText(sql);
    q.execSQL();
}

std::vector<std::string> column(sqlite3* db, const std::string& sql, int index) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, index)));
    sqlite3_finalize(stmt);
    return out;
}

// Keeps the first `keep` rows (by primary key) of every table of one owner's
// file that has more.
void cutTables(const std::string& file, int keep) {
    sqlite3* raw = nullptr;
    if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) {
        sqlite3_close(raw);
        throw std::runtime_error("cannot open " + file);
    }
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    for (const auto& t : column(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'table'", 0)) {
        std::string key;
        for (const auto& k : column(db.get(), "SELECT name FROM pragma_table_info('" + t + "') WHERE pk > 0 ORDER BY pk", 0))
            key += (key.empty() ? "\"" : ", \"") + k + "\"";
        if (key.empty())
            key = "rowid";
        const std::string sql = "DELETE FROM \"" + t + "\" WHERE (" + key + ") NOT IN (SELECT " + key + " FROM \"" + t +
                                "\" ORDER BY " + key + " LIMIT " + std::to_string(keep) + ")";
        char* error = nullptr;
        if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error("cannot cut " + t + ": " + message);
        }
    }
}

}  // namespace

StatementRunner::StatementRunner(const std::string& folder, const std::string& user, const std::string& password,
                                 const std::string& rolePassword)
    : connection_(std::make_unique<db::Connection>()) {
    connection_->setParam("DriverID", "Ora");
    connection_->setParam("Database", folder);
    connection_->setParam("User_Name", user);
    connection_->setParam("Password", password);
    connection_->open();
    exec(*connection_, "SET ROLE KALDO_USER IDENTIFIED BY " + rolePassword);
}

StatementRunner::~StatementRunner() = default;

std::string StatementRunner::run(std::string_view input) {
    // A change of role would stay with the session and refuse every later input.
    try {
        if (dialect::parseCommand(input).kind == dialect::CommandKind::SetRole)
            return "SET ROLE left out";
    } catch (const db::DbError& e) {
        return e.what();
    }
    std::string out;
    {
        db::Connection::Transaction transaction(*connection_);
        try {
            db::Statement q(*connection_);
            q.setText(std::string(input));
            q.open();
            if (q.fieldCount() == 0) {
                out = std::to_string(q.rowsAffected()) + " rows";
            } else {
                for (q.first(); !q.eof(); q.next()) {
                    for (int i = 0; i < q.fieldCount(); ++i)
                        out += (i ? "\t" : "") + q.field(i).value().asText();
                    out += "\n";
                }
            }
        } catch (const db::DbError& e) {
            out = e.what();
        }
        transaction.rollback();
    }
    // The company is session state outside the transaction.
    exec(*connection_, "BEGIN KALDO.PKG_KALDO.SET_EMPRESA(1); END;");
    return out;
}

StatementRunner& demoStatementRunner() {
    struct Demo {
        std::string folder;
        std::unique_ptr<StatementRunner> runner;
        Demo() {
            char pattern[] = "/tmp/prec-fuzz-XXXXXX";
            if (!mkdtemp(pattern))
                throw std::runtime_error("cannot make a temporary folder");
            folder = pattern;
            try {
                hostdb::DemoOptions options;
                options.scale = hostdb::DemoScale::Small;
                const hostdb::DemoSettings s = hostdb::createDemoDatabase(folder + "/db", options);
                for (const char* owner : {"KALDO", "KALDO_VEN", "KALDO_MAT", "KALDO_PCP"})
                    cutTables(s.folder + "/" + owner + ".db", 120);
                runner = std::make_unique<StatementRunner>(s.folder, s.user, s.password, s.rolePassword);
            } catch (...) {
                removeFolder();
                throw;
            }
        }
        ~Demo() {
            runner.reset();
            removeFolder();
        }
        void removeFolder() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    };
    static Demo demo;
    return *demo.runner;
}

std::string statement(std::string_view input) { return demoStatementRunner().run(input); }

}  // namespace fuzz
