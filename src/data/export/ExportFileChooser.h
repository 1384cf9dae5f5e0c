#pragma once
// The save-file dialog of the grid export, behind an interface: the screen
// shows the system's dialog, the CLI answers with its --out option, tests
// script the answer.
#include <string>

namespace data {

struct SaveFileDialogOptions {
    std::string title;
    std::string filter;             // "description|pattern", e.g. "Excel|*.xls"
    std::string defaultExtension;   // appended by the dialog to a name typed without one
    bool overwritePrompt = false;   // whether the dialog itself asks before replacing a file
};

class ExportFileChooser {
public:
    virtual ~ExportFileChooser() = default;
    // The chosen file name, or empty when the user cancels.
    virtual std::string chooseSaveFile(const SaveFileDialogOptions& options) = 0;
};

}  // namespace data
