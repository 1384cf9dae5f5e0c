#pragma once
// What the grid export needs to know of a grid: its bands and visible
// columns with their headers, and every row the grid admits, in the grid's
// order, with all groups expanded. The screen implements it over its view,
// the CLI over a loaded worksheet.
#include "platform/db/Value.h"
#include "platform/xls/Workbook.h"

#include <optional>
#include <string>
#include <vector>

namespace data {

struct ExportBand {
    std::string caption;
    std::optional<xls::Color> headerColor;   // none: the grid's default header
    int columnCount = 0;                     // visible columns under the band, left to right
};

enum class ExportColumnKind {
    Number,    // numeric values, shown with the display format
    Text,
    Date,      // date-times, days since 1899-12-30
    Boolean,   // check boxes: non-zero is ticked
};

struct ExportColumn {
    std::string caption;
    std::optional<xls::Color> headerColor;   // none: the grid's default header
    bool whiteBoldHeader = false;            // header text white and bold
    bool boldHeader = false;
    // The grid's display format, such as ",0.000;-,0.000" for numbers or
    // "dd/mm/yyyy hh:nn" for dates; empty: unformatted.
    std::string displayFormat;
    ExportColumnKind kind = ExportColumnKind::Text;
    int widthPixels = 64;
};

// Receives the admitted rows. A data row belongs to the nearest group row
// above it.
class ExportRowVisitor {
public:
    virtual ~ExportRowVisitor() = default;
    // A group caption, such as "Família: CARNES"; level 0 is the outermost.
    virtual void groupRow(const std::string& caption, int level) = 0;
    // One value per visible column, in column order.
    virtual void dataRow(const std::vector<db::Value>& values) = 0;
};

class GridExportSource {
public:
    virtual ~GridExportSource() = default;
    // Left to right; their column counts add up to the visible columns.
    // Empty when the grid has no bands.
    virtual std::vector<ExportBand> bands() const = 0;
    // The visible columns, left to right.
    virtual std::vector<ExportColumn> columns() const = 0;
    // Every admitted row (the grid's filter applied, rows of collapsed
    // groups included) in the grid's order, group rows before their rows.
    virtual void walkRows(ExportRowVisitor& visitor) = 0;
};

}  // namespace data
