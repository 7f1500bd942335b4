// The spreadsheet export of messages, read back by another program (openpyxl): the configured columns with their
// titles, widths and formats, the values of the message and of its participants, the exchange file's name written
// once per run of one file, and nothing left under the chosen name when the book cannot be written.

#include "reports/MessageExcelExport.h"
#include "FileSizeLimit.h"
#include "ReadOnlyFolder.h"
#include "ReadWorkbook.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"
#include "common/Dates.h"
#include "common/Progress.h"
#include "exchange/ExportMapping.h"
#include "reports/ExcelColumns.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {
using Fields = std::map<QString, QVariant>;

// Reads the first sheet of the book back as JSON. The tests below use its "rows", "widths",
// "formats" and "borders" keys.
QJsonObject ReadBook(const QString& path)
{
    return ReadWorkbook(path, 0);
}

// Rows are counted from 1: row 1 holds the titles and row 2 the first message. Cells come back as
// QVariants so they can be compared with the expected values directly.
QVariantList Row(const QJsonObject& book, int row)
{
    return book["rows"].toArray()[row - 1].toArray().toVariantList();
}

class MessageExcelExportTest : public ::testing::Test
{
protected:
    // Each test gets a new store file in its own temporary folder, so nothing carries over between
    // tests.
    void SetUp() override { store = KeyedStore::Open(work.File(QStringLiteral("mirta.db"))); }

    // A message; participants whose fields are not given have no record (IDU 0).
    qint64 Add(const Fields& message, const std::map<int, Fields>& participants = {})
    {
        // The message and all its participant records are committed in one transaction.
        KeyedStore::Transaction transaction(*store);
        TableCursor table(*store, QString::fromLatin1(kMessageTable));
        table.Append();
        for (const auto& [n, fields] : participants) {
            // Each participant goes into its own table, chosen by its number. Its bookmark is
            // written into the message's IDU field for that number, so a number missing from the
            // map leaves that link unset.
            TableCursor participant(*store, ParticipantTable(n));
            participant.Append();
            for (const auto& [name, value] : fields)
                participant.Field(name).SetAsVariant(value);
            participant.Post();
            table.Field(QStringLiteral("IDU%1").arg(n)).SetAsInteger(participant.Bookmark());
        }
        // These defaults make up the exchange file name, which comes out as "25999005.011" in the
        // tests below.
        table.Field(QStringLiteral("BIK_S")).SetAsString(QStringLiteral("044525999"));
        table.Field(QStringLiteral("VO")).SetAsString(QStringLiteral("1001"));
        table.Field(QStringLiteral("TERROR")).SetAsString(QStringLiteral("0"));
        table.Field(QStringLiteral("DATE_P")).SetAsDate(QDate(2026, 3, 5));
        table.Field(QStringLiteral("NUMFILE")).SetAsInteger(1);
        // The given fields are set after the defaults, so a test can override any of them, such as
        // NUMFILE or VO.
        for (const auto& [name, value] : message)
            table.Field(name).SetAsVariant(value);
        table.Post();
        transaction.Commit();
        // This bookmark is the id that Write and OnToExcel take.
        return table.Bookmark();
    }

    // Switches on exactly these columns of the shipped table ("NAMEU3", or "AMR0" …), in this order.
    void Choose(const QStringList& fields)
    {
        std::map<QString, qint64> ids;
        for (const ExcelColumn& column : ReadExcelColumns(*store))
            ids[column.field] = column.id;
        // The chosen columns come first and are enabled, in the order given. Every other column
        // follows disabled, in field-name order because that is how the map iterates. The saved
        // order decides the order of the columns in the book.
        std::vector<std::pair<qint64, bool>> order;
        std::set<qint64> chosen;
        for (const QString& field : fields) {
            // A field the shipped table lacks fails the test here. Being an ASSERT inside a
            // helper, it returns only from Choose.
            ASSERT_TRUE(ids.contains(field)) << field.toStdString();
            order.emplace_back(ids[field], true);
            chosen.insert(ids[field]);
        }
        for (const auto& [field, id] : ids) {
            if (!chosen.contains(id))
                order.emplace_back(id, false);
        }
        SaveExcelColumns(*store, order);
    }

    // The target book lives in the test's temporary folder.
    QString Book() const { return work.File(QStringLiteral("book.xlsx")); }

    // The store is declared after the folder, so it is destroyed first and the database is closed
    // before the folder goes.
    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
};

