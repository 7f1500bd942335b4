#include "app/ProgramTables.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    InstallTables(ProgramTables());
    QStandardPaths::setTestModeEnabled(true);
    // CTest runs every test as a process of its own, two at a time: per-user settings go to a folder that belongs to
    // this process alone, so that one test clearing the window placement never pulls it from under another.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
