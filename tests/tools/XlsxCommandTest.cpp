// `mirta-tool xlsx`: the register's "Передать в Excel" without windows; the messages in the order named, the
// output named from where the tool was started, and the command line's faults.

#include "tools/XlsxCommand.h"
#include "TempWorkDir.h"
#include "ToolRun.h"
#include "control/AccountKeyLibrary.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Column A of the first sheet from row 2 on, as openpyxl reads it.
QJsonArray FirstColumn(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                 "print(json.dumps([r[0] for r in ws.iter_rows(min_row=2, values_only=True)]))\n"),
                  path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

class XlsxCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(BindCalcKey(QFileInfo(QStringLiteral(NUMTEXT_LIBRARY)).absolutePath()), QString());
        ASSERT_TRUE(QDir(work.Path()).mkpath(QStringLiteral("bank")));
        work.Write(QStringLiteral("bank/Mirta.ini"), QString());
        auto store = KeyedStore::Open(work.File(QStringLiteral("bank/mirta.db")));
        TableCursor table(*store, QString::fromLatin1(kMessageTable));
        for (int number = 11; number <= 13; ++number) {
            table.Append();
            table.Field(QStringLiteral("NUMB_P")).SetAsInteger(number);
            table.Field(QStringLiteral("VO")).SetAsString(QStringLiteral("1001"));
            table.Post();
        }
    }

    TempWorkDir work;
};

TEST_F(XlsxCommandTest, WritesTheMessagesInTheOrderNamed)
{
    // The book is named from the folder the tool starts in, not from the working folder; the name is printed as it
    // is, a percent sign included.
    const ToolRun run = Tool({"xlsx", "--ids", "3,1", "--workdir", work.File("bank"), "book%2.xlsx"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QString book = work.File("book%2.xlsx");
    EXPECT_EQ(QJsonDocument::fromJson(run.out.toUtf8()).object(), (QJsonObject{{"file", book}, {"rows", 2}}));
    EXPECT_EQ(FirstColumn(book), (QJsonArray{13, 11}));
}

TEST_F(XlsxCommandTest, FaultsOfTheCommandLineAndTheInput)
{
    struct Case
    {
        QStringList arguments;
        const char* reason;
    };
    const QString bank = work.File("bank");
    const Case cases[] = {
        {{"xlsx"}, "Usage: mirta-tool xlsx"},
        {{"xlsx", "book.xlsx"}, "Usage: mirta-tool xlsx"},
        {{"xlsx", "--ids", "1"}, "Usage: mirta-tool xlsx"},
        {{"xlsx", "--ids", "1,x", "book.xlsx"}, "Usage: mirta-tool xlsx"},
        {{"xlsx", "--ids", "1", "a.xlsx", "b.xlsx"}, "Usage: mirta-tool xlsx"},
        {{"xlsx", "--ids", "1", "--sheet", "book.xlsx"}, "Usage: mirta-tool xlsx"},
        {{"xlsx", "--ids", "1,9", "--workdir", bank, "book.xlsx"}, "No message with ID 9"},
        {{"xlsx", "--ids", "1", "--workdir", bank, work.File("missing/book.xlsx")}, "Cannot write"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.code, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.reason))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(work.File("book.xlsx")));
}

} // namespace
