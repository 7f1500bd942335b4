#include "message/ParticipantRules.h"

#include "message/FieldNames.h"

#include "common/Text.h"
#include "directories/CodeLists.h"
#include "message/MessageLists.h"
#include "message/MessageLookups.h"
#include "store/MessageTables.h"

namespace {
bool HasBank(int n)
{
    return n == 0 || n == 3;
}

// 20 letters or digits in groups of 5, 3, 1 and 11, the dots kept in the text and "_" in the empty places, as the
// line edit of the window spells it ("a" would take letters only, and a blank character follows the first ";").
const QString kAccountMask = QStringLiteral("nnnnn.nnn.n.nnnnnnnnnnn;_");

// The account as the masked field holds it: up to 20 characters in groups of 5, 3, 1 and 11 joined by dots, every
// dot there even while the groups after it are empty, as the field's own text has them. A text already in that form
// is kept as it is, so that what the officer types comes back to the field unchanged.
QString MaskAccount(const QString& text)
{
    static const int sizes[] = {5, 3, 1, 11};
    const QStringList parts = text.split(u'.');
    if (parts.size() == 4) {
        bool fits = true;
        for (int i = 0; i < 4; ++i)
            fits = fits && parts[i].size() <= sizes[i] && !parts[i].contains(u' ');
        if (fits)
            return text;
    }
    QString chars = text;
    chars.remove(u'.').remove(u' ');
    chars.truncate(20);
    if (chars.isEmpty())
        return QString();
    QStringList groups;
    int from = 0;
    for (int size : sizes) {
        groups.append(chars.mid(from, size));
        from += size;
    }
    return groups.join(u'.');
}

bool IsNineDigits(const QString& text)
{
    return text.size() == 9 && IsDigits(text);
}

// A look-up that could not run (no directory in force) finds nothing, and the bank the officer typed stays.
bool BankDirectoryInForce()
{
    const auto& loaded = CurrentMessageLookups().isBankDirectoryLoaded;
    return !loaded || loaded();
}
} // namespace

// The code of the chosen type entry: the same participant kind whether or not "4 - иное" is in the list.
static int TypeCode(const FieldState& type)
{
    return MessageLists::TypeCode(type.items, type.index);
}

TAddress& ParticipantRules::Address(int participant, bool location)
{
    return *m_Message.addresses[static_cast<size_t>(2 * participant + (location ? 1 : 0))];
}

int ParticipantRules::Type(int n) const
{
    return TypeCode(F(N("TU", n)));
}

bool ParticipantRules::IsForeignStructure(int n) const
{
    return Type(n) == 5;
}

void ParticipantRules::TypeChanged(int n)
{
    FieldState& type = F(N("TU", n));
    if (n == 0 && m_Message.refusal && type.index <= 0) {
        // The client of a refusal always has a type.
        type.index = m_PreviousType[0] > 0 ? m_PreviousType[0] : 1;
        return;
    }
    m_PreviousType[static_cast<size_t>(n)] = type.index;
    LayoutParticipant(n);
}