TEST_F(MessageExcelExportTest, TheShippedTableOffersEveryFieldOfTheExchangeLayout)
{
    // Columns are keyed by participant block and field, matching the table and source of each
    // export output.
    std::set<std::pair<int, QString>> offered;
    for (const ExcelColumn& column : ReadExcelColumns(*store))
        offered.insert({column.blockU, column.field});
    for (const ExportMapping::Output& output : ExportMapping::Outputs(false)) {
        if (output.source.isEmpty())
            continue; // a constant of the file, no field of ours
        QString field = output.source;
        // The parts of an address come as the composed address; the halves of a text as the whole.
        for (const char* prefix : {"AMR", "ADRESS"}) {
            // The last character is the participant number. For example, "ADRESS_R3" becomes
            // "ADRESS3".
            if (field.startsWith(QLatin1String(prefix) + u'_'))
                field = QLatin1String(prefix) + field.right(1);
        }
        // Only the message's own table splits PRIM and DESCR into halves. For example, "PRIM_1"
        // becomes "PRIM".
        if (output.table == 0
            && (field.startsWith(QLatin1String("PRIM_")) || field.startsWith(QLatin1String("DESCR_"))))
            field.chop(2);
        // A failure names the export output that has no column.
        EXPECT_TRUE(offered.contains({output.table, field})) << output.name.toStdString();
    }
    // A handful is on: what an officer looks at first.
    QStringList enabled;
    // The order here is the order of the enabled columns in the shipped table.
    for (const ExcelColumn& column : EnabledExcelColumns(*store))
        enabled.append(column.field);
    EXPECT_EQ(enabled, (QStringList{"NUMB_P", "DATE_P", "DATA", "VO", "SUME", "NAMEU0", "NAMEU3", "PRIM"}));
}

TEST_F(MessageExcelExportTest, EveryColumnOfTheShippedTableCanBeWritten)
{
    // Every column of the shipped table is enabled at once.
    std::vector<std::pair<qint64, bool>> all;
    for (const ExcelColumn& column : ReadExcelColumns(*store))
        all.emplace_back(column.id, true);
    SaveExcelColumns(*store, all);
    // Two participants are given records, so the participant columns read real data.
    const qint64 id = Add({}, {{0, {{"NAMEU0", "ООО \"Ромашка\""}}}, {3, {{"NAMEU3", "Иванов"}}}});
    MessageExcelExport run(*store);
    QString reason;
    ASSERT_TRUE(run.Write({id}, Book(), CurrentProgress(), &reason)) << reason.toStdString();
    const QJsonObject book = ReadBook(Book());
    // The book has one column per enabled field, plus the trailing file-name column.
    EXPECT_EQ(Row(book, 1).size(), static_cast<qsizetype>(all.size()) + 1);
    EXPECT_EQ(Row(book, 1).last().toString(), "Имя файла");
}

TEST_F(MessageExcelExportTest, NoMessageSelectedGivesTheTitlesAlone)
{
    ScriptedDialogs dialogs;
    // The confirmation shows a count of 0 and is answered Yes. The save dialog then returns the
    // test's book path.
    dialogs.ExpectMessage(QStringLiteral("Передать в Excel 0 операций?"), Answer::Yes).ExpectSaveFile(Book());
    QStringList opened;
    MessageExcelExport run(*store);
    // Opening the finished book is replaced by a recorder, so no spreadsheet program is started.
    run.openBook = [&opened](const QString& path) {
        opened.append(path);
        return true;
    };
    EXPECT_EQ(run.OnToExcel({}, CurrentProgress()), MessageExcelExport::Outcome::Done);
    ASSERT_TRUE(dialogs.Done());
    // The confirmation box uses this caption and offers Yes, No and Cancel.
    EXPECT_EQ(dialogs.Boxes()[0].caption, "В Excel");
    EXPECT_EQ(dialogs.Boxes()[0].buttons, unsigned(BtnYesNoCancel));
    // The book is opened exactly once, under the chosen path.
    EXPECT_EQ(opened, QStringList{Book()});

    const QJsonObject book = ReadBook(Book());
    // With no messages, only the title row is written.
    ASSERT_EQ(book["rows"].toArray().size(), 1);
    EXPECT_EQ(Row(book, 1), (QVariantList{"Номер сообщения", "Дата сообщения", "Дата операции", "Код вида операции",
                                          "Сумма в рублях", "Наименование (ФИО) (плательщик)",
                                          "Наименование (ФИО) (получатель)", "Основание операции", "Имя файла"}));
    // Widths as stored, 0 as 30, the file name 12; the titles underlined.
    const QJsonObject widths = book["widths"].toObject();
    // The file holds the width with the cell padding added (10 characters are 10.71).
    EXPECT_NEAR(widths["A"].toDouble(), 10.71, 0.01);
    // Column F (the payer's name) is stored with width 0, which is written as 30.
    EXPECT_NEAR(widths["F"].toDouble(), 30.71, 0.01);
    EXPECT_NEAR(widths["I"].toDouble(), 12.71, 0.01);
    // Every border the book reports is medium.
    for (const QJsonValue border : book["borders"].toArray())
        EXPECT_EQ(border.toArray().at(3).toString(), "medium"); // the line under the titles
}

