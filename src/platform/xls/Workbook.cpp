#include "platform/xls/Workbook.h"

#include "platform/text/Numbers.h"
#include "platform/xls/CompoundFile.h"
#include "platform/xls/Utf16.h"
#include "platform/xls/WorkbookData.h"

#include <algorithm>
#include <cmath>

namespace xls {

namespace detail {

namespace {

// Cell styles are XF records 16 and up; the index has 12 bits and 0xFFF
// means "none".
constexpr std::size_t kMaxStyles = 0xFFF - 16;

}  // namespace

std::uint32_t SharedStrings::add(std::string_view utf8) {
    const auto found = indexOfUtf8.find(utf8);
    if (found != indexOfUtf8.end())
        return found->second;
    std::u16string text = utf8ToUtf16(utf8);
    if (text.size() > kMaxTextLength)
        throw XlsError("A text of " + std::to_string(text.size()) +
                       " characters does not fit in a cell; the most is 32,767");
    const auto index = static_cast<std::uint32_t>(strings.size());
    strings.push_back(std::move(text));
    indexOfUtf8.emplace(std::string(utf8), index);
    return index;
}

StyleId WorkbookTables::addStyle(const Style& style) {
    const auto found = std::find(styles.begin(), styles.end(), style);
    if (found != styles.end())
        return StyleId{static_cast<std::uint16_t>(found - styles.begin())};
    if (styles.size() >= kMaxStyles)
        throw XlsError("A workbook can have at most " + std::to_string(kMaxStyles) + " cell styles");
    if (style.fontColor)
        palette.indexOf(*style.fontColor);
    if (style.fillColor)
        palette.indexOf(*style.fillColor);
    styles.push_back(style);
    return StyleId{static_cast<std::uint16_t>(styles.size() - 1)};
}

}  // namespace detail

namespace {

void checkRow(int row) {
    if (row < 0 || row >= kMaxRows)
        throw XlsError("Row " + std::to_string(static_cast<long long>(row) + 1) +
                       " is beyond the 65,536 rows that an Excel 97-2003 sheet can hold");
}

void checkColumn(int column) {
    if (column < 0 || column >= kMaxColumns)
        throw XlsError("Column " + std::to_string(static_cast<long long>(column) + 1) +
                       " is beyond the 256 columns that an Excel 97-2003 sheet can hold");
}

// The cell at (row, column), created if absent. Rows are usually filled left
// to right, so appending is the common path.
detail::Cell& cellAt(detail::SheetData& sheet, int row, int column) {
    checkRow(row);
    checkColumn(column);
    if (static_cast<std::size_t>(row) >= sheet.rows.size())
        sheet.rows.resize(row + 1);
    auto& cells = sheet.rows[row].cells;
    sheet.columnCount = std::max(sheet.columnCount, column + 1);
    const auto col = static_cast<std::uint16_t>(column);
    if (cells.empty() || cells.back().column < col) {
        cells.emplace_back().column = col;
        return cells.back();
    }
    auto at = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const detail::Cell& c, std::uint16_t k) { return c.column < k; });
    if (at == cells.end() || at->column != col) {
        at = cells.insert(at, detail::Cell{});
        at->column = col;
    }
    return *at;
}

void checkStyle(const detail::WorkbookTables& tables, StyleId style) {
    if (style.index >= tables.styles.size())
        throw XlsError("Unknown cell style " + std::to_string(style.index));
}

bool validSheetName(const std::string& name) {
    const std::u16string units = detail::utf8ToUtf16(name);
    if (units.empty() || units.size() > 31)
        return false;
    return units.find_first_of(u"[]:*?/\\") == std::u16string::npos;
}

}  // namespace

Sheet::Sheet(std::string name, detail::WorkbookTables& tables)
    : data_(std::make_unique<detail::SheetData>()), tables_(&tables) {
    data_->name = std::move(name);
}

Sheet::~Sheet() = default;

const std::string& Sheet::name() const { return data_->name; }

void Sheet::setNumber(int row, int column, double value, StyleId style) {
    checkStyle(*tables_, style);
    detail::Cell& cell = cellAt(*data_, row, column);
    cell.style = style.index;
    if (std::isfinite(value)) {
        cell.kind = detail::CellKind::Number;
        cell.number = value;
    } else {
        // The format has no infinities nor NaN; the cell shows #NUM! as a
        // spreadsheet would for such a result.
        cell.kind = detail::CellKind::Error;
        cell.error = detail::kErrorNum;
    }
}

