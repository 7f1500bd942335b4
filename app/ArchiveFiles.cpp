/*
 * Moves the register's messages into an archive file at the turn of the year, and swaps archive
 * files in and out of a working copy, asking the officer and reporting through Ui(). NewYear
 * gathers the target and the permission to replace it, then MoveYear does the work. MoveYear first
 * lets ResumeNewYear finish or undo what a killed run left, and stores a pending record before any
 * file is written. It then writes the archive into a temporary file beside the target, records the
 * written counts, and renames the file over the target; only after that does it reset the
 * numbering and empty the table. ResumeNewYear reads the pending record and the files on disk to
 * tell which of those steps were reached. OpenArchive and CloseArchive share WorkingCopyPath: the
 * first copies a chosen archive into it and attaches it, the second detaches it and copies it
 * back.
 */
#include "app/ArchiveFiles.h"

#include "common/Dates.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/OwnTemporaryFile.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "store/KeyedStore.h"
#include "store/MessageArchive.h"
#include "store/MessageTables.h"
#include "store/NewYearPending.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Caption shared by every warning of a failed new year.
const QString kCopyFailed = QStringLiteral("Ошибка копирования");
// Caption of the errors shown when an archive cannot be opened or written back.
const QString kNotCopied = QStringLiteral("Не копируется файл");

// An invalid date falls back to ZeroDate() so both halves of a name always have six digits; 5
// January 2024 gives "050124".
QString ShortDate(const QDate& date)
{
    return (date.isValid() ? date : ZeroDate()).toString(QStringLiteral("ddMMyy"));
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Writes 1 to NUMB_P in section Prop of the settings file and saves at once. A failing save throws
// out of FinishYear before the table is touched, so the pending record stays for the next run.
void RestartNumbering()
{
    IniFile ini(SettingsFilePath());
    ini.WriteInteger(QStringLiteral("Prop"), QStringLiteral("NUMB_P"), 1);
    ini.Save();
}

// The numbering is reset before the table is emptied: both are repeated until the record goes, and the record goes
// with the emptying, so a kill between them leaves work the next run finishes and nothing it could do twice.
void FinishYear(KeyedStore& store, const NewYearPending::Record& record, bool& emptied, QString& emptyError)
{
    RestartNumbering();
    try {
        // False when another run finished it meanwhile: emptied all the same.
        NewYearPending::Finish(store, record);
        // Set only when Finish returns without throwing; a StoreError leaves it false and its
        // message in emptyError.
        emptied = true;
    } catch (const StoreError& error) {
        emptyError = error.Message();
    }
}
} // namespace

// The single path OpenArchive fills, CloseArchive writes back, and ResumeNewYear clears of
// leftovers.
QString ArchiveFiles::WorkingCopyPath()
{
    return WorkingFile(QStringLiteral(".\\mirtaarh.dbt"));
}

// A separate read cursor copying the register's view, so the register's own position never moves.
// With first DATA 03.01.2023 and last 28.12.2023 the result is "030123_281223".
QString ArchiveFiles::ProposedName(TableCursor& messages)
{
    TableCursor probe(messages.Store(), messages.TableName(), true);
    probe.CopyViewOf(messages);
    probe.First();
    const QDate first = probe.HasRecord() ? probe.Field(QStringLiteral("DATA")).AsDate() : ZeroDate();
    probe.Last();
    const QDate last = probe.HasRecord() ? probe.Field(QStringLiteral("DATA")).AsDate() : ZeroDate();
    return ShortDate(first) + u'_' + ShortDate(last);
}

