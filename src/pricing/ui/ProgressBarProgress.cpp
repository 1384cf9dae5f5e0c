#include "pricing/ui/ProgressBarProgress.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>

namespace pricing::ui {

void ProgressBarProgress::paintNow() {
    bar_.repaint();
    // Paint and timer events only: the user cannot start another command
    // while this one runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressBarProgress::working() {
    if (!wait_)
        wait_.emplace();
    // The whole window at once: the box of the question closed over it.
    bar_.window()->repaint();
    paintNow();
}

void ProgressBarProgress::idle() {
    wait_.reset();
    bar_.hide();
}

// The step under way counts from 1: the third of ten while two are done.
void ProgressBarProgress::showText() {
    const int step = std::min(bar_.value() + 1, bar_.maximum());
    const QString count = QStringLiteral("%1 de %2").arg(step).arg(bar_.maximum());
    bar_.setFormat(numeroTabela_.empty()
                       ? count
                       : QStringLiteral("Tabela %1 (%2)").arg(QString::fromStdString(numeroTabela_), count));
    bar_.setTextVisible(true);
}

void ProgressBarProgress::start(int max) {
    bar_.setRange(0, max);
    bar_.setValue(0);
    numeroTabela_.clear();
    showText();
    bar_.show();
    paintNow();
}

void ProgressBarProgress::childTable(const std::string& numeroTabela) {
    numeroTabela_ = numeroTabela;
    showText();
    paintNow();
}

void ProgressBarProgress::advance() {
    bar_.setValue(bar_.value() + 1);
    numeroTabela_.clear();
    showText();
    paintNow();
}

void ProgressBarProgress::finish() {
    bar_.setValue(bar_.maximum());
    bar_.hide();
}

}  // namespace pricing::ui
