// The message object's record and its fields: a stored message and its participants loaded into the fields,
// and the fields written back as one message in one transaction.
#include "message/TForm2.h"

#include "message/FieldNames.h"

#include "common/Text.h"
#include "common/TypedAmount.h"
#include "directories/CodeLists.h"
#include "directories/OrganisationListTable.h"
#include "message/MessageLists.h"
#include "message/UpdateOrganisationList.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

namespace {
// Participants 0 and 3 are the only ones whose bank fields are loaded, collected in Data and
// written; every other index skips that block in all three places.
bool HasBank(int n)
{
    return n == 0 || n == 3;
}

// Line breaks become blanks, the ends are trimmed.
QString NormaliseText(const QString& text)
{
    QString result = text;
    result.replace(u'\r', u' ').replace(u'\n', u' ');
    // Each \r and \n becomes its own blank before trimming, so " a\r\nb " becomes "a  b" with two
    // blanks inside.
    return result.trimmed();
}

// An amount as typed; a text that is not a number stops the save before anything is written.
double Amount(const QString& text, const QString& caption)
{
    // The StoreError is raised from inside WriteHeader, so it reaches SaveMessage's catch, which
    // cancels the cursors, restores them and rethrows; the message names the typed text and the
    // field's caption.
    const std::optional<double> amount = ReadTypedAmount(text);
    if (!amount)
        throw StoreError(QStringLiteral("Неверная сумма \"%1\" в поле \"%2\".").arg(text.trimmed(), caption));
    return *amount;
}

// Stored list values: a number that names an entry of the list, otherwise no entry.
int Entry(const QString& stored, int entries)
{
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    // With 5 entries, " 2 " gives 2, while "7", "-1" or "x" give -1, the no-entry index.
    return ok && value >= 0 && value < entries ? value : -1;
}

QDate OrZero(const QDate& date)
{
    // An invalid or null date becomes ZeroDate(), so the load and write lambdas hand the store one
    // form of "no date".
    return date.isValid() ? date : ZeroDate();
}
} // namespace

// --- load ------------------------------------------------------------------------------------------------------

void TForm2::LoadMessage()
{
    // The message the source cursor stands on, with each participant found through its stored
    // bookmark.
    Load(false);
}

void TForm2::LoadAppendedMessage()
{
    // A message not yet stored: the participant tables' current records are read, and no ids are
    // kept.
    Load(true);
}

void TForm2::Load(bool appended)
{
    // m_Loading is raised only while the fields are filled. m_Modified is cleared after every
    // field is set, so the form starts out unmodified.
    m_IsNew = false;
    m_Loading = true;
    m_Appended = appended;
    // An appended message has no record id yet. Otherwise the source's current bookmark becomes
    // the target that SaveMessage edits.
    m_MessageId = appended ? 0 : m_Source.Bookmark();
    LoadHeader(m_Source);
    for (int n = 0; n < kParticipantCount; ++n) {
        TableCursor& table = *m_Tables[static_cast<size_t>(n)];
        if (appended) {
            LoadParticipant(n, table);
            // Id 0 here, together with m_Appended, makes SaveMessage write into the pending record
            // instead of editing or appending one.
            m_ParticipantId[static_cast<size_t>(n)] = 0;
            m_Participants.RefreshSummaries(n);
            continue;
        }
        // IDU<n> holds the bookmark of participant n's record in its own table; 0 or less means
        // the message has none.
        const qint64 id = m_Source.Field(N("IDU", n)).AsInteger();
        // A participant record that is not there leaves the fields as they were; the save gives the message a
        // record of its own instead of writing over whatever the cursor stands on.
        if (id > 0 && table.GotoBookmark(id)) {
            LoadParticipant(n, table);
            m_ParticipantId[static_cast<size_t>(n)] = id;
        } else {
            m_ParticipantId[static_cast<size_t>(n)] = 0;
        }
        // Run for every participant, found or not, so the summaries always match the fields as
        // they now stand.
        m_Participants.RefreshSummaries(n);
    }
    m_Loading = false;
    m_Modified = false;
}

