/*
 * Print and template commands of the main window. Each handler runs inside RunGuarded. The
 * register and statistics handlers build report pages from the message store for the bookmarks
 * SelectedBookmarks returns, then send them to the print preview or show the builder's error text
 * under the template error caption. The operations command hands 2 to ProcessSelected. The design
 * command lets the officer pick a report template and opens it in the desktop's program for its
 * type.
 */
#include "app/TForm1.h"

#include "common/Dialogs.h"
#include "common/Guard.h"
#include "reports/PrintDialogs.h"
#include "reports/PrintedReports.h"
#include "reports/RegisterReport.h"
#include "reports/ReportTemplate.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

void TForm1::OnPrintReestr()
{
    RunGuarded([this] {
        // The cursor and the model exist only after FormShow has run, so an earlier call prints
        // nothing; a command made while a batch runs is ignored.
        if (!tbTable1 || !m_Model || m_BatchRunning)
            return;
        QString error;
        const std::optional<ReportPages> pages =
            RegisterReport(m_Store, SelectedBookmarks(), error, tbTable1->TableName());
        // An empty result means the builder failed and put its reason into `error`; no preview is
        // shown then.
        if (!pages) {
            Ui().Error(ReportTemplate::ErrorCaption(), error);
            return;
        }
        Printing().Preview(this, QStringLiteral("Реестр сообщений"), *pages);
    });
}

void TForm1::OnPrintStat()
{
    RunGuarded([this] {
        if (!tbTable1 || !m_Model || m_BatchRunning)
            return;
        QString error;
        const std::optional<ReportPages> pages =
            StatisticsReport(m_Store, SelectedBookmarks(), error, tbTable1->TableName());
        if (!pages) {
            Ui().Error(ReportTemplate::ErrorCaption(), error);
            return;
        }
        Printing().Preview(this, QStringLiteral("Статистика по операциям"), *pages);
    });
}

void TForm1::OnPrintOpers()
{
    RunGuarded([this] { ProcessSelected(2); });
}

void TForm1::OnDesign()
{
    RunGuarded([this] {
        FileRequest request;
        request.title = QStringLiteral("Укажите шаблон отчета");
        request.folder = QDir::currentPath();
        request.filter = QStringLiteral("Шаблоны отчетов (%1 %2 %3);;Страницы HTML (*.html *.htm)")
                             .arg(RegisterTemplateName(), MessageTemplateName(), StatisticsTemplateName());
        const QStringList files = Ui().OpenFiles(request);
        if (files.isEmpty())
            return;
        // Only the first chosen file is opened, made absolute so that the file URL and the message
        // both carry a full path.
        const QString path = QFileInfo(files.first()).absoluteFilePath();
        // The desktop's own program for HTML files; a desktop without one gets told where the file is.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
            Ui().Info(QStringLiteral("Дизайнер отчетов"),
                      QStringLiteral("Не найдена программа для правки страниц HTML. Откройте шаблон отчета в "
                                     "текстовом редакторе: %1")
                          .arg(QDir::toNativeSeparators(path)));
        }
    });
}
