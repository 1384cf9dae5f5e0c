#pragma once
class QWidget;

namespace module {

// Shows `window` application-modal and returns when it closes.
void runModal(QWidget& window);

}  // namespace module