TEST_F(MessageExcelExportTest, ValuesOfTheMessageAndItsParticipants)
{
    // Eleven columns are chosen, so the row holds 12 cells with the file name.
    Choose({"NUMB_P", "VO", "DATE_S", "DATA", "SUME", "PRIM", "NAMEU0", "AMR0", "ADRESS3", "NAMEU1", "GR0"});
    // The 254-character first half plus "конец" shows that the two halves of the grounds are
    // joined into one cell.
    const QString longGrounds = QString(254, u'о');
    const qint64 id =
        Add({{"NUMB_P", 17},
             {"VO", "0001"},
             {"DATA", QDate(2026, 3, 4)},
             {"SUME", 1234567.456},
             {"PRIM_1", longGrounds},
             {"PRIM_2", "конец"}},
            {{0, {{"NAMEU0", "ООО \"Ромашка\""}}},
             {3, {{"ADRESS_R3", "Тверской р-н"}, {"ADRESS_G3", "Москва"}, {"ADRESS_D3", "5"}, {"ADRESS_O3", "12"}}}});
    MessageExcelExport run(*store);
    QString reason;
    ASSERT_TRUE(run.Write({id}, Book(), CurrentProgress(), &reason)) << reason.toStdString();

    const QJsonObject book = ReadBook(Book());
    const QVariantList row = Row(book, 2);
    // The row has the 11 chosen fields plus the file-name column.
    ASSERT_EQ(row.size(), 12);
    EXPECT_EQ(row[0], QVariant(17));
    EXPECT_EQ(row[1], QVariant("0001")); // a code stays text
    EXPECT_TRUE(row[2].isNull());        // no detection date: empty, not 30.12.1899
    EXPECT_EQ(row[3], QVariant("04.03.2026"));
    // The sum is rounded to two places, so 1234567.456 becomes 1234567.46.
    EXPECT_DOUBLE_EQ(row[4].toDouble(), 1234567.46);
    EXPECT_EQ(row[5], QVariant(longGrounds + "конец"));
    EXPECT_EQ(row[6], QVariant("ООО \"Ромашка\""));
    EXPECT_EQ(row[7], QVariant("0")); // the payer has no registration address
    // The district, city, house and flat parts are composed in that order, with "д." and "кв."
    // prefixes.
    EXPECT_EQ(row[8], QVariant("Тверской р-н, Москва, д. 5, кв. 12"));
    EXPECT_TRUE(row[9].isNull());  // participant 1 has no record
    EXPECT_TRUE(row[10].isNull()); // a date of a participant not given
    // The defaults from Add give this exchange file name.
    EXPECT_EQ(row[11], QVariant("25999005.011"));
    const QJsonArray formats = book["formats"].toArray();
    // The operation code column is formatted as text, the sum with thousands grouping, and the
    // number as General.
    EXPECT_EQ(formats[1].toString(), "@");
    EXPECT_EQ(formats[4].toString(), "# ##0.00");
    EXPECT_EQ(formats[0].toString(), "General");
}

TEST_F(MessageExcelExportTest, TheFileNameIsWrittenWhereItChanges)
{
    Choose({"NUMB_P"});
    QList<qint64> ids;
    // Three messages of file 1 are followed by one of file 2 and then one more of file 1.
    for (int i = 1; i <= 3; ++i)
        ids.append(Add({{"NUMB_P", i}}));
    ids.append(Add({{"NUMB_P", 4}, {"NUMFILE", 2}}));
    ids.append(Add({{"NUMB_P", 5}}));
    MessageExcelExport run(*store);
    ASSERT_TRUE(run.Write(ids, Book(), CurrentProgress()));
    const QJsonArray rows = ReadBook(Book())["rows"].toArray();
    ASSERT_EQ(rows.size(), 6);
    QStringList names;
    // With only NUMB_P chosen, the file name is the second cell of each row. Row 0 is skipped
    // because it holds the titles.
    for (int r = 1; r < rows.size(); ++r)
        names.append(rows[r].toArray()[1].toString());
    // A name is written only when it differs from the row above. After the .021 message, .011 is
    // written again.
    EXPECT_EQ(names, (QStringList{"25999005.011", "", "", "25999005.021", "25999005.011"}));
}

