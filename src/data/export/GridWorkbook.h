#pragma once
// The grid laid out as an Excel 97-2003 sheet, as the grid component's
// export lays it out: the band row, the column-header row, then every
// admitted row with the groups expanded.
//
//  - Band captions sit over their columns, merged across them; headers carry
//    the header colours (the default header a light grey), centred, with
//    white bold or bold text where the grid has it.
//  - A group row shows its caption in bold in the first column; its rows
//    follow one outline level deeper, so the sheet's outline opens and
//    closes them as the grid's groups do, all open.
//  - Each cell keeps its type: numbers as numbers with the column's display
//    format, dates as dates, texts as texts, check boxes as booleans.
#include "data/export/GridExportSource.h"

#include <string>

namespace data {

// The grid's default header fill: the system's button face colour.
inline constexpr xls::Color kDefaultHeaderColor = xls::Color::rgb(0xF0F0F0);

xls::Workbook buildGridWorkbook(GridExportSource& grid);

// Builds the workbook and saves it to `fileName`, replacing an existing file
// only once the new one is complete. A grid beyond the format's limits is
// refused (UserError) before anything is written; a write failure raises
// xls::XlsError with the reason.
void writeGridWorkbook(GridExportSource& grid, const std::string& fileName);

}  // namespace data
