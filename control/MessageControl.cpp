/*
 * Checks one message against the directories, the bank's settings and a given current date, and
 * returns every error and warning text it finds, in the order the checks run. ControlMessage
 * builds a Control for that single call. The constructor works out the client kind of the payer
 * and the recipient and whether the message carries a second currency code. Run then switches
 * groups off for a refusal and calls each enabled group's check in a fixed order, and each check
 * appends its texts to m_Errors. Participants are indexed 0 to 4, and S, L, C and K pick that
 * participant's word from kForms for the texts.
 */
#include "control/MessageControl.h"

#include "common/Dates.h"
#include "common/Settings.h"
#include "common/Text.h"
#include "control/AddressCheck.h"
#include "control/CheckDigits.h"
#include "control/ControlDirectories.h"
#include "directories/CodeLists.h"
#include "message/data/StayDates.h"
#include "message/data/UnusualCodes.h"

#include <array>
#include <optional>

namespace {
// Indices into m_D.participants, kForms and m_Client. Index 1 has no constant and appears only as
// a literal in Addresses.
constexpr int kPayer = 0;
constexpr int kRecipientAgent = 2;
constexpr int kRecipient = 3;
constexpr int kPrincipal = 4;
// The participant count. It bounds every all-participant loop and sizes kForms and m_Client.
constexpr int kParticipants = 5;

// The participant's word in the four forms the texts use.
struct Forms
{
    const char16_t* S; // short
    const char16_t* L; // long
    const char16_t* C; // card
    const char16_t* K; // capitals
};
// Rows are read by participant index, so their order must match the constants above. Most texts
// use S and the length texts use L. C is used only for migration cards and K only for terror-list
// matches.
constexpr std::array<Forms, kParticipants> kForms{{
    {u"плательщика", u"плательщика", u"плательщика", u"ПЛАТЕЛЬЩИК"},
    {u"представ. плательщика", u"представителя плательщика", u"пред. плательщика", u"ПРЕДСТАВИТЕЛЬ ПЛАТЕЛЬЩИКА"},
    {u"представ. получателя", u"представителя получателя", u"пред. получателя", u"ПРЕДСТАВИТЕЛЬ ПОЛУЧАТЕЛЯ"},
    {u"получателя", u"получателя", u"получателя", u"ПОЛУЧАТЕЛЬ"},
    {u"доверителя", u"доверителя", u"доверителя", u"ДОВЕРИТЕЛЬ"},
}};

// n must lie in 0 to 4, because operator[] of std::array does no range check. The same holds for
// L, C and K.
QString S(int n)
{
    return QString::fromUtf16(kForms[static_cast<size_t>(n)].S);
}
QString L(int n)
{
    return QString::fromUtf16(kForms[static_cast<size_t>(n)].L);
}
QString C(int n)
{
    return QString::fromUtf16(kForms[static_cast<size_t>(n)].C);
}
QString K(int n)
{
    return QString::fromUtf16(kForms[static_cast<size_t>(n)].K);
}

// Every emptiness and length test below runs on this result, not on the raw field.
QString Z(const QString& text)
{
    return ZeroToEmpty(text);
}

// Matches in either case, so "A98" and "b12" give true and "643" gives false.
bool HasAOrB(const QString& code)
{
    return code.contains(u'A', Qt::CaseInsensitive) || code.contains(u'B', Qt::CaseInsensitive);
}

// A client-kind list entry as the value it stands for: "1 - наш клиент", "2 - наш банк", "0 - не наш клиент".
int ClientKind(int entry)
{
    // For example, entry 0 gives 1, entry 1 gives 2, and entry 2 or a negative entry gives 0.
    switch (entry) {
    case 0:
        return 1;
    case 1:
        return 2;
    default:
        return 0;
    }
}

// Days of the years the control measures ages in.
constexpr double kDaysPerYear = 365.25;

// The test is strict. With years 100 the limit is 36525 days, so a gap of exactly 36525 days is
// not more. If later precedes earlier, daysTo is negative and the result is false.
bool MoreYearsApart(const QDate& earlier, const QDate& later, int years)
{
    return earlier.daysTo(later) > years * kDaysPerYear;
}

class Control
{
public:
    // Holds references to message, dirs and settings, so it must not outlive them. Options and
    // today are copied, and Run may change its copy of the options.
    Control(const MessageData& message,
            const ControlOptions& options,
            const ControlDirectories& dirs,
            const ControlSettings& settings,
            const QDate& today)
        : m_D(message), m_Dirs(dirs), m_Settings(settings), m_Today(today), m_Options(options)
    {
        // Only the payer and the recipient get a client kind. The other three entries stay 0, the
        // value for "not our client".
        m_Client[kPayer] = ClientKind(m_D.B_PAYER);
        m_Client[kRecipient] = ClientKind(m_D.B_RECIP);
        m_NoWarnings = m_Options.DisableWarning;
        // A second code is in use only when CodeVal is exactly three characters and contains A or
        // B. So "A98" gives true, while "643" and "A9" give false.
        const QString first = m_D.CodeVal;
        m_SecondInUse = first.size() == 3 && HasAOrB(first);
    }

