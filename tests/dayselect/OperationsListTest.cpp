// The list of marked operations as a real .xlsx workbook, read back by another program (openpyxl): titles, widths,
// formats, the framed title row, the amount as a number, rows added to a book written earlier, and a book changed
// outside the program left alone.

#include "dayselect/OperationsList.h"
#include "DayFile.h"
#include "FixedToday.h"
#include "ReadOnlyFolder.h"
#include "ReadWorkbook.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"
#include "common/IniFile.h"
#include "common/Progress.h"
#include "dayselect/DayLoad.h"
#include "dayselect/DayTables.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
const QDate kDay(2026, 3, 2);

QJsonObject ReadBook(const QString& path)
{
    return ReadWorkbook(path, 13);
}

class OperationsListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = KeyedStore::Open(work.File("mirta.db"));
        operations = std::make_unique<TableCursor>(*store, kOpersItTable);
        std::vector<DayDocument> documents;
        for (int i = 1; i <= 12; ++i) {
            DayDocument document{kDay, QStringLiteral("A-%1").arg(i), QStringLiteral("оплата по счету %1").arg(i)};
            document.sume = QStringLiteral("%1.5").arg(1250000 + i);
            documents.push_back(document);
        }
        documents[0].purpose = QString(254, u'а') + QStringLiteral("конец");
        WriteDayFile(work.File("day.dbf"), documents);
        {
            ScriptedDialogs dialogs;
            dialogs.ExpectMessage("Загружено");
            DayLoad(*store).LoadFile(work.File("day.dbf"), CurrentProgress());
        }
        TableCursor opers(*store, kOpersTable);
        for (opers.First(); !opers.Eof(); opers.Next()) {
            operations->Append();
            for (const QString& field : opers.FieldNames())
                operations->Field(field).SetAsVariant(opers.Field(field).AsVariant());
            operations->Field("ForDate").SetAsDate(kDay);
            operations->Field("DOP_V").SetAsString("0001");
            operations->Field("PRIZ6001").SetAsString("1404");
            operations->Post();
        }
        QDir().mkpath(work.File("books"));
        list.chooseBook = [this](const QStringList& entries) {
            offered.append(entries);
            return choice;
        };
        list.openBook = [this](const QString& path) { opened.append(path); };
    }

    QList<qint64> Ids(int from, int to)
    {
        QList<qint64> ids;
        for (int id = from; id <= to; ++id)
            ids.append(id);
        return ids;
    }

    TempWorkDir work;
    FixedToday today{QDate(2026, 3, 5)};
    std::unique_ptr<KeyedStore> store;
    std::unique_ptr<TableCursor> operations;
    OperationsList list;
    QList<QStringList> offered;
    std::optional<int> choice = 0;
    QStringList opened;
};

