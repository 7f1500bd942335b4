// The register and the statistics: the data the templates receive, and what the printed page says.

#include "reports/RegisterReport.h"
#include "ReportFixture.h"
#include "common/Progress.h"
#include "reports/PrintedReports.h"
#include "reports/ReportTemplate.h"

#include <QRegularExpression>

namespace {
// Adds no members. It gives these tests a suite name of their own, with ReportFixture's store and
// working folder.
class RegisterReportTest : public ReportFixture
{
};

TEST_F(RegisterReportTest, ThreeMessagesGiveThreeRowsWithTheCountAndTheSignatures)
{
    // Quotes, angle brackets and an ampersand in the names. The values must keep them as they are,
    // and the printed page must show them as written.
    const qint64 a = Stored("6001", QDate(2026, 3, 2), "ООО \"Ромашка\"");
    const qint64 b = Stored("5003", QDate(2026, 3, 3), "ЗАО <Лютик> & Ко");
    const qint64 c = Stored("6001", QDate(2026, 3, 4), "ИП Кактусов");
    // The grid's order, not the order of the IDs.
    const ReportValues values = RegisterReportValues(*store, {c, a, b});

    // The rows follow the ID list: c first, then a, then b.
    const auto& rows = values.Section("ROWS");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Value("NAMEU0"), "ИП Кактусов");
    EXPECT_EQ(rows[1].Value("NAMEU0"), "ООО \"Ромашка\"");
    for (const ReportValues& row : rows) {
        // Every row carries the same page-wide values (the count and the signatures), so a row of
        // the template can print them.
        EXPECT_EQ(row.Value("TotalRecords"), "3");
        EXPECT_EQ(row.Value("FIOBoss"), "Иванов И.И.");
        EXPECT_EQ(row.Value("DolBoss"), "Председатель правления");
        EXPECT_EQ(row.Value("DepBoss"), "Правление");
        EXPECT_EQ(row.Value("FIOWorker"), "Петрова П.П.");
        EXPECT_EQ(row.Value("DolWorker"), "Ответственный сотрудник");
        EXPECT_EQ(row.Value("DepWorker"), "Служба финансового м") << "cut to the field's 20 characters";
        EXPECT_EQ(row.Value("ACC_B3"), "40817810000000000002");
        EXPECT_EQ(row.Value("BIK_B3"), "044525888");
        EXPECT_EQ(row.Value("NAMEU3"), "Сидоров Сидор Сидорович");
        // Fields the message table lacks are in the data set, empty.
        EXPECT_TRUE(row.Has("REFER_R"));
        EXPECT_EQ(row.Value("REFER_R"), "");
        EXPECT_EQ(row.Value("DESCR"), "");
    }
    EXPECT_EQ(rows[1].Value("DATE_P"), "02.03.2026");
    EXPECT_EQ(rows[1].Value("VO"), "6001");
    EXPECT_EQ(rows[1].Value("ID"), QString::number(a));
    EXPECT_EQ(rows[1].Value("PRIM_1"), "Оплата по договору");
    // The total sum is a top-level value, not a row's. It is grouped by no-break spaces and has a
    // comma before the kopecks.
    EXPECT_EQ(values.Value("TOTALSUME"), "1\u00a0800\u00a0000,00") << "grouped as an officer reads sums";
    EXPECT_EQ(values.Value("NAMEBANK"), "АО \"Банк Тест\"");