    // Meant to run once per object. Branch runs whatever the options say, Terror also needs the
    // list to be loaded, and BasicFirst and MigrationCards are skipped for refusals. An empty
    // result means nothing was found.
    QStringList Run()
    {
        // C1: a refusal gets no account, operation-code or bank checks, nor currency checks when made on behalf
        // of a third party.
        if (m_D.refusal) {
            // This must happen before any check, because the On tests below read these
            // switched-off groups.
            m_Options[ControlGroup::Account] = false;
            m_Options[ControlGroup::VO] = false;
            m_Options[ControlGroup::Bank] = false;
            if (m_D.PART != 0)
                m_Options[ControlGroup::CUR] = false;
        }
        if (On(ControlGroup::Basic) && !m_D.refusal)
            BasicFirst();
        if (On(ControlGroup::Basic))
            BasicSecond();
        Branch();
        if (On(ControlGroup::Terror) && m_Dirs.TerrorLoaded())
            Terror();
        if (On(ControlGroup::Account))
            Accounts();
        if (On(ControlGroup::Name))
            Names();
        if (On(ControlGroup::INN))
            Inn();
        if (On(ControlGroup::OKPO))
            Okpo();
        if (On(ControlGroup::OGRN))
            Ogrn();
        if (On(ControlGroup::VO))
            OperationCodes();
        if (On(ControlGroup::CUR))
            Currency();
        if (On(ControlGroup::OKSM))
            Addresses();
        if (On(ControlGroup::DateGR))
            RegistrationDates();
        if (On(ControlGroup::Bank))
            Banks();
        if (On(ControlGroup::DocNeres))
            StayDocuments();
        if (On(ControlGroup::MCard) && !m_D.refusal)
            MigrationCards();
        return m_Errors;
    }

private:
    bool On(ControlGroup group) const { return m_Options[group]; }
    void Add(const QString& text) { m_Errors.append(text); }
    void Add(const char16_t* text) { m_Errors.append(QString::fromUtf16(text)); }

    const ParticipantData& P(int n) const { return m_D.participants[static_cast<size_t>(n)]; }
    // A participant counts as present when TU is nonzero, and Type returns that same TU. An absent
    // participant therefore has type 0.
    bool Present(int n) const { return P(n).TU != 0; }
    int Type(int n) const { return P(n).TU; }
    bool Foreign(int n) const { return P(n).IsForeignStructure(); }
    // A participant is a resident unless the registration country code has more than three
    // characters and does not start with 643. So "643000" and "84" are resident, and "840000" is
    // not.
    bool Resident(int n) const
    {
        const QString code = Z(P(n).registration.KOD);
        return !(code.size() > 3 && !code.startsWith(QLatin1String("643")));
    }
    // The client kind of the payer or the recipient.
    int Client(int n) const { return m_Client[static_cast<size_t>(n)]; }
    // A non-client uses its own BIK_B. A client uses the bank's BIK, taken from BIK_SS when the
    // message comes from a branch and from BIK_S otherwise.
    QString BankBik(int n) const
    {
        if (Client(n) == 0)
            return Z(P(n).BIK_B);
        return Z(m_D.BRANCH ? m_D.BIK_SS : m_D.BIK_S);
    }
    // Removes the dots from a copy of ACC_B, so "1234.5678" becomes "12345678". The field itself
    // is left unchanged.
    QString Account(int n) const { return Z(QString(P(n).ACC_B).remove(u'.')); }
    QString FirstCode() const { return m_D.CodeVal; }
    std::optional<QString> SecondCode() const
    {
        // Gives MetalCode only when the constructor found a second code in use. Otherwise the
        // account check gets no second code.
        return m_SecondInUse ? std::optional<QString>(m_D.MetalCode) : std::nullopt;
    }

    // C2.
    void BasicFirst()
    {
        // A missing participant is reported. When present with client kind 2, the participant must
        // be of type 1.
        if (!Present(kPayer))
            Add(u"Отсутствует информация по плательщику!");
        else if (Client(kPayer) == 2 && Type(kPayer) != 1)
            Add(u"Неверно указан тип участника операции у плательщика!");
        if (!Present(kRecipient))
            Add(u"Отсутствует информация по получателю!");
        else if (Client(kRecipient) == 2 && Type(kRecipient) != 1)
            Add(u"Неверно указан тип участника операции у получателя!");
        // An empty BIK is reported. Otherwise it must equal the BIC from the settings exactly.
        if (Z(m_D.BIK_S).isEmpty())
            Add(u"Необходимо указать БИК кредитной организации!");
        else if (m_D.BIK_S != m_Settings.BIC)
            Add(u"БИК в сообщении не соответствует БИКу в настройках!");
        if (m_D.ND_KO != m_Settings.INN)
            Add(u"ИНН в сообщении не соответствует ИНН в настройках!");
        if (Z(m_D.Ground).isEmpty())
            Add(u"Поле \"Основание\" должно быть заполнено!");
        // An empty presentation date skips the lower-bound test.
        if (!IsEmptyDate(m_D.DATE_P) && m_D.DATE_P < QDate(2009, 1, 1))
            Add(u"Дата представления должна быть больше 01.01.2009!");
        // The principal's presence and the PART flag must agree. A principal needs PART nonzero,
        // and a nonzero PART needs a principal.
        if (Present(kPrincipal) && m_D.PART == 0)
            Add(u"Поле \"признак от 3-ого лица\" должно иметь значение 1 или 2!");
        else if (!Present(kPrincipal) && m_D.PART != 0)
            Add(u"Необходимо заполнить данные по доверителю!");
    }