TEST_F(OperationsListTest, ANewBookHasTheTitlesFormatsAndRows)
{
    ScriptedDialogs dialogs;
    dialogs.ExpectFolder(work.File("books"));
    list.Excel1Click(*operations, {3, 1});
    ASSERT_TRUE(dialogs.Done());
    const QString path = work.File("books/Операции 05.03.2026.xlsx");
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_EQ(offered, (QList<QStringList>{{"Новый файл"}}));
    // The folder is asked once.
    EXPECT_EQ(IniFile(work.File("Mirta.ini")).ReadString("LastProp", "ExcelDir"), work.File("books") + "/");

    const QJsonObject book = ReadBook(path);
    const QJsonArray rows = book["rows"].toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray().toVariantList(),
              (QVariantList{"Дата операции", "Код ВО", "Доп. коды", "Коды 6001", "Сумма", "Валюта", "Плательщик",
                            "БИК плательщика", "Счет плательщика", "Получатель", "БИК получателя", "Счет получателя",
                            "Основание"}));
    // Grid order: document 3, then document 1.
    const QJsonArray first = rows[1].toArray();
    EXPECT_EQ(first[0].toString(), "02.03.2026");
    EXPECT_EQ(first[1].toString(), "1001");
    EXPECT_EQ(first[2].toString(), "0001");
    EXPECT_EQ(first[3].toString(), "1404");
    ASSERT_TRUE(first[4].isDouble());
    EXPECT_DOUBLE_EQ(first[4].toDouble(), 1250003.5);
    EXPECT_EQ(first[6].toString(), "ООО \"Ромашка\"");
    EXPECT_EQ(first[7].toString(), "044525225");
    EXPECT_EQ(first[8].toString(), "40702810900000000001");
    EXPECT_EQ(first[9].toString(), "Иванов Иван Иванович");
    EXPECT_EQ(first[12].toString(), "оплата по счету 3");
    // The purpose is PRIM_1 followed by PRIM_2.
    EXPECT_EQ(rows[2].toArray()[12].toString(), QString(254, u'а') + "конец");

    const QJsonObject widths = book["widths"].toObject();
    const QStringList letters{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"};
    const QList<double> expected{9, 4, 5, 4, 15, 3, 40, 9, 20, 40, 9, 20, 40};
    for (int i = 0; i < letters.size(); ++i) {
        // The file stores the width with the font's padding: a little above the characters asked for.
        const double width = widths[letters[i]].toDouble();
        EXPECT_GE(width, expected[i]) << letters[i].toStdString();
        EXPECT_LT(width, expected[i] + 1) << letters[i].toStdString();
    }
    EXPECT_EQ(book["formats"].toArray().toVariantList(),
              (QVariantList{"General", "General", "@", "@", "# ##0.00", "General", "General", "@", "@", "General", "@",
                            "@", "General"}));
    for (const QJsonValue& border : book["borders"].toArray())
        EXPECT_EQ(border.toArray().toVariantList(), (QVariantList{"medium", "medium", "medium", "medium"}));
}

// Choosing a book written earlier adds after its last filled row, without titles; the whole book is rewritten.
TEST_F(OperationsListTest, AnOpenBookGetsRowsAfterItsLast)
{
    ScriptedDialogs dialogs;
    dialogs.ExpectFolder(work.File("books"));
    list.Excel1Click(*operations, Ids(1, 9)); // rows 1 (titles) to 10
    const QString path = work.File("books/Операции 05.03.2026.xlsx");
    choice = 1;
    list.Excel1Click(*operations, {10, 11});
    ASSERT_TRUE(dialogs.Done());
    EXPECT_EQ(offered.last(), (QStringList{"Новый файл", "Операции 05.03.2026.xlsx"}));
    EXPECT_EQ(opened, (QStringList{path, path}));
    const QJsonArray rows = ReadBook(path)["rows"].toArray();
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[0].toArray()[0].toString(), "Дата операции");
    EXPECT_EQ(rows[10].toArray()[12].toString(), "оплата по счету 10");
    EXPECT_EQ(rows[11].toArray()[12].toString(), "оплата по счету 11");

    // "Новый файл" makes a second book beside the first; both are offered next time.
    choice = 0;
    list.Excel1Click(*operations, {12});
    EXPECT_TRUE(QFile::exists(work.File("books/Операции 05.03.2026 (2).xlsx")));
    ASSERT_EQ(ReadBook(work.File("books/Операции 05.03.2026 (2).xlsx"))["rows"].toArray().size(), 2);
    EXPECT_EQ(ReadBook(path)["rows"].toArray().size(), 12);
    EXPECT_EQ(list.Books().size(), 2u);
}

TEST_F(OperationsListTest, CancellingTheChooserWritesNothing)
{
    ScriptedDialogs dialogs;
    dialogs.ExpectFolder(work.File("books"));
    list.Excel1Click(*operations, {1});
    const QString path = work.File("books/Операции 05.03.2026.xlsx");
    const QByteArray before = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    choice.reset();
    list.Excel1Click(*operations, {2, 3});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(work.File("books")).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(opened.size(), 1);

    dialogs.ExpectMessage("Нет выделенных документов");
    list.Excel1Click(*operations, {});
    EXPECT_EQ(dialogs.Boxes().back().caption, "Выделите документ");
}

