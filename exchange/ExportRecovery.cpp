#include "exchange/ExportRecovery.h"

#include "common/Dialogs.h"
#include "exchange/ExportFiles.h"
#include "exchange/ExportPending.h"
#include "exchange/dbf/DbfError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <cerrno>
#include <unistd.h>

void ExportRecovery::Run(KeyedStore& store, const QString& exportFolder)
{
    for (const ExportPending& pending : ExportPending::All(store)) {
        int fd = ExportFiles::LockFile(pending.temporary);
        // A run in another process is still at work on it and finishes it itself.
        if (fd < 0 && errno == EWOULDBLOCK)
            continue;
        const auto unlock = qScopeGuard([&] {
            if (fd >= 0)
                ::close(fd);
        });
        const bool temporaryThere = fd >= 0;
        if (temporaryThere && QFileInfo::exists(pending.file)) {
            throw DbfError(DbfFault::Io,
                           QStringLiteral("Выгрузка в файл \"%1\" была прервана и не может быть завершена: файл с "
                                          "таким именем уже есть в папке выгрузки. Уберите его оттуда и повторите "
                                          "выгрузку.")
                               .arg(pending.file),
                           {});
        }
        const bool fileThere = QFileInfo::exists(pending.file);
        pending.SaveCounters();
        if (temporaryThere) {
            if (const int error = ExportFiles::RenameNoReplace(pending.temporary, pending.file); error != 0) {
                errno = error;
                ExportFiles::Failure(pending.file, ExportFiles::SystemReason());
            }
            ExportFiles::SyncFolder(QFileInfo(pending.file).absolutePath());
        }
        if (!pending.archive.isEmpty())
            QFile::remove(pending.archive);
        ExportPending::Drop(store, pending.id);
        if (temporaryThere || fileThere) {
            Ui().Info(QStringLiteral("Выгрузка"),
                      QStringLiteral("Прерванная выгрузка завершена: файл %1 на месте, сообщения отмечены.")
                          .arg(pending.file));
        } else {
            // Taken away after it was put in place; the messages were sent in it or are to be sent again by hand.
            Ui().Warning(QStringLiteral("Выгрузка"),
                         QStringLiteral("Файла %1 прерванной выгрузки нет в папке выгрузки. Сообщения отмечены как "
                                        "выгруженные в него; проверьте, что он отправлен.")
                             .arg(pending.file));
        }
    }
    if (!exportFolder.trimmed().isEmpty())
        RemoveLeftovers(store, exportFolder.trimmed());
}

void ExportRecovery::RemoveLeftovers(KeyedStore& store, const QString& folder)
{
    auto pendingFiles = [&store] {
        QSet<QString> files;
        for (const ExportPending& record : ExportPending::All(store))
            files.insert(QFileInfo(record.temporary).absoluteFilePath());
        return files;
    };
    const QSet<QString> pending = pendingFiles();
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = QFileInfo(dir.filePath(name)).absoluteFilePath();
        if (!ExportFiles::IsTemporary(name) || pending.contains(path))
            continue;
        // A live run holds the lock on its copy until its marks are committed and the file put in place.
        const int fd = ExportFiles::LockFile(path);
        if (fd < 0)
            continue;
        // Read again under the lock: a run killed meanwhile may have committed its record first.
        if (ExportFiles::SameFile(fd, path) && !pendingFiles().contains(path))
            QFile::remove(path);
        ::close(fd);
    }
}
