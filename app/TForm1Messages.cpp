/*
 * Creates, edits and deletes messages, and opens the day window. New and existing messages both go
 * through ShowEditor. It records the grid's current message, selection and scroll position, runs
 * the editor, and then moves to the saved message or restores what the officer had. Deletion asks
 * for confirmation, weighs the DontDel setting when sent messages are selected, and hands the five
 * tbU cursors to DeleteMessages.
 */
#include "app/TForm1.h"

#include "app/MessageDeletion.h"
#include "app/RegisterGrid.h"
#include "app/RegisterModel.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "dayselect/TOpersForm.h"
#include "message/OwnBank.h"
#include "message/TForm2.h"
#include "message/TForm2Window.h"
#include "reports/PrintDialogs.h"

#include <QScopeGuard>
#include <QScrollBar>

void TForm1::OnNewRec()
{
    RunGuarded([this] { NewRec(0); });
}

void TForm1::OnNewOtkaz()
{
    RunGuarded([this] { NewRec(1); });
}

void TForm1::NewRec(int kind)
{
    if (!tbTable1)
        return;
    // OnEdit passes false for both flags; here only a refusal passes true as the second argument.
    auto form = TForm2::CreateMessageObject(*tbTable1, kind == 1, true);
    Settings settings;
    LoadSettings(settings);
    FillOwnBank(*form, settings);
    form->SetControlOptions(settings.Control);
    form->InitNewMessage();
    ShowEditor(*form);
}

void TForm1::OnEdit()
{
    RunGuarded([this] {
        if (!tbTable1 || !m_Model || m_Model->rowCount() == 0)
            return;
        const QModelIndex current = m_Grid->currentIndex();
        // The cursor moves to the grid's current row first, and an unreachable bookmark ends the
        // command. With no current row the cursor's own message is edited.
        if (current.isValid() && !tbTable1->GotoBookmark(m_Model->BookmarkAt(current.row())))
            return;
        if (!tbTable1->HasRecord())
            return;
        auto form = TForm2::CreateMessageObject(*tbTable1, false, false);
        Settings settings;
        LoadSettings(settings);
        form->SetControlOptions(settings.Control);
        form->LoadMessage();
        ShowEditor(*form);
    });
}

