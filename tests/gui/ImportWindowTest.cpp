// The register's import of regulator-format files: several files, a file that is no DBF among them, the editor on
// a record that fails the control with the stop through the error list, and the closing report.

#include "../message/MessageFixture.h"
#include "ExchangeRecords.h"
#include "ScriptedDialogs.h"
#include "app/RegisterModel.h"
#include "app/TForm1.h"
#include "common/ControlOptions.h"
#include "common/IniFile.h"
#include "message/TForm2Window.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

namespace {
using Press = ScriptedDialogs::ErrorPress;
using Record = std::vector<std::pair<QString, QString>>;

class ImportWindowTest : public MessageFixture
{
protected:
    void SetUp() override
    {
        MessageFixture::SetUp();
        work.CopyData("docspers.txt");
        work.CopyData("docsstay.txt");
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orsand", "Mirta").clear();
        // Every control group off: only the branch check, which no group switches off, can fail a message.
        QString ini = "[Prop]\nDelImportFile=1\n[Check]\n";
        for (const ControlGroupInfo& group : ControlGroups())
            ini += group.key + "=0\n";
        work.Write("Mirta.ini", ini);
    }

    // An operation file; a failing record claims a branch without giving the branch's territory and number.
    QString File(const QString& name, const std::vector<std::pair<QString, bool>>& records)
    {
        std::vector<Record> rows;
        for (const auto& [ground, failing] : records)
            rows.push_back({{"VO", "1001"}, {"PRIM_1", ground}, {"BRANCH", failing ? "1" : "0"}});
        const QString path = work.File(name);
        WriteRecords(path, rows);
        return path;
    }
};

TEST_F(ImportWindowTest, SeveralFilesWithOneThatIsNoDbf)
{
    const QString bad = work.File("notes.dbf");
    work.Write("notes.dbf", "\rnot a table");
    const QString first = File("first.dbf", {{"A", false}, {"B", false}});
    const QString second = File("second.dbf", {{"C", false}});
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    dialogs.ExpectOpenFiles({bad, first, second})
        .ExpectMessage("Файл notes.dbf не dbf-файл! Пропускаем...")
        .ExpectMessage("Загружено 3 записей. Обработано 3 файлов.");
    form.findChild<QAction*>("OnImport")->trigger();

    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(dialogs.Boxes().at(0).caption, "Не dbf-файл");
    EXPECT_EQ(dialogs.Boxes().back().caption, "Импорт завершен");
    EXPECT_EQ(form.Model()->rowCount(), 3);
    // Imported files go ("DelImportFile"); the one that is no DBF stays.
    EXPECT_TRUE(QFile::exists(bad));
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_EQ(IniFile(work.File("Mirta.ini")).ReadString("LastProp", "ImportDir", ""), work.Path() + "/");
    EXPECT_TRUE(form.findChild<QAction*>("OnImport")->isEnabled());
}

// Another program holds the database: the import stops at the first record with the store's message instead of
// waiting out every record and asking whether to go on; the files stay.
TEST_F(ImportWindowTest, ALockedDatabaseStopsTheImportWithTheStoresMessage)
{
    const QString first = File("first.dbf", {{"A", false}, {"B", false}});
    const QString second = File("second.dbf", {{"C", false}});
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    auto other = KeyedStore::Open(work.File("mirta.db"));
    other->Exec("BEGIN EXCLUSIVE");
    dialogs.ExpectOpenFiles({first, second})
        .ExpectMessage("database is locked")
        .ExpectMessage("Импорт был прерван. Загружено 0 записей.");
    form.findChild<QAction*>("OnImport")->trigger();
    other->Exec("ROLLBACK");

    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(dialogs.Boxes().at(0).icon, MsgIcon::Error);
    EXPECT_EQ(form.Model()->rowCount(), 0);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_TRUE(form.findChild<QAction*>("OnImport")->isEnabled());
}

TEST_F(ImportWindowTest, StopInTheEditorEndsTheImportWithTheCountSoFar)
{
    const QString path = File("day.dbf", {{"A", false}, {"B", true}, {"C", false}});
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    // The editor saves by itself once shown; its error list is answered with the stop.
    auto* poll = new QTimer(QApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [&dialogs] {
        auto* window = qobject_cast<TForm2Window*>(QApplication::activeModalWidget());
        if (window && window->isVisible() && !dialogs.ErrorLists().empty()) {
            EXPECT_EQ(window->Form().UseMode(), 1);
            window->done(QDialog::Rejected);
        }
    });
    poll->start(10);
    dialogs.ExpectOpenFiles({path})
        .ExpectErrorList({Press::Stop})
        .ExpectMessage("Вы действительно хотите остановить процедуру импорта?", Answer::Yes)
        .ExpectMessage("Импорт был прерван. Загружено 2 записей.");
    form.findChild<QPushButton*>("BtnImport")->click();
    delete poll;

    EXPECT_TRUE(dialogs.Done());
    ASSERT_EQ(dialogs.ErrorLists().size(), 1u);
    EXPECT_EQ(dialogs.ErrorLists()[0].mode, 1);
    EXPECT_EQ(dialogs.Boxes().back().caption, "Остановка операции импорта");
    // The third record was never read, and a stopped file is not deleted.
    EXPECT_EQ(form.Model()->rowCount(), 2);
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
