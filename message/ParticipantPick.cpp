/*
 * Links the participant pages to the organisations list. It picks the list's type filter entry for
 * a page, stands the list on the record that best matches what the page holds, and copies the
 * current record back into the page through the message object's setters. The fill sets values in
 * a fixed order: type, addresses, documents, then the bank group with the BIK first. It ends with
 * the layout for the new type.
 */
#include "message/ParticipantPick.h"

#include "common/Text.h"
#include "directories/CodeLists.h"
#include "directories/OrganisationList.h"
#include "message/FieldNames.h"
#include "message/TForm2.h"
#include "store/TableCursor.h"

namespace {
// Participants 0 and 3 (payer and recipient) are the only ones with bank groups, so only they
// match and fill bank fields.
bool HasBank(int n)
{
    return n == 0 || n == 3;
}

// A document code as the lists write it: two digits ("03"), as the list's small integer field loses the zero.
QString TwoDigitCode(qint64 code)
{
    // A zero or negative code gives an empty string, so no document kind is chosen; 3 becomes "03"
    // and 21 stays "21".
    return code > 0 ? QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')) : QString();
}
} // namespace

int ParticipantFilterEntry(const TForm2& form, int n)
{
    // The filter's entries 1 … 4 show the records of type codes 1 … 4.
    const int type = form.Type(n);
    // Type 0, and any type at or past the filter's size, fall back to entry 0.
    return type > 0 && type < OrganisationList::TypeFilterEntries().size() ? type : 0;
}

bool PositionOnParticipant(OrganisationList& list, const TForm2& form, int n)
{
    auto text = [&](const QString& name) { return ZeroToEmpty(form.Field(name).text); };
    const QString inn = text(N("ND", n));
    if (!inn.isEmpty()) {
        // The searches run from most to least specific: INN with BIK and account, then INN and
        // account without a BIK, then INN with BIK, then INN alone.
        if (HasBank(n)) {
            const QString bik = text(N("BIK_B", n));
            const QString account = text(N("ACC_B", n));
            if (list.FindInn({inn, bik, account}))
                return true;
            // The bank's own clients are kept without a BIK.
            if (!bik.isEmpty() && bik == form.Field(QStringLiteral("m_BIK_S")).text.trimmed()
                && list.FindInn({inn, QString(), account}))
                return true;
            if (list.FindInn({inn, bik}))
                return true;
        }
        if (list.FindInn({inn}))
            return true;
    }
    // An empty INN, or one with no match, falls through to a name-prefix search limited to the
    // page's type.
    const QString name = form.Field(N("NAMEU", n)).text.trimmed();
    if (!name.isEmpty() && list.FindNamePrefix(name, form.Type(n)))
        return true;
    // With no match the cursor is left on the first record, so the list still has a current row.
    list.Cursor().First();
    return false;
}

void FillParticipantFromList(TForm2& form, int n, TableCursor& r)
{
    auto text = [&](const char* field) { return r.Field(QString::fromLatin1(field)).AsString(); };
    auto date = [&](const char* field) { return r.Field(QString::fromLatin1(field)).AsDate(); };
    auto number = [&](const char* field) { return static_cast<int>(r.Field(QString::fromLatin1(field)).AsInteger()); };
    // For a refusal payer, VD02 is composed rather than copied, and BP, PRU and the bank group are
    // not filled.
    const bool refusalPayer = n == 0 && form.RefusalMode();

    form.SetType(n, number("TU"));
    form.SetText(N("NAMEU", n), text("NAMEU"));
    for (int location = 0; location < 2; ++location) {
        AddressData a;
        a.KOD = text(location ? "KODCN" : "KODCR");
        QString* parts[] = {&a.S, &a.R, &a.G, &a.U, &a.D, &a.K, &a.O};
        for (int part = 0; part < 7; ++part)
            *parts[part] = text(AddressFieldPrefix(location != 0, part));
        form.Address(n, location != 0).SetData(a);
    }
    // KD is read as an integer, so it is formatted back to two digits before it is looked up as a
    // list index.
    const int kind = PersonDocIndex(TwoDigitCode(number("KD")));
    form.SetIndex(N("KD", n), kind);
    form.SetText(N("SD", n), text("SD"));
    form.SetText(N("RG", n), text("RG"));
    form.SetText(N("ND", n), text("ND"));
    form.SetDate(N("GR", n), date("GR"));
    form.SetText(N("VD", n, "1"), text("VD1"));
    form.SetDate(N("VD", n, "3"), date("VD3"));

    // Starting from the page's current stay data keeps its other members; only the kind and VD05
    // to VD07 are replaced.
    StayDocData stay = form.StayDoc(n).Data();
    stay.kindIndex = StayDocIndex(text("VD4"));
    stay.VD05 = text("VD5");
    stay.VD06 = date("VD6");
    stay.VD07 = date("VD7");
    form.StayDoc(n).SetData(stay);

    if (!refusalPayer) {
        form.SetText(N("VD", n, "2"), text("VD2"));
    } else {
        // The client of a refusal carries the whole document line in VD02: its kind, issuer and date of issue.
        const QString code = PersonDocCode(kind);
        // Only codes below 31 are composed. A display line "code - text" becomes "text, выдан
        // <VD2> dd.MM.yyyy", with each tail left out when it is empty.
        if (!code.isEmpty() && code.toInt() < 31) {
            QString line = PersonDocs().display.value(kind);
            if (line.startsWith(code + QLatin1String(" - ")))
                line = line.mid(code.size() + 3);
            if (!text("VD2").isEmpty())
                line += QLatin1String(", выдан ") + text("VD2");
            // The issue date is read back from the page, not from the record.
            const QDate issued = form.Field(QStringLiteral("VD03")).date;
            if (issued.isValid() && issued != ZeroDate())
                line += u' ' + issued.toString(QStringLiteral("dd.MM.yyyy"));
            form.SetText(QStringLiteral("VD02"), line);
        }
    }

    form.MigrationCard(n).SetData(MigrationCardData{text("MC_1"), date("MC_2"), date("MC_3")});
    // These are the values EnableParticipant restores when the page is switched back on, so a
    // layout that disables the page does not lose them.
    form.RememberParticipant(n, text("KODCR"), text("KODCN"), date("GR"));
    if (!refusalPayer) {
        form.SetText(N("BP_", n), text("BP"));
        form.SetText(N("PRU", n), text("PRU"));
    }
    // This matches the refusalPayer test: participant 3 is always filled, and participant 0 only
    // outside a refusal.
    if ((n == 0 && !form.RefusalMode()) || n == 3) {
        // The BIK first: its look-up fills the bank's name and accounts, which the record's own values then replace.
        form.SetText(N("BIK_B", n), text("BIK_B"));
        form.SetText(N("ACC_B", n), text("ACC_B"));
        form.SetText(N("ACC_COR_B", n), text("ACC_COR_B"));
        form.SetText(N("NAME_B", n), text("NAME_B"));
        form.SetText(N("KODCN_B", n), text("KODCN_B"));
        form.SetIndex(N("CARD_B", n), number("CARD_B"));
        form.SetText(N("BIK_IS_B", n), text("BIK_IS_B"));
        form.SetText(N("NAME_IS_B", n), text("NAME_IS_B"));
        form.SetText(N("BIK_R", n), text("BIK_R"));
        form.SetText(N("NAME_R", n), text("NAME_R"));
        form.SetText(N("KODCN_R", n), text("KODCN_R"));
        form.SetIndex(N("VP_", n), number("VP"));
    }
    // The layout runs last so that its clearing applies to the values just set.
    form.LayoutParticipant(n);
}