TEST_F(MessageExcelExportTest, ExchangeFileNameOfAMessage)
{
    struct Case
    {
        const char* vo;
        const char* terror;
        QDate dateP;
        int numFile;
        const char* name;
    };
    // Neighbouring cases differ in one or two fields, showing which part of the name each field
    // sets. TERROR turns a 0 into a 5, and VO "0000" puts a letter in that place. The day of
    // DATE_P and NUMFILE appear as two digits each, so NUMFILE 12 gives ".121" and 0 gives ".001".
    const Case cases[] = {
        {"1001", "0", QDate(2026, 3, 5), 1, "25999005.011"},   {"1001", "1", QDate(2026, 3, 5), 1, "25999505.011"},
        {"1001", "2", QDate(2026, 3, 25), 12, "25999525.121"}, {"0000", "0", QDate(2026, 3, 5), 3, "25999a05.031"},
        {"0000", "1", QDate(2026, 3, 5), 3, "25999b05.031"},   {"1001", "", QDate(2026, 3, 5), 0, "25999005.001"},
    };
    for (const Case& c : cases) {
        const qint64 id = Add({{"VO", c.vo}, {"TERROR", c.terror}, {"DATE_P", c.dateP}, {"NUMFILE", c.numFile}});
        TableCursor message(*store, QString::fromLatin1(kMessageTable), true);
        ASSERT_TRUE(message.GotoBookmark(id));
        EXPECT_EQ(MessageExchangeFileName(message), QString::fromLatin1(c.name)) << c.vo << " " << c.terror;
    }
}

TEST_F(MessageExcelExportTest, AFolderThatCannotBeWrittenIsNamedAndLeftEmpty)
{
    const QString folder = work.File(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const qint64 id = Add({});
    {
        // The folder is read-only only inside this scope.
        ReadOnlyFolder locked(folder);
        if (!locked.Usable())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        ScriptedDialogs dialogs;
        // The name is chosen without an extension. The failure message then names it with ".xlsx"
        // added, as checked below.
        dialogs.ExpectMessage(QStringLiteral("Передать в Excel 1 операций?"), Answer::Yes)
            .ExpectSaveFile(folder + QStringLiteral("/книга"))
            .ExpectMessage(QStringLiteral("Не удалось записать книгу"));
        MessageExcelExport run(*store);
        bool opened = false;
        run.openBook = [&opened](const QString&) { return opened = true; };
        // A book that cannot be written is reported, returns NotWritten and is never opened.
        EXPECT_EQ(run.OnToExcel({id}, CurrentProgress()), MessageExcelExport::Outcome::NotWritten);
        EXPECT_TRUE(dialogs.Done());
        EXPECT_TRUE(dialogs.Boxes().back().text.contains(folder + QStringLiteral("/книга.xlsx")));
        EXPECT_FALSE(opened);
    }
    // Once the folder is writable again, it holds no file, not even a hidden one.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(MessageExcelExportTest, ABookCutShortLeavesTheOldFileAsItWas)
{
    work.Write(QStringLiteral("book.xlsx"), QStringLiteral("the book of yesterday"));
    QList<qint64> ids;
    // Texts that do not compress away: the book needs far more than the disk has left.
    for (int i = 0; i < 600; ++i) {
        const QByteArray noise = QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha512).toHex();
        ids.append(Add({{"PRIM_1", QString::fromLatin1(noise)}, {"DESCR_1", QString::fromLatin1(noise).right(100)}}));
    }
    MessageExcelExport run(*store);
    QString reason;
    {
        // The size limit applies only inside this scope, so it cuts the book short while it is
        // written.
        const FileSizeLimit full(16 * 1024);
        ASSERT_TRUE(full.Lowered());
        EXPECT_FALSE(run.Write(ids, Book(), CurrentProgress(), &reason));
    }
    EXPECT_FALSE(reason.isEmpty());
    // The earlier book under the same name keeps its content, and no ".part" file is left beside
    // it.
    EXPECT_EQ(work.Read(QStringLiteral("book.xlsx")), "the book of yesterday");
    EXPECT_EQ(QDir(work.Path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList{});
}

TEST_F(MessageExcelExportTest, OnlyYesGoesOn)
{
    // Both No and Cancel decline without showing a save dialog.
    for (const Answer answer : {Answer::No, Answer::Cancel}) {
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage(QStringLiteral("Передать в Excel 1 операций?"), answer);
        MessageExcelExport run(*store);
        EXPECT_EQ(run.OnToExcel({Add({})}, CurrentProgress()), MessageExcelExport::Outcome::Declined);
    }
    // No book is created for either answer.
    EXPECT_FALSE(QFile::exists(Book()));
}
} // namespace