void Sheet::setText(int row, int column, std::string_view utf8, StyleId style) {
    checkStyle(*tables_, style);
    checkRow(row);
    checkColumn(column);
    const std::uint32_t index = tables_->strings.add(utf8);
    detail::Cell& cell = cellAt(*data_, row, column);
    cell.style = style.index;
    cell.kind = detail::CellKind::Text;
    cell.sharedString = index;
}

void Sheet::setBoolean(int row, int column, bool value, StyleId style) {
    checkStyle(*tables_, style);
    detail::Cell& cell = cellAt(*data_, row, column);
    cell.style = style.index;
    cell.kind = detail::CellKind::Boolean;
    cell.boolean = value;
}

void Sheet::setDate(int row, int column, double days, StyleId style) {
    checkStyle(*tables_, style);
    if (tables_->styles[style.index].numberFormat.empty()) {
        Style dated = tables_->styles[style.index];
        dated.numberFormat = "dd/mm/yyyy";
        style = tables_->addStyle(dated);
    }
    setNumber(row, column, days, style);
}

void Sheet::setBlank(int row, int column, StyleId style) {
    checkStyle(*tables_, style);
    detail::Cell& cell = cellAt(*data_, row, column);
    cell.style = style.index;
    cell.kind = detail::CellKind::Blank;
}

void Sheet::setColumnWidth(int column, double characters) {
    checkColumn(column);
    if (!(characters >= 0 && characters <= kMaxColumnWidth))
        throw XlsError("Column width " + std::to_string(characters) + " is outside 0 to 255 characters");
    data_->widths[static_cast<std::uint8_t>(column)] = static_cast<std::uint16_t>(std::lround(characters * 256));
}

void Sheet::setRowOutlineLevel(int row, int level) {
    checkRow(row);
    if (level < 0 || level > kMaxOutlineLevel)
        throw XlsError("Outline level " + std::to_string(level) + " is outside 0 to 7");
    if (static_cast<std::size_t>(row) >= data_->rows.size())
        data_->rows.resize(row + 1);
    data_->rows[row].outlineLevel = static_cast<std::uint8_t>(level);
}

void Sheet::mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    checkRow(firstRow);
    checkRow(lastRow);
    checkColumn(firstColumn);
    checkColumn(lastColumn);
    if (firstRow > lastRow || firstColumn > lastColumn)
        throw XlsError("A merged range must run from its first to its last cell");
    for (const auto& m : data_->merges) {
        const bool apart = lastRow < m.firstRow || firstRow > m.lastRow || lastColumn < m.firstColumn ||
                           firstColumn > m.lastColumn;
        if (!apart)
            throw XlsError("Merged ranges must not overlap");
    }
    data_->merges.push_back({static_cast<std::uint16_t>(firstRow), static_cast<std::uint16_t>(lastRow),
                             static_cast<std::uint8_t>(firstColumn), static_cast<std::uint8_t>(lastColumn)});
}

int Sheet::rowCount() const {
    for (auto r = data_->rows.size(); r > 0; --r)
        if (!data_->rows[r - 1].cells.empty())
            return static_cast<int>(r);
    return 0;
}

int Sheet::columnCount() const { return data_->columnCount; }

Workbook::Workbook() : tables_(std::make_unique<detail::WorkbookTables>()) {}
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

StyleId Workbook::addStyle(const Style& style) { return tables_->addStyle(style); }

const Style& Workbook::style(StyleId id) const {
    checkStyle(*tables_, id);
    return tables_->styles[id.index];
}

Sheet& Workbook::addSheet(const std::string& name) {
    if (!validSheetName(name))
        throw XlsError("Invalid sheet name '" + name + "': 1 to 31 characters, none of []:*?/\\");
    // Sheet names are unique regardless of letter case.
    for (const auto& s : sheets_)
        if (text::upper(s->name()) == text::upper(name))
            throw XlsError("The workbook already has a sheet named '" + name + "'");
    sheets_.push_back(std::unique_ptr<Sheet>(new Sheet(name, *tables_)));
    return *sheets_.back();
}

std::vector<std::uint8_t> Workbook::workbookStream() const {
    if (sheets_.empty())
        throw XlsError("A workbook needs at least one sheet");
    std::vector<const detail::SheetData*> sheets;
    for (const auto& s : sheets_)
        sheets.push_back(s->data_.get());
    return detail::buildWorkbookStream(*tables_, sheets);
}

void Workbook::save(const std::string& path) const {
    detail::writeCompoundFile(path, "Workbook", workbookStream());
}

}  // namespace xls
