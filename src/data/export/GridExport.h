#pragma once
// Exporting a grid to a spreadsheet file (the button "Exportar para Excel"):
// the user picks the file, the extension is checked, the grid is written,
// and the user is told when it is done.
#include "data/Messages.h"
#include "data/export/ExportFileChooser.h"
#include "data/export/GridExportSource.h"

#include <string>

namespace data {

// The dialog's settings: title "Exportar dados do grid", the one file type
// "Excel|*.xls", default extension "Null", no overwrite prompt of its own.
SaveFileDialogOptions exportDialogOptions();

// Asks for the file name. Empty when the user cancels the dialog, or when
// the file exists and the user answers No to replacing it.
std::string EscolheArquivoExportacao(ExportFileChooser& chooser, Messages& messages);

// Exports `grid`: nothing happens when the user gives up; a name whose
// extension is not ".xls" in any letter case raises UserError "Extensão de
// arquivo não suportada!" and writes nothing; a write failure raises the
// writer's error and leaves any previous file as it was; success ends with
// the information "Exportação do grid concluída.".
void ExportaGridExcel(GridExportSource& grid, ExportFileChooser& chooser, Messages& messages);

}  // namespace data
