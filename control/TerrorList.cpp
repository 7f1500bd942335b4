/*
 * Reads the terrorist list file into an immutable TerrorList and publishes it for screening.
 * ReadEntries groups the file's records into entries with compiled expressions.
 * LoadTerrorListQuietly drives the read and, on failure, publishes an empty list and clears the
 * shared path. Readers get the list through Current as a shared pointer that stays valid after a
 * later Publish replaces it.
 */
#include "control/TerrorList.h"

#include "common/Dialogs.h"
#include "common/Settings.h"
#include "common/Text.h"
#include "control/TerrorExpression.h"
#include "dayselect/keywords/KeyWordEvaluator.h"
#include "exchange/dbf/DbfFile.h"

#include <QFileInfo>
#include <QStringList>
#include <mutex>

namespace {
// Guards only the copy and swap of g_Current; the lists themselves are never changed once built.
std::mutex g_PublishLock;
// Starts as an empty list, so Current has a list to return before any load.
std::shared_ptr<const TerrorList> g_Current = std::make_shared<const TerrorList>();

const QString kCaption = QStringLiteral("Ошибка загрузки справочника террористов");

QStringList Expressions(const std::vector<TerrorEntry>& entries)
{
    QStringList expressions;
    expressions.reserve(static_cast<qsizetype>(entries.size()));
    for (const TerrorEntry& entry : entries)
        expressions.append(entry.expression);
    return expressions;
}

struct Record
{
    QString number;
    int type;
    QString name;
};
} // namespace

// m_Index is built from m_Entries after the move. This works because m_Entries is declared before
// m_Index.
TerrorList::TerrorList(std::vector<TerrorEntry> entries)
    : m_Entries(std::move(entries)), m_Index(Expressions(m_Entries), true)
{
}

int TerrorList::Find(const QString& text) const
{
    return m_Index.FindFirst(text);
}

int TerrorList::FindByEvaluation(const QString& text) const
{
    KeyWordEvaluator evaluator;
    evaluator.SetWholeWord(true);
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (evaluator.MatchKeyWords(text, m_Entries[i].expression))
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<TerrorEntry> TerrorList::ReadEntries(DbfFile& file)
{
    const int numberField = file.RequireField(QStringLiteral("Number"));
    const int typeField = file.RequireField(QStringLiteral("Tu"));
    const int nameField = file.RequireField(QStringLiteral("Nameu"));
    // All records are read first, because deciding where an entry ends looks at the record after
    // it.
    std::vector<Record> records;
    for (; !file.Eof(); file.Next())
        records.push_back({file.AsString(numberField).trimmed(), static_cast<int>(file.AsInteger(typeField)),
                           file.AsString(nameField)});

    std::vector<TerrorEntry> entries;
    int type = 0;
    QString name;
    for (size_t row = 0; row < records.size(); ++row) {
        const Record& record = records[row];
        // Example: records (N1, Tu 2, "AB"), (N1, Tu 0, "CD"), (N2, Tu 3, "EF"). Row 0 is not
        // last, since row 1 continues it. Row 1 joins the name to "ABCD" with type 2 and is last
        // because the Number changes, so it gives entry row 1. Row 2 gives "EF" with type 3.
        const bool continues = row > 0 && record.number == records[row - 1].number && record.type == 0;
        if (record.type != 0)
            type = record.type;
        // A name too long for one record goes on in the next ones; every part is kept.
        name = continues ? name.trimmed() + record.name.trimmed() : record.name;
        // The party ends where the Number changes; a record of the same Number that is no continuation starts a
        // name of its own, so the one before it is kept as an entry too.
        const bool last =
            row + 1 == records.size() || records[row + 1].number != record.number || records[row + 1].type != 0;
        // A name that ZeroToEmpty makes empty gives no entry.
        if (last && !ZeroToEmpty(name).isEmpty())
            entries.push_back({static_cast<int>(row), MakeTerrorExpression(name, type), name});
    }
    return entries;
}

std::shared_ptr<const TerrorList> TerrorList::Current()
{
    const std::lock_guard lock(g_PublishLock);
    return g_Current;
}

void TerrorList::Publish(std::shared_ptr<const TerrorList> list)
{
    const std::lock_guard lock(g_PublishLock);
    g_Current = std::move(list);
}

std::optional<LoadFailure> LoadTerrorListQuietly()
{
    const DirectoryLoading::Scope loading(DirectoryList::Terror);
    const QString path = DirectoryFilePath(Shared().TerrorFile);
    auto fail = [&](const QString& text) {
        TerrorList::Publish(std::make_shared<const TerrorList>());
        UpdateShared([](SharedValues& shared) { shared.TerrorFile.clear(); });
        return LoadFailure{kCaption, text};
    };
    // An unset path is no failure: the list is emptied and the path is kept.
    if (path.isEmpty()) {
        TerrorList::Publish(std::make_shared<const TerrorList>());
        return std::nullopt;
    }
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Не удается загрузить файл со списком террористов/экстремистов! Проверьте путь "
                                   "указанный в настройках: ")
                    + path);
    const QString cannotOpen = QStringLiteral("Ошибка открытия файла со списком террористов/экстремистов! Возможно "
                                              "файл открыт в другой программе или нет доступа к файлу: ")
                               + path;
    std::vector<TerrorEntry> entries;
    try {
        auto file = DbfFile::Open({}, path);
        // A file with no first record gets the same text as one that cannot be opened.
        if (file->Eof())
            return fail(cannotOpen);
        entries = TerrorList::ReadEntries(*file);
    } catch (const DbfError& error) {
        // A file that cannot be read is no list either; the reader's own words say why.
        return fail(cannotOpen + QStringLiteral("\n") + error.Message());
    }
    // Only a read that went through every record is published here; each failure path publishes an
    // empty list instead.
    TerrorList::Publish(std::make_shared<const TerrorList>(std::move(entries)));
    return std::nullopt;
}

void LoadTerrorList()
{
    if (const auto failure = LoadTerrorListQuietly())
        Ui().Error(failure->caption, failure->text);
}

int FindInTerrorList(const QString& text)
{
    return TerrorList::Current()->Find(text);
}
