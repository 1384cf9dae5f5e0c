#include "platform/formula/Workbook.h"

#include "platform/formula/Lexer.h"
#include "platform/text/Numbers.h"

#include <strings.h>

namespace formula {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The one token of `text`, or a token of kind End when there is not exactly one.
Token soleToken(std::string_view text) {
    try {
        Lexer lexer(text);
        Token t = lexer.next();
        if (lexer.next().kind != TokenKind::End)
            return Token{};
        return t;
    } catch (const SyntaxError&) {
        return Token{};
    }
}

std::string columnLetters(int column) {
    std::string s;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

// Formula texts kept compiled; past this many the cache starts over.
constexpr size_t cacheLimit = 1024;
// Formula cells reading formula cells this deep are refused, so that a long
// chain cannot exhaust the stack.
constexpr int deepestChain = 256;

const Value& emptyValue() {
    static const Value v;
    return v;
}

}  // namespace

Workbook::Workbook() : sheets_{"Sheet1"} {}

const std::string& Workbook::sheetName(int sheet) const {
    if (sheet < 0 || sheet >= sheetCount())
        throw WorkbookError("Worksheet index " + std::to_string(sheet) + " out of range");
    return sheets_[sheet];
}

std::uint64_t Workbook::key(CellAddress c) {
    return (static_cast<std::uint64_t>(c.sheet) << 40) | (static_cast<std::uint64_t>(c.row) << 16) |
           static_cast<std::uint64_t>(c.column);
}

CellAddress Workbook::checkedAddress(CellAddress c) const {
    sheetName(c.sheet);
    if (c.column < 0 || c.column >= 16384 || c.row < 1 || c.row > 1048576)
        throw WorkbookError("Cell column " + std::to_string(c.column) + ", row " + std::to_string(c.row) +
                            " is outside the worksheet");
    return c;
}

void Workbook::clearSheet(int sheet) {
    sheetName(sheet);
    std::erase_if(cells_, [&](const auto& entry) { return static_cast<int>(entry.first >> 40) == sheet; });
    dirty_ = true;
}

int Workbook::findName(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (sameName(names_[i].name, name))
            return static_cast<int>(i);
    return -1;
}

int Workbook::addName(const std::string& name, const std::string& reference) {
    if (soleToken(name).kind != TokenKind::Name)
        throw WorkbookError("'" + name + "' is not a valid name");
    if (findName(name) >= 0)
        throw WorkbookError("Name '" + name + "' is already defined");
    const Token ref = soleToken(reference);
    if (ref.kind != TokenKind::Cell)
        throw WorkbookError("'" + reference + "' is not a valid cell reference");
    CellAddress cell{0, ref.column, ref.row};
    if (!ref.text.empty()) {
        cell.sheet = -1;
        for (int i = 0; i < sheetCount(); ++i)
            if (sameName(sheets_[i], ref.text))
                cell.sheet = i;
        if (cell.sheet < 0)
            throw WorkbookError("Worksheet '" + ref.text + "' does not exist");
    }
    names_.push_back({name, reference, cell});
    dirty_ = true;
    return static_cast<int>(names_.size() - 1);
}

const std::string& Workbook::nameReference(int index) const { return names_.at(index).reference; }
CellAddress Workbook::nameCell(int index) const { return names_.at(index).cell; }

const Workbook::Name& Workbook::requireName(std::string_view name) const {
    const int i = findName(name);
    if (i < 0)
        throw WorkbookError("Name '" + std::string(name) + "' is not defined");
    return names_[i];
}

void Workbook::setCellText(CellAddress cell, std::string text) {
    Cell& c = cells_[key(checkedAddress(cell))];
    c.content = Cell::Content::Constant;
    c.value = Value::text(std::move(text));
    c.formula = Formula();
    dirty_ = true;
}

void Workbook::setCellFontColor(CellAddress cell, std::uint32_t rgb) {
    cells_[key(checkedAddress(cell))].fontColor = rgb;
}

std::optional<std::uint32_t> Workbook::cellFontColor(CellAddress cell) const {
    auto it = cells_.find(key(cell));
    return it == cells_.end() ? std::nullopt : it->second.fontColor;
}

Value Workbook::cellValue(CellAddress cell) const {
    auto it = cells_.find(key(cell));
    return it == cells_.end() ? Value() : it->second.value;
}

std::string Workbook::cellFormula(CellAddress cell) const {
    auto it = cells_.find(key(cell));
    if (it == cells_.end() || it->second.content != Cell::Content::Formula)
        return {};
    return it->second.formula.text();
}

void Workbook::setNameValue(std::string_view name, double value) {
    Cell& c = cells_[key(requireName(name).cell)];
    c.content = Cell::Content::Constant;
    c.value = Value::number(value);
    c.formula = Formula();
    dirty_ = true;
}

Formula Workbook::compiled(std::string_view text) {
    std::string k(text);
    auto it = cache_.find(k);
    if (it == cache_.end()) {
        if (cache_.size() >= cacheLimit)
            cache_.clear();
        CachedFormula entry;
        ++statistics_.compilations;
        try {
            entry.formula = Formula::compile(text);
        } catch (const SyntaxError& e) {
            entry.error = e.detail();
            entry.errorPosition = e.position();
        }
        it = cache_.emplace(std::move(k), std::move(entry)).first;
    }
    if (!it->second.formula.valid()) {
        throw SyntaxError(it->second.error, it->second.errorPosition);
    }
    return it->second.formula;
}

void Workbook::setNameFormula(std::string_view name, std::string_view formulaText) {
    const Name& n = requireName(name);
    Formula f = compiled(formulaText);   // throws before the cell changes
    Cell& c = cells_[key(n.cell)];
    c.content = Cell::Content::Formula;
    c.formula = std::move(f);
    c.value = Value();
    c.pass = 0;
    dirty_ = true;
}

Value Workbook::referenceValue(const Reference& r, int sheet, int depth) {
    CellAddress address;
    if (r.isCell()) {
        address = {sheet, r.column, r.row};
        if (!r.sheet.empty()) {
            address.sheet = -1;
            for (int i = 0; i < sheetCount(); ++i)
                if (sameName(sheets_[i], r.sheet))
                    address.sheet = i;
            if (address.sheet < 0)
                return Value::error(ErrorCode::Name);
        }
    } else {
        const int i = findName(r.name);
        if (i < 0)
            return Value::error(ErrorCode::Name);
        address = names_[i].cell;
    }
    auto it = cells_.find(key(address));
    if (it == cells_.end())
        return Value();
    return calculate(it->second, address.sheet, depth + 1);
}

const Value& Workbook::calculate(Cell& cell, int sheet, int depth) {
    if (cell.content != Cell::Content::Formula || cell.pass == pass_)
        return cell.value;
    if (cell.evaluating || depth > deepestChain) {
        // The cell reads itself, directly or through others.
        cell.circular = true;
        static const Value circularError = Value::error(ErrorCode::Value);
        return circularError;
    }
    cell.evaluating = true;
    cell.circular = false;
    const auto& refs = cell.formula.references();
    std::vector<Value> inputs;
    inputs.reserve(refs.size());
    for (const Reference& r : refs)
        inputs.push_back(referenceValue(r, sheet, depth));
    Value result = cell.formula.evaluate(inputs);
    ++statistics_.formulaEvaluations;
    cell.evaluating = false;
    cell.value = cell.circular ? Value::error(ErrorCode::Value) : std::move(result);
    cell.pass = pass_;
    return cell.value;
}

void Workbook::recalculate() {
    if (!dirty_)
        return;
    ++pass_;
    ++statistics_.calculations;
    for (auto& [k, cell] : cells_)
        calculate(cell, static_cast<int>(k >> 40), 0);
    dirty_ = false;
}

Value Workbook::nameValue(std::string_view name) {
    const Name& n = requireName(name);
    recalculate();
    auto it = cells_.find(key(n.cell));
    return it == cells_.end() ? emptyValue() : it->second.value;
}

std::string Workbook::describeCell(const Name& n) const {
    return "Cell " + sheets_[n.cell.sheet] + "!" + columnLetters(n.cell.column) + std::to_string(n.cell.row) + " (" +
           n.name + ")";
}

double Workbook::nameAsNumber(std::string_view name) {
    const Name& n = requireName(name);
    const Value v = nameValue(name);
    switch (v.kind()) {
    case Value::Kind::Number: return v.asNumber();
    case Value::Kind::Text: return text::parseNumber(v.asText()).value_or(0);
    case Value::Kind::Empty: throw WorkbookError(describeCell(n) + " is empty");
    case Value::Kind::Boolean:
        throw WorkbookError(describeCell(n) + " holds the truth value " + (v.asBoolean() ? "TRUE" : "FALSE") +
                            ", not a number");
    case Value::Kind::Error: {
        auto it = cells_.find(key(n.cell));
        if (it != cells_.end() && it->second.circular)
            throw WorkbookError(describeCell(n) + ": circular reference");
        throw WorkbookError(describeCell(n) + " holds the error " + errorText(v.asError()));
    }
    }
    return 0;
}

}  // namespace formula
