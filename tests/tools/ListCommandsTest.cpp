#include "ToolRun.h"
#include "tools/MirtaTool.h"

#include "DbfFixture.h"
#include "TempWorkDir.h"

#include <QTextStream>
#include <gtest/gtest.h>

namespace {
TEST(ListCommands, Keywords)
{
    ToolRun run = Tool({"keywords", "иванов|^счет", "ИВАНОВА", "оплата счета", "Петров"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, QStringLiteral("1\n0\n1\n"));

    run = Tool({"keywords", "--whole-word", "иванов", "ИВАНОВА", "к Иванову, Иванов"});
    EXPECT_EQ(run.out, QStringLiteral("0\n1\n"));

    run = Tool({"keywords", "--check", "(а&б"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, QStringLiteral("Ожидается \")\" в позиции 5\n"));
    run = Tool({"keywords", "--check", "(а&б)|в"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, QString());

    EXPECT_EQ(Tool({"keywords", "одно выражение"}).code, 2); // no text to test
    EXPECT_FALSE(Tool({"keywords"}).err.isEmpty());
}

TEST(ListCommands, Screen)
{
    TempWorkDir dir;
    const std::vector<DbfField> fields = {NumberField("NUMBER", 10), NumberField("TU", 2), TextField("NAMEU", 60)};
    WriteDbf(dir.File("list.dbf"), fields,
             {{"1", "3", "КОРОВИНА АННА СЕРГЕЕВНА"}, {"2", "1", "ВОЛКОВ"}, {"3", "1", "АЛЬФА "}, {"3", "0", "ТРЕЙД"}});
    WriteDbf(dir.File("empty.dbf"), fields, {});
    dir.Write("texts.txt", QStringLiteral("перевод Коровиной Анне Сергеевне\nоплата ВОЛКОВА\nООО АЛЬФАТРЕЙД\n"
                                          "\nВолков\r\n"));
    ToolRun run = Tool({"screen", dir.File("list.dbf"), dir.File("texts.txt")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "0\tКОРОВИНА АННА СЕРГЕЕВНА\n-1\n2\tАЛЬФАТРЕЙД\n-1\n1\tВОЛКОВ\n");

    EXPECT_EQ(Tool({"screen", dir.File("empty.dbf"), dir.File("texts.txt")}).code, 2);
    EXPECT_EQ(Tool({"screen", dir.File("нет.dbf"), dir.File("texts.txt")}).code, 2);
    EXPECT_EQ(Tool({"screen", dir.File("list.dbf"), dir.File("нет.txt")}).code, 2);
    EXPECT_EQ(Tool({"screen"}).code, 2);
}
// A text is at most what the longest screened field holds (508 characters): a longer line is screened as its first
// 508 characters and said so on stderr, and the rest of it is read without being kept.
TEST(ListCommands, ScreenCutsLongLines)
{
    TempWorkDir dir;
    WriteDbf(dir.File("list.dbf"), {NumberField("NUMBER", 10), NumberField("TU", 2), TextField("NAMEU", 60)},
             {{"1", "1", "ВОЛКОВ"}, {"2", "1", "ОРЛОВ"}});
    const QString filler = QStringLiteral("оплата ") + QString(494, u'ж') + u' '; // 502 characters
    const QString lines[] = {
        filler + QStringLiteral("Волков"),                          // 508: whole
        filler + QStringLiteral("Орлову"),                          // 508 with a letter after the name
        filler + QStringLiteral("Орлов ") + QString(2000000, u'я'), // the name within 508, a long tail
        filler + QStringLiteral("жжжжж Волков"),                    // the name past 508
        QStringLiteral("Орлов ") + QString(300, u'ё') + u'\r',      // short again
    };
    QString text;
    for (const QString& line : lines)
        text += line + u'\n';
    text.chop(1); // the last line without its end
    dir.Write("texts.txt", text);
    const ToolRun run = Tool({"screen", dir.File("list.dbf"), dir.File("texts.txt")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "0\tВОЛКОВ\n-1\n1\tОРЛОВ\n-1\n1\tОРЛОВ\n");
    EXPECT_EQ(run.err.toStdString(), "Line 3 is longer than 508 characters: screened as its first 508.\n"
                                     "Line 4 is longer than 508 characters: screened as its first 508.\n");
}
} // namespace