// No record gives None. A temporary file still held gives InProgress. An archive that matches the
// recorded counts gives Finished. Anything else is rolled back as Undone.
ArchiveFiles::Resumed ArchiveFiles::ResumeNewYear(KeyedStore& store)
{
    // Runs before the record is read, so leftovers beside the working copy go even when no year is
    // pending.
    OwnTemporaryFile::RemoveLeftovers(WorkingCopyPath());
    Resumed resumed;
    const std::optional<NewYearPending::Record> record = NewYearPending::Find(store);
    if (!record)
        return resumed;
    resumed.target = record->target;
    // Held means a live run owns the temporary file; it is left alone and nothing is removed.
    if (OwnTemporaryFile::IsHeld(record->temporary)) {
        resumed.outcome = Resumed::Outcome::InProgress;
        return resumed;
    }
    OwnTemporaryFile::RemoveLeftovers(record->target);
    // The temporary file is gone only once renamed into place (a kill while it was made leaves it); whatever else
    // is at the target now is checked against what was written.
    if (!QFileInfo::exists(record->temporary) && record->messages >= 0 && QFileInfo::exists(record->target)) {
        qint64 lastId = -1;
        qint64 messages = -1;
        try {
            // A file that fails the check leaves messages at -1, which cannot equal a recorded
            // count, so the year is undone.
            messages = MessageArchive::Check(record->target, &lastId);
        } catch (const StoreError&) {
        }
        // Both the count and the last id must agree; an archive of 500 messages ending at id 812
        // finishes only a record saying 500 and 812.
        if (messages == record->messages && lastId == record->lastId) {
            resumed.outcome = Resumed::Outcome::Finished;
            resumed.messages = messages;
            FinishYear(store, *record, resumed.emptied, resumed.emptyError);
            return resumed;
        }
    }
    // Rollback removes only the temporary file and its journal companion, never the target, then
    // forgets the record.
    QFile::remove(record->temporary);
    QFile::remove(record->temporary + QLatin1String("-journal"));
    NewYearPending::Drop(store, record->id);
    resumed.outcome = Resumed::Outcome::Undone;
    return resumed;
}

// Only a finished year is reported; an undone or absent one passes silently.
void ArchiveFiles::ResumeNewYearAtStart(KeyedStore& store)
{
    const Resumed resumed = ResumeNewYear(store);
    if (resumed.outcome != Resumed::Outcome::Finished)
        return;
    Ui().Info(QStringLiteral("Перенесено."),
              QStringLiteral("Прерванный перенос сообщений в архивный файл %1 завершен: в архиве %2 сообщений, "
                             "нумерация начата заново.")
                  .arg(Native(resumed.target))
                  .arg(resumed.messages));
    // The archive is in place and numbering restarted, but the emptying still waits for the next
    // start.
    if (!resumed.emptied)
        Ui().Warning(QStringLiteral("Не удалось очистить текущую базу"),
                     QStringLiteral("Не удалось почистить текущую базу: %1\nОна будет очищена при следующем запуске "
                                    "программы.")
                         .arg(resumed.emptyError));
}

