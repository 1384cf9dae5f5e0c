#pragma once
// MemPlanilha: the pricing worksheet, a local table with the 38 fields of
// WorksheetFields.h and one row per price item of the reference table.
//
// It behaves like the framework's memory table the screen was built on: a
// current row, Edit / set fields / Post with a before-post hook, and moving
// to another row posts a pending edit. Rows are only appended by the load and
// never inserted or deleted one by one.
//
// Storage is by column: doubles with a null bit for numbers, indexes into one
// pool of interned strings for texts, so a worksheet of 100,000 rows stays
// at a few tens of megabytes.
#include "platform/db/Value.h"
#include "pricing/worksheet/WorksheetFields.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace db {
class Statement;
}

namespace pricing {

// Told about every change; the grid's item model listens here.
class WorksheetObserver {
public:
    virtual ~WorksheetObserver() = default;
    virtual void worksheetAboutToReset() {}
    virtual void worksheetReset() {}
    // A stored row changed (post), or the row in edit changed a field.
    virtual void worksheetRowChanged(int /*row*/) {}
    virtual void worksheetCurrentRowChanged(int /*row*/) {}
};

class Worksheet {
public:
    Worksheet();
    ~Worksheet();
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    int rowCount() const { return rows_; }
    bool isEmpty() const { return rows_ == 0; }

    // Removes every row (a pending edit is dropped), keeping the fields.
    void empty();
    // Appends every row of an open statement, from its first row, in its
    // order. Each field takes the column of the same name (without regard to
    // case); columns without a field are dropped; a field without a column is
    // null. The first appended row becomes current when the worksheet was
    // empty.
    void appendFrom(db::Statement& statement);
    // Appends one row of values in field order (tests, tools).
    void appendRow(const std::array<db::Value, kWorksheetFieldCount>& values);

    // ---- current row ------------------------------------------------------
    int currentRow() const { return current_; }      // -1 when empty
    // Makes `row` current; a pending edit of another row is posted first.
    void setCurrentRow(int row);
    // Makes the first row with this SEQUENCIAL_ITEM_PRECO current (posting
    // a pending edit first); false, and the current row unchanged, when
    // there is none.
    bool locate(double sequencialItemPreco);
    // The first row with this key, or -1. Does not move the current row.
    int findRow(double sequencialItemPreco) const;

    // ---- reading ------------------------------------------------------------
    // Any row; the row in edit reads its pending values.
    bool isNull(int row, WorksheetField f) const;
    double asFloat(int row, WorksheetField f) const;           // null reads 0
    std::optional<double> number(int row, WorksheetField f) const;
    std::string text(int row, WorksheetField f) const;          // a number in the locale's format; null reads ""
    db::Value value(int row, WorksheetField f) const;

    // The current row.
    bool isNull(WorksheetField f) const { return isNull(checkedCurrent(), f); }
    double asFloat(WorksheetField f) const { return asFloat(checkedCurrent(), f); }
    std::optional<double> number(WorksheetField f) const { return number(checkedCurrent(), f); }
    std::string text(WorksheetField f) const { return text(checkedCurrent(), f); }
    db::Value value(WorksheetField f) const { return value(checkedCurrent(), f); }

    // ---- editing ------------------------------------------------------------
    bool editing() const { return editing_; }
    // Puts the current row in edit (nothing when it already is).
    void edit();
    // Set a field of the row in edit. A Real field takes numbers (text is
    // read as a number); a Decimal field keeps 4 decimals; a Text field keeps
    // at most its length in characters. Throws when no row is in edit.
    void setValue(WorksheetField f, const db::Value& v);
    void setFloat(WorksheetField f, double v) { setValue(f, db::Value::number(v)); }
    void setNumber(WorksheetField f, std::optional<double> v);
    void setText(WorksheetField f, std::string_view v);
    void setNull(WorksheetField f) { setValue(f, db::Value()); }
    // Runs the before-post hook on the row in edit, then stores it. When the
    // hook throws, the row stays in edit and nothing is stored.
    void post();
    // Drops the pending values.
    void cancel();
    // Runs before every post while the row is still in edit (reads and
    // writes of the current row see the pending values).
    void setBeforePost(std::function<void()> hook) { beforePost_ = std::move(hook); }

    void addObserver(WorksheetObserver* o);
    void removeObserver(WorksheetObserver* o);

    // Bytes held by the rows (columns, null bits, string pool); for the
    // benchmark's memory report.
    std::size_t memoryBytes() const;

private:
    struct NumberColumn {
        std::vector<double> values;
        std::vector<std::uint64_t> nullBits;
    };
    struct StoredRow;

    int checkedCurrent() const;
    int slot(WorksheetField f) const { return slots_[static_cast<size_t>(index(f))]; }
    db::Value storedValue(int row, WorksheetField f) const;
    void storeValue(int row, WorksheetField f, const db::Value& v);
    db::Value convertForField(WorksheetField f, const db::Value& v) const;
    std::uint32_t intern(std::string_view s);
    void growTo(int rows);
    template <class Fn> void notify(Fn fn);

    int rows_ = 0;
    int current_ = -1;
    bool editing_ = false;
    std::array<db::Value, kWorksheetFieldCount> pending_;

    // Per field: its position in numbers_ or texts_.
    std::array<int, kWorksheetFieldCount> slots_{};
    std::vector<NumberColumn> numbers_;
    std::vector<std::vector<std::uint32_t>> texts_;   // 0 = null
    std::deque<std::string> pool_;                    // pool_[0] unused; addresses stay put
    std::unordered_map<std::string_view, std::uint32_t> poolIndex_;

    // SEQUENCIAL_ITEM_PRECO -> first row, built on first search.
    mutable std::unordered_map<double, int> keyIndex_;
    mutable bool keyIndexValid_ = false;

    std::function<void()> beforePost_;
    std::vector<WorksheetObserver*> observers_;
};

}  // namespace pricing
