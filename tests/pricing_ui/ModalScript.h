#pragma once
// Answers the modal windows a screen opens while a test drives it: a timer
// looks at QApplication::activeModalWidget(), records what it shows and
// hands it to the next scripted handler. A modal window nobody scripted is
// recorded and closed (No for a question, OK otherwise), so a test never
// hangs on it.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class ModalScript : public QObject {
public:
    using Handler = std::function<void(QWidget*)>;

    struct Seen {
        std::string className;
        std::string title;
        std::string text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool scripted = true;
    };

    ModalScript() {
        timer_.setInterval(15);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }

    // The next message box is answered with `button`.
    void answer(QMessageBox::StandardButton button) {
        handlers_.push_back([button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) {
                w->close();
                return;
            }
            if (QAbstractButton* b = box->button(button))
                b->click();
            else
                box->close();
        });
    }
    void answerOk(int times = 1) {
        for (int i = 0; i < times; ++i)
            answer(QMessageBox::Ok);
    }
    void then(Handler h) { handlers_.push_back(std::move(h)); }

    bool idle() const { return handlers_.empty(); }
    std::vector<Seen> seen;

    // The texts of the message boxes seen, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Seen& s : seen)
            if (s.className == "QMessageBox")
                out.push_back(s.text);
        return out;
    }

private:
    static constexpr int kHandlerTimeoutMs = 5000;

    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == handled_.data() || !modal->isVisible())
            return;
        handled_ = modal;
        Seen s;
        s.className = modal->metaObject()->className();
        s.title = modal->windowTitle().toStdString();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            s.className = "QMessageBox";
            s.text = box->text().toStdString();
            s.icon = box->icon();
        }
        if (handlers_.empty()) {
            s.scripted = false;
            seen.push_back(s);
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(QMessageBox::No))
                box->button(QMessageBox::No)->click();
            else if (box && box->button(QMessageBox::Ok))
                box->button(QMessageBox::Ok)->click();
            else
                modal->close();
            return;
        }
        seen.push_back(s);
        Handler h = std::move(handlers_.front());
        handlers_.pop_front();
        // Run after this timer slot: the handler may start a modal loop of its own.
        QTimer::singleShot(0, modal, [h, modal] { h(modal); });
        // A handler that failed half-way must not leave the test waiting forever.
        QPointer<QWidget> guard(modal);
        QTimer::singleShot(kHandlerTimeoutMs, this, [this, guard] {
            if (guard && guard->isVisible()) {
                seen.push_back({"left open by its handler", guard->windowTitle().toStdString(), {}, {}, false});
                if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                    dialog->reject();
                else
                    guard->close();
            }
        });
    }

    QTimer timer_;
    std::deque<Handler> handlers_;
    QPointer<QWidget> handled_;
};

}  // namespace testsupport
