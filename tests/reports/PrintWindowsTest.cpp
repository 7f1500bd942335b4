// The prints from the windows: the register's menu "Печать", the batch print of message forms, the editor's
// "Печать (F7)" and "Дизайнер отчетов", with the printer's windows replaced by files.

#include "ReportFixture.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "app/RegisterGrid.h"
#include "app/RegisterModel.h"
#include "app/TForm1.h"
#include "message/TForm2Window.h"
#include "reports/PrintDialogs.h"
#include "reports/PrintedReports.h"

#include <QAction>
#include <QDesktopServices>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {
// Instead of the preview, the pages go to a PDF file of the working folder; instead of the print dialog, the
// scripted answer, with the printer turned into a PDF file.
class FilePrintDialogs final : public PrintDialogs
{
public:
    // Installs itself as the print dialogs and keeps the ones it replaced; the destructor puts
    // those back. The replacement therefore lasts only for the test's scope. Copying is deleted
    // because each copy would restore the previous dialogs again.
    explicit FilePrintDialogs(QString folder) : m_Folder(std::move(folder)), m_Previous(InstallPrintDialogs(this)) {}
    ~FilePrintDialogs() override { InstallPrintDialogs(m_Previous); }
    FilePrintDialogs(const FilePrintDialogs&) = delete;
    FilePrintDialogs& operator=(const FilePrintDialogs&) = delete;

    // Nothing is shown, so triggering a print action returns at once. The title and the report's
    // HTML documents are recorded for the checks, and all pages are written to preview.pdf to
    // prove the layout succeeds.
    void Preview(QWidget*, const QString& title, const ReportPages& pages) override
    {
        titles.append(title);
        documents.append(pages.Documents());
        QString error;
        EXPECT_TRUE(pages.WritePdf(m_Folder + QStringLiteral("/preview.pdf"), error));
    }
    // Counts each time the print dialog is asked for and turns the printer into printer.pdf. The
    // return value stands for the user's answer: false acts as cancelling the dialog.
    bool SetupPrinter(QWidget*, QPrinter& printer) override
    {
        ++setups;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_Folder + QStringLiteral("/printer.pdf"));
        return acceptPrinter;
    }

    QStringList titles;
    // Gets every HTML document of each previewed report. One report gives one entry in these
    // tests, so its size counts the previews.
    QStringList documents;
    // The number of print dialogs asked for since construction; the batch test checks it after
    // each run.
    int setups = 0;
    bool acceptPrinter = true;

private:
    QString m_Folder;
    PrintDialogs* m_Previous;
};

// Receives the URLs the program hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // The URLs are collected in the order they were opened. Q_OBJECT is needed so that "Open" can
    // be found by name as a slot, which is why the file includes its own moc output.
    QList<QUrl> urls;
public slots:
    // The slot named in QDesktopServices::setUrlHandler. Qt calls it for "file" URLs instead of
    // handing them to the desktop.
    void Open(const QUrl& url) { urls.append(url); }
};

