#include "common/ToolkitLocale.h"

#include <QApplication>
#include <gtest/gtest.h>

// Widget tests run under the offscreen platform unless the caller chose one.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the module does when it starts: Qt's own texts in Portuguese, its
    // number formats following the module's.
    common::PreparaToolkit();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
