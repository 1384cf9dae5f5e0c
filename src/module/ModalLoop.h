#pragma once
class QWidget;

namespace module {

// Shows `window` application-modal and returns when it closes; minimizing
// and restoring it leave it open.
void runModal(QWidget& window);

}  // namespace module
