#include "dayselect/DayLoad.h"

#include "common/Dates.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/ProgressPhase.h"
#include "common/Settings.h"
#include "dayselect/DayDocuments.h"
#include "dayselect/DayTables.h"
#include "dayselect/PurposeKeys.h"
#include "directories/DirectoryLoading.h"
#include "exchange/ImportRun.h"
#include "exchange/dbf/DbfFile.h"
#include "store/KeyedStore.h"
#include "store/PageCache.h"
#include "store/RecordAppender.h"
#include "store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <memory>
#include <vector>

namespace {
// The page cache of a load: a batch's documents with the index pages their keys land on, so that
// nothing is read back from the file or written out before the commit.
constexpr int kCacheKibibytes = 32 * 1024;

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

// What a document's key record is made of: the numbers and dates its purpose names, and the parties' codes and
// accounts copied from the document. The fields are found by name once per load.
struct KeyCopy
{
    KeyCopy(const TableDef& opers, const TableDef& keywords)
    {
        auto from = [&opers](const char* name) { return opers.FieldIndex(QLatin1String(name)); };
        auto to = [&keywords](const char* name) { return keywords.FieldIndex(QLatin1String(name)); };
        prim1 = from("PRIM_1");
        prim2 = from("PRIM_2");
        data = from("DATA");
        document = to("IDDOC");
        dateOper = to("DateOper");
        number = to("Number");
        number2 = to("Number2");
        date = to("Date");
        date2 = to("Date2");
        integers = {{{from("TU0"), to("TU0")}, {from("TU3"), to("TU3")}}};
        texts = {{{from("ND0"), to("ND0")},
                  {from("BIK_B0"), to("BIK_B0")},
                  {from("ND3"), to("ND3")},
                  {from("BIK_B3"), to("BIK_B3")},
                  {from("ACC_B0"), to("Debet")},
                  {from("ACC_B3"), to("Credit")}}};
    }

    // The key record of the document held in `opers`, all but the document's number.
    void Fill(const RecordAppender& opers, RecordAppender& keys) const
    {
        const PurposeKeys found = ExtractNumbersAndDates(opers.Text(prim1) + opers.Text(prim2));
        keys.Clear();
        keys.SetDate(dateOper, opers.Date(data));
        for (const auto& [source, target] : integers)
            keys.SetInteger(target, opers.Integer(source));
        for (const auto& [source, target] : texts)
            keys.SetText(target, opers.Text(source));
        keys.SetText(number, found.number);
        keys.SetText(number2, found.number2);
        keys.SetDate(date, found.date);
        keys.SetDate(date2, found.date2);
    }

    int prim1, prim2, data;
    int document, dateOper, number, number2, date, date2;
    std::array<std::pair<int, int>, 2> integers;
    std::array<std::pair<int, int>, 6> texts;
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

    // The bar's length is the records the header counts, deleted ones among them: counting the live ones would read
    // the whole file once more before the load reads it.
    const qint64 total = file->StoredRecordCount();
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

    const ScopedPageCache cache(m_Store, kCacheKibibytes);
    RecordAppender documents(m_Store, QString::fromLatin1(kOpersTable));
    RecordAppender keys(m_Store, QString::fromLatin1(kKeywordsTable));
    const KeyCopy keyCopy(documents.Def(), keys.Def());
    const int absIdColumn = documents.Def().FieldIndex(QStringLiteral("ABSID"));

    // The document's own number is the store's, never the file's.
    std::vector<Copied> copied;
    for (int i = 0; i < file->FieldCount(); ++i) {
        const QString name = file->FieldName(i);
        if (name != QLatin1String("ID") && name != QLatin1String("ABSID") && FieldInTable(documents.Def(), name))
            copied.push_back({i, documents.Def().FieldIndex(name)});
    }

    ProgressPhase phase(progress, QStringLiteral("Загружаем:"), total);
    std::unique_ptr<KeyedStore::Transaction> batch;
    // The key records of the batch's documents are new unless one left behind by a deleted document names the same
    // number: new documents' numbers only grow, so only a number up to the largest named before can be taken.
    qint64 keyedUpTo = 0;
    auto beginBatch = [&] {
        batch = std::make_unique<KeyedStore::Transaction>(m_Store);
        keyedUpTo = keys.Largest(keyCopy.document);
    };
    beginBatch();
    int inBatch = 0;
    QString failure;
    try {
        for (; !file->Eof(); file->Next()) {
            const QString absId = absIdOf();
            documents.Clear();
            documents.SetText(absIdColumn, absId.trimmed() == QLatin1String("0") ? QString() : absId);
            if (!HasIdentifier(absId) || !documents.Holds(absIdColumn)) {
                // The whole document is converted before anything is written, so that a value its field does not
                // take leaves the document out and the file kept.
                bool copiedWhole = true;
                try {
                    for (const Copied& field : copied) {
                        const QVariant value = file->Value(field.fileField);
                        // A blank field keeps the document's empty value: most of the exchange record's fields are
                        // blank in a payment, and converting them is most of the copy.
                        if (value.isValid()
                            && !(value.typeId() == QMetaType::QString
                                 && static_cast<const QString*>(value.constData())->isEmpty()))
                            documents.SetVariant(field.opersField, value);
                    }
                } catch (const StoreError&) {
                    copiedWhole = false;
                    result.copyFailed = true;
                }
                if (copiedWhole) {
                    keyCopy.Fill(documents, keys);
                    const qint64 id = documents.Insert();
                    try {
                        keys.SetInteger(keyCopy.document, id);
                        if (id > keyedUpTo)
                            keys.Insert();
                        else
                            keys.InsertOrReplace(keyCopy.document);
                    } catch (const StoreError&) {
                        // A document is kept with its keys or not at all; when it cannot be taken out again, its
                        // batch goes with it.
                        try {
                            documents.Undo(id);
                        } catch (const StoreError&) {
                            batch.reset();
                        }
                        throw;
                    }
                    ++result.added;
                }
            }
            ++result.read;
            phase.Step();
            if (++inBatch >= batchSize) {
                batch->Commit();
                beginBatch();
                inBatch = 0;
            }
        }
    } catch (const StoreError& error) {
        failure = error.Message();
    } catch (const DbfError& error) {
        failure = error.Message();
    }
    // The documents committed so far stay whole; the one in progress was taken out again. After a full disk SQLite
    // has rolled back the whole batch, and the commit says so with the disk's own error.
    try {
        if (batch)
            batch->Commit();
    } catch (const StoreError& error) {
        if (failure.isEmpty())
            failure = error.Message();
    }
    batch.reset();
    if (failure.isEmpty())
        phase.Advance(total - result.read); // the deleted records passed over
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
