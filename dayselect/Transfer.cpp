/*
 * Turns selected operation records into new register messages. Targets maps each operation field
 * by name to the message table or one of two participant tables, once per run. Then, for each
 * selected ID, the operation cursor moves to the record and PostNewMessage fills a new message and
 * its participants from that mapping and the settings. TForm2 then loads, adjusts and saves the
 * message before its transaction commits. One settings read, one date and one set of participant
 * cursors serve the whole run.
 */
#include "dayselect/Transfer.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/ProgressPhase.h"
#include "common/Settings.h"
#include "dayselect/DayDocuments.h"
#include "message/TForm2.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/NewMessageRecords.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <memory>
#include <vector>

namespace {
// Where each field of a marked operation goes: the message table first, then the payer's and the recipient's
// tables. The records' own keys and links are never copied: the store assigns the one and the save sets the other.
struct Target
{
    // Index of the field in the operation table's definition.
    int operationField;
    size_t table; // 0 the message, 1 … 5 participants 0 … 4
    QString field;
};

std::vector<Target> Targets(const TableCursor& operations, const std::array<TableCursor*, 6>& tables)
{
    std::vector<Target> targets;
    const TableDef& def = operations.Def();
    for (int i = 0; i < static_cast<int>(def.fields.size()); ++i) {
        const QString& name = def.fields[static_cast<size_t>(i)].name;
        if (name == QLatin1String("ID") || name.startsWith(QLatin1String("IDU")))
            continue;
        // Only the message and the tables at positions 1 and 4 (participants 0 and 3) are
        // searched, in that order. The first that has the name takes the field, so a name the
        // message has never goes to a participant.
        for (const size_t table : {size_t{0}, size_t{1}, size_t{4}}) {
            if (FieldInTable(tables[table]->Def(), name)) {
                targets.push_back({i, table, name});
                break;
            }
        }
    }
    return targets;
}
} // namespace

int OnSend(TableCursor& messages, TableCursor& operations, const QList<qint64>& selected, Progress& progress)
{
    if (selected.isEmpty()) {
        Ui().Warning(QStringLiteral("Выделите документ"), QStringLiteral("Нет выделенных документов"));
        return 0;
    }
    Settings settings;
    LoadSettings(settings);
    KeyedStore& store = messages.Store();
    // This run's own cursors on each participant table, owned here and destroyed when the function
    // leaves, by a throw as well.
    std::array<std::unique_ptr<TableCursor>, 5> participants;
    MessageCursors cursors{messages, {}};
    for (int n = 0; n < kParticipantCount; ++n) {
        participants[static_cast<size_t>(n)] = std::make_unique<TableCursor>(store, ParticipantTable(n));
        cursors.participants[static_cast<size_t>(n)] = participants[static_cast<size_t>(n)].get();
    }
    std::array<TableCursor*, 6> tables{&messages};
    for (size_t n = 0; n < 5; ++n)
        tables[n + 1] = cursors.participants[n];
    const std::vector<Target> targets = Targets(operations, tables);

    TForm2 form(messages);
    form.SetControlOptions(settings.Control);
    // Read once, so every message of the run gets the same DATE_P.
    const QDate today = Today();
    ProgressPhase phase(progress, QStringLiteral("Переносим:"), selected.size());
    int sent = 0;
    for (const qint64 id : selected) {
        // A record no longer found stops the run with a StoreError before a transaction is opened
        // for it.
        if (!operations.GotoBookmark(id))
            throw StoreError(QStringLiteral("Запись %1 таблицы \"%2\" удалена.").arg(id).arg(operations.TableName()));
        KeyedStore::Transaction transaction(store);
        PostNewMessage(cursors, [&](const std::array<TableCursor*, 6>& records) {
            // Copied first, so the bank's fields set below overwrite any operation field of the
            // same name.
            for (const Target& target : targets)
                records[target.table]
                    ->Field(target.field)
                    .SetAsVariant(operations.Field(target.operationField).AsVariant());
            TableCursor& message = *records[0];
            auto set = [&message](const char* field, const QString& value) {
                message.Field(QLatin1String(field)).SetAsString(value);
            };
            set("KTU_S", settings.OKATO);
            set("REGN", settings.RegNum);
            set("BIK_S", settings.BIC);
            set("NUMBF_S", settings.Filial);
            // Without BRANCH only the flag is set, to "0"; the three SS fields keep whatever the
            // copy above gave them.
            if (settings.BRANCH) {
                set("BRANCH", QStringLiteral("1"));
                set("BIK_SS", settings.BIK_SS);
                set("KTU_SS", settings.KTU_SS);
                set("NUMBF_SS", settings.NUMBF_SS);
            } else {
                set("BRANCH", QStringLiteral("0"));
            }
            set("ACTION", QStringLiteral("1"));
            message.Field(QStringLiteral("DATE_P")).SetAsDate(today);
        });
        // The same normalisation as a message saved in the editor; the window's show step clears what its rules
        // switch off.
        form.ResetMessageObject();
        form.LoadMessage();
        form.ApplyDisplayRules();
        form.SaveMessage();
        // Committed only after SaveMessage, so what is stored is the normalised message.
        transaction.Commit();
        ++sent;
        phase.Step();
    }
    phase.End();
    // Reached only when no ID failed, so the count shown equals sent.
    Ui().Info(QStringLiteral("Готово"), QStringLiteral("На отправку перенесено %1 операций").arg(selected.size()));
    return sent;
}
