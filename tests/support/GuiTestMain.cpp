#include "app/ProgramTables.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// GUI tests run on the offscreen platform unless told otherwise, and keep per-user files in Qt's test folders.
int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // CTest runs every test as a process of its own, two at a time: per-user settings go to a folder that belongs to
    // this process alone, so that one test clearing the window placement never pulls it from under another.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
