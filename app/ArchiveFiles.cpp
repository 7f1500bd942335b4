#include "app/ArchiveFiles.h"

#include "app/Settings.h"
#include "common/Dates.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "store/KeyedStore.h"
#include "store/MessageArchive.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <QFileInfo>

namespace {
const QString kCopyFailed = QStringLiteral("Ошибка копирования");
const QString kNotCopied = QStringLiteral("Не копируется файл");

QString ShortDate(const QDate& date)
{
    return (date.isValid() ? date : ZeroDate()).toString(QStringLiteral("ddMMyy"));
}
} // namespace

QString ArchiveFiles::WorkingCopyPath()
{
    return WorkingFile(QStringLiteral(".\\mirtaarh.dbt"));
}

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

ArchiveFiles::YearMoved ArchiveFiles::MoveYear(KeyedStore& store, const QString& target)
{
    YearMoved moved;
    qint64 lastId = 0;
    moved.messages = MessageArchive::Write(store, target, &lastId);
    try {
        // Only what the archive holds: a message another workstation added after the copy stays in the table.
        Statement empty = store.Prepare(QStringLiteral("DELETE FROM \"%1\" WHERE \"ID\" <= ?").arg(kMessageTable));
        empty.BindInt(1, lastId);
        empty.Step();
        moved.emptied = true;
    } catch (const StoreError& error) {
        moved.emptyError = error.Message();
    }
    // The archive holds the year whether or not the table could be emptied: the numbering starts again.
    IniFile ini(SettingsFilePath());
    ini.WriteInteger(QStringLiteral("Prop"), QStringLiteral("NUMB_P"), 1);
    ini.Save();
    return moved;
}

bool ArchiveFiles::NewYear(TableCursor& messages)
{
    if (Ui().Message(QStringLiteral("Happy New Year!"),
                     QStringLiteral("Начинать новый год и соответственно новую нумерацию в новой базе?"),
                     MsgIcon::Question, BtnYesNoCancel)
        != Answer::Yes)
        return false;
    const QString proposed = ProposedName(messages);

    FileRequest request;
    request.title = QStringLiteral("Укажите путь и файл для сохраняемой базы");
    request.folder = WorkingFile(QStringLiteral(".\\") + proposed + QStringLiteral(".dbt"));
    request.filter = QStringLiteral("dbt файл (*.dbt *.DBT);;Все файлы (*)");
    request.defaultSuffix = QStringLiteral("dbt");
    QString target = Ui().SaveFile(request);
    if (target.isEmpty())
        return false;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".dbt");

    YearMoved moved;
    try {
        moved = MoveYear(messages.Store(), target);
    } catch (const StoreError&) {
        Ui().Warning(kCopyFailed, QStringLiteral("Не могу скопировать базу. Проверьте, не запущена ли еще у "
                                                 "кого-нибудь программа, если она сетевая"));
        return false;
    }
    if (!moved.emptied)
        Ui().Warning(QStringLiteral("Не удалось очистить текущую базу"),
                     QStringLiteral("Не удалось почистить текущую базу, можно удалить вручную или перезагрузите "
                                    "компьютер и попробуйте снова. Также возможно, что программа установлена на сети "
                                    "и кто-то захватил базу."));
    Ui().Info(QStringLiteral("Перенесено."),
              QStringLiteral("Для открытия архивного файла воспользуйтесь пунктом меню Файл/Открыть архивный файл"));
    return true;
}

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
            MessageArchive::Detach(store);
        } catch (const StoreError&) {
        }
        MessageArchive::ReplaceFile(path, copy);
        // A file that is not an archive of ours, or is damaged, is never put in front of the register.
        MessageArchive::Check(copy);
        MessageArchive::Attach(store, copy);
    } catch (const StoreError&) {
        Ui().Error(kNotCopied, QStringLiteral("Не удается открыть архивную базу. Перезагрузите компьютер"));
        return {};
    }
    return path;
}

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