void TForm2::LoadHeader(TableCursor& r)
{
    auto text = [&](const char* field) { return r.Field(QString::fromLatin1(field)).AsString(); };
    auto date = [&](const char* field) { return OrZero(r.Field(QString::fromLatin1(field)).AsDate()); };
    auto set = [&](const char* name, const QString& value) { F(QString::fromLatin1(name)).text = value; };

    const QString vo = text("VO");
    // Set before the participants load: LoadParticipant reads VD_OTKAZ for participant 0 only
    // while refusal mode is on.
    SetRefusalMode(vo == QLatin1String("0000"));
    set("m_VO", vo);
    m_ActionValue = static_cast<int>(r.Field(QStringLiteral("ACTION")).AsInteger());
    m_StoredStatus = static_cast<int>(r.Field(QStringLiteral("STATUS")).AsInteger());
    F(QStringLiteral("m_DateOP")).date = date("DATA");

    set("m_CodeVal", text("CURREN"));
    set("m_MetalCode", QString());
    // A non-blank METAL puts the metal code in m_CodeVal and moves the stored CURREN into
    // m_MetalCode. WriteHeader reverses this for a code holding 'A' or 'B'.
    if (!ZeroToEmpty(text("METAL")).isEmpty()) {
        set("m_CodeVal", text("METAL"));
        set("m_MetalCode", text("CURREN"));
    }
    NormaliseCurrencyField(QStringLiteral("m_CodeVal"));
    NormaliseCurrencyField(QStringLiteral("m_MetalCode"));
    ApplyMetalRule();
    // A zero amount shows as an empty field, as a blank one does.
    auto amount = [&](const char* field) {
        // A stored 0 shows as an empty field. A non-zero amount keeps the stored text exactly as
        // it was.
        return r.Field(QString::fromLatin1(field)).AsFloat() == 0.0 ? QString() : text(field);
    };
    set("m_SumRub", amount("SUME"));
    set("m_SumVal", amount("SUM"));
    set("m_PRIZ6001", text("PRIZ6001"));

    QString payNumber = text("NUM_PAY_D");
    // A non-blank REFER_R2 wins over NUM_PAY_D. WriteHeader splits the number again: "123" goes
    // back to NUM_PAY_D, while "12-A" goes to REFER_R2.
    if (!ZeroToEmpty(text("REFER_R2")).isEmpty())
        payNumber = text("REFER_R2");
    set("NUM_PAY_D", payNumber);
    ApplyPayDocLimit();
    F(QStringLiteral("DATE_PAY_D")).date = date("DATE_PAY_D");
    set("CURREN_CON", text("CURREN_CON"));
    NormaliseCurrencyField(QStringLiteral("CURREN_CON"));
    set("SUM_CON", amount("SUM_CON"));
    // The conversion tick is derived from the two fields rather than stored: either one non-blank
    // ticks it, and both fields are editable only while it is ticked.
    const bool conversion = !ZeroToEmpty(F(QStringLiteral("CURREN_CON")).text).isEmpty()
                            || !ZeroToEmpty(F(QStringLiteral("SUM_CON")).text).isEmpty();
    F(QStringLiteral("ConversOper")).checked = conversion;
    F(QStringLiteral("CURREN_CON")).enabled = conversion;
    F(QStringLiteral("SUM_CON")).enabled = conversion;
    F(QStringLiteral("PRIZ_SD")).checked = !ZeroToEmpty(text("PRIZ_SD")).isEmpty();
    set("m_DOP_V", text("DOP_V"));
    // The operation-code rules run as the codes arrive, so an unusual-code text that the codes do not call for
    // goes, and the ticks follow what stays.
    ApplyOperationCodeRules();
    TickFromText();
    set("m_NUMB_P", QString::number(r.Field(QStringLiteral("NUMB_P")).AsInteger()));
    F(QStringLiteral("m_DATE_P")).date = date("DATE_P");
    F(QStringLiteral("m_DATE_S")).date = date("DATE_S");

    // Stored "2" becomes entry 1 and "0" becomes entry 2. Anything else, "1" included, becomes
    // entry 0. WriteHeader's clientKind maps these back as 0→"1", 1→"2" and other→"0".
    auto clientKind = [](const QString& stored) {
        if (stored == QLatin1String("2"))
            return 1;
        if (stored == QLatin1String("0"))
            return 2;
        return 0;
    };
    F(QStringLiteral("m_B_PAYER")).index = clientKind(text("B_PAYER").trimmed());
    F(QStringLiteral("m_B_RECIP")).index = clientKind(text("B_RECIP").trimmed());
    // The type lists follow the client kinds before the types are read.
    FillTypeList(0);
    FillTypeList(3);

    // The second half is added only when ZeroToEmpty leaves it non-blank. WriteHeader stores "0"
    // there for texts of 254 characters or fewer, so such a "0" is dropped here. A 300-character
    // ground saved as 254 + 46 comes back as 300 characters.
    auto joined = [&](const char* first, const char* second) {
        QString value = text(first);
        if (!ZeroToEmpty(text(second)).isEmpty())
            value += text(second);
        return value;
    };
    set("m_Ground", joined("PRIM_1", "PRIM_2"));
    set("m_DESCR", joined("DESCR_1", "DESCR_2"));
    // A blank stored value counts as "0", so it selects entry 0 when the list has one. Values
    // outside the list give -1, which WriteHeader stores back as "0" through std::max.
    auto listEntry = [&](const char* field, const char* name) {
        QString stored = text(field).trimmed();
        if (stored.isEmpty())
            stored = QStringLiteral("0");
        FieldState& list = F(QString::fromLatin1(name));
        list.index = Entry(stored, static_cast<int>(list.items.size()));
    };
    listEntry("TERROR", "m_TERROR");
    listEntry("PART", "m_PART");
    set("m_BIK_S", text("BIK_S"));
    set("m_NUMBF_S", text("NUMBF_S"));
    set("m_OKATO", text("KTU_S"));
    set("m_RegNum", text("REGN"));
    set("TEL", text("TEL"));
    set("ND_KO", text("ND_KO"));
    // The branch tick switches between two sets of fields: the three branch fields become editable
    // and the own-branch number m_NUMBF_S does not, or the reverse.
    const bool branch = !ZeroToEmpty(text("BRANCH")).isEmpty();
    F(QStringLiteral("m_BRANCH")).checked = branch;
    set("m_KTU_SS", text("KTU_SS"));
    set("m_BIK_SS", text("BIK_SS"));
    set("m_NUMBF_SS", text("NUMBF_SS"));
    for (const char* name : {"m_BIK_SS", "m_KTU_SS", "m_NUMBF_SS"})
        F(QString::fromLatin1(name)).enabled = branch;
    F(QStringLiteral("m_NUMBF_S")).enabled = !branch;
}

