#pragma once
// A menu entry whose shortcut is shown in the menu but does not act on the
// window: the form that owns the menu handles those keys itself (a menu that
// is never attached to a control, or keys whose meaning depends on the
// focused control).
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>

namespace common {

QAction* addMenuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut);

}  // namespace common
