#include "reports/PrintDialogs.h"

#include "common/Dialogs.h"
#include "common/Progress.h"
#include "reports/PrintedReports.h"
#include "reports/ReportPages.h"
#include "reports/ReportTemplate.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {
PrintDialogs* g_Installed = nullptr;
} // namespace

PrintDialogs& Printing()
{
    static QtPrintDialogs qt;
    return g_Installed ? *g_Installed : qt;
}

PrintDialogs* InstallPrintDialogs(PrintDialogs* dialogs)
{
    PrintDialogs* previous = g_Installed;
    g_Installed = dialogs;
    return previous;
}

void PreviewMessageForm(QWidget* parent, TForm2& form)
{
    QString error;
    const std::optional<QString> page = MessageFormPage(form, error);
    if (!page) {
        Ui().Error(ReportTemplate::ErrorCaption(), error);
        return;
    }
    Printing().Preview(parent, QStringLiteral("Сведения об операции"), ReportPages({*page}));
}

void QtPrintDialogs::Preview(QWidget* parent, const QString& title, const ReportPages& pages)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(pages.Orientation());
    printer.setDocName(title);
    // Laid out before the preview opens, with the progress bar and its stop: the preview cannot let input through
    // while its pages are painted, and painting pages laid out already takes a fraction of the time.
    if (!pages.Prepare(printer, CurrentProgress()))
        return;
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(title);
    preview.setWindowState(Qt::WindowMaximized);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&pages](QPrinter* target) {
        if (!pages.Paint(*target))
            Ui().Error(QStringLiteral("Печать"), QStringLiteral("Принтер не принял задание."));
    });
    // Saving as PDF without going through the print dialog's "print to file".
    if (auto* bar = preview.findChild<QToolBar*>()) {
        // First on the bar, so that a narrow window does not fold it away behind the bar's overflow.
        auto* save = new QAction(QStringLiteral("Сохранить в PDF"), &preview);
        save->setObjectName(QStringLiteral("SavePdf"));
        save->setIcon(preview.style()->standardIcon(QStyle::SP_DialogSaveButton));
        QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().constFirst();
        bar->insertAction(first, save);
        bar->insertSeparator(first);
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(save)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QObject::connect(save, &QAction::triggered, &preview, [&pages, &title] {
            FileRequest request;
            request.title = QStringLiteral("Сохранить в PDF");
            request.folder = title + QStringLiteral(".pdf");
            request.filter = QStringLiteral("Документ PDF (*.pdf)");
            QString path = Ui().SaveFile(request);
            if (path.isEmpty())
                return;
            if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
                path += QStringLiteral(".pdf");
            QString error;
            if (!pages.WritePdf(path, error, &CurrentProgress()) && !error.isEmpty())
                Ui().Error(QStringLiteral("Сохранить в PDF"), error);
        });
    }
    preview.exec();
}

bool QtPrintDialogs::SetupPrinter(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}
