#include "pricing/worksheet/Worksheet.h"

#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/text/Numbers.h"
#include "platform/text/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace pricing {

namespace {

bool isTextField(WorksheetField f) { return fieldDef(f).type == FieldType::Text; }

// A fixed-point field keeps 4 decimals, rounded as a decimal conversion does.
double toDecimal4(double v) {
    if (!std::isfinite(v))
        return v;
    if (const auto quick = text::roundClearOfHalf(v, 4))
        return *quick;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return std::strtod(buf, nullptr);
}

// At most `length` characters of UTF-8 text.
std::string truncateChars(std::string_view s, int length) {
    int chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) {
            if (chars == length)
                return std::string(s.substr(0, i));
            ++chars;
        }
    }
    return std::string(s);
}

}  // namespace

Worksheet::Worksheet() {
    pool_.emplace_back();   // index 0 stands for null
    for (const FieldDef& d : worksheetFields()) {
        const size_t i = static_cast<size_t>(index(d.field));
        if (d.type == FieldType::Text) {
            slots_[i] = static_cast<int>(texts_.size());
            texts_.emplace_back();
        } else {
            slots_[i] = static_cast<int>(numbers_.size());
            numbers_.emplace_back();
        }
    }
}

Worksheet::~Worksheet() = default;

template <class Fn>
void Worksheet::notify(Fn fn) {
    for (WorksheetObserver* o : std::vector<WorksheetObserver*>(observers_))
        fn(*o);
}

void Worksheet::addObserver(WorksheetObserver* o) { observers_.push_back(o); }

