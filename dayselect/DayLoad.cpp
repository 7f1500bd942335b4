#include "dayselect/DayLoad.h"

#include "common/Dates.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/ProgressPhase.h"
#include "common/Settings.h"
#include "dayselect/DayDocuments.h"
#include "dayselect/DayTables.h"
#include "directories/DirectoryLoading.h"
#include "exchange/ImportRun.h"
#include "exchange/dbf/DbfFile.h"
#include "store/KeyedStore.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

namespace {
// Documents committed together: few enough that a crash loses little, many enough that the journal is not the
// cost of the load.
constexpr int kBatch = 1000;

const QString kLastProp = QStringLiteral("LastProp");
const QString kAbsDir = QStringLiteral("ABSDir");

// A document without an identifier of the accounting system can never be recognised again.
bool HasIdentifier(const QString& absId)
{
    const QString trimmed = absId.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String("0");
}

// An input field copied into a document: its place in the file and the document's field of the same name.
struct Copied
{
    int fileField;
    int opersField;
};
} // namespace

DayLoad::DayLoad(KeyedStore& store) : m_Store(store) {}

DayLoad::Result DayLoad::LoadFromABSClick(Progress& progress)
{
    if (IsDirectoryLoading(1))
        return {};
    IniFile ini(SettingsFilePath());
    FileRequest request;
    request.title = QStringLiteral("Укажите файл из АБС  (формат КФМ)");
    request.folder = ini.ReadString(kLastProp, kAbsDir, QString());
    request.filter = QStringLiteral("Все файлы (*);;Файл импорта (*.dbf *.DBF)");
    const QStringList files = Ui().OpenFiles(request);
    if (files.isEmpty() || !QFileInfo::exists(files.first()))
        return {};
    ini.WriteString(kLastProp, kAbsDir, QFileInfo(files.first()).absolutePath() + u'/');
    ini.Save();
    return LoadFile(files.first(), progress);
}

