#pragma once
// Small controls the module's forms build alike.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <QStyle>
#include <QToolButton>

namespace common {

// A menu entry whose shortcut is shown in the menu but does not act on the
// window: the form that owns the menu handles those keys itself (a menu that
// is never attached to a control, or keys whose meaning depends on the
// focused control).
QAction* addMenuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut);

// A flat tool button with a standard icon and its caption beside it.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption, QStyle::StandardPixmap icon);

// The wait cursor while the server works; restored on every path, or
// earlier with restore().
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void restore() {
        if (active_)
            QApplication::restoreOverrideCursor();
        active_ = false;
    }

private:
    bool active_ = true;
};

}  // namespace common