    // C3.
    void BasicSecond()
    {
        const QDate& data = m_D.DateOP;
        // An operation date more than 10 days from today, in either direction, gives only the
        // warning and skips the two ordering tests. With warnings off, the same date falls through
        // to those tests instead.
        if (std::abs(data.daysTo(m_Today)) > 10 && !m_NoWarnings) {
            Add(u"Предупреждение: проверьте дату операции!");
        } else if (m_D.DATE_P < data) {
            Add(u"Дата операции не может быть больше даты представления!");
        } else if (m_D.DATE_P > m_Today) {
            Add(u"Дата представления больше системной даты!");
        }
        if (Z(m_D.RegNum).isEmpty())
            Add(u"Необходимо указать рег. номер кредитной организации!");
        if (Z(m_D.OKATO).isEmpty())
            Add(u"Необходимо указать код территории по ОКАТО!");
        if (Z(m_D.BIK_S).isEmpty())
            Add(u"Необходимо указать БИК кредитной организации!");
        if (Z(m_D.ND_KO).isEmpty())
            Add(u"Необходимо указать ИНН кредитной организации!");
        if (Z(m_D.TEL).isEmpty())
            Add(u"Необходимо указать телефон исполнителя!");
        // The payment document's date and number must come together. Each missing side has its own
        // text.
        const bool payDate = !IsEmptyDate(m_D.DATE_PAY_D);
        if (payDate && m_D.DATE_PAY_D > data)
            Add(u"Дата платежного документа не может быть больше даты операции!");
        // BIK_SS is looked up only when it is non-empty and the bank directory is loaded.
        if (m_Dirs.BanksLoaded() && !Z(m_D.BIK_SS).isEmpty() && !m_Dirs.FindBank(Z(m_D.BIK_SS)))
            Add(u"Неверно указан БИК филиала сформировавшего сообщение!");
        const bool payNumber = !Z(m_D.NUM_PAY_D).isEmpty();
        if (payDate && !payNumber) {
            Add(u"Поле \"номер платежного документа\" должно быть заполнено, если указана дата этого документа!");
        } else if (payNumber && !payDate) {
            Add(u"Поле \"дата платежного документа\" должно быть заполнено, если указан номер этого документа!");
        }
    }

    // C4, whatever the groups say.
    void Branch()
    {
        // Only messages from a branch are checked. The branch number must be in NUMBF_SS, with
        // NUMBF_S left empty.
        if (!m_D.BRANCH)
            return;
        if (Z(m_D.KTU_SS).isEmpty())
            Add(u"Необходимо указать код территории по ОКАТО филиала!");
        if (Z(m_D.NUMBF_SS).isEmpty())
            Add(u"Необходимо указать номер филиала!");
        if (!Z(m_D.NUMBF_S).isEmpty())
            Add(u"Номер филиала передающей КО (NUMBF_S) д.б. 0, заполняйте поле NUMBF_SS!");
    }

    // C5.
    void Terror()
    {
        static const QString kMatch = QStringLiteral(" - СОВПАДЕНИЕ ПО СПИСКУ ТЕРРОРИСТОВ!  В СПИСКЕ - ");
        // Each present participant's name is looked up, and a match is reported with the capitals
        // form of the word and the listed name.
        for (int n = 0; n < kParticipants; ++n) {
            if (!Present(n))
                continue;
            if (const QString* name = m_Dirs.FindInTerrorList(P(n).NAMEU))
                Add(K(n) + kMatch + *name);
        }
        // Ground is tested for emptiness as written, without Z.
        if (!m_D.Ground.isEmpty()) {
            if (const QString* name = m_Dirs.FindInTerrorList(m_D.Ground))
                Add(QStringLiteral("ОСНОВАНИЕ") + kMatch + *name);
        }
    }

    // C6.
    void Accounts()
    {
        for (const int n : {kPayer, kRecipient}) {
            const QString bik = BankBik(n);
            const QString account = Account(n);
            // A participant is skipped when absent, when its bank BIK is not 9 characters, or when
            // it has no account. The length, key and currency tests then stop at the first
            // failure, so each participant gets at most one text.
            if (!Present(n) || bik.size() != 9 || account.isEmpty())
                continue;
            if (account.size() != 20) {
                Add(QStringLiteral("Неверная длина счета %1!").arg(S(n)));
                continue;
            }
            if (!CheckAccountKey(account, bik)) {
                Add(QStringLiteral("Неверный ключ в счете %1!").arg(S(n)));
                continue;
            }
            // The currency test is only a warning, so it is skipped when warnings are off.
            if (!m_NoWarnings && !CheckAccountCurrency(account, Z(FirstCode()), SecondCode()))
                Add(QStringLiteral("Предупреждение: проверьте код валюты в счете %1!").arg(S(n)));
        }
    }

    // C7.
    void Names()
    {
        for (int n = 0; n < kParticipants; ++n) {
            // Only participants of foreign structure are asked for an organisational form, and a
            // negative RESRV2 means none is given.
            if (Present(n) && Foreign(n) && P(n).RESRV2 < 0)
                Add(QStringLiteral("Укажите организационную форму %1!").arg(L(n)));
        }
        for (int n = 0; n < kParticipants; ++n) {
            if (!Present(n))
                continue;
            const QString name = Z(P(n).NAMEU);
            // Names shorter than 3 characters are reported as missing. For types 2 and 3 the name
            // needs a space, so a single word such as "Ivanov" fails.
            if (name.size() < 3)
                Add(QStringLiteral("Отсутствует наименование/ФИО %1!").arg(S(n)));
            else if ((Type(n) == 2 || Type(n) == 3) && !name.contains(u' '))
                Add(QStringLiteral("ФИО %1 указано неверно!").arg(S(n)));
        }
    }