    REQUIRE_PDFTOTEXT();
    QString error;
    const auto pages = RegisterReport(*store, {c, a, b}, error);
    ASSERT_TRUE(pages) << error.toStdString();
    // The register is laid out on landscape pages.
    EXPECT_EQ(pages->Orientation(), QPageLayout::Landscape);
    const QString text = PrintedText(*pages);
    for (const char* part : {"АО \"Банк Тест\"", "Реестр сообщений", "ИП Кактусов", "ЗАО <Лютик> & Ко",
                             "40702810000000000001", "Сидоров Сидор", "Итого: 3", "1 800 000,00", "Иванов И.И.",
                             "Председатель правления", "Петрова П.П.", "Страница 1 из 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
}

TEST_F(RegisterReportTest, SignaturesNotSetTakeTheRegistersOwnDefaults)
{
    // The settings file names only the bank. Every signature therefore falls back to the
    // register's default: a hint to fill in the settings, or an empty string.
    work.Write("Mirta.ini", "[Prop]\nNameKO=Банк\n");
    const qint64 id = Stored("6001", QDate(2026, 3, 2));
    const ReportValues row = RegisterReportValues(*store, {id}).Section("ROWS").at(0);
    const std::pair<const char*, const char*> cases[] = {
        {"FIOBoss", "Укажите в настройках фамилию"},
        {"DolBoss", "Укажите в настройках должность"},
        {"DepBoss", ""},
        {"FIOWorker", "Укажите в настройках фамилию"},
        {"DolWorker", ""},
        {"DepWorker", ""},
    };
    for (const auto& [name, value] : cases)
        EXPECT_EQ(row.Value(name), QString::fromUtf8(value)) << name;
}

TEST_F(RegisterReportTest, MissingParticipantRecordLeavesItsFieldsEmpty)
{
    const qint64 id = Stored("6001", QDate(2026, 3, 2));
    {
        // Deletes the recipient row that the message's IDU3 points to. The block ends the cursor's
        // life before the report reads the table.
        TableCursor recipient(*store, ParticipantTable(3));
        ASSERT_TRUE(recipient.GotoBookmark(M(id, "IDU3").toLongLong()));
        recipient.Delete();
    }
    const ReportValues row = RegisterReportValues(*store, {id}).Section("ROWS").at(0);
    // The payer's row is unaffected, and only the recipient's fields go empty.
    EXPECT_EQ(row.Value("NAMEU0"), "ООО \"Ромашка\"");
    for (const char* name : {"NAMEU3", "ACC_B3", "BIK_B3"})
        EXPECT_EQ(row.Value(name), "") << name;
}

TEST_F(RegisterReportTest, BankOfAClientShowsItsBikAndNoLabelStandsWithoutAValue)
{
    struct Case
    {
        const char* name; // the payer's name, unique to the case
        int side;         // 0 payer, 3 recipient
        // Stored into B_PAYER or B_RECIP, depending on the side.
        const char* client;
        // Stored into the participant's TU field. 0 gives "Без участника" an empty cell.
        int type;
        const char* account;
        const char* bik;
        // Sets BRANCH, and also sets BIK_SS to 044525111. That is the BIK the branch case shows,
        // although no BIK was typed.
        bool branch;
        const char* expected; // the cell's text after the name
    };
    // For example, "БИК набран" shows the typed 044525222 instead of the 044525999 shown for a
    // client with no typed BIK. The last three cases show that "сч." and "БИК" appear only with a
    // value, and are joined by a comma only when both are there.
    const Case cases[] = {
        {"Свой клиент", 0, "1", 1, "40702810000000000001", "", false, "сч. 40702810000000000001, БИК 044525999"},
        {"Свой банк филиала", 0, "2", 1, "40702810000000000001", "", true, "сч. 40702810000000000001, БИК 044525111"},
        {"БИК набран", 0, "1", 1, "40702810000000000001", "044525222", false,
         "сч. 40702810000000000001, БИК 044525222"},
        {"Без участника", 0, "1", 0, "", "", false, ""},
        {"Чужой без БИК", 3, "0", 2, "40817810000000000002", "", false, "сч. 40817810000000000002"},
        {"Чужой без счета", 3, "0", 2, "", "044525888", false, "БИК 044525888"},
        {"Чужой пустой", 3, "0", 2, "", "", false, ""},
    };
    QList<qint64> ids;
    // Each case edits its own message: first the side's client flag and the branch, then the
    // participant row found through the message's IDU0 or IDU3.
    for (const Case& c : cases) {
        const qint64 id = Stored("6001", QDate(2026, 3, 2), QString::fromUtf8(c.name));
        ids.append(id);
        const QString d = QString::number(c.side);
        TableCursor message(*store, kMessageTable);
        ASSERT_TRUE(message.GotoBookmark(id));
        message.Edit();
        message.Field(c.side == 0 ? "B_PAYER" : "B_RECIP").SetAsString(QString::fromLatin1(c.client));
        message.Field("BRANCH").SetAsString(c.branch ? "1" : "0");
        message.Field("BIK_SS").SetAsString(c.branch ? "044525111" : "");
        message.Post();
        TableCursor participant(*store, ParticipantTable(c.side));
        ASSERT_TRUE(participant.GotoBookmark(M(id, "IDU" + d).toLongLong()));
        participant.Edit();
        participant.Field("TU" + d).SetAsInteger(c.type);
        participant.Field("ACC_B" + d).SetAsString(QString::fromLatin1(c.account));
        participant.Field("BIK_B" + d).SetAsString(QString::fromLatin1(c.bik));
        participant.Post();
    }

    QString html;
    QString error;
    // Expands the template directly instead of calling RegisterReport, so that the HTML can be
    // searched cell by cell.
    ASSERT_TRUE(
        ReportTemplate::InWorkingFolder(RegisterTemplateName()).Expand(RegisterReportValues(*store, ids), html, error))
        << error.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The payer's cell for the payer's cases; the recipient's cell follows the payer's.
        const QString payer = QStringLiteral("<td>") + QString::fromUtf8(c.name) + QStringLiteral("<br>");
        qsizetype at = html.indexOf(payer);
        ASSERT_GE(at, 0);
        if (c.side == 3)
            at = html.indexOf(QStringLiteral("<td>Сидоров Сидор Сидорович<br>"), at);
        ASSERT_GE(at, 0);
        const qsizetype start = html.indexOf(QStringLiteral("<br>"), at) + 4;
        EXPECT_EQ(html.mid(start, html.indexOf(QStringLiteral("</td>"), start) - start), QString::fromUtf8(c.expected));
    }

    // Rows that carry only the names the template reads fill the same page, its labels shown as before.
    const ReportTemplate page = ReportTemplate::InWorkingFolder(RegisterTemplateName());
    // The set of marker names the template reads. The test needs it to be present before filtering
    // with it.
    const std::optional<QSet<QString>> read = page.ReadNames();
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->contains(QStringLiteral("BIK_B0"))) << "names are read in upper case";
    // Passing the set keeps in each row only the names the template reads, so RESRV_P, which it
    // never reads, is left out.
    const ReportValues values = RegisterReportValues(*store, ids, QString::fromLatin1(kMessageTable), &*read);
    ASSERT_FALSE(values.Section(QStringLiteral("ROWS")).empty());
    EXPECT_FALSE(values.Section(QStringLiteral("ROWS")).front().Has(QStringLiteral("RESRV_P")));
    QString filtered;
    ASSERT_TRUE(page.Expand(values, filtered, error)) << error.toStdString();
    // The filtered values must give exactly the same HTML, so no name the template needs was
    // dropped.
    EXPECT_EQ(filtered, html);
}

