#pragma once
// Helpers of the widget tests: real input events, and pictures kept under
// <build>/artifacts for anyone to look at. Header only: the tests that
// include it link Qt Widgets and Qt Test.
#include <QAbstractItemView>
#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport {

// <build>/artifacts/<fileName>, the folder created.
inline QString artifactPath(const QString& fileName) {
    QString folder = qEnvironmentVariable("PREC_BUILD_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral(PREC_BINARY_DIR);
    folder += QStringLiteral("/artifacts");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + fileName;
}

inline void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// A click on the cell `index` of `view`, scrolled into sight first.
inline void clickCell(QAbstractItemView* view, const QModelIndex& index) {
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Focus into an edit by the mouse, its text replaced by typing.
inline void typeInto(QWidget* w, const QString& text) {
    click(w);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, text);
}

}  // namespace testsupport
