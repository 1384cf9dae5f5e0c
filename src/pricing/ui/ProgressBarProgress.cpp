#include "pricing/ui/ProgressBarProgress.h"

#include <QCoreApplication>
#include <QProgressBar>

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

void ProgressBarProgress::start(int max) {
    bar_.setRange(0, max);
    bar_.setValue(0);
    bar_.show();
    paintNow();
}

void ProgressBarProgress::advance() {
    bar_.setValue(bar_.value() + 1);
    paintNow();
}

void ProgressBarProgress::finish() {
    bar_.setValue(bar_.maximum());
    bar_.hide();
}

}  // namespace pricing::ui