void TForm2::LoadParticipant(int n, TableCursor& t)
{
    auto text = [&](const QString& field) { return t.Field(field).AsString(); };
    auto date = [&](const QString& field) { return OrZero(t.Field(field).AsDate()); };
    auto set = [&](const QString& name, const QString& value) { F(name).text = value; };

    FieldState& type = F(N("TU", n));
    // The stored code is built from TU and RESRV<n>2 and kept in m_Participants. WriteParticipant
    // falls back to it when the list has no entry for it. FillTypeList must run before TypeIndex,
    // because the index is looked up in the refilled items.
    const int stored = MessageLists::StoredTypeCode(t.Field(N("TU", n)).AsInteger(), text(N("RESRV", n, "2")));
    m_Participants.SetStoredType(n, stored);
    FillTypeList(n);
    type.index = MessageLists::TypeIndex(type.items, stored);
    m_Participants.SetPreviousType(n, type.index);
    for (const char* field : {"PRU", "NAMEU", "SD", "RG", "ND", "BP_"})
        set(N(field, n), text(N(field, n)));
    set(N("VD", n, "1"), text(N("VD", n, "1")));
    set(N("VD", n, "2"), text(N("VD", n, "2")));
    F(N("VD", n, "3")).date = date(N("VD", n, "3"));
    F(N("GR", n)).date = date(N("GR", n));
    F(N("KD", n)).index = PersonDocIndex(text(N("KD", n)).trimmed());

    // Location 0 is the registration address (KODCR…) and 1 is the place of stay (KODCN…). Data
    // reads them back from m_Addresses[2n] and [2n+1] in the same order.
    for (int location = 0; location < 2; ++location) {
        AddressData a;
        a.KOD = text(location ? N("KODCN", n) : N("KODCR", n));
        QString* parts[] = {&a.S, &a.R, &a.G, &a.U, &a.D, &a.K, &a.O};
        // The seven parts are read in AddressFieldPrefix's part order, and WriteParticipant writes
        // them in that same order.
        for (int part = 0; part < 7; ++part)
            *parts[part] = text(N(AddressFieldPrefix(location != 0, part), n));
        Address(n, location != 0).SetData(a);
    }

    StayDocData stay;
    stay.kindIndex = StayDocIndex(text(N("VD", n, "4")).trimmed());
    stay.VD05 = text(N("VD", n, "5"));
    stay.VD06 = date(N("VD", n, "6"));
    stay.VD07 = date(N("VD", n, "7"));
    if (n == 0 && m_RefusalMode)
        stay.VD_OTKAZ = text(QStringLiteral("VD_OTKAZ"));
    StayDoc(n).SetData(stay);
    MigrationCard(n).SetData(MigrationCardData{text(N("MC_", n, "1")), date(N("MC_", n, "2")), date(N("MC_", n, "3"))});

    QString form = text(N("RESRV", n, "2")).trimmed();
    // A stored "9" means no entry (-1), and other values are matched against five entries.
    // WriteParticipant writes "9" back whenever there is no valid entry to store.
    F(N("RESRV", n, "2")).index = form == QLatin1String("9") ? -1 : Entry(form, 5);

    if (HasBank(n)) {
        // VP has 3 entries and CARD_B has 4. WriteParticipant stores only 0–2 and 0–3, and writes
        // 0 for anything else.
        F(N("VP_", n)).index = Entry(text(N("VP_", n)), 3);
        F(N("CARD_B", n)).index = Entry(text(N("CARD_B", n)), 4);
        const QString account = text(N("ACC_B", n));
        set(N("ACC_B", n), account.trimmed() == QLatin1String("0") ? QString() : account);
        for (const char* field :
             {"NAME_B", "BIK_B", "ACC_COR_B", "KODCN_B", "NAME_IS_B", "BIK_IS_B", "NAME_R", "BIK_R", "KODCN_R"})
            set(N(field, n), text(N(field, n)));
    }
}

