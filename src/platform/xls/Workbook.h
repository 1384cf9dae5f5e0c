#pragma once
// An Excel 97-2003 workbook built in memory and saved as one .xls file:
// sheets of cells (numbers, texts, booleans, dates), cell styles (bold or
// coloured font, fill colour, number format, horizontal alignment), column
// widths, merged ranges and row outline levels.
//
// The format's limits are checked as cells are set, so a sheet that cannot
// be written is refused before anything reaches the disk; save() replaces
// the target only once the whole new file is on disk.
#include "platform/xls/XlsError.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

// Limits of one sheet of the format.
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;
inline constexpr int kMaxOutlineLevel = 7;
inline constexpr std::size_t kMaxTextLength = 32767;   // UTF-16 code units per cell
inline constexpr double kMaxColumnWidth = 255;         // characters

struct Color {
    std::uint8_t red = 0, green = 0, blue = 0;

    static constexpr Color rgb(std::uint32_t rrggbb) {
        return {static_cast<std::uint8_t>(rrggbb >> 16), static_cast<std::uint8_t>(rrggbb >> 8),
                static_cast<std::uint8_t>(rrggbb)};
    }
    bool operator==(const Color&) const = default;
};

enum class HorizontalAlignment { General, Left, Center, Right };

struct Style {
    bool bold = false;
    std::optional<Color> fontColor;   // none: the automatic text colour
    std::optional<Color> fillColor;   // none: no fill
    std::string numberFormat;         // in Excel's notation ("#,##0.000"); empty: General
    HorizontalAlignment alignment = HorizontalAlignment::General;

    bool operator==(const Style&) const = default;
};

// A style registered with one workbook. The default value is the workbook's
// default style (General, no fill, automatic font).
struct StyleId {
    std::uint16_t index = 0;
    bool operator==(const StyleId&) const = default;
};

namespace detail {
struct SheetData;
struct WorkbookTables;
}  // namespace detail

class Sheet {
public:
    ~Sheet();
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    const std::string& name() const;

    // Cells; rows and columns count from 0. Setting a cell again replaces it.
    // A row or column beyond the format's limits, or a text longer than
    // kMaxTextLength, throws XlsError.
    void setNumber(int row, int column, double value, StyleId style = {});
    void setText(int row, int column, std::string_view utf8, StyleId style = {});
    void setBoolean(int row, int column, bool value, StyleId style = {});
    // A date-time (days since 1899-12-30, the time of day as the fraction),
    // stored as a number. When `style` has no number format the cell gets
    // the same style with "dd/mm/yyyy".
    void setDate(int row, int column, double days, StyleId style = {});
    // An empty cell that shows its style, such as the fill under a merged range.
    void setBlank(int row, int column, StyleId style);

    // Width in characters of the default font (0 to kMaxColumnWidth).
    void setColumnWidth(int column, double characters);
    // 0 (no group) to kMaxOutlineLevel. Groups are written expanded, with
    // their summary row above the detail rows.
    void setRowOutlineLevel(int row, int level);
    // One merged range; overlapping an earlier range throws XlsError.
    void mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn);

    int rowCount() const;      // last row used + 1
    int columnCount() const;   // last column used + 1

private:
    friend class Workbook;
    Sheet(std::string name, detail::WorkbookTables& tables);
    std::unique_ptr<detail::SheetData> data_;
    detail::WorkbookTables* tables_;
};

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;

    // Registers a style; the same style twice gives the same id. XlsError
    // once the format's count of cell styles or colours is exceeded.
    StyleId addStyle(const Style& style);
    const Style& style(StyleId id) const;

    // Names must be 1 to 31 characters, without []:*?/\ and unique (XlsError).
    Sheet& addSheet(const std::string& name);
    std::size_t sheetCount() const { return sheets_.size(); }
    Sheet& sheet(std::size_t index) { return *sheets_.at(index); }

    // Writes the workbook to `path`. The file is written beside the target
    // under a temporary name and renamed over it when complete, so a failure
    // leaves any previous file untouched. Throws XlsError with the reason.
    void save(const std::string& path) const;

    // The BIFF8 "Workbook" stream that save() puts in the compound file.
    std::vector<std::uint8_t> workbookStream() const;

private:
    std::unique_ptr<detail::WorkbookTables> tables_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
};

}  // namespace xls
