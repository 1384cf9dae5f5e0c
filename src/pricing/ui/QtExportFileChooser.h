#pragma once
// The grid export's save dialog as the system's file dialog.
#include "data/export/ExportFileChooser.h"

class QWidget;

namespace pricing::ui {

class QtExportFileChooser final : public data::ExportFileChooser {
public:
    explicit QtExportFileChooser(QWidget* parent) : parent_(parent) {}
    std::string chooseSaveFile(const data::SaveFileDialogOptions& options) override;

private:
    QWidget* parent_;
};

}  // namespace pricing::ui