void Worksheet::removeObserver(WorksheetObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void Worksheet::empty() {
    notify([](WorksheetObserver& o) { o.worksheetAboutToReset(); });
    editing_ = false;
    rows_ = 0;
    current_ = -1;
    for (auto& c : numbers_) {
        c.values.clear();
        c.values.shrink_to_fit();
        c.nullBits.clear();
        c.nullBits.shrink_to_fit();
    }
    for (auto& c : texts_) {
        c.clear();
        c.shrink_to_fit();
    }
    poolIndex_.clear();
    pool_.resize(1);
    pool_.shrink_to_fit();
    keyIndex_.clear();
    keyIndexValid_ = false;
    notify([](WorksheetObserver& o) { o.worksheetReset(); });
    notify([](WorksheetObserver& o) { o.worksheetCurrentRowChanged(-1); });
}

void Worksheet::growTo(int rows) {
    for (auto& c : numbers_) {
        c.values.resize(static_cast<size_t>(rows), 0.0);
        c.nullBits.resize((static_cast<size_t>(rows) + 63) / 64, 0);
    }
    for (auto& c : texts_)
        c.resize(static_cast<size_t>(rows), 0);
}

std::uint32_t Worksheet::intern(std::string_view s) {
    // The empty text is null, as the server stores it.
    if (s.empty())
        return 0;
    auto it = poolIndex_.find(s);
    if (it != poolIndex_.end())
        return it->second;
    const auto id = static_cast<std::uint32_t>(pool_.size());
    pool_.emplace_back(s);
    poolIndex_.emplace(pool_.back(), id);
    return id;
}

db::Value Worksheet::convertForField(WorksheetField f, const db::Value& v) const {
    if (v.isNull())
        return v;
    const FieldDef& d = fieldDef(f);
    switch (d.type) {
    case FieldType::Text: {
        std::string s = truncateChars(v.asText(), d.length);
        return s.empty() ? db::Value() : db::Value::text(std::move(s));
    }
    case FieldType::Decimal:
        return db::Value::number(toDecimal4(v.asDouble()));
    case FieldType::Real:
        break;
    }
    return db::Value::number(v.asDouble());
}

void Worksheet::storeValue(int row, WorksheetField f, const db::Value& v) {
    const auto r = static_cast<size_t>(row);
    if (isTextField(f)) {
        texts_[static_cast<size_t>(slot(f))][r] = v.isNull() ? 0 : intern(v.asText());
        return;
    }
    if (f == WorksheetField::SEQUENCIAL_ITEM_PRECO && keyIndexValid_ && !(storedValue(row, f) == v))
        keyIndexValid_ = false;
    NumberColumn& c = numbers_[static_cast<size_t>(slot(f))];
    const std::uint64_t bit = std::uint64_t{1} << (r % 64);
    if (v.isNull()) {
        c.values[r] = 0;
        c.nullBits[r / 64] |= bit;
    } else {
        c.values[r] = v.asDouble();
        c.nullBits[r / 64] &= ~bit;
    }
}

db::Value Worksheet::storedValue(int row, WorksheetField f) const {
    const auto r = static_cast<size_t>(row);
    if (isTextField(f)) {
        const std::uint32_t id = texts_[static_cast<size_t>(slot(f))][r];
        return id == 0 ? db::Value() : db::Value::text(pool_[id]);
    }
    const NumberColumn& c = numbers_[static_cast<size_t>(slot(f))];
    if (c.nullBits[r / 64] & (std::uint64_t{1} << (r % 64)))
        return db::Value();
    return db::Value::number(c.values[r]);
}

void Worksheet::appendFrom(db::Statement& statement) {
    // Column of each field, or -1.
    std::array<int, kWorksheetFieldCount> columnOf;
    columnOf.fill(-1);
    for (int i = 0; i < statement.fieldCount(); ++i)
        if (auto f = fieldByName(statement.columns()[static_cast<size_t>(i)].name))
            if (columnOf[static_cast<size_t>(index(*f))] < 0)
                columnOf[static_cast<size_t>(index(*f))] = i;

    if (editing_)
        post();
    notify([](WorksheetObserver& o) { o.worksheetAboutToReset(); });
    const int first = rows_;
    const long count = statement.recordCount();
    growTo(rows_ + static_cast<int>(count));
    for (long r = 0; r < count; ++r) {
        const auto& values = statement.row(r);
        const int row = first + static_cast<int>(r);
        for (const FieldDef& d : worksheetFields()) {
            const int column = columnOf[static_cast<size_t>(index(d.field))];
            storeValue(row, d.field, column < 0 ? db::Value() : convertForField(d.field, values[static_cast<size_t>(column)]));
        }
    }
    rows_ += static_cast<int>(count);
    if (current_ < 0 && rows_ > 0)
        current_ = 0;
    keyIndexValid_ = false;
    notify([](WorksheetObserver& o) { o.worksheetReset(); });
    notify([this](WorksheetObserver& o) { o.worksheetCurrentRowChanged(current_); });
}

void Worksheet::appendRow(const std::array<db::Value, kWorksheetFieldCount>& values) {
    if (editing_)
        post();
    notify([](WorksheetObserver& o) { o.worksheetAboutToReset(); });
    growTo(rows_ + 1);
    for (const FieldDef& d : worksheetFields())
        storeValue(rows_, d.field, convertForField(d.field, values[static_cast<size_t>(index(d.field))]));
    ++rows_;
    if (current_ < 0)
        current_ = 0;
    keyIndexValid_ = false;
    notify([](WorksheetObserver& o) { o.worksheetReset(); });
    notify([this](WorksheetObserver& o) { o.worksheetCurrentRowChanged(current_); });
}

int Worksheet::checkedCurrent() const {
    if (current_ < 0)
        throw db::DbError("MemPlanilha: operação impossível num conjunto de dados vazio");
    return current_;
}

void Worksheet::setCurrentRow(int row) {
    if (row < 0 || row >= rows_)
        throw std::out_of_range("MemPlanilha: row " + std::to_string(row) + " out of range");
    if (row == current_)
        return;
    if (editing_)
        post();
    current_ = row;
    notify([row](WorksheetObserver& o) { o.worksheetCurrentRowChanged(row); });
}

int Worksheet::findRow(double key) const {
    if (!keyIndexValid_) {
        keyIndex_.clear();
        keyIndex_.reserve(static_cast<size_t>(rows_));
        for (int r = 0; r < rows_; ++r) {
            const db::Value v = storedValue(r, WorksheetField::SEQUENCIAL_ITEM_PRECO);
            if (!v.isNull())
                keyIndex_.emplace(v.asDouble(), r);   // keeps the first row of a key
        }
        keyIndexValid_ = true;
    }
    const auto it = keyIndex_.find(key);
    return it == keyIndex_.end() ? -1 : it->second;
}

bool Worksheet::locate(double key) {
    if (editing_)
        post();
    const int row = findRow(key);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

db::Value Worksheet::value(int row, WorksheetField f) const {
    if (row < 0 || row >= rows_)
        throw std::out_of_range("MemPlanilha: row " + std::to_string(row) + " out of range");
    if (editing_ && row == current_)
        return pending_[static_cast<size_t>(index(f))];
    return storedValue(row, f);
}

bool Worksheet::isNull(int row, WorksheetField f) const { return value(row, f).isNull(); }

double Worksheet::asFloat(int row, WorksheetField f) const {
    const db::Value v = value(row, f);
    return v.isNull() ? 0.0 : v.asDouble();
}

std::optional<double> Worksheet::number(int row, WorksheetField f) const {
    const db::Value v = value(row, f);
    if (v.isNull())
        return std::nullopt;
    return v.asDouble();
}

std::string Worksheet::text(int row, WorksheetField f) const { return value(row, f).asText(); }

void Worksheet::edit() {
    if (editing_)
        return;
    const int row = checkedCurrent();
    for (const FieldDef& d : worksheetFields())
        pending_[static_cast<size_t>(index(d.field))] = storedValue(row, d.field);
    editing_ = true;
}

void Worksheet::setValue(WorksheetField f, const db::Value& v) {
    if (!editing_)
        throw db::DbError("MemPlanilha: o conjunto de dados não está em edição nem em inclusão");
    pending_[static_cast<size_t>(index(f))] = convertForField(f, v);
    const int row = current_;
    notify([row](WorksheetObserver& o) { o.worksheetRowChanged(row); });
}

void Worksheet::setNumber(WorksheetField f, std::optional<double> v) {
    setValue(f, v ? db::Value::number(*v) : db::Value());
}

void Worksheet::setText(WorksheetField f, std::string_view v) { setValue(f, db::Value::text(std::string(v))); }

void Worksheet::post() {
    if (!editing_)
        return;
    if (beforePost_)
        beforePost_();
    const int row = current_;
    for (const FieldDef& d : worksheetFields())
        storeValue(row, d.field, pending_[static_cast<size_t>(index(d.field))]);
    editing_ = false;
    notify([row](WorksheetObserver& o) { o.worksheetRowChanged(row); });
}

void Worksheet::cancel() {
    if (!editing_)
        return;
    editing_ = false;
    const int row = current_;
    notify([row](WorksheetObserver& o) { o.worksheetRowChanged(row); });
}

std::size_t Worksheet::memoryBytes() const {
    std::size_t bytes = sizeof(*this);
    for (const auto& c : numbers_)
        bytes += c.values.capacity() * sizeof(double) + c.nullBits.capacity() * sizeof(std::uint64_t);
    for (const auto& c : texts_)
        bytes += c.capacity() * sizeof(std::uint32_t);
    for (const auto& s : pool_)
        bytes += sizeof(std::string) + (s.capacity() > 15 ? s.capacity() + 1 : 0);
    // The pool's index: a node per text holding its own copy.
    bytes += poolIndex_.size() * (sizeof(std::string_view) + sizeof(std::uint32_t) + 2 * sizeof(void*));
    bytes += poolIndex_.bucket_count() * sizeof(void*);
    bytes += keyIndex_.size() * (sizeof(double) + sizeof(int) + 2 * sizeof(void*)) + keyIndex_.bucket_count() * sizeof(void*);
    return bytes;
}

}  // namespace pricing
