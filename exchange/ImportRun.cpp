#include "exchange/ImportRun.h"

#include "common/Clock.h"
#include "common/Settings.h"
#include "control/ControlDirectories.h"
#include "exchange/ImportMapping.h"
#include "exchange/dbf/DbfFile.h"
#include "message/TForm2.h"
#include "store/KeyedStore.h"
#include "store/NewMessageRecords.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {
// Records committed together: a kill loses at most these, none of them reported yet.
constexpr int kBatch = 500;
} // namespace

ImportOptions ImportOptionsOf(const Settings& settings)
{
    ImportOptions options;
    options.keepNumbers = settings.NotNullNUMB_P;
    options.control = !settings.OffImportControl;
    options.deleteFiles = settings.DelImportFile;
    options.controlOptions = settings.Control;
    return options;
}

ImportRun::ImportRun(TableCursor& messages,
                     const ImportOptions& options,
                     std::shared_ptr<const ControlDirectories> directories)
    : m_Store(messages.Store()), m_Messages(messages), m_Options(options)
{
    m_Form = TForm2::CreateMessageObject(m_Messages, false, false);
    m_Form->SetControlOptions(options.controlOptions);
    m_Form->UseControlDirectories(std::move(directories));
}

ImportRun::~ImportRun() = default;

bool ImportRun::IsDbfFirstByte(unsigned char byte)
{
    switch (byte) {
    case 0x02:
    case 0x03:
    case 0x30:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0xCB:
    case 0xF5:
    case 0xFB:
        return true;
    default:
        return false;
    }
}

bool ImportRun::StopFlag() const
{
    return m_Form->StopFlag();
}

bool ImportRun::DeleteImportedFile(const QString& path)
{
    return QFile::remove(path);
}

ImportedRecord ImportRun::ImportCurrent(DbfFile& file, const ImportMapping& mapping, bool& needsCorrection)
{
    ImportedRecord result;
    needsCorrection = false;
    // The participants go in through the message object's own cursors, which then hold them for LoadMessage.
    ImportMapping::Tables tables{m_Messages, {}};
    for (int n = 0; n < 5; ++n)
        tables.participants[static_cast<size_t>(n)] = &m_Form->ParticipantCursor(n);
    KeyedStore::Transaction transaction(m_Store);
    std::array<TableCursor*, 6> cursors{&m_Messages};
    std::copy(tables.participants.begin(), tables.participants.end(), cursors.begin() + 1);
    // Records left unposted by a failure are dropped with the transaction.
    auto cancelAppended = [&] {
        for (TableCursor* cursor : cursors) {
            if (cursor->GetState() != TableCursor::State::Browse)
                cursor->Cancel();
        }
    };
    try {
        // The records stay unposted while the message object reads them, and its save writes each of them once.
        // A value that would read back otherwise from the store is posted first and read as stored.
        mapping.AppendRecord(file, tables, m_Options.keepNumbers, Today());
        const bool appended = std::all_of(cursors.begin(), cursors.end(),
                                          [](const TableCursor* cursor) { return cursor->ReadsBackAsHeld(); });
        auto postAndLoad = [&] {
            PostAppendedMessage(tables);
            m_Form->ResetMessageObject();
            m_Form->SetUseMode(1);
            m_Form->LoadMessage();
        };
        if (appended) {
            m_Form->ResetMessageObject();
            m_Form->SetUseMode(1);
            m_Form->LoadAppendedMessage();
        } else {
            postAndLoad();
        }
        const bool passed = !m_Options.control || m_Form->CheckMessage(false);
        if (!passed)
            result.errors = m_Form->ControlErrors();
        // A failing message goes to the officer as it was posted; without one it is saved as it stands, so a later
        // batch control finds it.
        if (passed || !correct) {
            m_Form->SaveMessage();
        } else {
            if (appended)
                postAndLoad();
            needsCorrection = true;
        }
        result.id = m_Messages.Bookmark();
        transaction.Commit();
    } catch (const StoreError& error) {
        cancelAppended();
        // Nothing of this record stays. When the database itself refused, every later record would wait and fail
        // the same way: the caller stops.
        if (error.AboutDatabase())
            throw;
        result.id = 0;
        result.errors = QStringList{error.Message()};
    } catch (...) {
        cancelAppended();
        throw;
    }
    return result;
}