    // C8.
    void Inn()
    {
        for (const int n : {kPayer, kRecipient}) {
            // An INN is required only from a resident client payer or recipient of type 1 or 3.
            if (Resident(n) && Client(n) != 0 && (Type(n) == 1 || Type(n) == 3) && Z(P(n).ND).isEmpty())
                Add(QStringLiteral("Не указан ИНН %1!").arg(S(n)));
        }
        for (int n = 0; n < kParticipants; ++n) {
            const QString inn = Z(P(n).ND);
            // The format test skips empty INNs, foreign-structure participants and a non-resident
            // recipient. A non-resident payer is still tested, with its residency passed to the
            // length check. Both the length and the digit tests can report on the same INN.
            if (inn.isEmpty() || Foreign(n) || (n == kRecipient && !Resident(n)))
                continue;
            if (!CheckInnLength(inn, Type(n), Resident(n)))
                Add(QStringLiteral("Неверная длина ИНН %1!").arg(L(n)));
            if (!CheckInnDigits(inn))
                Add(QStringLiteral("ИНН %1 не прошел логический контроль!").arg(S(n)));
        }
    }

    // C9.
    void Okpo()
    {
        for (const int n : {kPayer, kRecipient}) {
            if (Client(n) == 0)
                continue;
            const ParticipantData& p = P(n);
            // A missing SD is reported only for a present, resident client that is not of foreign
            // structure. Clients of kind 1 that are of type 2 or 3 also get their identity
            // document checked.
            if (Present(n) && Z(p.SD).isEmpty() && Resident(n) && !Foreign(n))
                Add(QStringLiteral("Не указан ОКПО/Серия документа %1!").arg(S(n)));
            if (Client(n) == 1 && (Type(n) == 2 || Type(n) == 3))
                IdentityDocument(n);
        }
        for (int n = 0; n < kParticipants; ++n) {
            const QString okpo = Z(P(n).SD);
            // Only type 1 participants have SD tested as an OKPO. A non-resident payer or
            // recipient is skipped, while the other indices are tested whatever their residency.
            // The length must be 8 before the digits are tested.
            if (okpo.isEmpty() || Type(n) != 1)
                continue;
            if ((n == kPayer || n == kRecipient) && !Resident(n))
                continue;
            if (okpo.size() != 8)
                Add(QStringLiteral("Неверная длина ОКПО %1!").arg(L(n)));
            else if (!CheckOkpoDigits(okpo))
                Add(QStringLiteral("ОКПО %1 не прошел логический контроль!").arg(S(n)));
        }
    }

    // The steps go in order and stop at the first failure, so at most one text is added. Each
    // later step assumes the earlier fields are filled.
    void IdentityDocument(int n)
    {
        const ParticipantData& p = P(n);
        const QString who = S(n);
        if (p.KD < 0) {
            Add(QStringLiteral("Не указан вид документа уд. личность %1!").arg(who));
            return;
        }
        const QString number = Z(p.VD1);
        if (number.isEmpty()) {
            Add(QStringLiteral("Не заполнено поле \"Номер документа удостов. личность\" %1!").arg(who));
            return;
        }
        if (number.contains(u' ')) {
            Add(QStringLiteral("В поле \"Номер документа удостов. личность\" %1 необходимо убрать пробелы!").arg(who));
            return;
        }
        if (Z(p.VD2).size() < 5) {
            // Uses its own dative words, because the kForms forms do not fit this sentence. It is
            // only reached for the payer and the recipient, since Okpo calls it for no one else.
            const QString whom = n == kPayer ? QStringLiteral("плательщику") : QStringLiteral("получателю");
            Add(QStringLiteral("Не указано кто выдал документ удостов. личность %1 (мин. 5 символов)!").arg(whom));
            return;
        }
        if (IsEmptyDate(p.VD3)) {
            Add(QStringLiteral("Не указана дата выдачи документа удостов. личность %1!").arg(who));
            return;
        }
        if (m_D.DATE_P < p.VD3)
            Add(QStringLiteral("Дата выдачи документа уд. личность %1 не может быть больше даты представления!")
                    .arg(who));
    }

    // C10.
    void Ogrn()
    {
        for (const int n : {kPayer, kRecipient}) {
            // An OGRN is required from a present client payer or recipient that is not of type 2
            // and not of foreign structure.
            if (Client(n) != 0 && Present(n) && Type(n) != 2 && Z(P(n).RG).isEmpty() && !Foreign(n))
                Add(QStringLiteral("Не указан ОГРН/ОГРНИП %1!").arg(S(n)));
        }
        for (int n = 0; n < kParticipants; ++n) {
            const QString ogrn = Z(P(n).RG);
            if (ogrn.isEmpty())
                continue;
            // A number of the wrong length from a non-resident here falls through to the digit
            // test. For example, 12 digits from a non-resident get only the digit test.
            if (n == kRecipientAgent && Type(n) == 1) {
                // The recipient's representative: residency decides the length test alone.
                if (Resident(n) && ogrn.size() != 13)
                    Add(QStringLiteral("Неверная длина ОГРН %1!").arg(L(n)));
                else if (!CheckOgrnDigits(ogrn))
                    Add(QStringLiteral("ОГРН %1 не прошел логический контроль!").arg(S(n)));
                continue;
            }
            // For every other participant, non-residents are skipped and only types 1 and 3 are
            // tested. Type 1 needs 13 characters and type 3 needs 15.
            if (!Resident(n))
                continue;
            if (Type(n) == 1 || Type(n) == 3) {
                const bool entrepreneur = Type(n) == 3;
                const QString word = entrepreneur ? QStringLiteral("ОГРНИП") : QStringLiteral("ОГРН");
                if (ogrn.size() != (entrepreneur ? 15 : 13))
                    Add(QStringLiteral("Неверная длина %1 %2!").arg(word, L(n)));
                else if (!CheckOgrnDigits(ogrn))
                    Add(QStringLiteral("%1 %2 не прошел логический контроль!").arg(word, S(n)));
            }
        }
    }

