#include "platform/db/RecordingDriver.h"

#include "platform/db/DbError.h"

#include <strings.h>

namespace db {

namespace {
class EmptyCursor : public Cursor {
public:
    const std::vector<ColumnInfo>& columns() const override { return columns_; }
    bool fetch(std::vector<Value>&) override { return false; }
private:
    std::vector<ColumnInfo> columns_;
};
}  // namespace

class RecordingSession : public Session {
public:
    RecordingSession(std::shared_ptr<RecordingDriver> owner, std::unique_ptr<Session> inner)
        : owner_(std::move(owner)), inner_(std::move(inner)) {}

    std::unique_ptr<Cursor> run(const std::string& sql, const BindList& binds, std::int64_t* rowsAffected) override {
        owner_->record(sql, binds);
        {
            std::lock_guard lock(owner_->mutex_);
            if (!owner_->failFragment_.empty() && sql.find(owner_->failFragment_) != std::string::npos) {
                std::string message = owner_->failMessage_;
                owner_->failFragment_.clear();
                throw DbError(message);
            }
        }
        if (inner_)
            return inner_->run(sql, binds, rowsAffected);
        if (rowsAffected)
            *rowsAffected = 0;
        return std::make_unique<EmptyCursor>();
    }
    bool answersByRoundTrip() const override { return inner_ && inner_->answersByRoundTrip(); }
    void beginTransaction() override { if (inner_) inner_->beginTransaction(); else inTransaction_ = true; }
    void commit() override { if (inner_) inner_->commit(); else inTransaction_ = false; }
    void rollback() override { if (inner_) inner_->rollback(); else inTransaction_ = false; }
    bool inTransaction() const override { return inner_ ? inner_->inTransaction() : inTransaction_; }
    void savepoint(const std::string& name) override { if (inner_) inner_->savepoint(name); }
    void rollbackToSavepoint(const std::string& name) override { if (inner_) inner_->rollbackToSavepoint(name); }
    void releaseSavepoint(const std::string& name) override { if (inner_) inner_->releaseSavepoint(name); }

private:
    std::shared_ptr<RecordingDriver> owner_;
    std::unique_ptr<Session> inner_;
    bool inTransaction_ = false;
};

std::unique_ptr<Session> RecordingDriver::connect(const ParamList& params) {
    std::unique_ptr<Session> inner;
    if (inner_)
        inner = inner_->connect(params);
    return std::make_unique<RecordingSession>(shared_from_this(), std::move(inner));
}

void RecordingDriver::record(const std::string& sql, const BindList& binds) {
    std::lock_guard lock(mutex_);
    statements_.push_back({sql, binds});
}

std::vector<RecordedStatement> RecordingDriver::statements() const {
    std::lock_guard lock(mutex_);
    return statements_;
}

void RecordingDriver::clear() {
    std::lock_guard lock(mutex_);
    statements_.clear();
}

void RecordingDriver::failWhenContains(std::string fragment, std::string message) {
    std::lock_guard lock(mutex_);
    failFragment_ = std::move(fragment);
    failMessage_ = std::move(message);
}

Value RecordedStatement::bind(const std::string& name) const {
    for (const auto& [n, v] : binds)
        if (strcasecmp(n.c_str(), name.c_str()) == 0)
            return v;
    return Value();
}

}  // namespace db
