#pragma once
// The in-memory contents of a workbook, shared by the public model
// (Workbook.cpp) and the record writer (WorkbookWriter.cpp).
#include "platform/xls/Palette.h"
#include "platform/xls/Workbook.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace xls::detail {

enum class CellKind : std::uint8_t { Blank, Number, Text, Boolean, Error };

// Error codes of BOOLERR cells.
inline constexpr std::uint8_t kErrorNum = 0x24;   // #NUM!

struct Cell {
    std::uint16_t column = 0;
    CellKind kind = CellKind::Blank;
    std::uint16_t style = 0;
    union {
        double number;
        std::uint32_t sharedString;
        bool boolean;
        std::uint8_t error;
    };
    Cell() : number(0) {}
};

struct RowData {
    std::vector<Cell> cells;   // ascending by column
    std::uint8_t outlineLevel = 0;
    bool used() const { return !cells.empty() || outlineLevel != 0; }
};

struct MergedRange {
    std::uint16_t firstRow, lastRow;
    std::uint8_t firstColumn, lastColumn;
};

struct SheetData {
    std::string name;
    std::vector<RowData> rows;                         // index = row
    std::map<std::uint8_t, std::uint16_t> widths;      // column -> 1/256 character
    std::vector<MergedRange> merges;
    int columnCount = 0;                               // last column used + 1
};

// Hashes std::string and std::string_view alike, so looking a text up
// needs no copy of it.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Unique texts of all sheets, in first-use order; cells hold their index.
struct SharedStrings {
    std::vector<std::u16string> strings;
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> indexOfUtf8;
    std::uint32_t add(std::string_view utf8);
};

struct WorkbookTables {
    std::vector<Style> styles{Style{}};   // index = StyleId; 0 is the default style
    Palette palette;                      // takes the colours of the styles as they come
    SharedStrings strings;
    StyleId addStyle(const Style& style);
};

std::vector<std::uint8_t> buildWorkbookStream(const WorkbookTables& tables,
                                              const std::vector<const SheetData*>& sheets);

}  // namespace xls::detail
