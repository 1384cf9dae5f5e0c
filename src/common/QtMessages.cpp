#include "common/QtMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace common {

namespace {

// The arrow over a box even while a command shows the wait cursor; the
// command's cursor comes back when the box closes.
class NormalCursor {
public:
    NormalCursor() : active_(QApplication::overrideCursor() != nullptr) {
        if (active_)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursor() {
        if (active_)
            QApplication::restoreOverrideCursor();
    }
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;

private:
    bool active_;
};

}  // namespace

bool QtMessages::present(data::MessageKind kind, const std::string& text, const std::string& title) {
    QMessageBox box(parent_);
    box.setText(QString::fromStdString(text));
    box.setWindowTitle(title.empty() ? QApplication::applicationDisplayName() : QString::fromStdString(title));
    switch (kind) {
    case data::MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case data::MessageKind::Information: box.setIcon(QMessageBox::Information); break;
    case data::MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    case data::MessageKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    NormalCursor arrow;
    if (kind == data::MessageKind::Confirmation) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return true;
}

QtMessages& QtMessages::instance() {
    static QtMessages messages;
    return messages;
}

void showError(const std::string& message) { QtMessages::instance().error(message); }

bool someoneCanAnswer() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace common
