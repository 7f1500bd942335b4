/*
 * Converts the organisations list of an older program, read as a dBASE file, into new records of
 * the present list. ImportOldList first checks the file: it needs a KD field, at least one record,
 * and a first KD from -1 to 2. It then copies each record through ImportRecord inside one store
 * transaction and reports progress through the callback. ImportRecord copies every field the
 * present table has and rewrites the old KD and VD through the helpers above it.
 */
#include "directories/OldListImport.h"

#include "common/Dates.h"
#include "directories/OrganisationListTable.h"
#include "exchange/dbf/DbfFile.h"
#include "store/KeyedStore.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <QStringList>
#include <optional>

namespace {
// The identity-document codes of today for the old KD 0, 1 and 2.
qint64 PresentDocumentCode(int oldKd)
{
    // Any other old KD, including -1, gives 0.
    switch (oldKd) {
    case 0:
        return 21;
    case 1:
        return 28;
    case 2:
        return 32;
    default:
        return 0;
    }
}

// An integer as the old table wrote it; nothing for a blank or a text that is not a number.
std::optional<int> OldInteger(const DbfFile& file, int field)
{
    if (field < 0 || file.IsBlank(field))
        return std::nullopt;
    bool ok = false;
    const QString text = file.AsString(field).trimmed();
    const double value = text.toDouble(&ok);
    // A number with a fraction is refused: "2.0" gives 2, while "2.5" gives nothing.
    if (!ok || value != static_cast<int>(value))
        return std::nullopt;
    return static_cast<int>(value);
}

// "dd.MM.yy" exactly; anything else, and an impossible date such as "00.00.00", gives nothing.
std::optional<QDate> OldShortDate(const QString& word)
{
    // For example, "05.03.01" passes the shape check, while "5.3.2001" does not.
    if (word.size() != 8 || word[2] != u'.' || word[5] != u'.')
        return std::nullopt;
    const QDate date = ParseDate(word);
    if (date == ZeroDate())
        return std::nullopt;
    return date;
}

// The old stay-document text: a kind digit, a separator, then the number, the start and the end of the stay,
// separated by single blanks.
void SetStayDocument(TableCursor& list, const QString& text)
{
    // The caller ensures the text has at least three characters, so at(0) exists. Kind 1 writes
    // VD4 "33", kind 2 writes "34" and kind 3 writes "32"; any other digit leaves VD4 unset.
    const QChar kind = text.at(0);
    if (kind == u'1')
        list.Field(QStringLiteral("VD4")).SetAsString(QStringLiteral("33"));
    else if (kind == u'2')
        list.Field(QStringLiteral("VD4")).SetAsString(QStringLiteral("34"));
    else if (kind == u'3')
        list.Field(QStringLiteral("VD4")).SetAsString(QStringLiteral("32"));
    // mid(2) drops the kind digit and its separator. For example, "1 AB123 05.03.01 05.03.02"
    // gives VD5 "AB123" and both dates. Missing words give an empty number and no dates, because
    // value() answers an empty string past the end of the list.
    const QStringList words = text.mid(2).split(u' ');
    list.Field(QStringLiteral("VD5")).SetAsString(words.value(0));
    if (const auto start = OldShortDate(words.value(1)))
        list.Field(QStringLiteral("VD6")).SetAsDate(*start);
    if (const auto end = OldShortDate(words.value(2)))
        list.Field(QStringLiteral("VD7")).SetAsDate(*end);
}

void ImportRecord(const DbfFile& file, TableCursor& list, int tuField, int kdField, int rgField)
{
    // Both values are read before Append, so the KD and VD branches below can use them whatever
    // the field order of the file.
    const std::optional<int> oldType = OldInteger(file, tuField);
    const std::optional<int> oldKd = OldInteger(file, kdField);
    list.Append();
    for (int field = 0; field < file.FieldCount(); ++field) {
        const QString name = file.FieldName(field);
        if (name == QLatin1String("KD")) {
            list.Field(QStringLiteral("KD")).SetAsInteger(oldKd ? PresentDocumentCode(*oldKd) : 0);
        } else if (name == QLatin1String("VD")) {
            const QString text = file.AsString(field);
            // The old document text is used only for TU 2 or 3 with a known KD and a text of at
            // least three characters. Otherwise none of the VD fields is written from it.
            if (!oldType || (*oldType != 2 && *oldType != 3) || text.size() < 3 || !oldKd)
                continue;
            if (*oldKd == 0 || *oldKd == 1) {
                // A file without an RG field writes an empty VD1.
                list.Field(QStringLiteral("VD1")).SetAsString(rgField >= 0 ? file.AsString(rgField) : QString());
                list.Field(QStringLiteral("VD2")).SetAsString(text);
            } else if (*oldKd == 2) {
                SetStayDocument(list, text);
            }
        } else if (list.HasField(name) && name != QLatin1String("ID") && name != QLatin1String("RESRV_B2")) {
            // Every record is a new one with an ID of its own; the reserved field is not the program's to write.
            try {
                list.Field(name).SetAsVariant(file.Value(field));
            } catch (const StoreError&) {
                // A value the field cannot hold stays out; the rest of the record is still worth having.
            }
        }
    }
    // A StoreError from Append or Post is not caught here and ends the whole import in
    // ImportOldList.
    list.Post();
}
} // namespace

