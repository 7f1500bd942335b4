#include "store/MessageArchive.h"

#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableDictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kSchema = QStringLiteral("mirtaarh");
// The file being written during Write, attached for as long as that takes.
const QString kNewSchema = QStringLiteral("mirta_new");

const TableDef& MessageDef()
{
    return *FindTable(QString::fromLatin1(kMessageTable));
}

QString ColumnList()
{
    QStringList columns;
    for (const FieldDef& field : MessageDef().fields)
        columns.append(u'"' + field.name + u'"');
    return columns.join(u',');
}

// An empty file of a unique name in the target's folder, removed again unless it is renamed away.
std::unique_ptr<QTemporaryFile> TemporaryBeside(const QString& target)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw StoreError(QStringLiteral("Папка \"%1\" не найдена.").arg(QDir::toNativeSeparators(folder)));
    auto file = std::make_unique<QTemporaryFile>(folder + u'/' + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!file->open())
        throw StoreError(QStringLiteral("Не удалось создать файл в папке \"%1\": %2")
                             .arg(QDir::toNativeSeparators(folder), file->errorString()));
    file->close();
    // Not the private mode of a temporary file: the archive is the officer's file like any other he saves.
    file->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return file;
}

void SyncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        throw StoreError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                             .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))));
}

// POSIX rename replaces the target in one step, which QFile::rename does not promise.
void RenameOver(QTemporaryFile& from, const QString& target)
{
    if (std::rename(QFile::encodeName(from.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        throw StoreError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                             .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno))));
    from.setAutoRemove(false);
}
} // namespace

QString MessageArchive::Schema()
{
    return kSchema;
}

QString MessageArchive::MessageTable()
{
    return kSchema + u'.' + QString::fromLatin1(kMessageTable);
}

qint64 MessageArchive::Write(KeyedStore& store, const QString& target, qint64* lastId)
{
    // Renamed over the open database, the archive would take the participants' place and the emptying would go to
    // a file nobody opens again.
    const QString own = QFileInfo(store.FileName()).canonicalFilePath();
    if (!own.isEmpty() && QFileInfo(target).canonicalFilePath() == own)
        throw StoreError(QStringLiteral("Файл \"%1\" — рабочая база данных.").arg(QDir::toNativeSeparators(target)));
    const auto temporary = TemporaryBeside(target);
    const QString path = temporary->fileName();
    qint64 count = 0;
    {
        store.Attach(path, kNewSchema);
        auto detach = qScopeGuard([&] {
            try {
                store.Detach(kNewSchema);
            } catch (const StoreError&) {
                // The file is removed below either way; the connection lets go of it when it closes.
            }
        });
        // One file, no journal left beside it once written.
        store.Exec(QStringLiteral("PRAGMA \"%1\".journal_mode=DELETE").arg(kNewSchema));
        KeyedStore::Transaction transaction(store);
        store.EnsureTable(MessageDef(), kNewSchema);
        const QString columns = ColumnList();
        store.Exec(QStringLiteral("INSERT INTO \"%1\".\"%2\" (%3) SELECT %3 FROM main.\"%2\"")
                       .arg(kNewSchema, QString::fromLatin1(kMessageTable), columns));
        {
            // Counted in the transaction that copied, so that the two counts speak of the same rows.
            Statement source = store.Prepare(QStringLiteral("SELECT COUNT(*) FROM main.\"%1\"").arg(kMessageTable));
            source.Step();
            count = source.ColumnInt(0);
        }
        if (lastId) {
            Statement last =
                store.Prepare(QStringLiteral("SELECT COALESCE(MAX(\"ID\"), 0) FROM main.\"%1\"").arg(kMessageTable));
            last.Step();
            *lastId = last.ColumnInt(0);
        }
        transaction.Commit();
        detach.dismiss();
        store.Detach(kNewSchema);
    }
    const qint64 written = Check(path);
    if (written != count)
        throw StoreError(QStringLiteral("В архивном файле %1 сообщений вместо %2.").arg(written).arg(count));
    SyncFile(path);
    RenameOver(*temporary, target);
    return count;
}

qint64 MessageArchive::Check(const QString& file)
{
    const QString table = QString::fromLatin1(kMessageTable);
    auto archive = KeyedStore::OpenReadOnly(file, {table});
    QSet<QString> columns;
    {
        Statement info = archive->Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        info.BindText(1, table);
        while (info.Step())
            columns.insert(info.ColumnText(0).toUpper());
    }
    for (const FieldDef& field : MessageDef().fields) {
        if (!columns.contains(field.name.toUpper()))
            throw StoreError(QStringLiteral("Файл \"%1\" не является архивом сообщений: в таблице нет поля \"%2\".")
                                 .arg(QDir::toNativeSeparators(file), field.name));
    }
    {
        Statement check = archive->Prepare(QStringLiteral("PRAGMA integrity_check"));
        QStringList problems;
        while (check.Step()) {
            const QString line = check.ColumnText(0);
            if (line != QLatin1String("ok"))
                problems.append(line);
        }
        if (!problems.isEmpty())
            throw StoreError(QStringLiteral("Файл \"%1\" поврежден: %2")
                                 .arg(QDir::toNativeSeparators(file), problems.mid(0, 3).join(QLatin1String("; "))));
    }
    Statement count = archive->Prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
    count.Step();
    return count.ColumnInt(0);
}

void MessageArchive::Attach(KeyedStore& store, const QString& workingCopy)
{
    store.Attach(workingCopy, kSchema);
    try {
        store.Exec(QStringLiteral("PRAGMA \"%1\".journal_mode=DELETE").arg(kSchema));
        KeyedStore::Transaction transaction(store);
        store.EnsureTable(MessageDef(), kSchema);
        transaction.Commit();
    } catch (const StoreError&) {
        store.Detach(kSchema);
        throw;
    }
}

void MessageArchive::Detach(KeyedStore& store)
{
    store.Detach(kSchema);
}

void MessageArchive::ReplaceFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                             .arg(QDir::toNativeSeparators(source), in.errorString()));
    const auto temporary = TemporaryBeside(target);
    {
        QFile out(temporary->fileName());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw StoreError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(target), out.errorString()));
        QByteArray block;
        while (!in.atEnd()) {
            block = in.read(1 << 20);
            if (block.isEmpty() && in.error() != QFileDevice::NoError)
                throw StoreError(QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                                     .arg(QDir::toNativeSeparators(source), in.errorString()));
            if (out.write(block) != block.size())
                throw StoreError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                                     .arg(QDir::toNativeSeparators(target), out.errorString()));
        }
        if (!out.flush())
            throw StoreError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(target), out.errorString()));
        out.close();
    }
    SyncFile(temporary->fileName());
    RenameOver(*temporary, target);
}
