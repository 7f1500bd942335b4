#include "message/UpdateOrganisationList.h"

#include "app/CodeLists.h"
#include "common/Text.h"
#include "store/TableCursor.h"

namespace {
// How many records after the first one with the same beginning of the name are looked at.
constexpr int kNameNeighbours = 10;
constexpr int kNameKeyLength = 30;

bool FindByName(TableCursor& list, const ParticipantData& p, const QString& account)
{
    list.SetIndexFieldNames(QStringLiteral("TU;NAMEU"));
    list.FindNearest({p.TU, p.NAMEU.left(kNameKeyLength)});
    if (!list.HasRecord() || list.Eof())
        return false;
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

void UpdateOrganisationList(TableCursor& list, int n, const ParticipantData& p, const OrganisationListContext& context)
{
    if (p.NAMEU.trimmed().isEmpty() || p.TU <= 0)
        return;
    const bool bank = n == 0 || n == 3;
    const QString nd = ZeroToEmpty(p.ND);
    QString bik = bank ? ZeroToEmpty(p.BIK_B) : QString();
    const QString account = bank ? ZeroToEmpty(p.ACC_B) : QString();

    bool found = false;
    if (nd.isEmpty() && bik.isEmpty() && QString(account).remove(u'.').trimmed().isEmpty()) {
        found = FindByName(list, p, account);
    } else {
        list.SetIndexFieldNames(QStringLiteral("ND;BIK_B;ACC_B"));
        found = list.FindKey({nd, bik, account});
        if (!found && !bik.isEmpty() && bik == context.ownBik.trimmed() && list.FindKey({nd, QString(), account})) {
            found = true;
            bik.clear();
        }
    }
    if (found && context.keepExisting)
        return;
    if (found)
        list.Edit();
    else
        list.Append();

    auto text = [&](const char* field, const QString& value) {
        list.Field(QString::fromLatin1(field)).SetAsString(ZeroToEmpty(value));
    };
    list.Field(QStringLiteral("TU")).SetAsInteger(p.TU);
    text("NAMEU", p.NAMEU);
    text("KODCR", p.registration.KOD);
    text("KODCN", p.location.KOD);
    const AddressData* addresses[] = {&p.registration, &p.location};
    const char* prefixes[] = {"AMR_", "ADRESS_"};
    for (int i = 0; i < 2; ++i) {
        const AddressData& a = *addresses[i];
        const QString prefix = QString::fromLatin1(prefixes[i]);
        const QString parts[] = {a.S, a.R, a.G, a.U, a.D, a.K, a.O};
        const char letters[] = "SRGUDKO";
        for (int part = 0; part < 7; ++part)
            list.Field(prefix + QLatin1Char(letters[part])).SetAsString(ZeroToEmpty(parts[part]));
    }
    const QString kd = PersonDocCode(p.KD);
    list.Field(QStringLiteral("KD")).SetAsInteger(kd.toInt());
    text("SD", p.SD);
    text("RG", p.RG);
    text("ND", nd);

    if (!context.refusal) {
        text("PRU", p.PRU);
        text("VD1", p.VD1);
        text("VD2", p.VD2);
        list.Field(QStringLiteral("VD3")).SetAsDate(p.VD3);
        text("VD4", StayDocCode(p.stayDoc.kindIndex));
        text("VD5", p.stayDoc.VD05);
        list.Field(QStringLiteral("VD6")).SetAsDate(p.stayDoc.VD06);
        list.Field(QStringLiteral("VD7")).SetAsDate(p.stayDoc.VD07);
        text("BIK_B", bik);
        text("NAME_B", bank ? p.NAME_B : QString());
        text("ACC_COR_B", bank ? p.ACC_COR_B : QString());
        text("KODCN_B", bank ? p.KODCN_B : QString());
        text("ACC_B", account);
        list.Field(QStringLiteral("CARD_B")).SetAsInteger(bank ? std::max(p.CARD_B, 0) : 0);
        text("BIK_IS_B", bank ? p.BIK_IS_B : QString());
        text("NAME_IS_B", bank ? p.NAME_IS_B : QString());
        text("BIK_R", bank ? p.BIK_R : QString());
        text("NAME_R", bank ? p.NAME_R : QString());
        text("KODCN_R", bank ? p.KODCN_R : QString());
        list.Field(QStringLiteral("GR")).SetAsDate(p.GR);
        text("BP", p.BP);
        list.Field(QStringLiteral("VP")).SetAsInteger(bank ? std::max(p.VP, 0) : 0);
    }
    text("MC_1", p.card.number);
    list.Field(QStringLiteral("MC_2")).SetAsDate(p.card.start);
    list.Field(QStringLiteral("MC_3")).SetAsDate(p.card.end);
    list.Post();
}