void ParticipantRules::LayoutParticipant(int n)
{
    const FieldState& type = F(N("TU", n));
    const int code = TypeCode(type);
    const bool foreign = IsForeignStructure(n);
    auto caption = [&](const QString& name, const char* text) { F(name).caption = QString::fromUtf8(text); };
    auto apartment = [&](const char* text) {
        Address(n, false).SetApartmentCaption(QString::fromUtf8(text));
        Address(n, true).SetApartmentCaption(QString::fromUtf8(text));
    };

    caption(N("ND", n), "ИНН");
    if (code == 1 || foreign) {
        caption(N("NAMEU", n), "Наименование организации");
        caption(N("AMR", n), "Место регистрации");
        caption(N("ADRESS", n), "Место нахождения");
        apartment("оф.");
        caption(N("SD", n), "Код ОКПО");
        caption(N("RG", n), "ОГРН");
        caption(N("GR", n), "Дата регистрации");
    } else if (code == 4) {
        caption(N("NAMEU", n), "Наименование/ФИО");
        caption(N("AMR", n), "Место регистрации/жительства");
        caption(N("ADRESS", n), "Место нахождения/пребывания");
        apartment("кв.");
        caption(N("SD", n), "Код ОКПО/Серия док-та");
        caption(N("RG", n), "ОГРН/ОГРНИП");
        caption(N("GR", n), "Дата рег./рожд.");
    } else if (code == 2 || code == 3) {
        caption(N("NAMEU", n), "Фамилия Имя Отчество");
        caption(N("AMR", n), "Место жительства");
        caption(N("ADRESS", n), "Гражданство/Место пребывания");
        apartment("кв.");
        caption(N("SD", n), "Серия документа");
        caption(N("RG", n), code == 3 ? "ОГРНИП/Рег.номер" : "ОГРН/ОГРНИП");
        caption(N("GR", n), "Дата рождения");
        if (m_Message.refusal && n == 0)
            caption(N("RG", n), "Номер док-та");
    }
    F(N("RESRV", n, "2")).visible = false;

    auto off = [&](const QString& name) {
        FieldState& field = F(name);
        field.enabled = false;
        if (field.kind == FieldKind::Date)
            field.date = ZeroDate();
        else if (field.kind == FieldKind::List)
            field.index = -1;
        else
            field.text.clear();
    };
    if (code == 1 || foreign) {
        EnableParticipant(n, true);
        off(N("KD", n));
        off(N("BP_", n));
        off(N("VD", n, "1"));
        off(N("VD", n, "2"));
        off(N("VD", n, "3"));
        ClearStaySummaries(n);
        if (foreign) {
            off(N("SD", n));
            off(N("GR", n));
            Address(n, false).ClearAddress();
            F(N("AMR", n)).enabled = false;
            caption(N("RG", n), "Рег. номер/номера");
            caption(N("ND", n), n == 4 ? "Код/ы рег-ции" : "Код/ы регистр.");
            caption(N("ADRESS", n), "Место ведения деятельности");
            F(N("RESRV", n, "2")).visible = true;
        }
    } else if (code == 2) {
        EnableParticipant(n, true);
        if (!m_Message.refusal || n != 0)
            off(N("RG", n));
    } else if (code > 0) {
        EnableParticipant(n, true);
    } else {
        EnableParticipant(n, false);
    }

    if (HasBank(n)) {
        ApplyCardRule(n);
        ApplyBankRules(n);
    }
    ApplyPruRule();
    ApplyInnRule(n);
}

void ParticipantRules::EnableParticipant(int n, bool on)
{
    QStringList names{N("RG", n),         N("NAMEU", n), N("AMR", n),     N("ADRESS", n),  N("SD", n),
                      N("ND", n),         N("KD", n),    N("VD", n, "1"), N("VD", n, "2"), N("VD", n, "3"),
                      StaySummaryName(n), N("MC", n),    N("GR", n),      N("BP_", n),     N("PRU", n)};
    if (HasBank(n))
        names << N("VP_", n) << N("ACC_B", n) << N("NAME_B", n) << N("CARD_B", n) << N("ACC_COR_B", n) << N("BIK_B", n)
              << N("KODCN_B", n) << N("NAME_R", n) << N("BIK_R", n) << N("KODCN_R", n);
    for (const QString& name : names)
        F(name).enabled = on;

    Remembered& kept = m_Remembered[static_cast<size_t>(n)];
    bool& isOn = m_ParticipantOn[static_cast<size_t>(n)];
    // Values go away and come back only when the page really switches, so that a change between two types does
    // not throw away what the officer typed since.
    if (!on && isOn) {
        kept.KODCR = Address(n, false).PartText(TAddress::KOD);
        kept.KODCN = Address(n, true).PartText(TAddress::KOD);
        kept.GR = F(N("GR", n)).date;
    }
    if (!on) {
        Address(n, false).SetPart(TAddress::KOD, QString());
        Address(n, true).SetPart(TAddress::KOD, QString());
        F(N("GR", n)).date = ZeroDate();
    } else if (!isOn) {
        Address(n, false).SetPart(TAddress::KOD, kept.KODCR);
        Address(n, true).SetPart(TAddress::KOD, kept.KODCN);
        F(N("GR", n)).date = kept.GR;
    }
    isOn = on;
    ApplyStayDocRule(n, on);
}

