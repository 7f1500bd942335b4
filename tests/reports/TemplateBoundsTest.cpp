// Report templates the template library must never see: nested too deep for its recursion, rows inside rows that
// it would repeat for every row, and markers it would read otherwise than the check does.

#include "TempWorkDir.h"
#include "reports/ReportTemplate.h"
#include "reports/TemplateMarkerFault.h"

#include <gtest/gtest.h>

namespace {
QString Nested(int depth, const QString& inside)
{
    return QStringLiteral("{{#BAND}}").repeated(depth) + inside + QStringLiteral("{{/BAND}}").repeated(depth);
}

// A register of three rows under a band that is shown.
ReportValues ThreeRows()
{
    ReportValues values;
    values.Set(QStringLiteral("NAMEBANK"), QStringLiteral("Банк Тест"));
    values.ShowSection(QStringLiteral("BAND"));
    for (const char* vo : {"6001", "5003", "7001"})
        values.AddSection(QStringLiteral("ROWS")).Set(QStringLiteral("VO"), QString::fromLatin1(vo));
    return values;
}

TEST(TemplateBounds, HostileTemplatesAreRefusedWithTheirLineAndSafeOnesFilled)
{
    const int bound = kMaxTemplateSectionDepth;
    const struct
    {
        const char* name;
        QString text;
        int line;         // 0: the template fills
        const char* part; // of the refusal, or of the filled page
    } cases[] = {
        {"nesting at the bound", "<p>\n" + Nested(bound, "{{NameBank}}") + "</p>", 0, "<p>\nБанк Тест</p>"},
        {"one level deeper", "<p>\n" + Nested(bound + 1, "{{NAMEBANK}}") + "</p>", 2, "глубже 64 уровней"},
        {"rows in rows", "<table>\n{{#ROWS}}<tr>\n{{#ROWS}}{{VO}}{{/ROWS}}\n</tr>{{/ROWS}}</table>", 3,
         "внутри раздела строк, открытого в строке 2"},
        {"rows in a band in rows, names in any case", "{{#rows}}{{#Band}}\n{{#Rows}}{{/ROWS}}{{/BAND}}{{/ROWS}}", 2,
         "\"{{#ROWS}}\" внутри раздела строк, открытого в строке 1"},
        {"rows after rows", "{{#ROWS}}{{VO}} {{/ROWS}}|{{#BAND}}{{#ROWS}}{{VO}} {{/ROWS}}{{/BAND}}", 0,
         "6001 5003 7001 |6001 5003 7001 "},
        {"a close without its open", "<p>\n</p>\n{{/ROWS}}", 3, "закрывает раздел, который не открыт"},
        {"a close of another section", "{{#ROWS}}\n{{/BAND}}", 2, "\"{{#ROWS}}\", открытый в строке 1"},
        {"a section never closed", "x\n{{#BAND}}\ny", 2, "\"{{#BAND}}\" не закрыт"},
        {"a section marker across lines", "x\n{{#RO\nWS}}{{/ROWS}}", 2, "разорвана переносом строки"},
        {"a variable across lines", "x\n\n{{NAME\nBANK}}", 3, "разорвана переносом строки"},
        {"a marker without its end", "x\n\n{{NAMEBANK", 3, "не закрыта парой"},
        {"delimiters changed", "{{=<% %>=}}\n<%#ROWS%><%#ROWS%><%/ROWS%><%/ROWS%>", 1, "разделителей"},
        {"lines of a comment counted", "{{! a note\nover two lines }}\n{{#ROWS}}\n{{/ROWS}}\n{{/BAND}}", 5,
         "не открыт"},
        {"a marker inside a comment is not read", "{{! an open {{#ROWS in a note }}{{NAMEBANK}}", 0, "Банк Тест"},
    };
    TempWorkDir work;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        work.Write(QStringLiteral("bounds.html"), c.text);
        QString html;
        QString error;
        const bool filled = ReportTemplate(work.File(QStringLiteral("bounds.html"))).Expand(ThreeRows(), html, error);
        if (c.line == 0) {
            ASSERT_TRUE(filled) << error.toStdString();
            EXPECT_TRUE(html.contains(QString::fromUtf8(c.part))) << html.toStdString();
            continue;
        }
        ASSERT_FALSE(filled) << html.left(200).toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("bounds.html, строка %1:").arg(c.line))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.part))) << error.toStdString();
    }
}

// Far past the depth where the library's recursion overflows the stack: refused from its first line, at once.
TEST(TemplateBounds, ATemplateNestedAHundredThousandDeepIsRefusedWithoutCrashing)
{
    TempWorkDir work;
    work.Write(QStringLiteral("deep.html"), Nested(100000, QStringLiteral("{{VO}}")));
    QString html;
    QString error;
    EXPECT_FALSE(ReportTemplate(work.File(QStringLiteral("deep.html"))).Expand(ThreeRows(), html, error));
    EXPECT_TRUE(error.contains(QStringLiteral("deep.html, строка 1: разделы вложены глубже"))) << error.toStdString();
}

TEST(TemplateBounds, TheFaultIsFoundOnTheNamesAsTheLibraryReadsThem)
{
    // Of "{{{", the last two braces open the marker, as in the library.
    const auto fault = FindTemplateMarkerFault(QStringLiteral("{{{#ROWS}}\n{{{#ROWS}}"), QStringLiteral("ROWS"));
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, 2);
    EXPECT_TRUE(fault->text.contains(QStringLiteral("внутри раздела строк"))) << fault->text.toStdString();
    // A bound of the caller's choosing, counted from the outermost section.
    EXPECT_FALSE(FindTemplateMarkerFault(Nested(3, {}), QStringLiteral("ROWS"), 3));
    EXPECT_TRUE(FindTemplateMarkerFault(Nested(4, {}), QStringLiteral("ROWS"), 3));
}
} // namespace
