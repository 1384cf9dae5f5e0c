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
        throw WorkbookError("Planilha de índice " + std::to_string(sheet) + " inexistente");
    return sheets_[sheet];
}

std::uint64_t Workbook::key(CellAddress c) {
    return (static_cast<std::uint64_t>(c.sheet) << 40) | (static_cast<std::uint64_t>(c.row) << 16) |
           static_cast<std::uint64_t>(c.column);
}

CellAddress Workbook::checkedAddress(CellAddress c) const {
    sheetName(c.sheet);
    if (c.column < 0 || c.column >= 16384 || c.row < 1 || c.row > 1048576)
        throw WorkbookError("Célula da coluna " + std::to_string(c.column) + ", linha " + std::to_string(c.row) +
                            " fora da planilha");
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
        throw WorkbookError("'" + name + "' não é um nome válido");
    if (findName(name) >= 0)
        throw WorkbookError("O nome '" + name + "' já está definido");
    const Token ref = soleToken(reference);
    if (ref.kind != TokenKind::Cell)
        throw WorkbookError("'" + reference + "' não é uma referência de célula válida");
    CellAddress cell{0, ref.column, ref.row};
    if (!ref.text.empty()) {
        cell.sheet = -1;
        for (int i = 0; i < sheetCount(); ++i)
            if (sameName(sheets_[i], ref.text))
                cell.sheet = i;
        if (cell.sheet < 0)
            throw WorkbookError("A planilha '" + ref.text + "' não existe");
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
        throw WorkbookError("O nome '" + std::string(name) + "' não está definido");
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

// What a #NAME? in the formula of `cell` comes from: the names it reads that
// the workbook does not define, and the functions the engine does not know,
// looked for also in the formulas of the cells it reads.
void Workbook::unknownNames(const Cell& cell, std::vector<std::string>& names, std::vector<std::string>& functions,
                            int depth) const {
    if (cell.content != Cell::Content::Formula || depth > deepestChain)
        return;
    auto addOnce = [](std::vector<std::string>& list, const std::string& n) {
        for (const std::string& known : list)
            if (sameName(known, n))
                return;
        list.push_back(n);
    };
    for (const std::string& f : cell.formula.unknownFunctions())
        addOnce(functions, f);
    for (const Reference& r : cell.formula.references()) {
        if (r.isCell())
            continue;
        const int i = findName(r.name);
        if (i < 0) {
            addOnce(names, r.name);
            continue;
        }
        auto it = cells_.find(key(names_[i].cell));
        if (it != cells_.end() && it->second.value.isError() && it->second.value.asError() == ErrorCode::Name)
            unknownNames(it->second, names, functions, depth + 1);
    }
}

namespace {

std::string joined(const std::vector<std::string>& list) {
    std::string s;
    for (const std::string& item : list)
        s += (s.empty() ? "" : ", ") + item;
    return s;
}

const char* errorMeaning(ErrorCode code) {
    switch (code) {
    case ErrorCode::Div0: return "divisão por zero";
    case ErrorCode::Value: return "valor de tipo inadequado";
    case ErrorCode::Name: return "nome desconhecido";
    case ErrorCode::Num: return "número inválido";
    case ErrorCode::NA: return "valor não disponível";
    }
    return "";
}

}  // namespace

double Workbook::nameAsNumber(std::string_view name) {
    const Name& n = requireName(name);
    const Value v = nameValue(name);
    // The user reads these: they name what is wrong in the formula, never a
    // worksheet or a cell, which the user never sees.
    switch (v.kind()) {
    case Value::Kind::Number: return v.asNumber();
    case Value::Kind::Text: return text::parseNumber(v.asText()).value_or(0);
    case Value::Kind::Empty: throw WorkbookError("'" + n.name + "' não tem fórmula nem valor");
    case Value::Kind::Boolean:
        throw WorkbookError("O resultado da fórmula é o valor lógico " +
                            std::string(v.asBoolean() ? "VERDADEIRO" : "FALSO") + ", não um número");
    case Value::Kind::Error: {
        auto it = cells_.find(key(n.cell));
        if (it != cells_.end() && it->second.circular)
            throw WorkbookError("A fórmula depende do próprio resultado (referência circular)");
        if (v.asError() == ErrorCode::Name && it != cells_.end()) {
            std::vector<std::string> names, functions;
            unknownNames(it->second, names, functions, 0);
            std::string message;
            if (!names.empty())
                message = (names.size() == 1 ? "Nome desconhecido na fórmula: " : "Nomes desconhecidos na fórmula: ") +
                          joined(names);
            if (!functions.empty())
                message += (message.empty() ? "" : "; ") +
                           std::string(functions.size() == 1 ? "Função desconhecida na fórmula: "
                                                             : "Funções desconhecidas na fórmula: ") +
                           joined(functions);
            if (!message.empty())
                throw WorkbookError(message);
        }
        throw WorkbookError("A fórmula resulta no erro " + std::string(errorText(v.asError())) + " (" +
                            errorMeaning(v.asError()) + ")");
    }
    }
    return 0;
}

}  // namespace formula
