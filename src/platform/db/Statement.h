#pragma once
// A statement on a connection: text lines, parameters bound by name (never
// spliced into the text), Open for queries, ExecSQL for everything else,
// walking the rows and reading columns by name or position. The rows of an
// open statement are held in memory, as the framework's dataset does.
// A Statement is its own RAII guard: a temporary statement is simply a local.
#include "platform/db/Connection.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace db {

class Statement;

// One column of the current row.
class Field {
public:
    Field(const Statement& s, int index) : statement_(s), index_(index) {}
    const Value& value() const;
    bool isNull() const { return value().isNull(); }
    std::string asString() const { return value().asText(); }
    std::int64_t asInteger() const { return value().asInteger(); }
    double asFloat() const { return value().asDouble(); }
    double asDateTime() const { return value().asDateTime(); }
    const ColumnInfo& info() const;
private:
    const Statement& statement_;
    int index_;
};

class Param {
public:
    explicit Param(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    void setFloat(double v) { value_ = Value::number(v); }
    void setInteger(std::int64_t v) { value_ = Value::integer(v); }
    void setString(std::string v) { value_ = Value::text(std::move(v)); }
    void setDate(double days);            // time part cut off
    void setDateTime(double days) { value_ = Value::dateTime(days); }
    void setValue(Value v) { value_ = std::move(v); }
    void clear() { value_ = Value(); }
    const Value& value() const { return value_; }
private:
    std::string name_;
    Value value_;
};

class Statement {
public:
    explicit Statement(Connection& connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Text. Lines are joined with line breaks.
    void setText(std::string text);
    void addLine(const std::string& line);
    void clearText();
    // Replaces the text by these lines.
    void setLines(const std::vector<std::string>& lines);
    std::string text() const;
    const std::vector<std::string>& lines() const { return lines_; }

    // Parameters, created on first use; names without ':' and without regard to case.
    Param& paramByName(const std::string& name);

    void open();      // a query; positioned on the first row
    void execSQL();   // anything else; rows affected in rowsAffected()
    void close();
    bool active() const { return active_; }
    std::int64_t rowsAffected() const { return rowsAffected_; }

    // Walking the rows.
    bool isEmpty() const { return rows_.empty(); }
    bool eof() const { return position_ >= static_cast<long>(rows_.size()); }
    void first() { position_ = 0; }
    void next() { if (!eof()) ++position_; }
    void last() { position_ = rows_.empty() ? 0 : static_cast<long>(rows_.size()) - 1; }
    long recordCount() const { return static_cast<long>(rows_.size()); }
    long position() const { return position_; }
    void moveTo(long row) { position_ = row; }

    // Columns. fieldByName throws DbError "Field 'X' not found".
    int fieldCount() const { return static_cast<int>(columns_.size()); }
    int fieldIndex(const std::string& name) const;   // -1 when absent
    Field fieldByName(const std::string& name) const;
    Field field(int index) const;
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    const std::vector<Value>& row(long index) const { return rows_[index]; }
    const Value& valueAt(int column) const;   // current row

private:
    void run(bool query);
    BindList binds() const;

    Connection& connection_;
    std::vector<std::string> lines_;
    std::vector<Param> params_;
    std::vector<ColumnInfo> columns_;
    std::vector<std::vector<Value>> rows_;
    long position_ = 0;
    bool active_ = false;
    std::int64_t rowsAffected_ = 0;
};

}  // namespace db
