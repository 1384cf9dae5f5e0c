#pragma once
// The toolkit's own widgets speak as the module does: Qt's standard buttons,
// file dialog and context menus in Brazilian Portuguese (Qt's own
// translation), and every spin box, date edit and locale-aware text of Qt
// with the module's number separators.
#include "platform/text/FormatSettings.h"

#include <QLocale>

namespace common {

// Once the application object exists (later calls with the same
// application object change nothing):
// installs Qt's Brazilian Portuguese translation and makes QLocale's default
// follow text::formatSettings(), now and after every change of them.
// Throws when the translation is not installed: the module would show
// English buttons.
void PreparaToolkit();

// The translation file PreparaToolkit installed; empty before, or once its
// application object is gone.
QString arquivoTraducaoToolkit();

// A locale whose decimal and group separators are those of `settings`: the
// system's when they agree, else Brazilian Portuguese or, for '.' decimals,
// English (Qt cannot change a locale's separators).
QLocale localeFor(const text::FormatSettings& settings);

}  // namespace common
