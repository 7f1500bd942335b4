/*
 * Runs control or printing over the selected message bookmarks with one TForm2 object reused for
 * the whole run. It first waits until the Banks and Terror directories finish loading. For each
 * bookmark it moves the shared cursor, notifies the MessageCurrent callback, and reloads the form.
 * Outcome counts are built as it goes, and ProgressScope ends the progress display on every exit
 * path, including exceptions.
 */
#include "app/BatchControl.h"

#include "common/Dialogs.h"
#include "common/Progress.h"
#include "common/Settings.h"
#include "control/ControlDirectories.h"
#include "directories/DirectoryLoading.h"
#include "message/TForm2.h"
#include "store/TableCursor.h"

#include <QThread>

namespace {
bool AnyDirectoryLoading()
{
    return DirectoryLoading::IsLoading(DirectoryList::Banks) || DirectoryLoading::IsLoading(DirectoryList::Terror);
}

// Ends the progress display however the run ends.
class ProgressScope
{
public:
    // Holds a reference, so the Progress must outlive the scope.
    explicit ProgressScope(Progress& progress) : m_Progress(progress) {}
    ~ProgressScope() { m_Progress.EndProgress(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Progress& m_Progress;
};
} // namespace

BatchControl::BatchControl(TableCursor& messages, ShowEditor showEditor)
    : m_Messages(messages), m_ShowEditor(std::move(showEditor))
{
}

void BatchControl::WaitForDirectories(Progress& progress)
{
    if (!AnyDirectoryLoading())
        return;
    ProgressScope scope(progress);
    progress.BeginProgress(QStringLiteral("Загрузка справочников..."), 0);
    // The register keeps painting while the loader finishes; a stop asked meanwhile is not one of this run.
    while (AnyDirectoryLoading()) {
        progress.PeekAndPump();
        QThread::msleep(20);
    }
}

BatchControl::Outcome BatchControl::ProcessSelected(const QList<qint64>& selected, Progress& progress)
{
    Outcome outcome;
    if (selected.isEmpty()) {
        Ui().Info(QStringLiteral("Нет выделенных операций"),
                  QStringLiteral("Нет выделенных операций. Выделите и попробуйте еще раз."));
        return outcome;
    }

    WaitForDirectories(progress);
    // Created once; ResetMessageObject and LoadMessage refill it for each bookmark.
    auto form = TForm2::CreateMessageObject(m_Messages, false, false);
    Settings settings;
    LoadSettings(settings);
    form->SetControlOptions(settings.Control);
    // One reading of the directories serves every message of the run.
    form->UseControlDirectories(ControlDirectories::Open(m_Messages.Store()));

    {
        ProgressScope scope(progress);
        progress.BeginProgress(QStringLiteral("Контроль"), selected.size());
        // Bookmarks are visited in the given order, and the register's cursor is left on the last
        // one reached.
        for (const qint64 bookmark : selected) {
            // A message deleted since it was selected is passed over.
            if (!m_Messages.GotoBookmark(bookmark))
                continue;
            if (m_MessageCurrent)
                m_MessageCurrent(bookmark);
            form->ResetMessageObject();
            form->LoadMessage();
            // A failed check is counted before the editor opens, so a message whose editing stops
            // the run still counts in `failed` but not in `handled`. With 10 selected and a stop
            // at the failing third, the run ends with 2 handled, 1 failed, stopped.
            if (!form->CheckMessage(false)) {
                ++outcome.failed;
                // Switches the form to the editor mode the header names before it is shown.
                form->SetUseMode(2);
                if (m_ShowEditor)
                    m_ShowEditor(*form);
                if (form->StopFlag()) {
                    outcome.stopped = true;
                    break;
                }
            }
            // A failed message the officer did not stop on is counted as handled too.
            ++outcome.handled;
            progress.SetPosition(outcome.handled);
            // Only the error list stops a control run; the pump just keeps the register alive.
            progress.PeekAndPump();
        }
    }
    ShowClosingMessage(outcome);
    return outcome;
}

BatchControl::Outcome
BatchControl::PrintSelected(const QList<qint64>& selected, Progress& progress, const PrintMessage& print)
{
    Outcome outcome;
    if (selected.isEmpty()) {
        Ui().Info(QStringLiteral("Нет выделенных операций"),
                  QStringLiteral("Нет выделенных операций. Выделите и попробуйте еще раз."));
        return outcome;
    }
    // The form names the branch's bank from the directory, which must not be read half filled.
    WaitForDirectories(progress);
    auto form = TForm2::CreateMessageObject(m_Messages, false, false);
    Settings settings;
    LoadSettings(settings);
    form->SetControlOptions(settings.Control);
    {
        ProgressScope scope(progress);
        progress.BeginProgress(QStringLiteral("Печать"), selected.size());
        for (const qint64 bookmark : selected) {
            if (!m_Messages.GotoBookmark(bookmark))
                continue;
            if (m_MessageCurrent)
                m_MessageCurrent(bookmark);
            form->ResetMessageObject();
            form->LoadMessage();
            // A cancelled print is turned into the form's StopFlag, so one check ends the run for
            // both causes.
            if (!print(*form))
                form->SetStopFlag(true);
            if (form->StopFlag()) {
                outcome.stopped = true;
                break;
            }
            ++outcome.handled;
            progress.SetPosition(outcome.handled);
            progress.PeekAndPump();
        }
    }
    // Nothing is said when no message was printed, whether the run was stopped or every bookmark
    // was gone.
    if (outcome.handled > 0) {
        Ui().Info(QStringLiteral("Печать закончена"),
                  QStringLiteral("Напечатано ") + QString::number(outcome.handled) + QStringLiteral(" операций."));
    }
    return outcome;
}

// A stop is reported first and wins over the error count.
void BatchControl::ShowClosingMessage(const Outcome& outcome)
{
    if (outcome.stopped) {
        Ui().Warning(QStringLiteral("Контроль остановлен"), QStringLiteral("Контроль был прерван. Проверено ")
                                                                + QString::number(outcome.handled)
                                                                + QStringLiteral(" записей."));
    } else if (outcome.handled > 0 && outcome.failed > 0) {
        Ui().Warning(QStringLiteral("Контроль закончен"),
                     QStringLiteral("Контроль завершен. Проверено %1 операций, из них %2 содержат ошибки.")
                         .arg(outcome.handled)
                         .arg(outcome.failed));
    } else if (outcome.handled > 0) {
        Ui().Info(QStringLiteral("Контроль закончен"),
                  QStringLiteral("Контроль успешен. Проверено %1 операций, ошибки отсутствуют").arg(outcome.handled));
    }
}
