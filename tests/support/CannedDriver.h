#pragma once
// A driver that answers every query with one result, for tests that need a
// statement's rows but no database. The result may be changed between
// queries through result().
#include "platform/db/Connection.h"
#include "platform/db/Driver.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct CannedResult {
    std::vector<db::ColumnInfo> columns;
    std::vector<std::vector<db::Value>> rows;
};

class CannedDriver : public db::Driver {
public:
    explicit CannedDriver(CannedResult result) : result_(std::make_shared<CannedResult>(std::move(result))) {}
    std::unique_ptr<db::Session> connect(const db::ParamList&) override {
        return std::make_unique<Session>(result_);
    }
    CannedResult& result() { return *result_; }

private:
    class Cursor : public db::Cursor {
    public:
        explicit Cursor(std::shared_ptr<CannedResult> r) : r_(std::move(r)) {}
        const std::vector<db::ColumnInfo>& columns() const override { return r_->columns; }
        bool fetch(std::vector<db::Value>& row) override {
            if (next_ >= r_->rows.size())
                return false;
            row = r_->rows[next_++];
            return true;
        }
    private:
        std::shared_ptr<CannedResult> r_;
        size_t next_ = 0;
    };
    class Session : public db::Session {
    public:
        explicit Session(std::shared_ptr<CannedResult> r) : r_(std::move(r)) {}
        std::unique_ptr<db::Cursor> run(const std::string&, const db::BindList&, std::int64_t*) override {
            return std::make_unique<Cursor>(r_);
        }
        void beginTransaction() override {}
        void commit() override {}
        void rollback() override {}
        bool inTransaction() const override { return false; }
        void savepoint(const std::string&) override {}
        void rollbackToSavepoint(const std::string&) override {}
        void releaseSavepoint(const std::string&) override {}
    private:
        std::shared_ptr<CannedResult> r_;
    };
    std::shared_ptr<CannedResult> result_;
};

// A connection opened on a canned driver registered under `driverId`.
inline void openCanned(db::Connection& connection, const std::string& driverId, CannedResult result) {
    db::overrideDriver(driverId, std::make_shared<CannedDriver>(std::move(result)));
    connection.setParam("DriverID", driverId);
    connection.open();
}

}  // namespace testsupport