// --- save ------------------------------------------------------------------------------------------------------

MessageData TForm2::Data() const
{
    // A snapshot of the form's field states, taken once so every write in SaveMessage's
    // transaction uses the same values.
    MessageData d;
    auto text = [&](const char* name) { return F(QString::fromLatin1(name)).text; };
    auto date = [&](const char* name) { return F(QString::fromLatin1(name)).date; };
    auto index = [&](const char* name) { return F(QString::fromLatin1(name)).index; };
    auto checked = [&](const char* name) { return F(QString::fromLatin1(name)).checked; };
    d.isNew = m_IsNew;
    d.refusal = m_RefusalMode;
    d.ActionValue = m_ActionValue;
    d.STATUS = m_StoredStatus;
    d.VO = text("m_VO");
    d.DOP_V = text("m_DOP_V");
    d.PRIZ6001 = text("m_PRIZ6001");
    d.DateOP = date("m_DateOP");
    d.DATE_S = date("m_DATE_S");
    // Whether m_DATE_S is shown decides the saved value: WriteHeader writes a zero date for a
    // hidden DATE_S.
    d.dateSShown = F(QStringLiteral("m_DATE_S")).visible;
    d.CodeVal = text("m_CodeVal");
    d.MetalCode = text("m_MetalCode");
    d.SumRub = text("m_SumRub");
    d.SumVal = text("m_SumVal");
    d.Ground = text("m_Ground");
    d.DESCR = text("m_DESCR");
    d.B_PAYER = index("m_B_PAYER");
    d.B_RECIP = index("m_B_RECIP");
    d.PART = index("m_PART");
    d.TERROR = index("m_TERROR");
    d.DATE_P = date("m_DATE_P");
    // QString::toInt gives 0 for a blank or non-numeric text, so an empty number field saves
    // NUMB_P as 0.
    d.NUMB_P = text("m_NUMB_P").trimmed().toInt();
    d.DATE_PAY_D = date("DATE_PAY_D");
    d.NUM_PAY_D = text("NUM_PAY_D");
    d.ConversOper = checked("ConversOper");
    d.CURREN_CON = text("CURREN_CON");
    d.SUM_CON = text("SUM_CON");
    d.PRIZ_SD = checked("PRIZ_SD");
    d.OKATO = text("m_OKATO");
    d.RegNum = text("m_RegNum");
    d.BIK_S = text("m_BIK_S");
    d.NUMBF_S = text("m_NUMBF_S");
    d.ND_KO = text("ND_KO");
    d.TEL = text("TEL");
    d.BRANCH = checked("m_BRANCH");
    d.KTU_SS = text("m_KTU_SS");
    d.BIK_SS = text("m_BIK_SS");
    d.NUMBF_SS = text("m_NUMBF_SS");
    for (int n = 0; n < kParticipantCount; ++n) {
        ParticipantData& p = d.participants[static_cast<size_t>(n)];
        auto t = [&](const QString& name) { return F(name).text; };
        // A negative TU reaches WriteParticipant, which then falls back to the type stored at
        // load.
        p.TU = Type(n);
        p.PRU = t(N("PRU", n));
        p.NAMEU = t(N("NAMEU", n));
        // Each participant owns two address blocks side by side: 2n is registration and 2n+1 is
        // the place of stay.
        p.registration = m_Addresses[static_cast<size_t>(2 * n)]->Data();
        p.location = m_Addresses[static_cast<size_t>(2 * n + 1)]->Data();
        p.KD = F(N("KD", n)).index;
        p.SD = t(N("SD", n));
        p.VD1 = t(N("VD", n, "1"));
        p.VD2 = t(N("VD", n, "2"));
        p.VD3 = F(N("VD", n, "3")).date;
        p.RG = t(N("RG", n));
        p.ND = t(N("ND", n));
        p.GR = F(N("GR", n)).date;
        p.BP = t(N("BP_", n));
        p.stayDoc = m_StayDocs[static_cast<size_t>(n)]->Data();
        p.card = m_Cards[static_cast<size_t>(n)].Data();
        p.staySummary = F(StaySummaryName(n)).text;
        p.cardSummary = F(N("MC", n)).text;
        p.RESRV2 = F(N("RESRV", n, "2")).index;
        if (HasBank(n)) {
            p.VP = F(N("VP_", n)).index;
            p.CARD_B = F(N("CARD_B", n)).index;
            p.ACC_B = t(N("ACC_B", n));
            // The account counts as masked when its field carries an input mask. WriteParticipant
            // then strips the mask's dots, so "12.34" is stored as "1234".
            p.accountMasked = !F(N("ACC_B", n)).mask.isEmpty();
            p.NAME_B = t(N("NAME_B", n));
            p.BIK_B = t(N("BIK_B", n));
            p.KODCN_B = t(N("KODCN_B", n));
            p.ACC_COR_B = t(N("ACC_COR_B", n));
            p.BIK_IS_B = t(N("BIK_IS_B", n));
            p.NAME_IS_B = t(N("NAME_IS_B", n));
            p.NAME_R = t(N("NAME_R", n));
            p.BIK_R = t(N("BIK_R", n));
            p.KODCN_R = t(N("KODCN_R", n));
        }
    }
    return d;
}