void ParticipantRules::RememberParticipant(int n, const QString& kodcr, const QString& kodcn, const QDate& gr)
{
    m_Remembered[static_cast<size_t>(n)] = Remembered{kodcr, kodcn, gr.isValid() ? gr : ZeroDate()};
}

void ParticipantRules::KeepLoadedValues()
{
    for (int n = 0; n < kParticipantCount; ++n) {
        Remembered& kept = m_Remembered[static_cast<size_t>(n)];
        kept.KODCR = Address(n, false).PartText(TAddress::KOD);
        kept.KODCN = Address(n, true).PartText(TAddress::KOD);
        kept.GR = F(N("GR", n)).date;
        m_ParticipantOn[static_cast<size_t>(n)] = true;
    }
}

void ParticipantRules::RememberNewValues()
{
    for (Remembered& kept : m_Remembered)
        kept = Remembered{m_Message.settings.OKSM, m_Message.settings.OKSM, ZeroDate()};
}

void ParticipantRules::ClearStaySummaries(int n)
{
    StayDoc(n).ClearStayDoc();
    MigrationCard(n).ClearMigrationCard();
    F(StaySummaryName(n)).enabled = false;
    F(N("MC", n)).enabled = false;
}

void ParticipantRules::ApplyStayDocRule(int n, bool on)
{
    const int kind = F(N("KD", n)).index;
    const bool stay = on && (PersonDocCode(kind).toInt() > 30 || (m_Message.refusal && kind == 2));
    if (!stay) {
        ClearStaySummaries(n);
        return;
    }
    F(StaySummaryName(n)).enabled = true;
    F(N("MC", n)).enabled = true;
}

void ParticipantRules::ApplyInnRule(int n)
{
    if (!HasBank(n) || !m_Message.control[ControlGroup::INN])
        return;
    const int code = TypeCode(F(N("TU", n)));
    if (code == 1)
        F(N("ND", n)).maxLength = 10;
    else if (code > 0)
        F(N("ND", n)).maxLength = 12;
}

void ParticipantRules::FillTypeList(int n)
{
    const bool outsideClient =
        HasBank(n) && F(n == 0 ? QStringLiteral("m_B_PAYER") : QStringLiteral("m_B_RECIP")).index == 2;
    // A record that holds "иное" where the list would not offer it (a file's or a day's value) shows it as it is,
    // so that nothing the record says is hidden and the control can name the fault.
    const bool storedOther = m_StoredType[static_cast<size_t>(n)] == 4;
    FieldState& type = F(N("TU", n));
    const int chosen = TypeCode(type);
    type.items = MessageLists::TypeEntries(outsideClient || storedOther);
    type.index = MessageLists::TypeIndex(type.items, chosen);
}

void ParticipantRules::ApplyBankRules(int n)
{
    if (!HasBank(n))
        return;
    const int kind = F(n == 0 ? QStringLiteral("m_B_PAYER") : QStringLiteral("m_B_RECIP")).index;
    const bool typed = Type(n) > 0;
    const QStringList six{N("BIK_B", n), N("NAME_B", n), N("KODCN_B", n),
                          N("BIK_R", n), N("NAME_R", n), N("KODCN_R", n)};
    if (kind == 2 && typed) {
        for (const QString& name : six)
            F(name).enabled = true;
        FieldState& country = F(N("KODCN_B", n));
        if (m_Message.isNew && ZeroToEmpty(country.text).isEmpty())
            country.text = m_Message.settings.OKSM;
    } else if (!m_Message.settings.AllowEditBank) {
        // The bank's own details come from the settings and are not the officer's to type.
        for (const QString& name : six) {
            F(name).text.clear();
            F(name).enabled = false;
        }
        FieldState& corr = F(N("ACC_COR_B", n));
        if (m_Message.isNew)
            corr.text.clear();
        if (m_Message.isNew && typed && corr.text.isEmpty())
            corr.text = m_Message.settings.KSKO;
    } else {
        for (const QString& name : six)
            F(name).enabled = typed;
        if (m_Message.isNew && typed)
            F(N("BIK_B", n)).text = F(QStringLiteral("m_BIK_SS")).text;
    }
}

