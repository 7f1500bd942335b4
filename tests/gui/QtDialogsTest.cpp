/*
 * Checks that Enter answers each message box with its default button, and that the installed
 * translations make Qt's own texts Russian. The first test arms a zero-delay timer before calling
 * Message, so the timer fires inside the box's modal loop. There it reads the default button's
 * caption and presses Return.
 */
#include "app/QtDialogs.h"
#include "app/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

TEST(QtDialogs, EnterAnswersNoWhereYesWouldDelete)
{
    QtDialogs dialogs;
    struct Case
    {
        unsigned buttons;
        Answer enter;
    };
    for (const Case& c : {Case{BtnYesNoCancel, Answer::Yes}, Case{BtnYesNoCancel | BtnDefaultNo, Answer::No},
                          Case{BtnOk, Answer::Ok}}) {
        QString defaultCaption;
        QTimer::singleShot(0, [&defaultCaption] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (box->defaultButton())
                defaultCaption = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(dialogs.Message(QStringLiteral("Удаление"), QStringLiteral("Удалить?"), MsgIcon::Question, c.buttons),
                  c.enter)
            << c.buttons;
        // The caption shows which button Enter landed on: a yes/no/cancel box defaults to "Да",
        // adding BtnDefaultNo moves the default to "Нет", and a lone OK box defaults to "OK".
        EXPECT_EQ(defaultCaption, c.enter == Answer::No ? "Нет" : c.enter == Answer::Yes ? "Да" : "OK");
    }
}

TEST(QtTranslations, QtsOwnTextsSpeakRussian)
{
    ASSERT_TRUE(InstallQtTranslations());
    // Texts Qt draws itself: the standard buttons and the file chooser.
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), "Отмена");
}

} // namespace