// Our writer cannot read a book, so a book the officer changed in the spreadsheet program after we wrote it is not
// rewritten from our copy (his edits would be lost): the rows are refused with the reason, and the book is no longer
// offered. A book whose file was removed holds no edits and is written again whole.
TEST_F(OperationsListTest, ABookChangedOnDiskIsNotRewritten)
{
    ScriptedDialogs dialogs;
    dialogs.ExpectFolder(work.File("books"));
    list.Excel1Click(*operations, {1});
    choice = 0;
    list.Excel1Click(*operations, {2});
    ASSERT_TRUE(dialogs.Done());
    const QString edited = work.File("books/Операции 05.03.2026.xlsx");
    const QString removed = work.File("books/Операции 05.03.2026 (2).xlsx");
    ASSERT_EQ(opened, (QStringList{edited, removed}));

    // The officer's edit: a note under the rows, saved by the spreadsheet program.
    XlsxBook officers;
    officers.SetText(1, 1, "Дата операции");
    officers.SetText(5, 1, "проверено");
    ASSERT_TRUE(officers.Save(edited));
    const QByteArray before = [&] {
        QFile file(edited);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    choice = 1;
    dialogs.ExpectMessage("изменена после того, как программа её записала");
    list.Excel1Click(*operations, {3, 4});
    ASSERT_TRUE(dialogs.Done());
    EXPECT_EQ(dialogs.Boxes().back().icon, MsgIcon::Warning);
    EXPECT_TRUE(dialogs.Boxes().back().text.contains(edited));
    QFile file(edited);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(opened.size(), 2);

    // Only the untouched book is offered now; its removed file is written again with every row.
    ASSERT_TRUE(QFile::remove(removed));
    choice = 1;
    list.Excel1Click(*operations, {5});
    EXPECT_EQ(offered.last(), (QStringList{"Новый файл", "Операции 05.03.2026 (2).xlsx"}));
    const QJsonArray rows = ReadBook(removed)["rows"].toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].toArray()[12].toString(), "оплата по счету 5");
    EXPECT_TRUE(dialogs.Done());
}

// A folder that cannot be written: the officer is told, nothing is lost, and the next write asks for a folder.
TEST_F(OperationsListTest, AFolderThatCannotBeWrittenKeepsTheRows)
{
    QDir().mkpath(work.File("locked"));
    IniFile ini(work.File("Mirta.ini"));
    ini.WriteString("LastProp", "ExcelDir", work.File("locked") + "/");
    ini.Save();
    ScriptedDialogs dialogs;
    {
        ReadOnlyFolder locked(work.File("locked"));
        ASSERT_TRUE(locked.Usable());
        dialogs.ExpectMessage("Не удалось записать книгу в папку");
        // The rules' action writes without asking.
        EXPECT_FALSE(list.AppendRows(*operations, {1, 2}));
        ASSERT_TRUE(dialogs.Done());
        EXPECT_EQ(dialogs.Boxes().back().icon, MsgIcon::Error);
        EXPECT_TRUE(dialogs.Boxes().back().text.contains(work.File("locked")));
        EXPECT_TRUE(offered.isEmpty());
    }
    EXPECT_TRUE(QDir(work.File("locked")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(IniFile(work.File("Mirta.ini")).ReadString("LastProp", "ExcelDir").isEmpty());

    // The book is still offered; adding to it asks for a folder and writes every row.
    choice = 1;
    dialogs.ExpectFolder(work.File("books"));
    list.Excel1Click(*operations, {3});
    ASSERT_TRUE(dialogs.Done());
    EXPECT_EQ(offered.last(), (QStringList{"Новый файл", "Книга без файла"}));
    const QJsonArray rows = ReadBook(work.File("books/Операции 05.03.2026.xlsx"))["rows"].toArray();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[3].toArray()[12].toString(), "оплата по счету 3");
}
} // namespace