void ParticipantRules::ApplyPruRule()
{
    const QString vo = F(QStringLiteral("m_VO")).text;
    const bool needed = vo.startsWith(u'3') || vo.startsWith(u'7');
    for (int n = 0; n < kParticipantCount; ++n) {
        FieldState& sign = F(N("PRU", n));
        sign.required = needed && Type(n) > 0;
        sign.enabled = sign.required;
        if (!sign.required)
            sign.text.clear();
    }
}

void ParticipantRules::ApplyCardRule(int n)
{
    const bool card = F(N("CARD_B", n)).index > 0 && Type(n) > 0;
    for (const QString& name : {N("BIK_IS_B", n), N("NAME_IS_B", n)}) {
        FieldState& field = F(name);
        field.enabled = card;
        if (!card)
            field.text.clear();
    }
}

void ParticipantRules::SetAccountMask(int n, bool on)
{
    FieldState& account = F(N("ACC_B", n));
    if (!on) {
        account.mask.clear();
        return;
    }
    account.mask = kAccountMask;
    account.text = MaskAccount(account.text);
}

void ParticipantRules::ApplyServingBikRule(int n)
{
    if (!m_Message.control[ControlGroup::Account])
        return;
    const QString bik = F(N("BIK_B", n)).text.trimmed();
    if (bik.size() == 8 || bik.size() >= 10) {
        SetAccountMask(n, false);
        return;
    }
    SetAccountMask(n, true);
    const auto& findBank = CurrentMessageLookups().findBank;
    if (m_Message.loading || !IsNineDigits(bik) || !findBank || !BankDirectoryInForce())
        return;
    const std::optional<BankInfo> bank = findBank(bik);
    F(N("NAME_B", n)).text = bank ? bank->name : QString();
    F(N("ACC_COR_B", n)).text = bank ? bank->corrAccount : QString();
    if (bank && !bank->name.isEmpty())
        F(N("KODCN_B", n)).text = m_Message.settings.OKSM;
}

void ParticipantRules::ApplyRespondentBikRule(int n)
{
    const QString bik = F(N("BIK_R", n)).text.trimmed();
    const auto& findBank = CurrentMessageLookups().findBank;
    if (m_Message.loading || !IsNineDigits(bik) || !findBank || !BankDirectoryInForce())
        return;
    const std::optional<BankInfo> bank = findBank(bik);
    F(N("NAME_R", n)).text = bank ? bank->name : QString();
    FieldState& country = F(N("KODCN_R", n));
    if (bank && !bank->corrAccount.isEmpty() && ZeroToEmpty(country.text).isEmpty())
        country.text = m_Message.settings.OKSM;
}

void ParticipantRules::ApplyIssuerBikRule(int n)
{
    const QString bik = F(N("BIK_IS_B", n)).text.trimmed();
    const auto& findBank = CurrentMessageLookups().findBank;
    if (m_Message.loading || !IsNineDigits(bik) || !findBank || !BankDirectoryInForce())
        return;
    const std::optional<BankInfo> bank = findBank(bik);
    F(N("NAME_IS_B", n)).text = bank ? bank->name : QString();
}

void ParticipantRules::RefreshStaySummary(int n)
{
    const QString summary = StayDoc(n).Summary();
    F(StaySummaryName(n)).text = summary;
    // The refusal form of the document line is what the client's VD02 carries; an empty line leaves VD02 as it
    // was, so that a text that came with the message is not wiped.
    if (n == 0 && StayDoc(0).IsRefusal() && !summary.isEmpty())
        F(QStringLiteral("VD02")).text = summary;
}

void ParticipantRules::RefreshSummaries(int n)
{
    RefreshStaySummary(n);
    F(N("MC", n)).text = MigrationCard(n).MigrationCardSummary();
    F(N("AMR", n)).text = Address(n, false).ComposeAddress();
    F(N("ADRESS", n)).text = Address(n, true).ComposeAddress();
}
