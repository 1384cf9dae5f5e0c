#include "data/export/GridWorkbook.h"

#include "data/Messages.h"
#include "data/export/DisplayFormat.h"

#include <algorithm>
#include <stdexcept>

namespace data {

namespace {

const char* const kSheetName = "Planilha";

// Default font: about 7 pixels a character plus 5 of margin.
double widthInCharacters(int pixels) {
    return std::clamp((pixels - 5) / 7.0, 0.0, xls::kMaxColumnWidth);
}

xls::Style headerStyle(const std::optional<xls::Color>& color, bool bold, bool whiteText) {
    xls::Style s;
    s.bold = bold;
    if (whiteText)
        s.fontColor = xls::Color::rgb(0xFFFFFF);
    s.fillColor = color.value_or(kDefaultHeaderColor);
    s.alignment = xls::HorizontalAlignment::Center;
    return s;
}

class SheetFiller : public ExportRowVisitor {
public:
    SheetFiller(xls::Workbook& book, xls::Sheet& sheet, const std::vector<ExportColumn>& columns, int firstRow)
        : sheet_(sheet), columns_(columns), row_(firstRow) {
        xls::Style group;
        group.bold = true;
        groupStyle_ = book.addStyle(group);
        for (const ExportColumn& c : columns) {
            xls::Style s;
            if (c.kind == ExportColumnKind::Number)
                s.numberFormat = excelNumberFormat(c.displayFormat);
            else if (c.kind == ExportColumnKind::Date)
                s.numberFormat = excelDateFormat(c.displayFormat);
            dataStyles_.push_back(book.addStyle(s));
        }
    }

    void groupRow(const std::string& caption, int level) override {
        const int outline = std::clamp(level, 0, xls::kMaxOutlineLevel);
        nextRow();
        sheet_.setText(row_, 0, caption, groupStyle_);
        sheet_.setRowOutlineLevel(row_, outline);
        dataLevel_ = std::min(outline + 1, xls::kMaxOutlineLevel);
    }

    void dataRow(const std::vector<db::Value>& values) override {
        if (values.size() != columns_.size())
            throw std::invalid_argument("grid export: a row has " + std::to_string(values.size()) +
                                        " values for " + std::to_string(columns_.size()) + " columns");
        nextRow();
        sheet_.setRowOutlineLevel(row_, dataLevel_);
        for (std::size_t c = 0; c < values.size(); ++c)
            setCell(static_cast<int>(c), values[c]);
    }

private:
    void nextRow() {
        ++row_;
        if (row_ >= xls::kMaxRows)
            throw UserError("O grid tem mais linhas do que as 65.536 que uma planilha do Excel 97-2003 "
                            "comporta; nada foi gravado.");
    }

    void setCell(int column, const db::Value& v) {
        const ExportColumn& c = columns_[column];
        const xls::StyleId style = dataStyles_[column];
        const db::ValueKind kind = v.kind();
        if (kind == db::ValueKind::Null)
            return;
        const bool numeric = kind == db::ValueKind::Integer || kind == db::ValueKind::Double ||
                             kind == db::ValueKind::DateTime;
        if (!numeric || c.kind == ExportColumnKind::Text) {
            // A text in a numeric column stays the text it is.
            const std::string text = v.asText();
            if (!text.empty())
                sheet_.setText(row_, column, text);
            return;
        }
        switch (c.kind) {
        case ExportColumnKind::Number: sheet_.setNumber(row_, column, v.asDouble(), style); break;
        case ExportColumnKind::Date: sheet_.setDate(row_, column, v.asDouble(), style); break;
        case ExportColumnKind::Boolean: sheet_.setBoolean(row_, column, v.asDouble() != 0); break;
        case ExportColumnKind::Text: break;
        }
    }

    xls::Sheet& sheet_;
    const std::vector<ExportColumn>& columns_;
    std::vector<xls::StyleId> dataStyles_;
    xls::StyleId groupStyle_;
    int row_;
    int dataLevel_ = 0;
};

void writeBandRow(xls::Workbook& book, xls::Sheet& sheet, const std::vector<ExportBand>& bands,
                  std::size_t columnCount) {
    int column = 0;
    for (const ExportBand& band : bands) {
        if (band.columnCount < 1)
            throw std::invalid_argument("grid export: band '" + band.caption + "' has no columns");
        const xls::StyleId style = book.addStyle(headerStyle(band.headerColor, false, false));
        sheet.setText(0, column, band.caption, style);
        // The whole merged area shows the band's colour.
        for (int c = column + 1; c < column + band.columnCount; ++c)
            sheet.setBlank(0, c, style);
        if (band.columnCount > 1)
            sheet.mergeCells(0, column, 0, column + band.columnCount - 1);
        column += band.columnCount;
    }
    if (static_cast<std::size_t>(column) != columnCount)
        throw std::invalid_argument("grid export: the bands span " + std::to_string(column) + " columns of " +
                                    std::to_string(columnCount));
}

}  // namespace

xls::Workbook buildGridWorkbook(GridExportSource& grid) {
    const std::vector<ExportBand> bands = grid.bands();
    const std::vector<ExportColumn> columns = grid.columns();
    if (columns.size() > static_cast<std::size_t>(xls::kMaxColumns))
        throw UserError("O grid tem mais colunas do que as 256 que uma planilha do Excel 97-2003 comporta; "
                        "nada foi gravado.");

    xls::Workbook book;
    xls::Sheet& sheet = book.addSheet(kSheetName);
    int headerRow = 0;
    if (!bands.empty()) {
        writeBandRow(book, sheet, bands, columns.size());
        headerRow = 1;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ExportColumn& c = columns[i];
        const int column = static_cast<int>(i);
        const xls::StyleId style =
            book.addStyle(headerStyle(c.headerColor, c.boldHeader || c.whiteBoldHeader, c.whiteBoldHeader));
        if (c.caption.empty())
            sheet.setBlank(headerRow, column, style);
        else
            sheet.setText(headerRow, column, c.caption, style);
        sheet.setColumnWidth(column, widthInCharacters(c.widthPixels));
    }

    SheetFiller filler(book, sheet, columns, headerRow);
    grid.walkRows(filler);
    return book;
}

void writeGridWorkbook(GridExportSource& grid, const std::string& fileName) {
    buildGridWorkbook(grid).save(fileName);
}

}  // namespace data
