#pragma once
// The PL/SQL block interpreter, one for every target: a block's statements
// run in order, a cursor FOR loop runs its body once per row of its query
// with the record's fields as parameters, and COMMIT and ROLLBACK inside the
// block are left to the session, which knows its transaction.
#include "platform/db/Driver.h"
#include "platform/dialect/Command.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dialect {

// Rows of a query, as a cursor and a FOR loop see them.
struct Rows {
    std::vector<db::ColumnInfo> columns;
    std::vector<std::vector<db::Value>> rows;
};

// A cursor over rows already read: what a session answers a query with.
class RowsCursor final : public db::Cursor {
public:
    RowsCursor() = default;
    explicit RowsCursor(Rows rows) : rows_(std::move(rows)) {}
    const std::vector<db::ColumnInfo>& columns() const override { return rows_.columns; }
    bool fetch(std::vector<db::Value>& row) override {
        if (next_ >= rows_.rows.size())
            return false;
        row = std::move(rows_.rows[next_++]);
        return true;
    }

private:
    Rows rows_;
    size_t next_ = 0;
};

// The record of a running FOR loop and its current row.
struct LoopFrame {
    std::string record;
    const Rows* rows = nullptr;
    size_t row = 0;
};

// What the interpreter needs of a session.
class BlockTarget {
public:
    virtual ~BlockTarget() = default;
    virtual Rows query(const Translation& sql, const db::BindList& binds, const std::vector<LoopFrame>& frames) = 0;
    virtual std::int64_t execute(const Translation& sql, const db::BindList& binds,
                                 const std::vector<LoopFrame>& frames) = 0;
    virtual void commitInBlock() = 0;
    virtual void rollbackInBlock() = 0;
};

// Runs `steps`; returns the rows the INSERT, UPDATE and DELETE changed.
std::int64_t runSteps(BlockTarget& target, const std::vector<BlockStep>& steps, const db::BindList& binds,
                      std::vector<LoopFrame>& frames);

// The value of a caller's bind (SlotKind::Named) or of a loop record's field
// (SlotKind::RecordField). Throws the server's error when there is none.
const db::Value& slotValue(const BindSlot& slot, const db::BindList& binds, const std::vector<LoopFrame>& frames);

}  // namespace dialect
