// The rows of a long table copied into a document: the document is the one the HTML reader makes of the same rows,
// and a row the reader would read otherwise than its copy is left to the reader.

#include "reports/CopiedRows.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

namespace {
const QString kHead = QStringLiteral(
    "<html><head><style>body { font-size: 7.5pt; } td.num { text-align: right; } th { background-color: #e8e8e8; }"
    "</style></head><body><table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr>"
    "<th width=\"10%\">№</th><th width=\"50%\">Плательщик</th><th>Сумма</th></tr></thead>\n");
const QString kEnd = QStringLiteral("</table></body></html>");

QFont Font()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    return font;
}

// A row as the register's template gives it: a number, a name over an account, a sum in bold.
QString Row(const QString& number, const QString& name, const QString& account, const QString& sum)
{
    return QStringLiteral("<tr>\n  <td class=\"num\">%1</td>\n  <td>%2<br>%3</td>\n  <td><b>%4</b></td>\n</tr>\n")
        .arg(number, name, account, sum);
}

std::unique_ptr<QTextDocument> NewDocument()
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(Font());
    return document;
}

// The document the reader makes of the rows.
QString ReadWhole(const QStringList& rows)
{
    const auto document = NewDocument();
    QTextCursor(document.get()).insertHtml(kHead + rows.join(QString()) + kEnd);
    return document->toHtml();
}

// The document of the first row read and the others copied; empty when a row cannot be copied.
QString Copied(const QStringList& rows)
{
    CopiedRows copies(kHead, kEnd, Font());
    for (const QString& row : rows) {
        if (!copies.CanCopy(row))
            return {};
    }
    const auto document = NewDocument();
    QTextCursor(document.get()).insertHtml(kHead + rows.front() + kEnd);
    QTextTable* table = qobject_cast<QTextTable*>(document->rootFrame()->childFrames().value(0));
    if (!table)
        return {};
    std::vector<QStringView> rest;
    for (qsizetype i = 1; i < rows.size(); ++i)
        rest.push_back(rows[i]);
    copies.Insert(*table, copies.RowsBefore() + 1, rest);
    return document->toHtml();
}

TEST(CopiedRows, CopiesAreTheRowsTheReaderMakes)
{
    // Rows of one set of tags, with texts the filler escapes, values left empty and a no-break space in a sum.
    const QStringList rows = {
        Row("1", "ООО &quot;Ромашка&quot;", "сч. 40702810000000000001, БИК 044525999", "600\u00A0000,00"),
        Row("2", "ЗАО &lt;Лютик&gt; &amp; Ко", "сч. 40702810000000000002", "1,00"),
        Row("3", "", "", "0,00"),
        Row("4", "Д&#39;Артаньян", "БИК 044525225", ""),
        Row("5", "ИП Кактусов", "сч. 40802810000000000005", "12\u00A0345,67"),
    };
    const QString copied = Copied(rows);
    ASSERT_FALSE(copied.isEmpty());
    EXPECT_EQ(copied, ReadWhole(rows));
    for (const char* text : {"ЗАО &lt;Лютик&gt; &amp; Ко", "Д'Артаньян", "12\u00A0345,67"})
        EXPECT_TRUE(copied.contains(QString::fromUtf8(text))) << text;
}

TEST(CopiedRows, RowsTheReaderWouldReadOtherwiseAreLeftToIt)
{
    const QString plain = Row("1", "ООО Ромашка", "сч. 1", "1,00");
    const struct
    {
        const char* why;
        QString row;
    } cases[] = {
        {"a blank at the start of a text", Row("2", " ООО Ромашка", "сч. 1", "1,00")},
        {"a blank at its end", Row("2", "ООО Ромашка ", "сч. 1", "1,00")},
        {"two blanks together", Row("2", "ООО  Ромашка", "сч. 1", "1,00")},
        {"a line break inside a text", Row("2", "ООО\nРомашка", "сч. 1", "1,00")},
        {"an entity the copy does not read", Row("2", "ООО&nbsp;Ромашка", "сч. 1", "1,00")},
        {"a character of the private use area", Row("2", "ООО \uE000", "сч. 1", "1,00")},
        {"other tags than the first row's", Row("2", "ООО <i>Ромашка</i>", "сч. 1", "1,00")},
    };
    for (const auto& tried : cases) {
        CopiedRows copies(kHead, kEnd, Font());
        ASSERT_TRUE(copies.CanCopy(plain));
        EXPECT_FALSE(copies.CanCopy(tried.row)) << tried.why;
        EXPECT_TRUE(copies.CanCopy(plain)) << "after " << tried.why;
    }
}
} // namespace