    // C11.
    void OperationCodes()
    {
        // VO is trimmed for the directory test, but the substring and 6001 tests below also use
        // the untrimmed VO.
        const QString vo = m_D.VO.trimmed();
        if (!m_Dirs.IsOperationCode(vo))
            Add(u"Неверный код вида операции!");
        // The parts as written: a blank before or after a code makes it no code.
        if (!Z(m_D.DOP_V).isEmpty()) {
            const QStringList parts = m_D.DOP_V.split(u',');
            for (const QString& part : parts) {
                if (!m_Dirs.IsOperationCode(part)) {
                    Add(u"Неверно заполнено поле \"Доп. коды операции\"");
                    // Stops at the first bad part, so the text appears at most once.
                    break;
                }
            }
        }
        // This is a substring test. VO "1001" is found inside DOP_V "11001" as well as inside
        // "1001,2002".
        if (!m_D.VO.isEmpty() && m_D.DOP_V.contains(m_D.VO))
            Add(u"Указанный дополнительный код уже присутствует в основном!");

        // A substring test again, so a DOP_V part such as "60011" also counts as 6001.
        const bool unusual = vo == QLatin1String("6001") || m_D.DOP_V.contains(QLatin1String("6001"));
        const QString signs = Z(m_D.PRIZ6001);
        if (unusual && signs.isEmpty()) {
            Add(u"Необходимо указать коды необычных операций!");
        } else {
            // The codes are tested whenever they are given, even when no operation is unusual. The
            // DESCR test is reached only when VO is 6001 and every given code is in
            // UnusualCodeList.
            bool wrong = false;
            if (!signs.isEmpty()) {
                for (const QString& part : signs.split(u','))
                    wrong = wrong || !UnusualCodeList().contains(part);
            }
            if (wrong)
                Add(u"Неверно заполнено поле \"Коды необычных операций\"");
            else if (vo == QLatin1String("6001") && Z(m_D.DESCR).isEmpty())
                Add(u"Не заполнено поле с доп. информацией!");
        }

        static const QStringList kDetected{QStringLiteral("6001"), QStringLiteral("5003"), QStringLiteral("5007"),
                                           QStringLiteral("8001")};
        // The detection date is checked only when the main code VO is one of these four.
        // Additional codes do not count here.
        if (!kDetected.contains(vo))
            return;
        const QDate& detected = m_D.DATE_S;
        if (IsEmptyDate(detected))
            Add(u"Не указана дата выявления операции!");
        else if (detected < m_D.DateOP)
            Add(u"Дата выявления меньше даты операции!");
        else if (detected > m_D.DATE_P)
            Add(u"Дата выявления больше даты представления!");
        else if (!m_NoWarnings && vo == QLatin1String("6001") && detected < m_D.DATE_P.addDays(-1))
            Add(u"Предупреждение: Дата выявления меньше даты представления более чем на 1 день!");
    }

    // C12.
    void Currency()
    {
        const QString first = Z(FirstCode());
        // The A or B test uses the raw first code, before Z.
        if (m_D.VO == QLatin1String("5005") && !HasAOrB(FirstCode()))
            Add(u"Неверно указан код валюты для операции 5005!");
        // Code 810 is reported before the directory lookup. The conversion fields are examined
        // only when the first code passes.
        if (first == QLatin1String("810")) {
            Add(u"Для рублей необходимо указывать код валюты 643!");
        } else if (!m_Dirs.CheckCUR(first)) {
            Add(u"Неверно указан код валюты!");
        } else {
            const QString conversion = Z(m_D.CURREN_CON);
            if (!conversion.isEmpty()) {
                if (!m_Dirs.CheckCUR(conversion))
                    Add(u"Неверно указан код валюты конверсионной операции!");
                else if (conversion == QLatin1String("643") || conversion == QLatin1String("810"))
                    Add(u"Код валюты конверс. операции должен быть отличным от 643!");
                else if (IsZeroAmount(m_D.SUM_CON))
                    Add(u"Необходимо указать сумму конверсионной операции!");
            }
        }
        // The second code is trimmed, must be in the currency directory and must not itself
        // contain A or B.
        if (m_SecondInUse) {
            const QString second = m_D.MetalCode.trimmed();
            if (!m_Dirs.CheckCUR(second) || HasAOrB(second))
                Add(u"Неверно указан код валюты в поле \"Код валюты\"!");
        }

        static const QStringList kSameAmounts{QStringLiteral("643"), QStringLiteral("A98"), QStringLiteral("A76"),
                                              QStringLiteral("A33"), QStringLiteral("A99"), QStringLiteral("B99"),
                                              QStringLiteral("B69")};
        // The equal-amount codes are matched against the second code when one is in use, and
        // against the first code otherwise.
        const QString amountCode = m_SecondInUse ? m_D.MetalCode : FirstCode();
        const bool same = m_D.SumRub == m_D.SumVal;
        const bool blank = m_D.SumRub.trimmed().isEmpty() || m_D.SumVal.trimmed().isEmpty();
        // The amounts are compared as strings. They must be equal exactly when the code is in the
        // list, so code 643 with "100" and "100" passes. Code 840 with equal sums fails, and so
        // does code 643 with "100" and "100.00".
        if (blank || same != kSameAmounts.contains(amountCode))
            Add(u"Неверно указана сумма операции!");
    }

