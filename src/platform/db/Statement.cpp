#include "platform/db/Statement.h"

#include "platform/db/DbError.h"
#include "platform/text/Lines.h"

#include <cmath>
#include <strings.h>

namespace db {

const Value& Field::value() const { return statement_.valueAt(index_); }
const ColumnInfo& Field::info() const { return statement_.columns()[index_]; }

void Param::setDate(double days) { value_ = Value::dateTime(std::floor(days)); }

Statement::Statement(Connection& connection) : connection_(connection) {}
Statement::~Statement() = default;

void Statement::setText(std::string text) {
    close();
    lines_.clear();
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines_.push_back(text.substr(start));
            break;
        }
        size_t end = nl;
        if (end > start && text[end - 1] == '\r')
            --end;
        lines_.push_back(text.substr(start, end - start));
        start = nl + 1;
    }
}

void Statement::addLine(const std::string& line) {
    close();
    lines_.push_back(line);
}

void Statement::clearText() {
    close();
    lines_.clear();
}

void Statement::setLines(const std::vector<std::string>& lines) {
    close();
    lines_ = lines;
}

std::string Statement::text() const { return text::joinLines(lines_); }

Param& Statement::paramByName(const std::string& rawName) {
    const std::string name = !rawName.empty() && rawName[0] == ':' ? rawName.substr(1) : rawName;
    for (auto& p : params_)
        if (strcasecmp(p.name().c_str(), name.c_str()) == 0)
            return p;
    params_.emplace_back(name);
    return params_.back();
}

BindList Statement::binds() const {
    BindList b;
    b.reserve(params_.size());
    for (const auto& p : params_)
        b.emplace_back(p.name(), p.value());
    return b;
}

void Statement::open() { run(true); }
void Statement::execSQL() { run(false); }

void Statement::close() {
    active_ = false;
    columns_.clear();
    rows_.clear();
    position_ = 0;
}

void Statement::run(bool query) {
    close();
    rowsAffected_ = 0;
    auto cursor = connection_.session().run(text(), binds(), &rowsAffected_);
    if (!query)
        return;
    columns_ = cursor->columns();
    std::vector<FieldType> delivered;
    for (auto& c : columns_) {
        c.type = Connection::mappedType(c);
        delivered.push_back(c.type);
    }
    std::vector<Value> row;
    while (cursor->fetch(row)) {
        for (size_t i = 0; i < row.size() && i < delivered.size(); ++i) {
            Value& v = row[i];
            if (v.isNull())
                continue;
            switch (delivered[i]) {
            case FieldType::SByte:
            case FieldType::Int16:
            case FieldType::Int32:
            case FieldType::Int64:
                if (v.kind() != ValueKind::Integer)
                    v = Value::integer(v.asInteger());
                break;
            case FieldType::Double:
            case FieldType::Bcd:
            case FieldType::FmtBcd:
                if (v.kind() != ValueKind::Double)
                    v = Value::number(v.asDouble());
                break;
            case FieldType::Date:
            case FieldType::DateTime:
            case FieldType::DateTimeStamp:
                if (v.kind() != ValueKind::DateTime)
                    v = Value::dateTime(v.asDateTime());
                break;
            default:
                break;
            }
        }
        rows_.push_back(std::move(row));
        row = {};
    }
    active_ = true;
    position_ = 0;
}

int Statement::fieldIndex(const std::string& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (strcasecmp(columns_[i].name.c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

Field Statement::fieldByName(const std::string& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError("Campo '" + name + "' não encontrado");
    return Field(*this, i);
}

Field Statement::field(int index) const {
    if (index < 0 || index >= fieldCount())
        throw DbError("Índice de campo fora dos limites");
    return Field(*this, index);
}

const Value& Statement::valueAt(int column) const {
    static const Value null;
    if (!active_ || eof())
        return null;  // an empty result reads as null, as on an empty dataset
    return rows_[position_][column];
}

}  // namespace db
