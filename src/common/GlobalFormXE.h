#pragma once
// TCF_Global_FormXE: the base window of the module's entry screens. A white
// toolbar strip across the top, the client area below it, and the window's
// own key handler (FormKeyPress) that sees every key of the window before the
// focused control does: Enter moves to the next control.
#include "common/UpdateFlags.h"

#include <QWidget>

#include <string>
#include <vector>

class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QToolButton;

namespace common {

class TCF_Global_FormXE : public QWidget {
    Q_OBJECT

public:
    explicit TCF_Global_FormXE(QWidget* parent = nullptr);

    // For each name of `Field`, in order, the field gets exactly `Flags` and
    // is no longer required. A missing name throws db::DbError; the fields
    // before it keep their new marks.
    void SetFlagField(TDataSetFields& DataSet, const std::vector<std::string>& Field, UpdateFlags Flags);
    // Fields named in `Keys` (exact, case-sensitive) become in update, in
    // where and in key; every other field only loses in where.
    void SetFlagKey(TDataSetFields& DataSet, const std::vector<std::string>& Keys);

    QFrame* Panel_ToolBar = nullptr;      // white strip, 37 pixels high
    QWidget* Panel_TopToolBar = nullptr;  // 5-pixel white margin above the buttons
    QWidget* ToolBar1 = nullptr;          // the buttons, left to right
    QFrame* Template_Separator1 = nullptr;
    QFrame* Bevel_Panel = nullptr;        // line along the strip's bottom edge
    QWidget* ClientArea = nullptr;        // where descendants put their controls

protected:
    // The window's key handler, called before the focused control gets the
    // key. Only Enter is handled: on a plain table grid the current cell
    // moves to the next column (from the last back to the first) and the
    // grid still gets the key; anywhere else the key is swallowed and the
    // focus moves to the next control. Returns true when swallowed.
    virtual bool FormKeyPress(QKeyEvent* event);

    // Toolbar pieces for descendants: a flat button (picture above the
    // caption) and a separator, added at the end of ToolBar1's buttons.
    QToolButton* addToolButton(const char* name, const QString& caption, const QString& hint);
    QFrame* addToolSeparator(const char* name);
    // A widget at the right end of the strip.
    void addToolBarRightWidget(QWidget* widget);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QHBoxLayout* toolLayout_ = nullptr;
    int toolCount_ = 0;   // buttons and separators before the stretch
    bool centred_ = false;
};

}  // namespace common