    // Any text that does not parse counts as zero. An empty text does, and so does "1 000,50",
    // because only the comma is replaced and the inner blank remains.
    static bool IsZeroAmount(const QString& amount)
    {
        bool ok = false;
        const double value = QString(amount).trimmed().replace(u',', u'.').toDouble(&ok);
        return !ok || value == 0.0;
    }

    // C13.
    QString AddressText(int n, bool location, int answer) const
    {
        // The digit placed in field names is the participant index n.
        const QString digit = QString::number(n);
        const QString prefix = location ? QStringLiteral("ADRESS_") : QStringLiteral("AMR_");
        const QString place = location ? QStringLiteral("места нахождения") : QStringLiteral("места регистрации");
        const QString where = location ? QStringLiteral("местонахождения") : QStringLiteral("регистрации");
        static const char* const kParts = "SRGU";
        switch (answer) {
        case 1:
        case 2:
        case 3:
        case 4:
            // Answers 1 to 4 choose the letter at answer minus 1 in "SRGU". For example, answer 2
            // for a location of participant 0 names field ADRESS_R0.
            return QStringLiteral("Неверно указано %1 %2 (%3%4%5)!")
                .arg(location ? QStringLiteral("место нахождения") : QStringLiteral("место регистрации"), S(n), prefix,
                     QChar::fromLatin1(kParts[answer - 1]), digit);
        case 5:
            return QStringLiteral("Для резидента поле %1S%2 (код субъекта) в адресе %3 %4 должно быть отличным от 00!")
                .arg(prefix, digit, where, S(n));
        case 6:
            return QStringLiteral("В поле %1S%2 (код субъекта) в адресе %3 %4 для нерезидента необходимо указать 00!")
                .arg(prefix, digit, where, S(n));
        // Answer 0, or any answer outside 1 to 6, gives the country-code text.
        default:
            return QStringLiteral("Неверно указан код ОКСМ %1 %2!").arg(place, S(n));
        }
    }

    // Steps 1 and 3: the address check of the editor, then the country code.
    void CheckedAddresses(int n)
    {
        // Checks registration first and location second. A nonzero answer from CheckAddressParts
        // is reported in place of the country test, and the lambda gives it the territory lookup.
        // Foreign-structure participants skip the country test.
        for (const bool location : {false, true}) {
            const AddressData& data = location ? P(n).location : P(n).registration;
            const int answer =
                CheckAddressParts(data, Type(n), [this](const QString& code) { return m_Dirs.IsTerritoryCode(code); });
            if (answer != 0)
                Add(AddressText(n, location, answer));
            else if (!m_Dirs.IsValidCountryCode(Z(data.KOD)) && !Foreign(n))
                Add(AddressText(n, location, 0));
        }
    }

    // Step 2: the codes of a participant who is not a client of the bank.
    void OtherClientAddresses(int n)
    {
        for (const bool location : {false, true}) {
            const AddressData& data = location ? P(n).location : P(n).registration;
            const QString country = Z(data.KOD);
            // A bad non-empty country code is reported, and the subject test for that address is
            // skipped.
            if (!country.isEmpty() && !m_Dirs.IsValidCountryCode(country)) {
                Add(QStringLiteral("Неверно указан ОКСМ %1 %2!")
                        .arg(location ? QStringLiteral("места нахождения") : QStringLiteral("места регистрации"),
                             S(n)));
                continue;
            }
            const QString subject = Z(data.S);
            if (subject.isEmpty())
                continue;
            // A Russian address, one whose code starts with 643, must not have subject "00", and
            // any other must have it. An empty country counts as not Russian, so it needs "00".
            // The comparison uses the raw S, while the emptiness test uses Z.
            const bool home = country.startsWith(QLatin1String("643"));
            if (home && data.S == QLatin1String("00"))
                Add(AddressText(n, location, 5));
            else if (!home && data.S != QLatin1String("00"))
                Add(AddressText(n, location, 6));
        }
    }

    void Addresses()
    {
        // The payer and the recipient get the full address check only when they are clients.
        // Otherwise only their codes are checked.
        if (Present(kPayer)) {
            if (Client(kPayer) != 0)
                CheckedAddresses(kPayer);
            else
                OtherClientAddresses(kPayer);
        }
        // Indices 1 and 2 always get the full check when present.
        for (const int n : {1, kRecipientAgent}) {
            if (Present(n))
                CheckedAddresses(n);
        }
        if (Present(kRecipient)) {
            if (Client(kRecipient) != 0)
                CheckedAddresses(kRecipient);
            else
                OtherClientAddresses(kRecipient);
        }
        // For the principal only the country codes are tested, and only those that are non-empty.
        if (Present(kPrincipal) && !Foreign(kPrincipal)) {
            const ParticipantData& p = P(kPrincipal);
            if (!Z(p.registration.KOD).isEmpty() && !m_Dirs.IsValidCountryCode(Z(p.registration.KOD)))
                Add(u"Неверно указан ОКСМ места регистрации доверителя!");
            if (!Z(p.location.KOD).isEmpty() && !m_Dirs.IsValidCountryCode(Z(p.location.KOD)))
                Add(u"Неверно указан ОКСМ места нахождения доверителя!");
        }
    }

