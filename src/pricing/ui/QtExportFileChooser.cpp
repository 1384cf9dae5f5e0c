#include "pricing/ui/QtExportFileChooser.h"

#include <QFileDialog>

namespace pricing::ui {

std::string QtExportFileChooser::chooseSaveFile(const data::SaveFileDialogOptions& options) {
    // "Excel|*.xls" is written "Excel (*.xls)" in Qt's notation.
    const QString filter = QString::fromStdString(options.filter);
    const qsizetype bar = filter.indexOf('|');
    const QString qtFilter = bar < 0 ? filter : QStringLiteral("%1 (%2)").arg(filter.left(bar), filter.mid(bar + 1));
    QFileDialog dialog(parent_, QString::fromStdString(options.title), QString(), qtFilter);
    dialog.setObjectName(QStringLiteral("dlgExportacao"));
    // Qt's own dialog: it speaks the module's language (Qt's translation),
    // whatever dialogs the desktop would offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromStdString(options.defaultExtension));
    if (!options.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace pricing::ui
