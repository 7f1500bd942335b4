/*
 * Starts a new year from the working message table, and switches the register between the working
 * table and an archive file. Opening an archive points the three cursors and the find window at
 * the archive's message table, renames the window and the menu command, and disables the new-year
 * command. Closing undoes each of these steps, and only then is the archive file itself closed.
 */
#include "app/TForm1.h"

#include "app/ArchiveFiles.h"
#include "app/TFindForm.h"
#include "common/Guard.h"
#include "store/MessageArchive.h"
#include "store/MessageTables.h"

#include <QAction>

void TForm1::OnNewYear()
{
    RunGuarded([this] {
        // Not on an open archive: the year moved is the working table's. Not while a run over the register lets
        // input through.
        if (!tbTable1 || !m_Model || m_ArchiveMode || m_BatchRunning)
            return;
        // The grid is reread only when NewYear reports success; on false the register stays as it
        // was.
        if (ArchiveFiles::NewYear(*tbTable1))
            RefreshGrid(0);
    });
}

void TForm1::OnOpenArhFile()
{
    RunGuarded([this] {
        if (!tbTable1 || !m_Model || m_BatchRunning)
            return;
        if (!m_ArchiveMode) {
            // An empty path means no archive was opened, and the register stays on the working
            // table.
            const QString path = ArchiveFiles::OpenArchive(m_Store);
            if (path.isEmpty())
                return;
            SwitchMessageTable(MessageArchive::MessageTable());
            setWindowTitle(QStringLiteral("Mirta (Архив ") + path + u')');
            m_ArchiveMode = true;
            m_ArchivePath = path;
            m_OpenArhFile->setText(QStringLiteral("Закрыть архивный файл"));
            m_NewYear->setEnabled(false);
            return;
        }
        // The cursors leave the archive table before CloseArchive gets the stored path, which is
        // cleared afterwards.
        SwitchMessageTable(QString::fromLatin1(kMessageTable));
        setWindowTitle(QStringLiteral("Mirta"));
        m_ArchiveMode = false;
        m_OpenArhFile->setText(QStringLiteral("Открыть архивный файл"));
        m_NewYear->setEnabled(true);
        ArchiveFiles::CloseArchive(m_Store, m_ArchivePath);
        m_ArchivePath.clear();
    });
}

void TForm1::SwitchMessageTable(const QString& table)
{
    // The three cursors switch together, so none is left on the other table; RefreshGrid(0) asks
    // for no preferred message, so the first row of the new table becomes current.
    tbTable1->SwitchTable(table);
    tbTmpBase->SwitchTable(table);
    tbTmpBase2->SwitchTable(table);
    if (m_FindForm)
        m_FindForm->AttachTable(table);
    RefreshGrid(0);
}
