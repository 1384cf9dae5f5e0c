#include "module/ModalLoop.h"

#include <QEvent>
#include <QEventLoop>
#include <QWidget>

namespace module {

namespace {
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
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
