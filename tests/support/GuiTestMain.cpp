#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// GUI tests run on the offscreen platform unless told otherwise, and keep per-user files in Qt's test folders.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
