// GoogleTest over a Qt application: off screen unless a platform is named.
#include <QApplication>

#include <gtest/gtest.h>

#include "app/FolderScan.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int status = RUN_ALL_TESTS();
    kelvara::app::FolderScan::WaitForDetached();
    return status;
}