DayLoad::Result DayLoad::LoadFile(const QString& path, Progress& progress)
{
    Result result;
    {
        QFile probe(path);
        char first = 0;
        if (!probe.open(QIODevice::ReadOnly) || probe.read(&first, 1) != 1
            || !ImportRun::IsDbfFirstByte(static_cast<unsigned char>(first))) {
            result.state = State::NotDbf;
            Ui().Error(QStringLiteral("Ошибка"), QStringLiteral("Это не dbf-файл"));
            return result;
        }
    }
    // A file handed over read-only must still be deletable once it is loaded.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);

    const QFileInfo info(path);
    std::unique_ptr<DbfFile> file;
    int dataField = -1;
    int absIdField = -1;
    try {
        file = DbfFile::Open(info.absolutePath(), info.fileName());
        dataField = file->RequireField(QStringLiteral("DATA"));
        absIdField = file->FieldIndex(QStringLiteral("AMR_R4"));
    } catch (const DbfError& error) {
        result.state = State::Unreadable;
        Ui().Error(QStringLiteral("Ошибка"), error.Message());
        return result;
    }
    auto absIdOf = [&] { return absIdField >= 0 ? file->AsString(absIdField) : QString(); };

    // Counting the live records walks the file: before the walk of the load, not in it.
    const qint64 total = file->RecordCount();
    file->First();
    if (file->Eof()) {
        // A file without records names no day; there is nothing to list.
        file->Close();
        result.state = State::Loaded;
        Ui().Info(QStringLiteral("Загружено"), QStringLiteral("Загружено 0 новых операций."));
        result.fileDeleted = QFile::remove(path);
        return result;
    }
    result.day = file->AsDate(dataField);
    const QDate day = result.day;

    if (!HasIdentifier(absIdOf()) && HasDayDocuments(m_Store, day)) {
        // "Да" deletes the documents loaded before: a stray Enter keeps them.
        const Answer answer = Ui().Message(
            QStringLiteral("Уже есть документы"),
            QStringLiteral("Документы за эту дату (%1) уже были загружены а программу. Удалить загруженные ранее "
                           "документы? Если загружаемый файл содержит и загружанные ранее документы, тогда нажмите "
                           "\"Да\", если файл содержит только новые документы, тогда \"Нет\".")
                .arg(DayText(day)),
            MsgIcon::Question, BtnYesNoCancel | BtnDefaultNo);
        if (answer == Answer::Cancel) {
            file->Close();
            result.state = State::Cancelled;
            return result;
        }
        if (answer == Answer::Yes) {
            ClearDayDocuments(m_Store, day, progress);
            ClearDayTotals(m_Store, day, progress);
        }
    }
    AddLoadedDay(m_Store, day);

    TableCursor opers(m_Store, QString::fromLatin1(kOpersTable));
    TableCursor known(m_Store, QString::fromLatin1(kOpersTable), true);
    known.SetIndexFieldNames(QStringLiteral("ABSID"));
    TableCursor keywords(m_Store, QString::fromLatin1(kKeywordsTable));
    keywords.SetIndexFieldNames(QStringLiteral("IDDOC"));

    // The document's own number is the store's, never the file's.
    std::vector<Copied> copied;
    for (int i = 0; i < file->FieldCount(); ++i) {
        const QString name = file->FieldName(i);
        if (name != QLatin1String("ID") && name != QLatin1String("ABSID") && FieldInTable(opers.Def(), name))
            copied.push_back({i, opers.Def().FieldIndex(name)});
    }

    ProgressPhase phase(progress, QStringLiteral("Загружаем:"), total);
    auto batch = std::make_unique<KeyedStore::Transaction>(m_Store);
    int inBatch = 0;
    QString failure;
    try {
        for (; !file->Eof(); file->Next()) {
            const QString absId = absIdOf();
            const bool identified = HasIdentifier(absId);
            if (!identified || !known.FindKey({absId})) {
                KeyedStore::Transaction document(m_Store);
                opers.Append();
                bool copiedWhole = true;
                try {
                    // A new document starts empty, and a blank field reads as the empty value: most of the
                    // exchange record's fields are blank in a payment, and converting them is most of the copy.
                    for (const Copied& field : copied) {
                        if (!file->IsBlank(field.fileField))
                            opers.Field(field.opersField).SetAsVariant(file->Value(field.fileField));
                    }
                } catch (const StoreError&) {
                    // A value its field does not take: the document is left out and the file kept.
                    opers.Cancel();
                    copiedWhole = false;
                    result.copyFailed = true;
                }
                if (copiedWhole) {
                    opers.Field(QStringLiteral("ABSID"))
                        .SetAsString(absId.trimmed() == QLatin1String("0") ? QString() : absId);
                    opers.Post();
                    StorePurposeKeys(opers, keywords);
                    document.Commit();
                    ++result.added;
                }
            }
            ++result.read;
            phase.Step();
            if (++inBatch == kBatch) {
                batch->Commit();
                batch = std::make_unique<KeyedStore::Transaction>(m_Store);
                inBatch = 0;
            }
        }
    } catch (const StoreError& error) {
        failure = error.Message();
    } catch (const DbfError& error) {
        failure = error.Message();
    }
    // The documents committed so far stay whole; the one in progress was rolled back with its own transaction. After
    // a full disk SQLite has rolled back the whole batch, and the commit says so with the disk's own error.
    try {
        batch->Commit();
    } catch (const StoreError& error) {
        if (failure.isEmpty())
            failure = error.Message();
    }
    batch.reset();
    try {
        file->Close();
    } catch (const DbfError&) {
        // Only read: nothing of ours is lost.
    }
    // A day stopped midway stays marked as being loaded: the window and the tool show it incomplete until a rerun
    // of the file, which skips the documents already in, completes it.
    if (failure.isEmpty()) {
        try {
            SetDayCountDocs(m_Store, day, result.read);
        } catch (const StoreError& error) {
            failure = error.Message();
        }
    }
    phase.End();
    if (failure.isEmpty() && processDay) {
        try {
            processDay(day, result.read);
        } catch (const StoreError& error) {
            // The marks posted so far stay; the documents are loaded all the same, and the file is kept.
            failure = error.Message();
        }
    }
    if (onDayLoaded)
        onDayLoaded(day);

    QString loaded = QStringLiteral("Загружено %1 новых операций.").arg(result.added);
    if (const QString note = processNote ? processNote() : QString(); !note.isEmpty())
        loaded += u'\n' + note;
    if (!failure.isEmpty()) {
        result.state = State::Failed;
        Ui().Error(QStringLiteral("Ошибка"), failure + u'\n' + loaded);
        return result;
    }
    result.state = State::Loaded;
    Ui().Info(QStringLiteral("Загружено"), loaded);
    if (!result.copyFailed)
        result.fileDeleted = QFile::remove(path);
    return result;
}