    // C14.
    void RegistrationDates()
    {
        const QDate& data = m_D.DateOP;
        for (const int n : {kPayer, kRecipient}) {
            const ParticipantData& p = P(n);
            const bool given = !IsEmptyDate(p.GR);
            // For a non-client, absent or foreign-structure participant, only a date that is given
            // is tested. A type 1 date must not follow the operation. For types 2 and 3, a birth
            // more than 100 years before today or less than 15 years before the operation is
            // rejected.
            if (Client(n) == 0 || !Present(n) || Foreign(n)) {
                if (!given)
                    continue;
                if (Type(n) == 1 && p.GR > data) {
                    Add(QStringLiteral("Дата регистрации %1 указана неверно!").arg(S(n)));
                } else if ((Type(n) == 2 || Type(n) == 3)
                           && (MoreYearsApart(p.GR, m_Today, 100) || p.GR > data || p.GR > data.addYears(-15))) {
                    Add(QStringLiteral("Дата рождения %1 указана неверно!").arg(S(n)));
                }
                continue;
            }
            // For clients, the 90-year limit runs up to the operation date for the payer and up to
            // today for the recipient. Then, for types other than 1, the 15-year test and the
            // birthplace BP follow, and only the first failure is reported.
            const QDate& reference = n == kPayer ? data : m_Today;
            if (!given)
                Add(QStringLiteral("Не указана дата регистрации/рождения %1!").arg(S(n)));
            else if (MoreYearsApart(p.GR, reference, 90) || p.GR > data)
                Add(QStringLiteral("Дата регистрации/рождения %1 указана неверно!").arg(S(n)));
            else if (Type(n) != 1 && p.GR > data.addYears(-15))
                Add(QStringLiteral("Дата рождения %1 указана неверно!").arg(S(n)));
            else if (Type(n) != 1 && Z(p.BP).isEmpty())
                Add(QStringLiteral("Не указано место рождения %1!").arg(S(n)));
        }
    }

    // C15.
    void Banks()
    {
        for (const int n : {kPayer, kRecipient})
            BanksOf(n);
        if (Present(kPayer) && Present(kRecipient)) {
            // A client's BankBik is the bank's own BIK, so a non-client on the other side with the
            // same BIK is reported.
            const bool sameBank = BankBik(kPayer) == BankBik(kRecipient);
            if (Client(kPayer) != 0 && Client(kRecipient) == 0 && sameBank)
                Add(u"БИК получателя указан неверно, т.к. получатель не клиент банка!");
            else if (Client(kPayer) == 0 && Client(kRecipient) != 0 && sameBank)
                Add(u"БИК плательщика неверен, т.к. плательщик не клиент банка!");
        }
        // This warning runs only with warnings on and KSKO set. A client facing a non-client must
        // give a correspondent account equal to KSKO as written, or leave it empty.
        if (!m_NoWarnings && !Z(m_Settings.KSKO).isEmpty()) {
            for (const int n : {kPayer, kRecipient}) {
                const int other = n == kPayer ? kRecipient : kPayer;
                const QString& corr = P(n).ACC_COR_B;
                if (Present(n) && Client(n) != 0 && Client(other) == 0 && !Z(corr).isEmpty() && corr != m_Settings.KSKO)
                    Add(QStringLiteral("Предупреждение: проверьте К/С банка %1!").arg(S(n)));
            }
        }
        for (const int n : {kPayer, kRecipient})
            Card(n);
    }

    void BanksOf(int n)
    {
        const ParticipantData& p = P(n);
        const QString who = S(n);
        const QString bik = BankBik(n);
        // With bank editing allowed in a branch message, a client's non-empty BIK_B must equal
        // BankBik, which here is BIK_SS.
        if (m_Settings.AllowEditBank && m_D.BRANCH && Client(n) != 0 && !p.BIK_B.isEmpty() && p.BIK_B != bik) {
            Add(QStringLiteral("В поле БИК %1 должен быть указан БИК филиала, т.к. включена настройка позволяющая "
                               "редактировать это поле для \"своих\" клиентов.")
                    .arg(who));
        }
        // The rest runs only for a present non-client or when bank editing is allowed. Otherwise
        // only a type 4 client is reported.
        if (!((Present(n) && Client(n) == 0) || m_Settings.AllowEditBank)) {
            if (Type(n) == 4 && Client(n) != 0)
                Add(QStringLiteral("Тип %1 может быть \"иной\", если счет в чужом банке!").arg(who));
            return;
        }
        const qsizetype length = bik.size();
        const QString country = Z(p.KODCN_B);
        const bool home = country.startsWith(QLatin1String("643"));
        // A Russian country needs a 9-character BIK. Any other country needs a SWIFT code of 8 or
        // 11 characters.
        if (!country.isEmpty()) {
            if (!m_Dirs.IsValidCountryCode(country))
                Add(QStringLiteral("Неверно указан код ОКСМ обслуживающей КО %1!").arg(who));
            else if (home && length != 9)
                Add(QStringLiteral("Если КО %1 находится в России, то необходимо указать БИК!").arg(who));
            else if (!home && length != 8 && length != 11)
                Add(QStringLiteral("Для КО %1 (ОКСМ=%2) необходимо указать SWIFT код!").arg(who, p.KODCN_B));
        }
        if (Z(p.NAME_B).isEmpty() && !m_NoWarnings) {
            Add(QStringLiteral("Предупреждение: необходимо указать наименование КО %1 или указать фразу типа \"Банк "
                               "неизвестен\"!")
                    .arg(who));
        }
        if (length != 0) {
            // The length comes from BankBik, but the lookup uses BIK_B as written. The
            // correspondent account it returns must match ACC_COR_B after trimming.
            if (length == 9 && m_Dirs.BanksLoaded()) {
                QString corr;
                if (!m_Dirs.FindBank(p.BIK_B, &corr))
                    Add(QStringLiteral("Неверно указан БИК банка %1!").arg(who));
                else if (Z(p.ACC_COR_B) != corr.trimmed())
                    Add(QStringLiteral("К/С банка %1 указан неверно!").arg(who));
            } else {
                // A resident is right only with 9 characters and a Russian country. For a
                // non-resident with 8 or 11 characters, characters 5 and 6 of the code must match
                // the country. Any other length counts as right.
                bool right = true;
                if (Resident(n))
                    right = length == 9 && home;
                else if (length == 8 || length == 11)
                    right = m_Dirs.SwiftCountryMatches(bik.mid(4, 2), country);
                if (!right) {
                    Add(QStringLiteral("Неверно указан код КО или ОКСМ банка %1! Проверьте код страны в 5-6 позиции "
                                       "кода SWIFT.")
                            .arg(who));
                }
            }
        }
        // Reached for every participant that got past the early return, whatever was reported
        // above.
        Respondent(n);
    }