// Any throw before the record is written leaves the store, settings and target as they were.
ArchiveFiles::YearMoved ArchiveFiles::MoveYear(KeyedStore& store, const QString& target, bool replace)
{
    YearMoved moved;
    const Resumed resumed = ResumeNewYear(store);
    // A year held by another run is refused outright rather than started a second time.
    if (resumed.outcome == Resumed::Outcome::InProgress)
        throw StoreError(QStringLiteral("Перенос сообщений в архивный файл %1 уже идет в другой программе.")
                             .arg(Native(resumed.target)));
    // A finished leftover year is the whole result: the caller's target is ignored and no new
    // archive is written.
    if (resumed.outcome == Resumed::Outcome::Finished) {
        moved.resumed = true;
        moved.target = resumed.target;
        moved.messages = resumed.messages;
        moved.emptied = resumed.emptied;
        moved.emptyError = resumed.emptyError;
        return moved;
    }

    // Made absolute so the record, the temporary name and later checks all use one spelling of the
    // path.
    const QString path = QFileInfo(target).absoluteFilePath();
    moved.target = path;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw StoreError(QStringLiteral("Папка \"%1\" не найдена.").arg(Native(folder)));
    // Leftovers of killed runs beside the target are cleared before deciding whether the target
    // exists.
    OwnTemporaryFile::RemoveLeftovers(path);
    // What the file there holds; -1 when there is none.
    auto existingMessages = [&]() -> qint64 {
        if (!QFileInfo::exists(path))
            return -1;
        try {
            return MessageArchive::Check(path);
        } catch (const StoreError& error) {
            throw StoreError(QStringLiteral("Файл %1 уже есть и не является архивом сообщений, он не будет заменен "
                                            "(%2). Укажите другой файл.")
                                 .arg(Native(path), error.Message()));
        }
    };
    // Existence is tested before content, so without `replace` even a non-archive file is only
    // refused, not inspected.
    if (QFileInfo::exists(path) && !replace) {
        moved.refused = QStringLiteral("Файл %1 уже есть и не будет заменен.").arg(Native(path));
        return moved;
    }
    // A file there that is not an archive of ours is refused before anything is written.
    existingMessages();

    // Recorded before the temporary file exists, so that whatever stops this run, the next one knows what to undo.
    const QString temporaryName = OwnTemporaryFile::NewName(path);
    NewYearPending::Record record;
    // Begin returns the record's id; every later Written or Drop names this id, so a record
    // replaced by another run is detected.
    record.id = NewYearPending::Begin(store, path, temporaryName);
    record.target = path;
    record.temporary = temporaryName;
    // Drops only the record; the temporary file is not removed here.
    auto undo = [&] {
        try {
            NewYearPending::Drop(store, record.id);
        } catch (const StoreError&) {
            // The record names a temporary file that is gone: the next run or start drops it.
        }
    };
    OwnTemporaryFile temporary(path);
    MessageArchive::Written written;
    try {
        if (!temporary.Create(temporaryName))
            throw StoreError(temporary.Reason());
        written = MessageArchive::WriteInto(store, temporary);
        // Read again: the file may have changed while the archive was written.
        const qint64 now = existingMessages();
        // An equal count is allowed. With 1200 messages in the target and 1150 written, nothing is
        // renamed, the record is dropped, and the table keeps its messages.
        if (now > written.messages) {
            moved.refused = QStringLiteral("В файле %1 %2 сообщений, а в новом архиве только %3: файл не заменен, "
                                           "сообщения остались в текущей базе.")
                                .arg(Native(path))
                                .arg(now)
                                .arg(written.messages);
            undo();
            return moved;
        }
        // False means the record with this id is no longer there to update, so the rename is not
        // attempted.
        if (!NewYearPending::Written(store, record.id, written.messages, written.lastId))
            throw StoreError(
                QStringLiteral("Перенос сообщений в архивный файл %1 прерван другой программой.").arg(Native(path)));
        if (!temporary.RenameOver())
            throw StoreError(temporary.Reason());
    } catch (...) {
        undo();
        throw;
    }
    // FinishYear receives the counts just written, matching what ResumeNewYear would compare.
    record.messages = written.messages;
    record.lastId = written.lastId;
    moved.messages = written.messages;
    FinishYear(store, record, moved.emptied, moved.emptyError);
    return moved;
}

