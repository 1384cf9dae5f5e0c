#include "module/ModalLoop.h"

#include <QEvent>
#include <QEventLoop>
#include <QWidget>

namespace module {

namespace {
// Ends the loop when the window is closed. Minimizing it also hides it, but
// that hide comes from the window system (spontaneous) and keeps the window
// and its loop; a close the window refuses hides nothing.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            loop_.quit();
        return false;
    }
private:
    QEventLoop& loop_;
};
}  // namespace

void runModal(QWidget& window) {
    QEventLoop loop;
    CloseWatcher watcher(loop);
    window.installEventFilter(&watcher);
    window.setWindowModality(Qt::ApplicationModal);
    window.showMaximized();
    if (window.isVisible())
        loop.exec();
    window.removeEventFilter(&watcher);
    window.hide();
}

}  // namespace module