    void Respondent(int n)
    {
        const ParticipantData& p = P(n);
        const QString who = S(n);
        const QString bik = Z(p.BIK_R);
        const QString name = Z(p.NAME_R);
        const QString country = Z(p.KODCN_R);
        // A name of 1 or 2 characters is reported, and the country tests are skipped. The BIK
        // lookup below runs in every case.
        if (!name.isEmpty() && name.size() < 3) {
            Add(QStringLiteral("Неверно указано наименование КО-респондента %1. Минимум 3 символа.").arg(who));
        } else if (!country.isEmpty()) {
            if (name.isEmpty())
                Add(QStringLiteral("Необходимо указать наименование КО-респондента %1.").arg(who));
            else if (!m_Dirs.IsValidCountryCode(country))
                Add(QStringLiteral("Неверно указан код ОКСМ КО-респондента %1!").arg(who));
            else if (country.startsWith(QLatin1String("643")) && bik.size() != 9)
                Add(QStringLiteral("Если КО-респондент %1 находится в России, то необходимо указать БИК!").arg(who));
        }
        if (bik.size() == 9 && m_Dirs.BanksLoaded() && !m_Dirs.FindBank(bik))
            Add(QStringLiteral("Неверно указан БИК КО-респондента %1!").arg(who));
    }

    void Card(int n)
    {
        const ParticipantData& p = P(n);
        // A CARD_B of zero or below means there is no card. At most one text is added.
        if (p.CARD_B <= 0)
            return;
        const QString who = S(n);
        if (Z(p.NAME_IS_B).isEmpty()) {
            Add(QStringLiteral("Необходимо указать банк-эмитент платежной карты %1!").arg(who));
        } else if (Z(p.BIK_IS_B).isEmpty()) {
            Add(QStringLiteral("Необходимо указать БИК (SWIFT) банка-эмитента платежной карты %1!").arg(who));
        } else if (p.CARD_B == 1
                   && (p.BIK_IS_B.size() != 9 || (m_Dirs.BanksLoaded() && !m_Dirs.FindBank(p.BIK_IS_B)))) {
            Add(QStringLiteral("Неверно указан БИК банка-эмитента платежной карты %1!").arg(who));
        }
    }

    // C16.
    void StayDocuments()
    {
        for (int n = 0; n < kParticipants; ++n) {
            if (!Present(n))
                continue;
            // A missing summary with a document code above 30 is reported, and the date test is
            // skipped. Every other present participant gets the date test, even with an empty
            // summary.
            if (P(n).staySummary.isEmpty() && PersonDocCode(P(n).KD).toInt() > 30) {
                Add(QStringLiteral("Не указан документ подтверждающий пребывание %1!").arg(S(n)));
                continue;
            }
            const StayDocData& doc = P(n).stayDoc;
            if (!CheckStayDates(doc.VD06, doc.VD07, m_D.DATE_P))
                Add(QStringLiteral("Док-т подтв. пребыв. %1-нерезидента некорректен!").arg(S(n)));
        }
    }

    // C17.
    void MigrationCards()
    {
        for (int n = 0; n < kParticipants; ++n) {
            // Absent participants have type 0, so they are skipped along with type 1.
            if (Type(n) <= 1 || P(n).cardSummary.isEmpty())
                continue;
            const MigrationCardData& card = P(n).card;
            if (!CheckStayDates(card.start, card.end, m_D.DATE_P))
                Add(QStringLiteral("Миграционная карта %1 заполнена некорректно!").arg(C(n)));
        }
    }

    // References to the caller's objects, which stay valid because ControlMessage uses the Control
    // only as a temporary.
    const MessageData& m_D;
    const ControlDirectories& m_Dirs;
    const ControlSettings& m_Settings;
    const QDate m_Today;
    ControlOptions m_Options;
    bool m_NoWarnings = false;
    bool m_SecondInUse = false;
    // Only the payer and recipient entries are set, so Client is meaningful only for those two.
    std::array<int, kParticipants> m_Client{};
    QStringList m_Errors;
};
} // namespace

ControlSettings ControlSettings::FromShared()
{
    // Fills the settings, in order, with BIC, INN, KSKO and AllowEditBank from Shared.
    const SharedValues shared = Shared();
    return {shared.BIC, shared.INN, shared.KSKO, shared.AllowEditBank};
}

QStringList ControlMessage(const MessageData& message,
                           const ControlOptions& options,
                           const ControlDirectories& directories,
                           const ControlSettings& settings,
                           const QDate& today)
{
    // A fresh Control per call, so no findings or changed options carry over between messages.
    return Control(message, options, directories, settings, today).Run();
}
