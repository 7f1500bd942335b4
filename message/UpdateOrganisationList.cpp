/*
 * Writes one participant of a saved message into the organisations list, updating its record or
 * appending one. A participant with an INN, a BIK or an account is looked up on byKey in the order
 * ND;BIK_B;ACC_B. One with none of them is looked up on byName in the order TU;NAMEU, checking the
 * records that follow the nearest match. All field values are then gathered, and nothing is
 * written when the found record already holds every one of them. Otherwise the record is edited or
 * appended, each field is set by its stored type, and the record is posted.
 */
#include "message/UpdateOrganisationList.h"

#include "common/Dates.h"
#include "common/Text.h"
#include "directories/CodeLists.h"
#include "store/TableCursor.h"

#include <QVariant>
#include <algorithm>
#include <utility>
#include <vector>

namespace {
// How many records after the first one with the same beginning of the name are looked at.
constexpr int kNameNeighbours = 10;
// Only the first 30 characters of the name position the cursor; the neighbour loop then compares
// the full name.
constexpr int kNameKeyLength = 30;

// The index is changed only when it differs, so a cursor reused across calls keeps its order
// without being set up again.
void UseOrder(TableCursor& list, const QString& order)
{
    if (list.IndexFieldNames() != order)
        list.SetIndexFieldNames(order);
}

bool FindByName(TableCursor& list, const ParticipantData& p, const QString& account)
{
    UseOrder(list, QStringLiteral("TU;NAMEU"));
    list.FindNearest({p.TU, p.NAMEU.left(kNameKeyLength)});
    if (!list.HasRecord() || list.Eof())
        return false;
    // Checks the record the cursor lands on and up to ten after it, eleven in all, stopping at the
    // end of the table.
    for (int i = 0; i <= kNameNeighbours && !list.Eof(); ++i) {
        // The type is part of the identity too: the same name under another type is another participant.
        if (list.Field(QStringLiteral("TU")).AsInteger() == p.TU
            && list.Field(QStringLiteral("NAMEU")).AsString() == p.NAMEU
            && list.Field(QStringLiteral("ACC_B")).AsString() == account)
            return true;
        list.Next();
    }
    return false;
}
} // namespace

