/*
 * Checks the window that shows a TErrorsDlg's messages, and which result each of its buttons
 * closes it with. The window is built over a TErrorsDlg that holds the messages and a mode from 0
 * to 2. The mode picks the OK and Cancel captions and whether the ImpCancel button is shown. In
 * mode 2, leaving through OK or ImpCancel asks for confirmation. A scripted No keeps the window
 * open, and a Yes closes it and sets the dialog's stop flag.
 */
#include "control/TErrorsDlgWindow.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "control/TErrorsDlg.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
const QStringList kErrors{
    QStringLiteral("Отсутствует информация по получателю!"),
    QStringLiteral("Предупреждение: проверьте дату операции!"),
    QStringLiteral("Неверный ключ в счете плательщика!"),
    QStringLiteral("Неверно указан код КО или ОКСМ банка получателя! Проверьте код страны в 5-6 позиции кода SWIFT."),
};

QPushButton* Button(QWidget& window, const char* name)
{
    return window.findChild<QPushButton*>(QLatin1String(name));
}

TEST(TErrorsDlgWindowTest, ShowsTheListAndTheButtonsOfEachMode)
{
    // Mode 0 offers save-as-is and don't-save without ImpCancel. Modes 1 and 2 replace Cancel with
    // an edit button and show ImpCancel, and mode 2 also turns OK into stopping the check.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        TErrorsDlg dialog(kErrors, mode);
        TErrorsDlgWindow window(dialog);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.windowTitle(), "Возможно, ошибки");
        auto* list = window.findChild<QListWidget*>(QStringLiteral("ListErr"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), kErrors.size());
        EXPECT_EQ(list->item(3)->text(), kErrors[3]);
        EXPECT_EQ(list->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(Button(window, "OKBtn")->text(), mode == 2 ? "Прервать контроль" : "Сохранить так");
        EXPECT_EQ(Button(window, "CancelBtn")->text(), mode == 0 ? "Не сохранять" : "Редактировать");
        // Cancel is the default button in every mode, so Enter on its own never takes the OK path.
        EXPECT_TRUE(Button(window, "CancelBtn")->isDefault());
        EXPECT_EQ(Button(window, "ImpCancel")->isVisible(), mode != 0);
        SaveShot(&window, QStringLiteral("TErrorsDlg_mode%1").arg(mode));
        window.close();
    }
}

TEST(TErrorsDlgWindowTest, ButtonsCloseWithTheirResults)
{
    {
        TErrorsDlg dialog(kErrors, 0);
        TErrorsDlgWindow window(dialog);
        // Queued before exec so that the click runs inside exec's event loop; a direct click
        // before exec would return before the dialog was ever shown.
        QTimer::singleShot(0, &window, [&] { Button(window, "OKBtn")->click(); });
        EXPECT_EQ(window.exec(), QDialog::Accepted);
    }
    {
        TErrorsDlg dialog(kErrors, 0);
        TErrorsDlgWindow window(dialog);
        QTimer::singleShot(0, &window, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
        EXPECT_EQ(window.exec(), QDialog::Rejected);
    }
    {
        // The batch control: "Прервать контроль" answered No keeps the window; "X" answered Yes stops.
        ScriptedDialogs dialogs;
        // The answers are consumed in order: the first confirmation, raised by OK, gets No; the
        // second, raised by ImpCancel, gets Yes.
        dialogs.ExpectMessage("остановить процедуру контроля?", Answer::No)
            .ExpectMessage("остановить процедуру контроля?", Answer::Yes);
        TErrorsDlg dialog(kErrors, 2);
        TErrorsDlgWindow window(dialog);
        QTimer::singleShot(0, &window, [&] {
            Button(window, "OKBtn")->click();
            // After the No the window must still be visible, so the same queued call can go on to
            // press ImpCancel.
            EXPECT_TRUE(window.isVisible());
            Button(window, "ImpCancel")->click();
        });
        EXPECT_EQ(window.exec(), QDialog::Rejected);
        EXPECT_TRUE(dialog.StopFlag());
    }
}
} // namespace