ImportRun::FileResult ImportRun::ImportFile(const QString& path)
{
    FileResult result;
    ++m_Files;
    {
        QFile probe(path);
        char first = 0;
        if (!probe.open(QIODevice::ReadOnly) || probe.read(&first, 1) != 1
            || !IsDbfFirstByte(static_cast<unsigned char>(first))) {
            result.state = FileState::NotDbf;
            return result;
        }
    }
    // A file handed over on read-only media keeps that attribute; the import must be able to delete it after.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);

    const QFileInfo info(path);
    std::unique_ptr<DbfFile> file;
    try {
        file = DbfFile::Open(info.absolutePath(), info.fileName());
    } catch (const DbfError& error) {
        result.state = FileState::Unreadable;
        result.error = error.Message();
        result.detail = error.Detail();
        return result;
    }
    const ImportMapping mapping(*file);
    if (!mapping.MapsAnyField()) {
        // Records of such a file would become empty messages.
        result.state = FileState::Unreadable;
        result.error = QStringLiteral("В файле %1 нет ни одного поля сообщения.").arg(info.fileName());
        return result;
    }
    const qint64 total = file->RecordCount();
    // Records are committed in batches: each commit writes every page its records touched, and neighbouring records
    // share most of them. A record is still whole or absent (its own savepoint inside the batch), and its outcome is
    // reported only once its batch is committed, so whatever a run reported is in the database, killed or not.
    std::optional<KeyedStore::Transaction> batch;
    std::vector<ImportedRecord> pending;
    auto commitBatch = [&] {
        if (!batch)
            return;
        QString failure;
        try {
            batch->Commit();
        } catch (const StoreError& error) {
            failure = error.Message();
        }
        batch.reset();
        for (ImportedRecord& record : pending) {
            if (!failure.isEmpty() && record.imported()) {
                // The database took the whole batch back (a full disk, an I/O error): not one of them is in it.
                record.id = 0;
                record.errors = QStringList{failure};
                --result.loaded;
                --m_Loaded;
                result.hadErrors = true;
            }
            if (onRecord)
                onRecord(record, *m_Form);
        }
        pending.clear();
        if (!failure.isEmpty() && result.state != FileState::StoreFailed) {
            result.state = FileState::StoreFailed;
            result.error = failure;
            result.hadErrors = true;
        }
    };
    try {
        for (file->First(); !file->Eof(); file->Next()) {
            bool needsCorrection = false;
            ImportedRecord record;
            try {
                if (!batch)
                    batch.emplace(m_Store);
                record = ImportCurrent(*file, mapping, needsCorrection);
            } catch (const StoreError& error) {
                if (!error.AboutDatabase())
                    throw;
                result.state = FileState::StoreFailed;
                result.error = error.Message();
                result.hadErrors = true;
                break;
            }
            record.record = ++result.records;
            if (record.imported()) {
                ++result.loaded;
                ++m_Loaded;
            } else {
                result.hadErrors = true;
            }
            pending.push_back(std::move(record));
            if (needsCorrection) {
                // The editor works on a committed message, and no other program waits on the officer.
                commitBatch();
                if (result.state == FileState::StoreFailed)
                    break;
                correct(*m_Form);
            }
            if (m_Form->StopFlag() || (progress && !progress(result.records, total))) {
                m_Form->SetStopFlag(true);
                result.state = FileState::Stopped;
                break;
            }
            if (static_cast<int>(pending.size()) == kBatch)
                commitBatch();
            if (result.state == FileState::StoreFailed)
                break;
        }
    } catch (...) {
        // What the control could not read stops the run; the records gone through before it stay.
        commitBatch();
        throw;
    }
    commitBatch();
    file->Close();
    return result;
}