class PrintWindowsTest : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Clears the program's stored user settings, so that choices remembered by an earlier run
        // cannot change what the windows do.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orsand", "Mirta").clear();
    }

    // Replaces the grid's selection with whole rows. The row numbers are positions in the model,
    // which is the grid's order.
    static void SelectRows(TForm1& form, std::initializer_list<int> rows)
    {
        auto* selection = form.Grid()->selectionModel();
        selection->clearSelection();
        for (const int row : rows)
            selection->select(form.Model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(PrintWindowsTest, RegisterAndStatisticsOfTheSelectionFromBothMenus)
{
    Stored("6001", QDate(2026, 3, 2), "Первый плательщик");
    Stored("5003", QDate(2026, 3, 3), "Второй плательщик");
    Stored("6001", QDate(2026, 3, 4), "Третий плательщик");
    ScriptedDialogs dialogs;
    FilePrintDialogs printing(work.Path());
    TForm1 form(*store);
    form.show();
    ASSERT_EQ(form.Model()->rowCount(), 3);
    // Selects the first and third messages. The second payer must then be missing from the
    // register, which shows that only the selection is printed.
    SelectRows(form, {0, 2});

    // Both the main menu's and the pop-up menu's variants, and the designer, must exist under
    // these object names and be enabled while rows are selected.
    for (const char* name : {"OnPrintReestr", "OnPrintStat", "OnPrintOpers", "PopPrintReestr", "PopPrintStat",
                             "PopPrintOpers", "OnDesign"}) {
        auto* action = form.findChild<QAction*>(QLatin1String(name));
        ASSERT_TRUE(action) << name;
        EXPECT_TRUE(action->isEnabled()) << name;
    }
    form.findChild<QAction*>("OnPrintReestr")->trigger();
    ASSERT_EQ(printing.documents.size(), 1);
    EXPECT_EQ(printing.titles.front(), "Реестр сообщений");
    EXPECT_TRUE(printing.documents[0].contains(QStringLiteral("Первый плательщик")));
    EXPECT_FALSE(printing.documents[0].contains(QStringLiteral("Второй плательщик")));
    EXPECT_TRUE(printing.documents[0].contains(QStringLiteral("Третий плательщик")));

    // The pop-up variant prints the statistics of the same selection. 6001 was selected twice, and
    // 5003 was not selected, so it appears nowhere.
    form.findChild<QAction*>("PopPrintStat")->trigger();
    ASSERT_EQ(printing.documents.size(), 2);
    EXPECT_TRUE(printing.documents[1].contains(QStringLiteral("<td>6001</td><td class=\"num\">2</td>")))
        << printing.documents[1].toStdString();
    EXPECT_FALSE(printing.documents[1].contains(QStringLiteral("5003")));
    // No message box came from either print.
    EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(PrintWindowsTest, MissingTemplateIsNamedAndNothingIsPreviewed)
{
    Stored("6001", QDate(2026, 3, 2));
    QFile::remove(work.File("Stat.html"));
    ScriptedDialogs dialogs;
    FilePrintDialogs printing(work.Path());
    TForm1 form(*store);
    form.show();
    // A message box naming the missing file is scripted to come. The checks below confirm it is an
    // error box with the "template not found" text.
    dialogs.ExpectMessage("Stat.html");
    form.findChild<QAction*>("OnPrintStat")->trigger();
    EXPECT_TRUE(printing.documents.isEmpty());
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Error);
    EXPECT_TRUE(dialogs.Boxes()[0].text.contains(QStringLiteral("Не найден шаблон отчета")));
}

TEST_F(PrintWindowsTest, BatchPrintAsksForThePrinterOnceAndCountsThePrinted)
{
    Stored("6001", QDate(2026, 3, 2), "Первый плательщик");
    Stored("5003", QDate(2026, 3, 3), "Второй плательщик");
    Stored("6001", QDate(2026, 3, 4), "Третий плательщик");
    ScriptedDialogs dialogs;
    FilePrintDialogs printing(work.Path());
    TForm1 form(*store);
    form.show();
    SelectRows(form, {0, 1, 2});

    // Cancelled at the first message: nothing printed, no closing message.
    printing.acceptPrinter = false;
    form.findChild<QAction*>("OnPrintOpers")->trigger();
    EXPECT_EQ(printing.setups, 1);
    EXPECT_FALSE(QFile::exists(work.File("printer.pdf")));
    EXPECT_TRUE(dialogs.Boxes().empty());

    printing.acceptPrinter = true;
    // The closing message counts all three selected forms.
    dialogs.ExpectMessage("Напечатано 3 операций.");
    form.findChild<QAction*>("PopPrintOpers")->trigger();
    // Three forms, yet the count grows by only one: the printer chosen once serves every form of
    // the run.
    EXPECT_EQ(printing.setups, 2) << "one print dialog for the whole run";
    EXPECT_EQ(dialogs.Boxes().back().caption, "Печать закончена");
    EXPECT_EQ(dialogs.Boxes().back().icon, MsgIcon::Information);
    // The printer received each form as a job of its own; the file holds the last one.
    REQUIRE_PDFTOTEXT();
    const QString text = PdfText(work.File("printer.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Третий плательщик"))) << text.toStdString();
}

TEST_F(PrintWindowsTest, BatchPrintWithoutTemplateStopsBeforeThePrintDialog)
{
    Stored("6001", QDate(2026, 3, 2));
    QFile::remove(work.File("Message.html"));
    ScriptedDialogs dialogs;
    FilePrintDialogs printing(work.Path());
    TForm1 form(*store);
    form.show();
    // The template check comes before the print dialog, so a missing Message.html leaves setups at
    // 0.
    dialogs.ExpectMessage("Message.html");
    form.findChild<QAction*>("OnPrintOpers")->trigger();
    EXPECT_EQ(printing.setups, 0);
}

TEST_F(PrintWindowsTest, EditorPrintsTheFormAsTheWindowShowsIt)
{
    const qint64 id = Stored("6001", QDate(2026, 3, 2), "Сохраненный плательщик");
    ScriptedDialogs dialogs;
    FilePrintDialogs printing(work.Path());
    auto form = Open(id);
    TForm2Window window(*form, PreviewMessageForm);
    window.show();
    // An edit not yet saved is printed as it stands.
    form->SetText("NAMEU0", "Исправленный плательщик");
    auto* print = window.findChild<QPushButton*>("btnPrint");
    ASSERT_TRUE(print);
    EXPECT_TRUE(print->isVisible());
    EXPECT_TRUE(print->isEnabled());
    print->click();
    ASSERT_EQ(printing.documents.size(), 1);
    EXPECT_EQ(printing.titles.front(), "Сведения об операции");
    EXPECT_TRUE(printing.documents[0].contains(QStringLiteral("Исправленный плательщик")));
    EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(PrintWindowsTest, DesignerOpensTheChosenTemplateOrSaysWhereItIs)
{
    ScriptedDialogs dialogs;
    TForm1 form(*store);
    form.show();
    const QString path = work.File("Message.html");
    UrlCatcher catcher;
    // "file" URLs now go to the catcher's Open slot. The handler is removed right after the first
    // trigger, so the second trigger reaches the real desktop, which offscreen cannot open HTML
    // with.
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    // Scripts the file dialog to answer with the template's path.
    dialogs.ExpectOpenFiles({path});
    form.findChild<QAction*>("OnDesign")->trigger();
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(path));

    // The offscreen desktop has no program for HTML files.
    dialogs.ExpectOpenFiles({path}).ExpectMessage(QDir::toNativeSeparators(path));
    form.findChild<QAction*>("OnDesign")->trigger();
    EXPECT_EQ(dialogs.Boxes().back().caption, "Дизайнер отчетов");

    // Cancelled: nothing more.
    dialogs.ExpectOpenFiles({});
    form.findChild<QAction*>("OnDesign")->trigger();
}
TEST_F(PrintWindowsTest, QtPreviewShowsTheRegisterAndSavesItAsPdf)
{
    Stored("6001", QDate(2026, 3, 2), "Первый плательщик");
    Stored("5003", QDate(2026, 3, 3), "Второй плательщик");
    QString error;
    // Collects the bookmark of every stored message by walking the whole message table.
    TableCursor all(*store, kMessageTable);
    QList<qint64> ids;
    for (all.First(); !all.Eof(); all.Next())
        ids.append(all.Bookmark());
    const auto pages = RegisterReport(*store, ids, error);
    ASSERT_TRUE(pages) << error.toStdString();

    ScriptedDialogs dialogs;
    const QString saved = work.File("saved");
    dialogs.ExpectSaveFile(saved);
    bool seen = false;
    // The preview is modal, so the checks must run from inside its event loop. A zero-delay timer
    // starts once the loop is running and waits up to 5 seconds for the preview to become the
    // active modal widget.
    QTimer::singleShot(0, [&] {
        QPrintPreviewDialog* preview = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
                return preview != nullptr;
            },
            5000);
        if (!preview) {
            ADD_FAILURE() << "the preview did not open";
            return;
        }
        seen = true;
        EXPECT_EQ(preview->windowTitle(), "Реестр сообщений");
        // Gives the preview time to paint its pages before the screenshot.
        QTest::qWait(200);
        SaveShot(preview, "PrintPreview_Reestr");
        // The preview's own save action, found by its object name. It asks for a file name through
        // the scripted save dialog.
        auto* save = preview->findChild<QAction*>("SavePdf");
        EXPECT_TRUE(save);
        if (save)
            save->trigger();
        // Closing the preview lets Preview return, so the test can go on.
        preview->reject();
    });
    QtPrintDialogs().Preview(nullptr, QStringLiteral("Реестр сообщений"), *pages);
    // Proves the timer's checks ran. Without this, a preview that never opened would pass
    // unnoticed.
    EXPECT_TRUE(seen);
    // The scripted answer "saved" has no extension, and the saved file gets ".pdf" added.
    EXPECT_TRUE(QFile::exists(saved + ".pdf")) << "the file gets its extension";
    REQUIRE_PDFTOTEXT();
    EXPECT_TRUE(PdfText(saved + ".pdf").contains(QStringLiteral("Второй плательщик")));
}
} // namespace

#include "PrintWindowsTest.moc"