QString OldListRefusalCaption()
{
    return QStringLiteral("Импорт невозможен");
}

QString OldListRefusalText()
{
    return QStringLiteral(
        "Импорт предназначен для загрузки справочника организаций из старой версии программы Mirta 2. "
        "Если Вам нужно просто перенести справочник из одной папки программы в другую, то просто "
        "скопируйте файл listorg.dbt");
}

OldListImportResult
ImportOldList(KeyedStore& store, const QString& path, const std::function<void(qint64, qint64)>& step)
{
    OldListImportResult result;
    // Refusing sets the count back to zero, so a failure partway through reports 0 imported.
    auto refuse = [&](const QString& reason) {
        result.refused = true;
        result.reason = reason;
        result.imported = 0;
        return result;
    };
    std::unique_ptr<DbfFile> file;
    try {
        file = DbfFile::Open({}, path);
    } catch (const DbfError& error) {
        return refuse(error.Detail().isEmpty() ? error.Message() : error.Message() + u' ' + error.Detail());
    }
    const int kdField = file->FieldIndex(QStringLiteral("KD"));
    if (kdField < 0)
        return refuse(QStringLiteral("В файле нет поля KD."));
    if (file->Eof())
        return refuse(QStringLiteral("В файле нет записей."));
    const std::optional<int> firstKd = OldInteger(*file, kdField);
    // Only the first record is checked. Later records with other KD values are still imported,
    // with their document code written as 0.
    if (!firstKd || *firstKd < -1 || *firstKd > 2)
        return refuse(QStringLiteral("KD первой записи \"%1\" не от старого списка.").arg(file->AsString(kdField)));

    const int tuField = file->FieldIndex(QStringLiteral("TU"));
    const int rgField = file->FieldIndex(QStringLiteral("RG"));
    // The stored record count is the total passed to step, while done counts the records actually
    // visited.
    const qint64 total = file->StoredRecordCount();
    try {
        KeyedStore::Transaction transaction(store);
        TableCursor list(store, QString::fromLatin1(kOrganisationListTable));
        qint64 done = 0;
        for (; !file->Eof(); file->Next()) {
            ImportRecord(*file, list, tuField, kdField, rgField);
            ++done;
            if (step)
                step(done, total);
        }
        // Commit is reached only after every record has been posted; any exception in the loop
        // leaves before it.
        transaction.Commit();
        result.imported = done;
    } catch (const DbfError& error) {
        return refuse(error.Detail().isEmpty() ? error.Message() : error.Message() + u' ' + error.Detail());
    }
    return result;
}
