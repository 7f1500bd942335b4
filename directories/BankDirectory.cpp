/*
 * Keeps the bank directory as an unchanging list that is built from a DBF file and swapped in
 * whole. A load reads every record into a fresh vector, wraps it in a BankDirectory and publishes
 * the shared pointer under a mutex. Readers copy that pointer under the same mutex, so a lookup
 * keeps using the list it got even if a later load replaces it. Lookups go through a hash from BIK
 * to the index of its first entry. Every path of the load, failing ones included, publishes a
 * list.
 */
#include "directories/BankDirectory.h"

#include "common/Dialogs.h"
#include "common/Settings.h"
#include "exchange/dbf/DbfFile.h"

#include <QFileInfo>
#include <mutex>

namespace {
// Held only while the pointer is copied or swapped; the list itself is read without it.
std::mutex g_PublishLock;
// Starts as an empty directory, so Current has a list to return before the first load.
std::shared_ptr<const BankDirectory> g_Current = std::make_shared<const BankDirectory>();
} // namespace

BankDirectory::BankDirectory(std::vector<BankEntry> entries) : m_Entries(std::move(entries))
{
    m_First.reserve(static_cast<qsizetype>(m_Entries.size()));
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        // Only the first index of each BIK is kept, so with duplicates Find gives the earliest in
        // file order; BIKs X, Y, X give X→0 and Y→1.
        if (!m_First.contains(m_Entries[i].NEWNUM))
            m_First.insert(m_Entries[i].NEWNUM, static_cast<int>(i));
    }
}

const BankEntry* BankDirectory::Find(const QString& bik) const
{
    const auto found = m_First.constFind(bik);
    // The index points into m_Entries, which is not changed after construction, so the pointer is
    // usable while the caller holds this directory.
    return found == m_First.cend() ? nullptr : &m_Entries[static_cast<size_t>(*found)];
}

std::shared_ptr<const BankDirectory> BankDirectory::Current()
{
    const std::lock_guard lock(g_PublishLock);
    // The caller gets its own copy of the shared pointer, which keeps this list alive after a
    // Publish replaces it.
    return g_Current;
}

void BankDirectory::Publish(std::shared_ptr<const BankDirectory> directory)
{
    const std::lock_guard lock(g_PublishLock);
    g_Current = std::move(directory);
}

std::optional<LoadFailure> LoadBankDirectoryQuietly()
{
    const DirectoryLoading::Scope loading(DirectoryList::Banks);
    std::vector<BankEntry> entries;
    const QString path = DirectoryFilePath(Shared().Sprav);
    if (path.isEmpty()) {
        BankDirectory::Publish(std::make_shared<const BankDirectory>());
        return std::nullopt;
    }
    if (!QFileInfo(path).isFile()) {
        BankDirectory::Publish(std::make_shared<const BankDirectory>());
        UpdateShared([](SharedValues& shared) { shared.Sprav.clear(); });
        return LoadFailure{
            QStringLiteral("Ошибка загрузки справочника банков"),
            QStringLiteral("Не удается загрузить справочник банков! Проверьте путь указанный в настройках: ") + path};
    }
    try {
        auto file = DbfFile::Open({}, path);
        const int bik = file->RequireField(QStringLiteral("NEWNUM"));
        const int account = file->RequireField(QStringLiteral("KSNP"));
        const int name = file->RequireField(QStringLiteral("NAMEP"));
        // The reader drops the padding of text fields; the BIK gets it back (the code page is single-byte).
        const int bikWidth = file->Fields()[static_cast<size_t>(bik)].length;
        // One entry per record, in file order; the BIK is padded with blanks on the right up to
        // the field width, so a width of 9 and a read text of four characters give four characters
        // and five blanks.
        for (; !file->Eof(); file->Next())
            entries.push_back(
                {file->AsString(bik).leftJustified(bikWidth), file->AsString(account), file->AsString(name)});
    } catch (...) {
        // A reader error publishes an empty list before rethrowing, so the previous list does not
        // stay in force after a failed read.
        BankDirectory::Publish(std::make_shared<const BankDirectory>());
        throw;
    }
    BankDirectory::Publish(std::make_shared<const BankDirectory>(std::move(entries)));
    return std::nullopt;
}

void LoadBankDirectory()
{
    // Only the failure box is shown here; exceptions of the reader pass on to the caller.
    if (const auto failure = LoadBankDirectoryQuietly())
        Ui().Error(failure->caption, failure->text);
}

BankFound FindBank(const QString& bik)
{
    const auto directory = BankDirectory::Current();
    // Stored BIKs keep their padding while the typed one is trimmed, so an entry whose BIK is
    // shorter than its field never matches.
    const BankEntry* entry = directory->Find(bik.trimmed());
    if (!entry)
        return {};
    return {entry->NAMEP, entry->KSNP};
}

bool IsBankDirectoryLoaded()
{
    return !BankDirectory::Current()->Entries().empty();
}