TEST_F(RegisterReportTest, StatisticsCountEachKindOnceInOrderOfAppearance)
{
    const qint64 a = Stored("6001", QDate(2026, 3, 2));
    const qint64 b = Stored("6001", QDate(2026, 3, 5));
    const qint64 c = Stored("5003", QDate(2026, 3, 4));
    const ReportValues values = StatisticsReportValues(*store, {a, b, c});
    const auto& rows = values.Section("ROWS");
    // Three messages of two kinds give two rows. The kind 6001 comes first because it appears
    // first.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Value("VO"), "6001");
    EXPECT_EQ(rows[0].Value("Count"), "2");
    EXPECT_EQ(rows[1].Value("VO"), "5003");
    // The first row is read as "Count" and this one as "COUNT", so names are looked up without
    // regard to case.
    EXPECT_EQ(rows[1].Value("COUNT"), "1");
    EXPECT_EQ(values.Value("TOTALOPERS"), "3");
    // The first and the last message of the selection, whatever their dates.
    EXPECT_EQ(values.Value("BEGINDATE"), "02.03.2026");
    // The end date comes from c, the last in the list, although b has the later date, 05.03.
    EXPECT_EQ(values.Value("ENDDATE"), "04.03.2026");
    EXPECT_EQ(values.Value("FIOWORKER"), "Петрова П.П.");

    REQUIRE_PDFTOTEXT();
    QString error;
    const auto pages = StatisticsReport(*store, {a, b, c}, error);
    ASSERT_TRUE(pages) << error.toStdString();
    const QString text = PrintedText(*pages);
    EXPECT_TRUE(text.contains(QRegularExpression("6001\\s+2\\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("5003\\s+1\\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Всего операций\\s+3")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("за период с 02.03.2026 по 04.03.2026")));
}

TEST_F(RegisterReportTest, StatisticsOfNoMessageShowTheZeroDate)
{
    // An empty selection gives no rows and a total of 0, and both dates fall back to 30.12.1899.
    const ReportValues values = StatisticsReportValues(*store, {});
    EXPECT_TRUE(values.Section("ROWS").empty());
    EXPECT_EQ(values.Value("TOTALOPERS"), "0");
    EXPECT_EQ(values.Value("BEGINDATE"), "30.12.1899");
    EXPECT_EQ(values.Value("ENDDATE"), "30.12.1899");
}

TEST_F(RegisterReportTest, ManyRowsRunOverPagesWithTheirNumbersAndTheHeadingOnEach)
{
    QList<qint64> ids;
    for (int i = 0; i < 60; ++i)
        ids.append(Stored("6001", QDate(2026, 3, 2), QStringLiteral("Плательщик номер %1").arg(i)));
    REQUIRE_PDFTOTEXT();
    QString error;
    const auto pages = RegisterReport(*store, ids, error);
    ASSERT_TRUE(pages);
    const QString text = PrintedText(*pages);
    ASSERT_GE(pages->PageCount(), 2);
    // Pages are split on the form feed that pdftotext puts between them.
    const QStringList sheets = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(sheets.size(), pages->PageCount());
    for (int page = 1; page <= pages->PageCount(); ++page) {
        const QString& sheet = sheets[page - 1];
        EXPECT_TRUE(sheet.contains(QStringLiteral("Страница %1 из %2").arg(page).arg(pages->PageCount())))
            << sheet.toStdString();
        // Every page that carries rows carries the columns' heading.
        if (sheet.contains(QStringLiteral("Плательщик номер"))) {
            EXPECT_TRUE(sheet.contains(QStringLiteral("Плательщик: наименование"))) << "page " << page;
        }
    }
    // A name may wrap inside its cell.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Плательщик\\s+номер\\s+59"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Итого: 60")));
}

TEST_F(RegisterReportTest, ALongRegisterLaidOutInSlicesShowsEveryRowOnceUnderTheHeading)
{
    // Recipients of one to six lines, so that the rows meet the pages' feet at every height.
    QList<qint64> ids;
    for (int i = 0; i < 150; ++i) {
        ids.append(Stored("6001", QDate(2026, 3, 2), QStringLiteral("Плательщик-%1").arg(i, 4, 10, QChar(u'0')),
                          QStringLiteral("Получатель с длинным наименованием ").repeated(1 + i % 6)));
    }
    REQUIRE_PDFTOTEXT();
    QString error;
    auto pages = RegisterReport(*store, ids, error);
    ASSERT_TRUE(pages) << error.toStdString();
    // One slice far larger than 150 rows lays the whole register out at once. This gives the page
    // count to compare against.
    pages->SetSlicing(100000, 0);
    PrintedText(*pages, QStringLiteral("whole.pdf"));
    const int whole = pages->PageCount();
    // Slices of a dozen rows, most of them laid out a second time for painting.
    pages->SetSlicing(12, 40);
    const QString text = PrintedText(*pages, QStringLiteral("sliced.pdf"));
    const int sliced = pages->PageCount();
    // The slicing may shift page breaks a little. For example, 30 whole pages allow 27 to 33
    // sliced pages (30 / 10 + 1 = 4, and 27 and 33 are each within 4).
    EXPECT_LE(std::abs(sliced - whole), whole / 10 + 1) << sliced << " pages against " << whole;

    for (int i = 0; i < 150; ++i) {
        const QString payer = QStringLiteral("Плательщик-%1").arg(i, 4, 10, QChar(u'0'));
        // Each payer exactly once: no row is lost or repeated where one slice ends and the next
        // begins.
        EXPECT_EQ(text.count(payer), 1) << payer.toStdString();
    }
    EXPECT_EQ(text.count(QStringLiteral("Итого: 150")), 1);
    const QStringList sheets = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(sheets.size(), sliced);
    for (int page = 1; page <= sliced; ++page) {
        const QString& sheet = sheets[page - 1];
        EXPECT_TRUE(sheet.contains(QStringLiteral("Страница %1 из %2").arg(page).arg(sliced))) << "page " << page;
        EXPECT_TRUE(sheet.contains(QStringLiteral("Плательщик: наименование"))) << "page " << page;
        EXPECT_TRUE(sheet.contains(QStringLiteral("Плательщик-"))) << "page " << page << " carries no row";
    }
}

// Counts what a run shows and stops it after as many positions as asked.
class RecordedProgress final : public Progress
{
public:
    // The default of -1 never asks to stop.
    explicit RecordedProgress(int stopAfter = -1) : m_StopAfter(stopAfter) {}
    void BeginProgress(const QString&, qint64 count) override { total = count; }
    void SetPosition(qint64 position) override { positions.append(position); }
    void EndProgress() override { ++ended; }
    // Asks to stop once more positions than stopAfter have been recorded. With 1, that is after
    // the second SetPosition.
    bool PeekAndPump() override { return m_StopAfter >= 0 && positions.size() > m_StopAfter; }

    qint64 total = 0;
    QList<qint64> positions;
    int ended = 0;

private:
    int m_StopAfter;
};

TEST_F(RegisterReportTest, PagesLaidOutAheadWithTheProgressPrintTheSameAndAStopLeavesTheFileAsItWas)
{
    QList<qint64> ids;
    for (int i = 0; i < 60; ++i)
        ids.append(Stored("6001", QDate(2026, 3, 2), QStringLiteral("Плательщик-%1").arg(i, 4, 10, QChar(u'0'))));
    REQUIRE_PDFTOTEXT();
    QString error;
    auto pages = RegisterReport(*store, ids, error);
    ASSERT_TRUE(pages) << error.toStdString();
    // The text printed without progress is the reference for the run with progress below.
    pages->SetSlicing(12, 0);
    const QString plain = PrintedText(*pages, QStringLiteral("plain.pdf"));
    const int plainPages = pages->PageCount();

    RecordedProgress progress;
    ASSERT_TRUE(pages->WritePdf(work.File("ahead.pdf"), error, &progress)) << error.toStdString();
    // The count announced is the 60 rows, and the last position reaches it.
    EXPECT_EQ(progress.total, 60);
    EXPECT_GT(progress.positions.size(), 2) << "a step per slice";
    EXPECT_EQ(progress.positions.back(), 60);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_EQ(pages->PageCount(), plainPages);
    EXPECT_EQ(PdfText(work.File("ahead.pdf")), plain);

    work.Write("stopped.pdf", "the officer's earlier file");
    RecordedProgress stopping(1);
    // The error is preset to something non-empty, to prove that a stop clears it.
    error = QStringLiteral("not cleared");
    EXPECT_FALSE(pages->WritePdf(work.File("stopped.pdf"), error, &stopping));
    EXPECT_TRUE(error.isEmpty()) << "a stop is no fault: " << error.toStdString();
    // EndProgress is still called once when the run is stopped.
    EXPECT_EQ(stopping.ended, 1);
    QFile file(work.File("stopped.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A stopped run leaves an existing file with its earlier contents.
    EXPECT_EQ(file.readAll(), QByteArray("the officer's earlier file"));
}

TEST_F(RegisterReportTest, TemplateMissingOrBrokenIsNamedAndNothingIsPrinted)
{
    const qint64 id = Stored("6001", QDate(2026, 3, 2));
    QString error;
    QFile::remove(work.File("Reestr.html"));
    EXPECT_FALSE(RegisterReport(*store, {id}, error));
    EXPECT_TRUE(error.contains(QStringLiteral("Не найден шаблон отчета"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Reestr.html")));

    // An unclosed section, a section closed under the wrong name, and a template of only white
    // space. The first two must be reported as "поврежден", the last as "пуст", each with the
    // file's name.
    const std::pair<const char*, const char*> broken[] = {
        {"<html>{{#ROWS}}<p>{{VO}}</p></html>", "поврежден"}, // a section never closed
        {"<html>{{#ROWS}}{{/TITLE}}</html>", "поврежден"},
        {"   \n", "пуст"},
    };
    for (const auto& [text, what] : broken) {
        work.Write("Stat.html", QString::fromUtf8(text));
        error.clear();
        EXPECT_FALSE(StatisticsReport(*store, {id}, error)) << text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(what))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("Stat.html"))) << error.toStdString();
    }
}

TEST_F(RegisterReportTest, TemplateNamesAreMatchedWithoutRegardToCase)
{
    const qint64 id = Stored("6001", QDate(2026, 3, 2));
    // Names in mixed case, a section closed as "Rows" after it was opened as "rows", a modifier,
    // and a comment containing braces. The template must expand with none of these refused.
    work.Write("Stat.html", "<html><body><p>{{NameBank}}|{{totalopers}}|{{#rows}}[{{vo}}:{{Count:h}}]{{/Rows}}"
                            "{{! a comment {{ stays }}</p></body></html>");
    QString error;
    // The same ID twice counts twice: the total is 2, and kind 6001 has 2.
    const auto pages = StatisticsReport(*store, {id, id}, error);
    ASSERT_TRUE(pages) << error.toStdString();
    // The quotes in the bank's name come out as &quot; in the document's HTML.
    EXPECT_TRUE(pages->Documents().front().contains(QStringLiteral("АО &quot;Банк Тест&quot;|2|[6001:2]")))
        << pages->Documents().front().toStdString();
}

// The filler hands the template only the values its markers name; a row still reads what only the page carries, and a
// name read with a modifier or as a band's name is handed over all the same.
TEST_F(RegisterReportTest, RowsReadThePagesValuesAndNamesWithModifiers)
{
    const qint64 id = Stored("6001", QDate(2026, 3, 2));
    // Inside ROWS the template reads the page-level namebank, VO with a modifier, and ACC_B0 both
    // as a band and as a value. All of them must still be handed to the row.
    work.Write("Reestr.html", "<html><body><table>{{#ROWS}}<tr><td>{{namebank}}/{{VO:h}}/{{#ACC_B0}}сч. "
                              "{{/ACC_B0}}{{ACC_B0}}/{{TotalRecords}}</td></tr>{{/ROWS}}</table></body></html>");
    QString error;
    const auto pages = RegisterReport(*store, {id}, error);
    ASSERT_TRUE(pages) << error.toStdString();
    EXPECT_TRUE(
        pages->Documents().front().contains(QStringLiteral("АО &quot;Банк Тест&quot;/6001/сч. 40702810000000000001/1")))
        << pages->Documents().front().toStdString();
}

TEST(NormaliseMarkerNames, UpperCasesNamesOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<p>{{name}} {{#band}}x{{/band}}</p>", "<p>{{NAME}} {{#BAND}}x{{/BAND}}</p>"},
        {"{{sum:h}} {{^none}}{{/none}}", "{{SUM:h}} {{^NONE}}{{/NONE}}"},
        {"{{!keep me}} {{%AUTOESCAPE context=\"HTML\"}}", "{{!keep me}} {{%AUTOESCAPE context=\"HTML\"}}"},
        {"no markers { single }", "no markers { single }"},
        {"{{open without close", "{{open without close"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormaliseMarkerNames(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}
} // namespace
