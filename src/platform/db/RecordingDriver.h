#pragma once
// A driver that records every statement text and its binds before passing it
// to an inner driver (or answering with no rows when there is none). Tests use
// it to see exactly what the module sends.
#include "platform/db/Driver.h"

#include <mutex>

namespace db {

struct RecordedStatement {
    std::string sql;
    BindList binds;
    // Value bound to `name` (without regard to case); null Value when absent.
    Value bind(const std::string& name) const;
};

class RecordingDriver : public Driver, public std::enable_shared_from_this<RecordingDriver> {
public:
    explicit RecordingDriver(std::shared_ptr<Driver> inner = nullptr) : inner_(std::move(inner)) {}
    std::unique_ptr<Session> connect(const ParamList& params) override;

    std::vector<RecordedStatement> statements() const;
    void clear();
    // Makes the next statement whose text contains `fragment` fail with `message`.
    void failWhenContains(std::string fragment, std::string message);

private:
    friend class RecordingSession;
    void record(const std::string& sql, const BindList& binds);

    std::shared_ptr<Driver> inner_;
    mutable std::mutex mutex_;
    std::vector<RecordedStatement> statements_;
    std::string failFragment_, failMessage_;
};

}  // namespace db