void UpdateOrganisationList(
    TableCursor& byName, TableCursor& byKey, int n, const ParticipantData& p, const OrganisationListContext& context)
{
    // Participants without a name or without a type are never written.
    if (p.NAMEU.trimmed().isEmpty() || p.TU <= 0)
        return;
    // Only participants 0 and 3 carry bank details. For the others the BIK and the account are
    // empty, so they go by name unless they have an INN.
    const bool bank = n == 0 || n == 3;
    const QString nd = ZeroToEmpty(p.ND);
    QString bik = bank ? ZeroToEmpty(p.BIK_B) : QString();
    const QString account = bank ? ZeroToEmpty(p.ACC_B) : QString();

    bool found = false;
    // An account made only of mask dots and blanks counts as no account.
    const bool byNameOnly = nd.isEmpty() && bik.isEmpty() && QString(account).remove(u'.').trimmed().isEmpty();
    TableCursor& list = byNameOnly ? byName : byKey;
    if (byNameOnly) {
        found = FindByName(list, p, account);
    } else {
        UseOrder(list, QStringLiteral("ND;BIK_B;ACC_B"));
        found = list.FindKey({nd, bik, account});
        // A client of the own bank may be stored without a BIK. When the full key misses and the
        // BIK is the message's own, the key with an empty BIK is tried, and a record found that
        // way keeps its empty BIK.
        if (!found && !bik.isEmpty() && bik == context.ownBik.trimmed() && list.FindKey({nd, QString(), account})) {
            found = true;
            bik.clear();
        }
    }
    if (found && context.keepExisting)
        return;

    std::vector<std::pair<QString, QVariant>> values;
    // The reserve covers the 47 values a participant of a non-refusal message gathers.
    values.reserve(56);
    auto text = [&](const char* field, const QString& value) {
        values.emplace_back(QString::fromLatin1(field), ZeroToEmpty(value));
    };
    auto number = [&](const char* field, qint64 value) { values.emplace_back(QString::fromLatin1(field), value); };
    auto date = [&](const char* field, const QDate& value) {
        values.emplace_back(QString::fromLatin1(field), value.isValid() ? value : ZeroDate());
    };
    number("TU", p.TU);
    text("NAMEU", p.NAMEU);
    text("KODCR", p.registration.KOD);
    text("KODCN", p.location.KOD);
    // Registration parts go to AMR_ fields and location parts to ADRESS_ fields, one letter per
    // part. For example, the location's U goes to ADRESS_U.
    const AddressData* addresses[] = {&p.registration, &p.location};
    const char* prefixes[] = {"AMR_", "ADRESS_"};
    for (int i = 0; i < 2; ++i) {
        const AddressData& a = *addresses[i];
        const QString prefix = QString::fromLatin1(prefixes[i]);
        const QString parts[] = {a.S, a.R, a.G, a.U, a.D, a.K, a.O};
        const char letters[] = "SRGUDKO";
        for (int part = 0; part < 7; ++part)
            values.emplace_back(prefix + QLatin1Char(letters[part]), ZeroToEmpty(parts[part]));
    }
    number("KD", PersonDocCode(p.KD).toInt());
    text("SD", p.SD);
    text("RG", p.RG);
    text("ND", nd);
    // A refusal writes none of these, so a found record keeps them, and the comparison below does
    // not look at them.
    if (!context.refusal) {
        text("PRU", p.PRU);
        text("VD1", p.VD1);
        text("VD2", p.VD2);
        date("VD3", p.VD3);
        text("VD4", StayDocCode(p.stayDoc.kindIndex));
        text("VD5", p.stayDoc.VD05);
        date("VD6", p.stayDoc.VD06);
        date("VD7", p.stayDoc.VD07);
        text("BIK_B", bik);
        text("NAME_B", bank ? p.NAME_B : QString());
        text("ACC_COR_B", bank ? p.ACC_COR_B : QString());
        text("KODCN_B", bank ? p.KODCN_B : QString());
        text("ACC_B", account);
        // A count of -1 (none) or any negative value is stored as 0, as are the counts of
        // participants that are not banks.
        number("CARD_B", bank ? std::max(p.CARD_B, 0) : 0);
        text("BIK_IS_B", bank ? p.BIK_IS_B : QString());
        text("NAME_IS_B", bank ? p.NAME_IS_B : QString());
        text("BIK_R", bank ? p.BIK_R : QString());
        text("NAME_R", bank ? p.NAME_R : QString());
        text("KODCN_R", bank ? p.KODCN_R : QString());
        date("GR", p.GR);
        text("BP", p.BP);
        number("VP", bank ? std::max(p.VP, 0) : 0);
    }
    text("MC_1", p.card.number);
    date("MC_2", p.card.start);
    date("MC_3", p.card.end);

    // A participant saved again as it was leaves its record alone: a run over many messages of the same clients
    // then writes nothing here.
    if (found && std::all_of(values.begin(), values.end(), [&](const auto& value) {
            const FieldRef field = list.Field(value.first);
            switch (field.Type()) {
            case FieldType::Text:
                // A stored text holds at most the field's size, so the new value is cut to that
                // size first. Otherwise a longer value would never match and would be rewritten on
                // every save.
                return field.AsString() == value.second.toString().left(field.Size());
            case FieldType::Date:
                return field.AsDate() == value.second.toDate();
            default:
                return field.AsInteger() == value.second.toLongLong();
            }
        }))
        return;

    // The cursor is still on the record that the lookup found, because the comparison only reads
    // it.
    if (found)
        list.Edit();
    else
        list.Append();
    for (const auto& [name, value] : values) {
        FieldRef field = list.Field(name);
        switch (field.Type()) {
        case FieldType::Text:
            field.SetAsString(value.toString());
            break;
        case FieldType::Date:
            field.SetAsDate(value.toDate());
            break;
        default:
            field.SetAsInteger(value.toLongLong());
            break;
        }
    }
    list.Post();
}