void TForm2::WriteParticipant(int n, TableCursor& t, const ParticipantData& p)
{
    // A stored type that names no entry of the list (a file's 7) stays as it was, with the participant's data:
    // nobody chose "нет данных", and storing 0 would drop the participant.
    const int storedType = p.TU >= 0 ? p.TU : m_Participants.StoredType(n);
    // A participant without a type, such as stored type 0, gets blanks and zero dates in every
    // field, and TU 0.
    const bool none = storedType <= 0;
    auto text = [&](const QString& field, const QString& value) {
        t.Field(field).SetAsString(none ? QString() : NormaliseText(value));
    };
    auto date = [&](const QString& field, const QDate& value) {
        t.Field(field).SetAsDate(none ? ZeroDate() : OrZero(value));
    };
    // Negative codes are stored as 0.
    t.Field(N("TU", n)).SetAsInteger(std::max(storedType, 0));
    t.Field(N("RESRV", n, "2"))
        .SetAsString(!none && p.IsForeignStructure() && p.RESRV2 >= 0 ? QString::number(p.RESRV2)
                                                                      : QStringLiteral("9"));
    text(N("PRU", n), p.PRU);
    text(N("NAMEU", n), p.NAMEU);
    text(N("SD", n), p.SD);
    text(N("RG", n), p.RG);
    text(N("ND", n), p.ND);
    text(N("VD", n, "1"), p.VD1);
    text(N("VD", n, "2"), p.VD2);
    text(N("BP_", n), p.BP);
    const AddressData* addresses[] = {&p.registration, &p.location};
    for (int location = 0; location < 2; ++location) {
        const AddressData& a = *addresses[location];
        text(location ? N("KODCN", n) : N("KODCR", n), a.KOD);
        const QString parts[] = {a.S, a.R, a.G, a.U, a.D, a.K, a.O};
        for (int part = 0; part < 7; ++part)
            text(N(AddressFieldPrefix(location != 0, part), n), parts[part]);
    }
    // SaveMessage clears KD to -1 for typeless participants before the snapshot, and `none` blanks
    // it here as well.
    t.Field(N("KD", n)).SetAsString(none ? QString() : PersonDocCode(p.KD));
    date(N("VD", n, "3"), p.VD3);
    date(N("GR", n), p.GR);
    text(N("VD", n, "4"), StayDocCode(p.stayDoc.kindIndex));
    text(N("VD", n, "5"), p.stayDoc.VD05);
    date(N("VD", n, "6"), p.stayDoc.VD06);
    date(N("VD", n, "7"), p.stayDoc.VD07);
    if (n == 0 && m_RefusalMode)
        text(QStringLiteral("VD_OTKAZ"), p.stayDoc.VD_OTKAZ);
    text(N("MC_", n, "1"), p.card.number);
    date(N("MC_", n, "2"), p.card.start);
    date(N("MC_", n, "3"), p.card.end);
    if (!HasBank(n))
        return;
    // Indices outside a list's range, and every index of a typeless participant, are stored as
    // "0".
    t.Field(N("VP_", n)).SetAsString(QString::number(!none && p.VP >= 0 && p.VP <= 2 ? p.VP : 0));
    t.Field(N("CARD_B", n)).SetAsString(QString::number(!none && p.CARD_B >= 0 && p.CARD_B <= 3 ? p.CARD_B : 0));
    QString account = none ? QString() : NormaliseText(p.ACC_B);
    if (p.accountMasked)
        account = account.remove(u'.').trimmed();
    t.Field(N("ACC_B", n)).SetAsString(account);
    text(N("NAME_B", n), p.NAME_B);
    text(N("BIK_B", n), p.BIK_B);
    text(N("ACC_COR_B", n), p.ACC_COR_B);
    text(N("KODCN_B", n), p.KODCN_B);
    text(N("NAME_IS_B", n), p.NAME_IS_B);
    text(N("BIK_IS_B", n), p.BIK_IS_B);
    text(N("NAME_R", n), p.NAME_R);
    text(N("BIK_R", n), p.BIK_R);
    text(N("KODCN_R", n), p.KODCN_R);
}

