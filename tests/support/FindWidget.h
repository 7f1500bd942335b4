#pragma once
// Reaching into a window under test: a child by its object name, and a script for the next modal window.

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

// The child of that type and name; a missing one throws, so that a renamed widget fails the test by name.
template <typename T> T* Find(const QWidget& parent, const QString& name)
{
    T* child = parent.findChild<T*>(name);
    if (!child)
        throw std::runtime_error("no widget " + name.toStdString());
    return child;
}

// Runs `drive` on the next modal window of type T once it is up and active; a window the script leaves open is
// closed so the test cannot hang, and counts as a failure. The flag says whether the script ran.
template <typename T> std::shared_ptr<bool> WhenModal(std::function<void(T&)> drive)
{
    auto ran = std::make_shared<bool>(false);
    QTimer::singleShot(0, [drive, ran] {
        T* window = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                window = qobject_cast<T*>(QApplication::activeModalWidget());
                return window != nullptr;
            },
            3000);
        if (!window) {
            ADD_FAILURE() << "the window did not open";
            return;
        }
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        drive(*window);
        *ran = true;
        if (window->isVisible()) {
            ADD_FAILURE() << "the window was left open";
            window->done(QDialog::Rejected);
        }
    });
    return ran;
}