// False on every refusal, cancel or failure; true once the year was moved or a pending one
// finished.
bool ArchiveFiles::NewYear(TableCursor& messages)
{
    // "Да" empties the register: a stray Enter answers "Нет".
    if (!Ui().AskYesDefaultNo(QStringLiteral("Happy New Year!"),
                              QStringLiteral("Начинать новый год и соответственно новую нумерацию в новой базе?")))
        return false;
    const QString proposed = ProposedName(messages);

    FileRequest request;
    request.title = QStringLiteral("Укажите путь и файл для сохраняемой базы");
    // The dialog is offered the full proposed file path in the working folder.
    request.folder = WorkingFile(QStringLiteral(".\\") + proposed + QStringLiteral(".dbt"));
    request.filter = QStringLiteral("dbt файл (*.dbt *.DBT);;Все файлы (*)");
    request.defaultSuffix = QStringLiteral("dbt");
    // An existing archive is asked about below, with the answer that keeps it first.
    request.confirmOverwrite = false;
    QString target = Ui().SaveFile(request);
    if (target.isEmpty())
        return false;
    // A name typed without a suffix gets ".dbt"; one with any other suffix keeps it.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".dbt");

    // Passed as `replace`, because reaching MoveYear with an existing target means the officer
    // answered yes.
    const bool exists = QFileInfo::exists(target);
    if (exists
        && !Ui().AskYesDefaultNo(QStringLiteral("Happy New Year!"),
                                 QStringLiteral("Файл %1 уже есть. Заменить его новым архивом?").arg(Native(target)),
                                 MsgIcon::Warning))
        return false;

    YearMoved moved;
    try {
        moved = MoveYear(messages.Store(), target, exists);
    } catch (const StoreError& error) {
        Ui().Warning(kCopyFailed, QStringLiteral("Не могу скопировать базу. Проверьте, не запущена ли еще у "
                                                 "кого-нибудь программа, если она сетевая.\n")
                                      + error.Message());
        return false;
    }
    if (!moved.refused.isEmpty()) {
        Ui().Warning(kCopyFailed, moved.refused);
        return false;
    }
    // The archive and numbering are done; the year still counts as moved, so true is returned.
    if (!moved.emptied)
        Ui().Warning(QStringLiteral("Не удалось очистить текущую базу"),
                     QStringLiteral("Не удалось почистить текущую базу, можно удалить вручную или перезагрузите "
                                    "компьютер и попробуйте снова. Также возможно, что программа установлена на сети "
                                    "и кто-то захватил базу."));
    Ui().Info(QStringLiteral("Перенесено."),
              moved.resumed
                  ? QStringLiteral("Завершен прерванный перенос сообщений в архивный файл %1; новый перенос не "
                                   "начинался. Для открытия архивного файла воспользуйтесь пунктом меню Файл/Открыть "
                                   "архивный файл")
                        .arg(Native(moved.target))
                  : QStringLiteral("Для открытия архивного файла воспользуйтесь пунктом меню Файл/Открыть архивный "
                                   "файл"));
    return true;
}

// Only the first chosen file is used.
QString ArchiveFiles::OpenArchive(KeyedStore& store)
{
    FileRequest request;
    request.title = QStringLiteral("Укажите архивный файл dbt");
    request.filter = QStringLiteral("dbt файлы (*.dbt *.DBT);;Все файлы (*)");
    const QStringList chosen = Ui().OpenFiles(request);
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return {};
    const QString path = QFileInfo(chosen.front()).absoluteFilePath();
    try {
        const QString copy = WorkingCopyPath();
        // A copy left attached by a close that could not finish is let go before it is overwritten.
        try {
            // Detach failure is ignored: with nothing attached there is nothing to let go.
            MessageArchive::Detach(store);
        } catch (const StoreError&) {
        }
        // Copies the chosen archive over the working copy; the original file is not opened by the
        // store.
        MessageArchive::ReplaceFile(path, copy);
        // A file that is not an archive of ours, or is damaged, is never put in front of the register.
        MessageArchive::Check(copy);
        // Attached only after the check passes; any failure in the sequence shows one error and
        // returns empty.
        MessageArchive::Attach(store, copy);
    } catch (const StoreError&) {
        Ui().Error(kNotCopied, QStringLiteral("Не удается открыть архивную базу. Перезагрузите компьютер"));
        return {};
    }
    return path;
}

// The detach must come first, so the working copy is released before it is written over the
// archive; if it fails, nothing is copied.
bool ArchiveFiles::CloseArchive(KeyedStore& store, const QString& archivePath)
{
    try {
        MessageArchive::Detach(store);
        MessageArchive::ReplaceFile(WorkingCopyPath(), archivePath);
    } catch (const StoreError&) {
        Ui().Error(kNotCopied, QStringLiteral("Не удается сделать изменения в архивной базе. Файл ") + archivePath
                                   + QStringLiteral(" захвачен. Перезагрузите компьютер или если программа "
                                                    "используется в сети, то посмотрите не открыт ли этот файл "
                                                    "у кого-нибудь"));
        return false;
    }
    return true;
}