void TForm2::WriteHeader(TableCursor& r, const MessageData& d)
{
    auto text = [&](const char* field, const QString& value) {
        r.Field(QString::fromLatin1(field)).SetAsString(value);
    };
    auto date = [&](const char* field, const QDate& value) {
        r.Field(QString::fromLatin1(field)).SetAsDate(OrZero(value));
    };
    // Refusal mode always stores VO "0000", whatever the field holds.
    text("VO", m_RefusalMode ? QStringLiteral("0000") : NormaliseText(d.VO));
    // With an action value of 1 or less, ACTION is "1" and STATUS is left as it was. A new message
    // with a higher action starts at ACTION "1" and STATUS 1. An existing one gets the value in
    // both fields, so action 3 stores ACTION "3" and STATUS 3.
    if (m_ActionValue <= 1) {
        text("ACTION", QStringLiteral("1"));
    } else if (m_IsNew) {
        text("ACTION", QStringLiteral("1"));
        r.Field(QStringLiteral("STATUS")).SetAsInteger(1);
    } else {
        text("ACTION", QString::number(m_ActionValue));
        r.Field(QStringLiteral("STATUS")).SetAsInteger(m_ActionValue);
    }
    date("DATA", d.DateOP);
    // A code holding 'A' or 'B' is stored as a metal, with the metal code's text going to CURREN;
    // this is the reverse of LoadHeader.
    if (d.CodeVal.contains(u'A') || d.CodeVal.contains(u'B')) {
        text("METAL", NormaliseText(d.CodeVal));
        text("CURREN", NormaliseText(d.MetalCode));
    } else {
        text("CURREN", NormaliseText(d.CodeVal));
        text("METAL", QString());
    }
    // Each of the three amounts can throw through Amount, which aborts the whole save.
    r.Field(QStringLiteral("SUME")).SetAsCurrency(Amount(d.SumRub, F(QStringLiteral("m_SumRub")).caption));
    r.Field(QStringLiteral("SUM")).SetAsCurrency(Amount(d.SumVal, F(QStringLiteral("m_SumVal")).caption));
    text("PRIZ6001", NormaliseText(d.PRIZ6001));
    text("DOP_V", NormaliseText(d.DOP_V));
    const QString payNumber = NormaliseText(d.NUM_PAY_D);
    // Only a digits-only number goes to NUM_PAY_D; any other text goes to REFER_R2, so one of the
    // two is always blank.
    text("NUM_PAY_D", IsDigits(payNumber) ? payNumber : QString());
    text("REFER_R2", IsDigits(payNumber) ? QString() : payNumber);
    date("DATE_PAY_D", d.DATE_PAY_D);
    text("CURREN_CON", NormaliseText(d.CURREN_CON));
    r.Field(QStringLiteral("SUM_CON")).SetAsCurrency(Amount(d.SUM_CON, F(QStringLiteral("SUM_CON")).caption));
    text("PRIZ_SD", d.PRIZ_SD ? QStringLiteral("1") : QStringLiteral("0"));
    r.Field(QStringLiteral("NUMB_P")).SetAsInteger(d.NUMB_P);
    date("DATE_P", d.DATE_P);
    date("DATE_S", d.dateSShown ? d.DATE_S : ZeroDate());
    auto clientKind = [](int entry) {
        return entry == 0 ? QStringLiteral("1") : entry == 1 ? QStringLiteral("2") : QStringLiteral("0");
    };
    text("B_PAYER", clientKind(d.B_PAYER));
    text("B_RECIP", clientKind(d.B_RECIP));
    // The text is split into two fields of up to 254 characters each. For example, 300 characters
    // become 254 + 46. A text of 254 or fewer stores "0" in the second field, and characters past
    // 508 are not stored.
    auto split = [&](const char* first, const char* second, const QString& value) {
        const QString all = NormaliseText(value);
        text(first, all.left(254));
        text(second, all.size() > 254 ? all.mid(254, 254) : QStringLiteral("0"));
    };
    split("PRIM_1", "PRIM_2", d.Ground);
    split("DESCR_1", "DESCR_2", d.DESCR);
    text("TERROR", QString::number(std::max(d.TERROR, 0)));
    text("PART", QString::number(std::max(d.PART, 0)));
    text("KTU_S", NormaliseText(d.OKATO));
    text("REGN", NormaliseText(d.RegNum));
    text("BIK_S", NormaliseText(d.BIK_S));
    text("NUMBF_S", NormaliseText(d.NUMBF_S));
    text("TEL", NormaliseText(d.TEL));
    text("ND_KO", NormaliseText(d.ND_KO));
    text("BRANCH", d.BRANCH ? QStringLiteral("1") : QStringLiteral("0"));
    text("KTU_SS", NormaliseText(d.KTU_SS));
    text("BIK_SS", NormaliseText(d.BIK_SS));
    text("NUMBF_SS", NormaliseText(d.NUMBF_SS));
}

