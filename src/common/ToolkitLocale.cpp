#include "common/ToolkitLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <stdexcept>

namespace common {

namespace {

// The translation installed in the application object; gone with it when
// LibExit deletes an application object the module made.
QPointer<QTranslator>& installed() {
    static QPointer<QTranslator> translator;
    return translator;
}

bool agrees(const QLocale& locale, const text::FormatSettings& s) {
    return locale.decimalPoint() == QString(QChar(s.decimalSeparator)) &&
           locale.groupSeparator() == QString(QChar(s.thousandSeparator));
}

}  // namespace

QLocale localeFor(const text::FormatSettings& settings) {
    const QLocale candidates[] = {QLocale::system(), QLocale(QLocale::Portuguese, QLocale::Brazil),
                                  QLocale(QLocale::English, QLocale::UnitedStates)};
    for (const QLocale& l : candidates)
        if (agrees(l, settings))
            return l;
    return settings.decimalSeparator == ',' ? candidates[1] : candidates[2];
}

QString arquivoTraducaoToolkit() { return installed() ? installed()->filePath() : QString(); }

void PreparaToolkit() {
    if (installed())
        return;
    auto* app = QCoreApplication::instance();
    if (!app)
        throw std::logic_error("PreparaToolkit antes do objeto de aplicação");
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        delete translator;
        throw std::runtime_error("A tradução em português do Qt (qtbase_pt_BR.qm) não foi encontrada em " +
                                 folder.toStdString() + ".");
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;

    QLocale::setDefault(localeFor(text::formatSettings()));
    text::setFormatSettingsListener(
        [](const text::FormatSettings& s) { QLocale::setDefault(localeFor(s)); });
}

}  // namespace common
