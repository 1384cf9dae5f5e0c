#include "data/export/GridExport.h"

#include "data/export/GridWorkbook.h"
#include "platform/text/Numbers.h"

#include <filesystem>

namespace data {

namespace {

// From the last "." of the name's last component, as the framework's
// ExtractFileExt; empty when there is none.
std::string extensionOf(const std::string& fileName) {
    const std::size_t dot = fileName.find_last_of("./");
    if (dot == std::string::npos || fileName[dot] != '.')
        return {};
    return fileName.substr(dot);
}

}  // namespace

SaveFileDialogOptions exportDialogOptions() {
    SaveFileDialogOptions options;
    options.title = "Exportar dados do grid";
    options.filter = "Excel|*.xls";
    // A name typed without extension gets ".xls" (other extensions are still refused).
    options.defaultExtension = "xls";
    options.overwritePrompt = false;
    return options;
}

std::string EscolheArquivoExportacao(ExportFileChooser& chooser, Messages& messages) {
    std::string fileName = chooser.chooseSaveFile(exportDialogOptions());
    if (fileName.empty())
        return {};
    std::error_code ignored;   // a name that cannot be looked at is not an existing file
    if (std::filesystem::exists(fileName, ignored) &&
        !messages.confirm("Arquivo já existe. Deseja substituí-lo?"))
        return {};
    return fileName;
}

void ExportaGridExcel(GridExportSource& grid, ExportFileChooser& chooser, Messages& messages) {
    const std::string fileName = EscolheArquivoExportacao(chooser, messages);
    if (fileName.empty())
        return;
    if (text::upper(extensionOf(fileName)) != ".XLS")
        throw UserError("Extensão de arquivo não suportada!");
    writeGridWorkbook(grid, fileName);
    messages.information("Exportação do grid concluída.");
}

}  // namespace data