void TForm2::SaveMessage()
{
    for (int n = 0; n < kParticipantCount; ++n) {
        // A typeless participant's document kind is cleared in the form itself before Data()
        // copies it.
        if (Type(n) <= 0)
            F(N("KD", n)).index = -1;
    }
    const MessageData data = Data();
    std::array<qint64, 5> ids{};
    // Where the source cursor stood, so a failed save of a new message can return there.
    const qint64 before = m_Source.Bookmark();
    // For a new message the target is 0. Otherwise it is the loaded message id, or the current
    // record when no id was kept.
    const qint64 target = m_IsNew ? 0 : (m_MessageId > 0 ? m_MessageId : before);
    try {
        // Commit is explicit. Leaving the block by an exception skips it, and the catch below then
        // restores the cursors.
        KeyedStore::Transaction transaction(m_Store);
        for (int n = 0; n < kParticipantCount; ++n) {
            TableCursor& table = *m_Tables[static_cast<size_t>(n)];
            // Participants go first: their bookmarks after Post are needed for the message's IDU
            // fields.
            const qint64 own = m_IsNew ? 0 : m_ParticipantId[static_cast<size_t>(n)];
            // The cursor normally still stands on the record LoadMessage read.
            const bool onOwn = own > 0 && table.GetState() == TableCursor::State::Browse && table.HasRecord()
                               && table.Bookmark() == own;
            // An appended record is written now for the first time.
            const bool appended = m_Appended && table.GetState() == TableCursor::State::Insert;
            // The participant's own record is edited when it can be reached; a missing one gets a
            // new appended record. A pending appended insert is written as it stands.
            if (!appended && own > 0 && (onOwn || table.GotoBookmark(own)))
                table.Edit();
            else if (!appended)
                table.Append();
            WriteParticipant(n, table, data.participants[static_cast<size_t>(n)]);
            table.Post();
            // The bookmark is taken after Post, so an appended record contributes its new id.
            ids[static_cast<size_t>(n)] = table.Bookmark();
        }
        if (m_IsNew) {
            m_Source.Append();
        } else if (m_Appended && m_Source.GetState() == TableCursor::State::Insert) {
            // The appended message, written now for the first time.
        } else {
            // A target that is 0, or that can no longer be reached, aborts the save with an error
            // naming the record and table.
            if (target <= 0 || (m_Source.Bookmark() != target && !m_Source.GotoBookmark(target)))
                throw StoreError(QStringLiteral("Запись %1 таблицы \"%2\" удалена.").arg(target).arg(kMessageTable));
            m_Source.Edit();
        }
        WriteHeader(m_Source, data);
        // The header is written first and the participant links after it, and only then is the
        // message posted.
        for (int n = 0; n < kParticipantCount; ++n)
            m_Source.Field(N("IDU", n)).SetAsInteger(ids[static_cast<size_t>(n)]);
        m_Source.Post();

        if (!m_ListByName) {
            // Created on the first save and kept for later ones: two cursors over the same
            // organisation list, one for each lookup.
            m_ListByName = std::make_unique<TableCursor>(m_Store, QString::fromLatin1(kOrganisationListTable));
            m_ListByKey = std::make_unique<TableCursor>(m_Store, QString::fromLatin1(kOrganisationListTable));
        }
        // The setting that stops the organisation list from being updated takes effect only when
        // m_UseMode is non-zero.
        const OrganisationListContext context{data.BIK_S, m_RefusalMode, m_Settings.NotUpdateOrg && m_UseMode != 0};
        for (int n = 0; n < kParticipantCount; ++n)
            UpdateOrganisationList(*m_ListByName, *m_ListByKey, n, data.participants[static_cast<size_t>(n)], context);
        transaction.Commit();
    } catch (...) {
        for (const auto& list : {m_ListByName.get(), m_ListByKey.get()}) {
            // List cursors left in edit or insert by a failed update are cancelled before the
            // participant and message cursors are restored.
            if (list && list->GetState() != TableCursor::State::Browse)
                list->Cancel();
        }
        // A new message returns to where the cursor stood before the save; an existing one returns
        // to its target record.
        RestoreCursorsAfterFailure(m_IsNew ? before : target);
        // The pending inserts were just cancelled, so a retry must append rather than expect them.
        m_Appended = false;
        throw;
    }
    m_Appended = false;
    // The form now points at the records just posted. STATUS is read back because WriteHeader may
    // have changed it.
    m_ParticipantId = ids;
    m_MessageId = m_Source.Bookmark();
    m_StoredStatus = static_cast<int>(m_Source.Field(QStringLiteral("STATUS")).AsInteger());
    m_IsNew = false;
}

// After a rollback the cursors still hold what was written; they go back to the records as they are stored.
void TForm2::RestoreCursorsAfterFailure(qint64 sourceId)
{
    try {
        for (int n = 0; n < kParticipantCount; ++n) {
            TableCursor& table = *m_Tables[static_cast<size_t>(n)];
            // Cancelling drops the unposted values. m_ParticipantId still holds the ids from
            // before this save, because it is updated only on success.
            if (table.GetState() != TableCursor::State::Browse)
                table.Cancel();
            const qint64 own = m_ParticipantId[static_cast<size_t>(n)];
            if (own > 0)
                table.GotoBookmark(own);
        }
        if (m_Source.GetState() != TableCursor::State::Browse)
            m_Source.Cancel();
        if (sourceId > 0)
            m_Source.GotoBookmark(sourceId);
    } catch (...) {
        // The first error is the one to report.
    }
}
