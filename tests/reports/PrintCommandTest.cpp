// mirta-tool print: the three prints as PDF files from the command line, run as the officer's scripts run it.

#include "ReportFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// Exit code and both output streams of one run, decoded as UTF-8, so that a test can check the
// code and search the text of either stream.
struct ToolOutput
{
    int code;
    QString out;
    QString err;
};

class PrintCommandTest : public ReportFixture
{
protected:
    // Runs MIRTA_TOOL with "print" put before the given arguments and waits up to 60 seconds. A
    // run that does not finish in time fails the test through EXPECT_TRUE, but the streams are
    // still read and returned.
    ToolOutput Tool(const QStringList& arguments)
    {
        QProcess process;
        // Without --workdir the tool works from the folder it was started in. The fixture's store
        // and templates are there, and relative --pdf names such as "none.pdf" are written there
        // too, which the later checks on work.File rely on.
        process.setWorkingDirectory(work.Path());
        process.start(QStringLiteral(MIRTA_TOOL), QStringList{QStringLiteral("print")} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

TEST_F(PrintCommandTest, WrongCommandLinesExitTwoWithTheUsage)
{
    // Each line must be refused: no kind at all, an unknown kind ("forms"), no --ids, no --pdf, an
    // id that is not a number, --pdf without its value, and an option the tool does not know.
    const QStringList cases[] = {
        {},
        {"forms", "--ids", "1", "--pdf", "a.pdf"},
        {"reestr", "--pdf", "a.pdf"},
        {"reestr", "--ids", "1"},
        {"reestr", "--ids", "1,x", "--pdf", "a.pdf"},
        {"reestr", "--ids", "1", "--pdf"},
        {"stat", "--ids", "1", "--pdf", "a.pdf", "--landscape", "1"},
    };
    for (const QStringList& arguments : cases) {
        const ToolOutput run = Tool(arguments);
        // Prints the refused command line, so a failure shows which case it was.
        EXPECT_EQ(run.code, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: mirta-tool print"))) << run.err.toStdString();
    }
}

TEST_F(PrintCommandTest, MessageFormsOfTheIdsGivenInOnePdf)
{
    const qint64 a = Stored("6001", QDate(2026, 3, 2), "Первый плательщик");
    const qint64 b = Stored("5003", QDate(2026, 3, 3), "Второй плательщик");
    // The IDs are given as b then a, the reverse of the order they were stored in.
    const ToolOutput run = Tool({"message", "--ids", QStringLiteral("%1,%2").arg(b).arg(a), "--pdf", "forms.pdf"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The relative name given on the command line comes back as an absolute path. Two messages
    // give two pages here, one page for each form.
    EXPECT_EQ(run.out.trimmed(), QStringLiteral("{\"pdf\": \"%1\", \"pages\": 2, \"messages\": 2}")
                                     .arg(QFileInfo(work.File("forms.pdf")).absoluteFilePath()));
    KeepPdf("forms.pdf");
    REQUIRE_PDFTOTEXT();
    // pdftotext separates pages with a form feed. The second payer on the first sheet shows that
    // the forms follow the order of --ids, not the order of storage.
    const QStringList sheets = PdfText(work.File("forms.pdf")).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(sheets.size(), 2);
    EXPECT_TRUE(sheets[0].contains(QStringLiteral("Второй плательщик")));
    EXPECT_TRUE(sheets[1].contains(QStringLiteral("Первый плательщик")));
}

TEST_F(PrintCommandTest, RegisterFromAnotherFolderAndTheFaultsThatStopIt)
{
    const qint64 a = Stored("6001", QDate(2026, 3, 2), "Первый плательщик");
    // The tool is started in a folder of its own, and --workdir points it at the store. The PDF
    // must then appear in this folder, not in the working folder.
    QTemporaryDir elsewhere;
    const QString pdf = elsewhere.filePath("reestr.pdf");
    QProcess process;
    process.setWorkingDirectory(elsewhere.path());
    process.start(QStringLiteral(MIRTA_TOOL),
                  {"print", "reestr", "--ids", QString::number(a), "--workdir", work.Path(), "--pdf", "reestr.pdf"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(pdf)) << "named relative to where the tool was started";

    // An id that no stored message has also ends with code 2.
    EXPECT_EQ(Tool({"reestr", "--ids", "999", "--pdf", "none.pdf"}).code, 2);
    // With the register's template gone, a valid id must still fail: the error names the file, and
    // no PDF is left behind.
    QFile::remove(work.File("Reestr.html"));
    const ToolOutput missing = Tool({"reestr", "--ids", QString::number(a), "--pdf", "none.pdf"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Reestr.html"))) << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(work.File("none.pdf"))) << "nothing written for a missing template";
}

// Templates that crashed the tool (a section nested 100,000 deep overflowed the template library's stack) or kept it
// busy for hours (rows inside rows, a thousand deep over three messages): refused before the library reads them.
TEST_F(PrintCommandTest, TemplatesThatWouldCrashOrHangTheLibraryAreRefusedWithTheirLine)
{
    const qint64 a = Stored("6001", QDate(2026, 3, 2));
    const qint64 b = Stored("5003", QDate(2026, 3, 3));
    const qint64 c = Stored("7001", QDate(2026, 3, 4));
    const QString ids = QStringLiteral("%1,%2,%3").arg(a).arg(b).arg(c);
    const struct
    {
        const char* name;
        QString text;
        const char* where;
    } cases[] = {
        {"deep",
         "<html>\n" + QStringLiteral("{{#BAND}}").repeated(100000) + QStringLiteral("{{/BAND}}").repeated(100000),
         "Reestr.html, строка 2: разделы вложены глубже"},
        {"rows in rows",
         "<html>\n" + QStringLiteral("{{#ROWS}}").repeated(1000) + "{{VO}}"
             + QStringLiteral("{{/ROWS}}").repeated(1000),
         "Reestr.html, строка 2: раздел строк"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Each case overwrites the register's template in the working folder before its run.
        work.Write("Reestr.html", each.text);
        QProcess process;
        process.setWorkingDirectory(work.Path());
        process.start(QStringLiteral(MIRTA_TOOL), {"print", "reestr", "--ids", ids, "--pdf", "none.pdf"});
        ASSERT_TRUE(process.waitForFinished(60000));
        // A stack overflow would end as a crash rather than a normal exit. The refusal must be an
        // ordinary exit with code 2.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Only the first 300 characters of the error are printed on failure.
        EXPECT_TRUE(err.contains(QString::fromUtf8(each.where))) << err.left(300).toStdString();
        EXPECT_FALSE(QFile::exists(work.File("none.pdf")));
    }
}
} // namespace
