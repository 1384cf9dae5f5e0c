#pragma once
// data::Messages shown as modal message boxes. The kind fixes the icon and the
// buttons: warning/information/error with OK, confirmation with Yes and No.
// A box is always shown with the normal mouse cursor, also while a long
// command holds the wait cursor.
#include "data/Messages.h"

class QWidget;

namespace common {

class QtMessages : public data::Messages {
public:
    explicit QtMessages(QWidget* parent = nullptr) : parent_(parent) {}
    bool present(data::MessageKind kind, const std::string& text, const std::string& title) override;

    // The application-wide instance (no parent), used by the general error display.
    static QtMessages& instance();

private:
    QWidget* parent_;
};

// The module's one general error display: an error box with the message.
void showError(const std::string& message);

// False when nobody can answer a message box: no widget application, or a
// platform that shows nothing (offscreen, minimal). A box shown there would
// wait for ever.
bool someoneCanAnswer();

}  // namespace common
