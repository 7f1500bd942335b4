/*
 * Checks the about box: its title, the scrolling line and its parts, closing by key or click, and
 * that the main form's about action opens it. Closing is tested through exec, so the input is sent
 * from zero-delay single-shot timers that run once the modal loop has started. A second timer ends
 * the loop with a marker result if the input did not close the box.
 */
#include "app/TAboutBox.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "TempWorkDir.h"
#include "app/TForm1.h"
#include "store/KeyedStore.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(TAboutBoxTest, TheLineScrollsWithNameVersionAndRegulations)
{
    TAboutBox box;
    box.show();
    EXPECT_EQ(box.windowTitle(), "О программе");
    for (const char* part : {"Mirta", "3.0.0", "115-ФЗ", "321-П", "375-П"})
        EXPECT_TRUE(TAboutBox::Line().contains(QString::fromUtf8(part))) << part;

    // It enters from the right edge and moves left as time passes.
    const int start = box.Offset();
    // The line starts at the box's width, just past the right edge. Its offset shrinks as it moves
    // left, so a drop of more than 40 within five seconds shows it moving.
    EXPECT_EQ(start, box.width());
    QTRY_VERIFY_WITH_TIMEOUT(box.Offset() < start - 40, 5000);
    SaveShot(&box, "TAboutBox");
}

TEST(TAboutBoxTest, EscOrAClickCloses)
{
    for (const char* how : {"Esc", "click"}) {
        TAboutBox box;
        bool closed = false;
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
            ASSERT_EQ(shown, &box) << how;
            if (QByteArray(how) == "Esc")
                QTest::keyClick(shown, Qt::Key_Escape);
            else
                QTest::mouseClick(shown, Qt::LeftButton, {}, shown->rect().center());
        });
        QTimer::singleShot(3000, [&] {
            if (box.isVisible())
                box.done(99); // not closed by the test's input: end the wait and fail below
        });
        const int result = box.exec();
        // 99 comes only from the fallback timer, so any other result means the key or click closed
        // the box.
        closed = result != 99;
        EXPECT_TRUE(closed) << how;
        EXPECT_FALSE(box.isVisible()) << how;
    }
}

TEST(TAboutBoxTest, TheRegistersMenuOpensIt)
{
    TempWorkDir work;
    work.CopyData("docspers.txt");
    work.CopyData("docsstay.txt");
    auto store = KeyedStore::Open(work.File("mirta.db"));
    // Stored user settings are cleared so an earlier run cannot change how the main form starts.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orsand", "Mirta").clear();
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();

    QString shown;
    // The action runs the box modally, so this timer fires inside that loop and closes the box
    // with Escape.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget())) {
            shown = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    QAction* about = form.findChild<QAction*>("OnAbout");
    ASSERT_TRUE(about);
    about->trigger();
    EXPECT_EQ(shown, "О программе");
}

} // namespace