void TForm1::ShowEditor(TForm2& form)
{
    // Where the register stood: the current message, the selected rows, the scrolled place.
    const QModelIndex current = m_Grid->currentIndex();
    // With no current row the cursor's message is the one to return to.
    const qint64 before = current.isValid() ? m_Model->BookmarkAt(current.row()) : tbTable1->Bookmark();
    std::vector<std::pair<int, int>> selected;
    // The selection is kept as row ranges, so it can be rebuilt by row numbers after the model is
    // refreshed.
    for (const QItemSelectionRange& range : m_Grid->selectionModel()->selection())
        selected.emplace_back(range.top(), range.bottom());
    const int scrolled = m_Grid->verticalScrollBar()->value();
    const int rowsBefore = m_Model->rowCount();

    auto restore = [&] {
        // Back to the former message, or to the first row when that message has left the view; an
        // empty view leaves the grid as it is.
        int row = before != 0 ? m_Model->RowOfBookmark(before) : -1;
        if (row < 0 && m_Model->rowCount() > 0)
            row = 0;
        if (row < 0)
            return;
        tbTable1->GotoBookmark(m_Model->BookmarkAt(row));
        const QSignalBlocker block(m_Grid->selectionModel());
        m_Grid->selectionModel()->setCurrentIndex(m_Model->index(row, 0), QItemSelectionModel::NoUpdate);
        // The same rows stand where they stood unless a copy was saved meanwhile.
        if (m_Model->rowCount() == rowsBefore && !selected.empty()) {
            const int lastColumn = m_Model->columnCount() - 1;
            for (const auto& [top, bottom] : selected)
                m_Grid->selectionModel()->select(
                    QItemSelection(m_Model->index(top, 0), m_Model->index(bottom, lastColumn)),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            m_Grid->verticalScrollBar()->setValue(scrolled);
        } else {
            m_Grid->selectionModel()->select(m_Model->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_Grid->scrollTo(m_Model->index(row, 0));
        }
        m_Grid->viewport()->update();
    };

    int result = QDialog::Rejected;
    // On an exception the grid is brought up to date and restored before the exception goes on to
    // the caller.
    try {
        result = ExecuteMessageEditor(form, PreviewMessageForm, this);
    } catch (...) {
        m_Model->Refresh();
        restore();
        ShowRecordCount();
        throw;
    }
    // A save leaves the message cursor on the message it wrote; during a batch run the officer's selection stays.
    const qint64 saved = tbTable1->Bookmark();
    m_Model->Refresh();
    ShowRecordCount();
    // The grid moves to the saved message only outside a batch run, after Accepted, with a nonzero
    // bookmark the refreshed view still shows; otherwise the former place is restored.
    if (!m_BatchRunning && result == QDialog::Accepted && saved != 0 && m_Model->RowOfBookmark(saved) >= 0) {
        MoveToMessage(saved);
        return;
    }
    restore();
}

void TForm1::OnDel()
{
    RunGuarded([this] {
        if (!tbTable1 || tbTable1->IsEmpty())
            return;
        // Read from the settings file at each deletion, so a change takes effect without a
        // restart.
        const bool dontDel =
            IniFile(SettingsFilePath()).ReadBool(QStringLiteral("Prop"), QStringLiteral("DontDel"), false);
        const QList<qint64> selected = SelectedBookmarks();
        if (selected.isEmpty())
            return;
        const QString sentText = QStringLiteral("В выделенных операциях есть операции с признаком \"отправлено\".");
        // With DontDel off the officer is only told that sent messages are among the selection;
        // with it on, a No to the question ends the command. Both then reach the count question.
        if (AnySentMessage(*tbTable1, selected)) {
            if (!dontDel) {
                Ui().Info(QStringLiteral("Удаление отправленных"), sentText);
            } else if (!Ui().AskYesDefaultNo(
                           QStringLiteral("Удаление"),
                           sentText
                               + QStringLiteral(" В программе стоит запрет на удаление таких документов. "
                                                "Удалять все выделенные, кроме выгруженных?"))) {
                return;
            }
        }
        if (!Ui().AskYesDefaultNo(QStringLiteral("Удаление"),
                                  QStringLiteral("Удалить выделенные операции (%1 шт.)?").arg(selected.size())))
            return;
        // DeleteMessages gets plain pointers to the five tbU cursors; the array keeps owning them.
        std::array<TableCursor*, 5> participants{};
        for (size_t n = 0; n < participants.size(); ++n)
            participants[n] = tbU[n].get();
        try {
            DeleteMessages(*tbTable1, participants, selected, dontDel);
        } catch (...) {
            // Messages deleted before a failure are already gone, so the grid is reread before the
            // exception goes on.
            RefreshGrid(tbTable1->Bookmark()); // what was deleted before the failure leaves the grid too
            throw;
        }
        // The old selection's rows no longer match the reread view.
        m_Grid->clearSelection();
        RefreshGrid(tbTable1->Bookmark());
    });
}

void TForm1::OnOpers()
{
    RunGuarded([this] {
        // Not while a run over the register lets input through: the day window works on the same tables.
        if (!tbTable1 || !m_Model || m_BatchRunning)
            return;
        std::array<TableCursor*, 5> participants{};
        for (size_t n = 0; n < participants.size(); ++n)
            participants[n] = tbU[n].get();
        // The grid is reread when the day window closes, and on an exception too, because the
        // window works on the same tables.
        const auto refresh = qScopeGuard([this] { RefreshGrid(tbTable1->Bookmark()); });
        TOpersForm form(m_Store, *tbTable1, participants, this);
        form.exec();
    });
}
