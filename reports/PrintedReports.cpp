/*
 * Fills the register, statistics and message form templates of the working folder and wraps the
 * expanded HTML into pages. Every function gives nullopt, with Expand's reason in `error`, when a
 * template cannot be expanded. The message forms reuse one message object, reset and loaded anew
 * for each message found.
 */
#include "reports/PrintedReports.h"

#include "message/TForm2.h"
#include "reports/MessageForm.h"
#include "reports/RegisterReport.h"
#include "reports/ReportTemplate.h"
#include "store/TableCursor.h"

namespace {
std::optional<ReportPages> Filled(const ReportTemplate& page, ReportValues values, QString& error)
{
    QString html;
    RowSpans rows;
    // Expand also reports the row spans of the HTML, which ReportPages takes with it.
    if (!page.Expand(std::move(values), html, error, &rows))
        return std::nullopt;
    return ReportPages(std::move(html), std::move(rows));
}
} // namespace

std::optional<ReportPages>
RegisterReport(KeyedStore& store, const QList<qint64>& ids, QString& error, const QString& messageTable)
{
    // The names the template reads let RegisterReportValues drop the columns it never reads;
    // nullptr keeps them all.
    const ReportTemplate page = ReportTemplate::InWorkingFolder(RegisterTemplateName());
    // A template that cannot be used gets every value, and Expand says what is wrong with it.
    const std::optional<QSet<QString>> read = page.ReadNames();
    return Filled(page, RegisterReportValues(store, ids, messageTable, read ? &*read : nullptr), error);
}

std::optional<ReportPages>
StatisticsReport(KeyedStore& store, const QList<qint64>& ids, QString& error, const QString& messageTable)
{
    return Filled(ReportTemplate::InWorkingFolder(StatisticsTemplateName()),
                  StatisticsReportValues(store, ids, messageTable), error);
}

std::optional<QString> MessageFormPage(TForm2& form, QString& error)
{
    QString html;
    if (!ReportTemplate::InWorkingFolder(MessageTemplateName()).Expand(MessageForm(form).Values(), html, error))
        return std::nullopt;
    return html;
}

std::optional<ReportPages> MessageForms(TableCursor& messages, const QList<qint64>& ids, QString& error)
{
    auto form = TForm2::CreateMessageObject(messages, false, false);
    QStringList documents;
    for (const qint64 id : ids) {
        if (!messages.GotoBookmark(id))
            continue;
        // The cursor is on the message GotoBookmark found, so the reset object loads that message.
        form->ResetMessageObject();
        form->LoadMessage();
        const std::optional<QString> page = MessageFormPage(*form, error);
        // The first page that cannot be made ends the whole run, and the forms already made are
        // dropped.
        if (!page)
            return std::nullopt;
        documents.append(*page);
    }
    return ReportPages(documents);
}
