// The register's export (F2): the export parameters dialog on the selected rows, the file in the export folder
// and the marks in the grid; "Отменить" leaves everything as it was.

#include "FixedToday.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "TempWorkDir.h"
#include "app/RegisterGrid.h"
#include "app/RegisterModel.h"
#include "app/TForm1.h"
#include "app/TSaveDlg.h"
#include "common/IniFile.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fixture: copies the document lists and both dbf files, creates an out folder, and writes
// Mirta.ini with a BIC, out as FileName, LastNum 2 and LastDate equal to the fixed today. It then
// stores three messages dated 12 December 2026.
class ExportWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"docspers.txt", "docsstay.txt", "mirta.dbf", "otkaz.dbf"})
            work.CopyData(QString::fromLatin1(name));
        QDir(work.Path()).mkpath("out");
        // LastDate is the same day as today, so the dialog proposes LastNum + 1, that is 3.
        work.Write("Mirta.ini",
                   "[Prop]\nBIC=044525999\nFileName=" + work.File("out") + "\nLastNum=2\nLastDate=12.12.2026\n");
        store = KeyedStore::Open(work.File("mirta.db"));
        for (int i = 0; i < 3; ++i) {
            TableCursor table(*store, kMessageTable);
            table.Append();
            for (int n = 0; n < kParticipantCount; ++n) {
                // Each participant table gets a new empty record, whose bookmark goes into the
                // message's matching IDU field.
                TableCursor participant(*store, ParticipantTable(n));
                participant.Append();
                participant.Post();
                table.Field(QStringLiteral("IDU%1").arg(n)).SetAsInteger(participant.Bookmark());
            }
            table.Field("VO").SetAsString("1001");
            table.Field("DATE_P").SetAsDate(QDate(2026, 12, 12));
            table.Post();
        }
    }

    // Answers the parameters dialog once it is up: `act` sees it, then it is closed by the button.
    void WhenDialogShows(const std::function<void(TSaveDlg&)>& act, const char* button)
    {
        // The timer is parented to the application and stopped before act runs, so the dialog is
        // handled once even if act or the click opens further modal boxes. deleteLater frees the
        // timer after the click has returned.
        auto* poll = new QTimer(QApplication::instance());
        QObject::connect(poll, &QTimer::timeout, poll, [=] {
            auto* dialog = qobject_cast<TSaveDlg*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll->stop();
            act(*dialog);
            dialog->findChild<QPushButton*>(button)->click();
            poll->deleteLater();
        });
        poll->start(10);
    }

    QString Ini(const char* key) const
    {
        // The ini file is read again on every call, so the values the export has just written are
        // seen.
        return IniFile(work.File("Mirta.ini")).ReadString("Prop", QString::fromLatin1(key));
    }

    TempWorkDir work;
    // Today is held at 12 December 2026 for the fixture's lifetime, which the dialog's date and
    // the proposed number depend on.
    FixedToday fixedToday{QDate(2026, 12, 12)};
    std::unique_ptr<KeyedStore> store;
};

TEST_F(ExportWindowTest, F2ExportsTheSelectedRowsWithTheChosenNumber)
{
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    form.Grid()->selectAll();

    // First the confirmation counting the three selected rows, then the closing count, both after
    // the parameters dialog.
    dialogs.ExpectMessage("Выгрузить 3 операций?", Answer::Yes).ExpectMessage("Выгружено 3 записей.");
    WhenDialogShows(
        [](TSaveDlg& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Параметры выгрузки");
            EXPECT_EQ(dialog.findChild<QDateEdit*>("m_Date")->date(), QDate(2026, 12, 12));
            auto* number = dialog.findChild<QSpinBox*>("m_Number");
            EXPECT_EQ(number->text(), "03"); // the day's third file
            SaveShot(&dialog, "TSaveDlg");
            // The proposed 03 is replaced by 7 typed into the spin box.
            number->selectAll();
            QTest::keyClicks(number, "7");
        },
        "OKBtn");
    QTest::keyClick(form.Grid(), Qt::Key_F2);

    EXPECT_TRUE(dialogs.Done());
    EXPECT_TRUE(QFile::exists(work.File("out/25999012.071")));
    // LastNum takes the chosen 7, not the proposed 3, and NUMB_P moves on to 4 after messages 1 to
    // 3.
    EXPECT_EQ(Ini("LastNum"), "7");
    EXPECT_EQ(Ini("NUMB_P"), "4");
    // The grid shows the numbers and the file at once.
    const int number = form.Model()->ColumnOf("NUMB_P");
    const int file = form.Model()->ColumnOf("NUMFILE");
    for (int row = 0; row < form.Model()->rowCount(); ++row) {
        // Without reloading, each row shows its new number row + 1 and file number 7.
        EXPECT_EQ(form.Model()->index(row, number).data().toString(), QString::number(row + 1)) << row;
        EXPECT_EQ(form.Model()->index(row, file).data().toString(), "7") << row;
    }
    TableCursor table(*store, kMessageTable);
    for (table.First(); !table.Eof(); table.Next())
        EXPECT_EQ(table.Field("STATUS").AsInteger(), 1);
}

TEST_F(ExportWindowTest, CancelInTheDialogLeavesEverythingAsItWas)
{
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    const QByteArray ini = work.Read("Mirta.ini").toUtf8();
    // With no rows selected, the confirmation counts only one operation.
    dialogs.ExpectMessage("Выгрузить 1 операций?", Answer::Yes);
    WhenDialogShows([](TSaveDlg&) {}, "CancelBtn");
    // The BtnSave button reaches the same confirmation and dialog as F2.
    form.findChild<QPushButton*>("BtnSave")->click();

    EXPECT_TRUE(dialogs.Done());
    // After Cancel the ini file is unchanged byte for byte, the out folder is empty, and every
    // STATUS is still 0.
    EXPECT_EQ(work.Read("Mirta.ini").toUtf8(), ini);
    EXPECT_TRUE(QDir(work.File("out")).isEmpty());
    TableCursor table(*store, kMessageTable);
    for (table.First(); !table.Eof(); table.Next())
        EXPECT_EQ(table.Field("STATUS").AsInteger(), 0);
}

} // namespace
