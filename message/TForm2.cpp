/*
 * Holds one message as named field records, together with the addresses, stay documents and
 * migration cards behind the participant summaries, and applies the main page's rules as fields
 * change. Edits come through SetText, SetDate, SetChecked and SetIndex, which store the value and
 * pass the name to FieldChanged. FieldChanged runs the rule bound in BindRules and marks the
 * message modified. Participant work goes on to m_Participants. The editors report back through
 * onChanged callbacks that rewrite their summary field, marking the message modified only when it
 * is not loading.
 */
#include "message/TForm2.h"

#include "message/FieldNames.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/Text.h"
#include "directories/CodeLists.h"
#include "message/MessageLists.h"
#include "message/MessageLookups.h"
#include "message/TVDDlgOtkaz.h"
#include "message/data/UnusualCodes.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

namespace {
// These metal codes pass as currency codes besides all-digit ones; see IsValidCurrencyCode.
const QStringList kMetalCodes{QStringLiteral("A98"), QStringLiteral("A33"), QStringLiteral("A76"),
                              QStringLiteral("A99"), QStringLiteral("B99"), QStringLiteral("B69")};

// ChooseCurrency enters these numeric codes by their string code, and the metal-code field refuses
// them.
bool IsMetalIntCode(int code)
{
    return code == 33 || code == 69 || code == 76 || code == 98 || code == 99;
}
} // namespace

// A stored record whose VO is "0000" opens in refusal mode whatever the caller asked. A new
// message takes the refusal flag as given.
std::unique_ptr<TForm2> TForm2::CreateMessageObject(TableCursor& source, bool refusal, bool isNew)
{
    auto form = std::make_unique<TForm2>(source);
    form->m_IsNew = isNew;
    bool refusalMode = refusal;
    if (!isNew && source.HasRecord() && source.Field(QStringLiteral("VO")).AsString() == QLatin1String("0000"))
        refusalMode = true;
    form->SetRefusalMode(refusalMode);
    return form;
}

// The editors and their callbacks exist before BuildFields. The tick list is sized from the
// unusual-code list, so SetUnusualCodeTicked and TickFromText can index it by list position.
// m_Modified is reset last because the set-up steps before it can set it.
TForm2::TForm2(TableCursor& source) : m_Source(source), m_Store(source.Store())
{
    for (int n = 0; n < kParticipantCount; ++n) {
        // Each participant's pair is pushed registration first, then location, so participant n's
        // addresses sit at 2n and 2n+1.
        m_Addresses.push_back(std::make_unique<TAddress>(n, false));
        m_Addresses.push_back(std::make_unique<TAddress>(n, true));
        m_StayDocs[static_cast<size_t>(n)] = std::make_unique<TVDDlg>();
        // A card change rewrites that participant's MC summary.
        m_Cards[static_cast<size_t>(n)].onChanged = [this, n] {
            F(N("MC", n)).text = m_Cards[static_cast<size_t>(n)].MigrationCardSummary();
            if (!m_Loading)
                m_Modified = true;
        };
    }
    for (int i = 0; i < 2 * kParticipantCount; ++i) {
        TAddress* address = m_Addresses[static_cast<size_t>(i)].get();
        // Each address rewrites its own summary, e.g. participant 2's location writes ADRESS2 and
        // its registration writes AMR2.
        address->onChanged = [this, address] {
            const QString field = (address->IsLocation() ? QStringLiteral("ADRESS") : QStringLiteral("AMR"))
                                  + QString::number(address->Participant());
            F(field).text = address->ComposeAddress();
            if (!m_Loading)
                m_Modified = true;
        };
    }
    m_UnusualTicks.assign(static_cast<size_t>(UnusualCodeList().size()), false);
    BuildFields();
    BindRules();
    // This call attaches the stay-document callbacks; CreateMessageObject sets the message's real
    // mode afterwards.
    SetRefusalMode(false);
    ResetMessageObject();
    m_Modified = false;
}

TForm2::~TForm2() = default;

// --- fields ----------------------------------------------------------------------------------------------------

void TForm2::BuildFields()
{
    // Each helper records one field's kind, caption, length limit and mark. Dates, checks, lists
    // and labels take no length.
    auto add = [this](const QString& name, FieldKind kind, const QString& caption, int maxLength, bool marked) {
        FieldState state;
        state.name = name;
        state.kind = kind;
        state.caption = caption;
        state.maxLength = maxLength;
        state.marked = marked;
        m_Fields.insert(name, state);
    };
    auto text = [&](const QString& name, const char* caption, int maxLength, bool marked = false) {
        add(name, FieldKind::Text, QString::fromUtf8(caption), maxLength, marked);
    };
    auto date = [&](const QString& name, const char* caption, bool marked = false) {
        add(name, FieldKind::Date, QString::fromUtf8(caption), 0, marked);
    };
    auto check = [&](const QString& name, const char* caption) {
        add(name, FieldKind::Check, QString::fromUtf8(caption), 0, false);
    };
    auto list = [&](const QString& name, const char* caption, const QStringList& items, bool marked = false) {
        add(name, FieldKind::List, QString::fromUtf8(caption), 0, marked);
        F(name).items = items;
    };
    auto label = [&](const QString& name, const char* caption, bool marked = false) {
        add(name, FieldKind::Label, QString::fromUtf8(caption), 0, marked);
    };
    auto s = [](const char* name) { return QString::fromLatin1(name); };

    // Tabs, buttons and group boxes are kept as label fields so their captions and visibility can
    // change with the mode.
    label(s("tsMain"), "Основные");
    label(s("tsU0"), "Плательщик");
    label(s("tsU1"), "Представ. плательщика");
    label(s("tsU2"), "Представ. получателя");
    label(s("tsU3"), "Получатель");
    label(s("tsU4"), "Доверитель");
    label(s("btnSave"), "Сохранить (F2)");
    label(s("btnSaveAsNew"), "Сохранить как новый (F5)");
    label(s("btnPrint"), "Печать (F7)");
    label(s("btnRequest"), "Запрос в КФМ");
    label(s("gbNumber"), "Порядк. номер и дата", true);
    label(s("gbPayDoc"), "Платежный документ", true);
    label(s("gbConvers"), "Конверсионная операция");
    label(s("gbBranch"), "Филиал");

    text(s("m_OKATO"), "Код ОКАТО:", 2, true);
    text(s("m_RegNum"), "Рег.№ КО:", 9, true);
    text(s("m_BIK_S"), "БИК", 9, true);
    text(s("m_NUMBF_S"), "Номер филиала", 4);
    text(s("ND_KO"), "ИНН КО:", 10, true);
    text(s("TEL"), "Телефон исполнителя", 16, true);
    check(s("m_BRANCH"), "Филиал КО не передающий самостоятельно ОЭС через ТУ");
    text(s("m_KTU_SS"), "Код ОКАТО:", 2);
    text(s("m_BIK_SS"), "БИК", 9);
    text(s("m_NUMBF_SS"), "Номер филиала", 4);
    text(s("m_VO"), "Код вида операции:", 4, true);
    text(s("m_DOP_V"), "Доп. коды операции", 32);
    text(s("m_PRIZ6001"), "Коды необычных операций и сделок", 32);
    date(s("m_DateOP"), "Дата операции:", true);
    date(s("m_DATE_S"), "Дата выявления:", true);
    text(s("m_CodeVal"), "Код валюты:", 3, true);
    text(s("m_MetalCode"), "Код валюты:", 3, true);
    text(s("m_SumRub"), "Сумма в рублях:", 16, true);
    text(s("m_SumVal"), "Сумма в валюте:", 16, true);
    text(s("m_Ground"), "Основание операции:", 508, true);
    text(s("m_DESCR"), "Дополнительная информация", 508);
    list(s("m_B_PAYER"), "Плательщик:", MessageLists::ClientKinds(), true);
    list(s("m_B_RECIP"), "Получатель:", MessageLists::ClientKinds(), true);
    list(s("m_PART"), "Признак совершения операции по поручению или от 3-его лица", MessageLists::PartEntries(), true);
    list(s("m_TERROR"), "Признак операции, связанной с финансированием терроризма", MessageLists::TerrorEntries(),
         true);
    date(s("m_DATE_P"), "Дата");
    text(s("m_NUMB_P"), "Номер", 0);
    date(s("DATE_PAY_D"), "Дата");
    text(s("NUM_PAY_D"), "Номер", 12);
    check(s("ConversOper"), "Конверсионная операция");
    text(s("CURREN_CON"), "Валюта", 3);
    text(s("SUM_CON"), "Сумма", 16);
    check(s("PRIZ_SD"), "Операция не с денежными средствами");
    // The detection date and the metal code start hidden; ApplyOperationCodeRules and
    // ApplyMetalRule show them.
    F(s("m_DATE_S")).visible = false;
    F(s("m_MetalCode")).visible = false;

    for (int n = 0; n < kParticipantCount; ++n) {
        list(N("TU", n), "Тип участника операции", MessageLists::TypeEntries(false), true);
        text(N("NAMEU", n), "Наименование/ФИО", 254, true);
        list(N("KD", n), "Док-т удостоверяющий личность", PersonDocs().display, true);
        text(N("SD", n), "ОКПО/Серия док-та", 20, true);
        text(N("VD", n, "1"), "Номер док-та", 100, true);
        text(N("VD", n, "2"), "Кем выдан", 100, true);
        date(N("VD", n, "3"), "Дата выдачи", true);
        text(N("ND", n), "ИНН:", 12, true);
        text(N("RG", n), "ОГРН:", 20, true);
        date(N("GR", n), "Дата рег./рожд.:", true);
        text(N("BP_", n), "Место рождения", 100, true);
        text(N("PRU", n), "Признак участника операции", 6, true);
        text(N("AMR", n), "Место регистрации/жительства", 254, true);
        text(N("ADRESS", n), "Место нахождения/пребывания", 254, true);
        text(StaySummaryName(n), "Документ, подтверждающий пребывание", 32);
        text(N("MC", n), "Данные миграционной карты", 32);
        list(N("RESRV", n, "2"), "Организационная форма", MessageLists::FormEntries(), true);
        F(N("RESRV", n, "2")).visible = false;
        // Only participants 0 and 3, the first and fourth pages, carry bank, card and beneficiary
        // fields. Their rules are bound for these two alone.
        if (n == 0 || n == 3) {
            list(N("VP_", n), "Признак идентификации выгодоприобретателя", MessageLists::BeneficiaryEntries());
            label(N("gbBankB", n), "Обслуживающая КО", true);
            text(N("NAME_B", n), "Наименование", 254, true);
            text(N("BIK_B", n), "БИК/SWIFT", 12, true);
            text(N("ACC_COR_B", n), "К/С", 34, true);
            text(N("KODCN_B", n), "код ОКСМ", 5, true);
            text(N("ACC_B", n), "Счет:", 0, true);
            label(N("gbBankR", n), "КО - респондент", true);
            text(N("NAME_R", n), "Наименование", 254, true);
            text(N("BIK_R", n), "БИК", 12, true);
            text(N("KODCN_R", n), "Место нахождения (код ОКСМ)", 5, true);
            label(N("gbBankIS", n), "КО - эмитент", true);
            text(N("NAME_IS_B", n), "Наименование", 254, true);
            text(N("BIK_IS_B", n), "БИК/SWIFT", 12, true);
            list(N("CARD_B", n), "", MessageLists::CardEntries(), true);
        }
    }
}

FieldState& TForm2::F(const QString& name)
{
    return FieldNamed(m_Fields, name);
}

const FieldState& TForm2::F(const QString& name) const
{
    return FieldNamed(m_Fields, name);
}

const FieldState& TForm2::Field(const QString& name) const
{
    return F(name);
}

TAddress& TForm2::Address(int participant, bool location)
{
    return m_Participants.Address(participant, location);
}

void TForm2::SetControlOptions(const ControlOptions& options)
{
    m_Control = options;
}

QString TForm2::WindowCaption() const
{
    return m_RefusalMode ? QStringLiteral("Сведения об отказе от операции") : QStringLiteral("Сведения об операции");
}

const QStringList& TForm2::UnusualCodeEntries() const
{
    return UnusualCodeDisplay();
}

const QStringList& TForm2::UnusualCodes() const
{
    return UnusualCodeList();
}

// --- participant pages -----------------------------------------------------------------------------------------

int TForm2::Type(int n) const
{
    return m_Participants.Type(n);
}

void TForm2::SetType(int n, int code)
{
    // The code goes through SetIndex, so an out-of-range index becomes no choice and the type rule
    // runs.
    const QString name = N("TU", n);
    SetIndex(name, MessageLists::TypeIndex(F(name).items, code));
}

void TForm2::LayoutParticipant(int n)
{
    m_Participants.LayoutParticipant(n);
}

void TForm2::EnableParticipant(int n, bool on)
{
    m_Participants.EnableParticipant(n, on);
}

void TForm2::ApplyStayDocRule(int n, bool on)
{
    m_Participants.ApplyStayDocRule(n, on);
}

void TForm2::FillTypeList(int n)
{
    m_Participants.FillTypeList(n);
}

void TForm2::ApplyBankRules(int n)
{
    m_Participants.ApplyBankRules(n);
}

void TForm2::ApplyPruRule()
{
    m_Participants.ApplyPruRule();
}

void TForm2::RememberParticipant(int n, const QString& kodcr, const QString& kodcn, const QDate& gr)
{
    m_Participants.RememberParticipant(n, kodcr, kodcn, gr);
}

// --- edits -----------------------------------------------------------------------------------------------------

void TForm2::BindRules()
{
    // Rules are keyed by field name. A field with no entry here is only marked modified when it
    // changes.
    auto bind = [this](const QString& name, std::function<void()> rule) { m_Rules.insert(name, std::move(rule)); };
    bind(QStringLiteral("m_VO"), [this] { ApplyOperationCodeRules(); });
    bind(QStringLiteral("m_DOP_V"), [this] { ApplyOperationCodeRules(); });
    bind(QStringLiteral("m_PRIZ6001"), [this] { TickFromText(); });
    bind(QStringLiteral("m_BRANCH"), [this] { ApplyBranchRule(); });
    bind(QStringLiteral("ConversOper"), [this] { ApplyConversionRule(); });
    bind(QStringLiteral("m_CodeVal"), [this] {
        NormaliseCurrencyField(QStringLiteral("m_CodeVal"));
        ApplyMetalRule();
    });
    bind(QStringLiteral("m_MetalCode"), [this] { NormaliseCurrencyField(QStringLiteral("m_MetalCode")); });
    bind(QStringLiteral("CURREN_CON"), [this] { NormaliseCurrencyField(QStringLiteral("CURREN_CON")); });
    bind(QStringLiteral("m_SumRub"), [this] { CleanAmount(QStringLiteral("m_SumRub")); });
    bind(QStringLiteral("m_SumVal"), [this] { CleanAmount(QStringLiteral("m_SumVal")); });
    bind(QStringLiteral("NUM_PAY_D"), [this] { ApplyPayDocLimit(); });
    bind(QStringLiteral("m_Ground"), [this] { RemoveLineBreaks(QStringLiteral("m_Ground")); });
    bind(QStringLiteral("m_DESCR"), [this] { RemoveLineBreaks(QStringLiteral("m_DESCR")); });
    bind(QStringLiteral("m_PART"), [this] { ApplyRefusalReasonRule(); });
    // Changing the payer's or recipient's kind redoes that page's bank rules first, then its type
    // list.
    bind(QStringLiteral("m_B_PAYER"), [this] {
        ApplyBankRules(0);
        FillTypeList(0);
    });
    bind(QStringLiteral("m_B_RECIP"), [this] {
        ApplyBankRules(3);
        FillTypeList(3);
    });
    for (int n = 0; n < kParticipantCount; ++n) {
        bind(N("TU", n), [this, n] { m_Participants.TypeChanged(n); });
        bind(N("KD", n), [this, n] { ApplyStayDocRule(n, true); });
        bind(N("NAMEU", n), [this, n] { RemoveLineBreaks(N("NAMEU", n)); });
        // Emptying a summary by hand clears the editor behind it. The editor's callback then
        // rewrites the summary from the cleared data.
        bind(N("AMR", n), [this, n] {
            if (F(N("AMR", n)).text.trimmed().isEmpty())
                Address(n, false).ClearAddress();
        });
        bind(N("ADRESS", n), [this, n] {
            if (F(N("ADRESS", n)).text.trimmed().isEmpty())
                Address(n, true).ClearAddress();
        });
        bind(StaySummaryName(n), [this, n] {
            if (F(StaySummaryName(n)).text.trimmed().isEmpty())
                StayDoc(n).ClearStayDoc();
        });
        bind(N("MC", n), [this, n] {
            if (F(N("MC", n)).text.trimmed().isEmpty())
                MigrationCard(n).ClearMigrationCard();
        });
        if (n == 0 || n == 3) {
            bind(N("CARD_B", n), [this, n] { m_Participants.ApplyCardRule(n); });
            bind(N("BIK_B", n), [this, n] { m_Participants.ApplyServingBikRule(n); });
            bind(N("BIK_R", n), [this, n] { m_Participants.ApplyRespondentBikRule(n); });
            bind(N("BIK_IS_B", n), [this, n] { m_Participants.ApplyIssuerBikRule(n); });
            // A typed account has its mask applied again only when the field already has one.
            bind(N("ACC_B", n), [this, n] {
                FieldState& account = F(N("ACC_B", n));
                if (!account.mask.isEmpty())
                    m_Participants.SetAccountMask(n, true);
            });
        }
    }
}

void TForm2::FieldChanged(const QString& name)
{
    // The rule runs before m_Modified is set, and m_Modified is set even while loading.
    auto it = m_Rules.constFind(name);
    if (it != m_Rules.constEnd())
        (*it)();
    m_Modified = true;
}

void TForm2::SetText(const QString& name, const QString& text)
{
    F(name).text = text;
    FieldChanged(name);
}

void TForm2::SetDate(const QString& name, const QDate& date)
{
    // An invalid date is stored as ZeroDate, so no field holds an invalid QDate.
    F(name).date = date.isValid() ? date : ZeroDate();
    FieldChanged(name);
}

void TForm2::SetChecked(const QString& name, bool checked)
{
    F(name).checked = checked;
    FieldChanged(name);
}

void TForm2::SetIndex(const QString& name, int index)
{
    FieldState& field = F(name);
    // An index outside the list, e.g. 7 with five items, becomes -1, meaning no choice.
    field.index = index >= 0 && index < field.items.size() ? index : -1;
    FieldChanged(name);
}

bool TForm2::LeaveField(const QString& name)
{
    // The three currency fields are refused on leaving when the code is neither a listed metal
    // code nor all digits. False tells the caller to keep the officer there; every other field
    // passes.
    if (name == QLatin1String("m_CodeVal") || name == QLatin1String("m_MetalCode")
        || name == QLatin1String("CURREN_CON")) {
        if (!IsValidCurrencyCode(F(name).text)) {
            Ui().Warning(QStringLiteral("Неизвестный код валюты"), QStringLiteral("Неверно указан код валюты!"));
            return false;
        }
        return true;
    }
    for (int n = 0; n < kParticipantCount; ++n) {
        // Leaving the registration summary of a new message copies it into an empty location.
        if (name == N("AMR", n)) {
            // A new message: the location is usually the registration address.
            if (m_IsNew && Address(n, true).AddressIsEmpty())
                Address(n, true).SetData(Address(n, false).Data());
            return true;
        }
        // Bank country codes are completed on leaving, e.g. "123" becomes "12300". The message is
        // marked modified only when the text changed.
        if ((n == 0 || n == 3) && (name == N("KODCN_B", n) || name == N("KODCN_R", n))) {
            FieldState& field = F(name);
            const QString completed = CompleteCountryCode(field.text);
            if (completed != field.text) {
                field.text = completed;
                m_Modified = true;
            }
            return true;
        }
    }
    return true;
}

void TForm2::DeleteKey(const QString& name)
{
    for (int n = 0; n < kParticipantCount; ++n) {
        // Delete in the document kind clears the choice through SetIndex, so the stay-document
        // rule runs.
        if (name == N("KD", n)) {
            SetIndex(name, -1);
            return;
        }
        // In an address summary Delete clears that address; the ADRESS prefix tells the location
        // from the registration.
        if (name == N("AMR", n) || name == N("ADRESS", n)) {
            Address(n, name.startsWith(QLatin1String("ADRESS"))).ClearAddress();
            m_Modified = true;
            return;
        }
    }
}

void TForm2::BeforePaste(const QString& name, const QString& pasted)
{
    // A non-digit paste would be cut at 12 characters, so the limit is raised to 16 before the
    // paste lands. ApplyPayDocLimit sets the limit from the text when the field changes.
    if (name == QLatin1String("NUM_PAY_D") && !IsDigits(pasted))
        F(name).maxLength = 16;
}

// --- main page rules -------------------------------------------------------------------------------------------

bool TForm2::VoNeedsDetectionDate(const QString& vo) const
{
    // The result is true when any comma-separated code of vo equals an entry of the VO_DATE_S
    // setting, e.g. vo "1001,5003" against "5003".
    const QStringList codes = vo.trimmed().split(u',');
    const QStringList listed = m_Settings.VO_DATE_S.split(u',');
    for (const QString& code : codes) {
        for (const QString& item : listed) {
            if (code == item)
                return true;
        }
    }
    return false;
}

void TForm2::ApplyOperationCodeRules()
{
    FieldState& dateS = F(QStringLiteral("m_DATE_S"));
    // The detection date shows only for such codes; when it is hidden its date is reset, so a
    // stale value does not stay behind.
    dateS.visible = VoNeedsDetectionDate(F(QStringLiteral("m_VO")).text);
    if (!dateS.visible)
        dateS.date = ZeroDate();

    FieldState& priz = F(QStringLiteral("m_PRIZ6001"));
    const QString vo = F(QStringLiteral("m_VO")).text;
    // The unusual-codes field is required and editable only when the operation code starts with 6
    // or the extra codes contain 6001. Otherwise its text and every tick are cleared.
    priz.required = vo.startsWith(u'6') || F(QStringLiteral("m_DOP_V")).text.contains(QLatin1String("6001"));
    priz.enabled = priz.required;
    if (!priz.required) {
        priz.text.clear();
        std::fill(m_UnusualTicks.begin(), m_UnusualTicks.end(), false);
    }
    // The participant-feature rule runs after every change of the operation codes.
    ApplyPruRule();
}

void TForm2::SetUnusualCodeTicked(int index, bool ticked)
{
    // Indexes outside the tick list are ignored.
    if (index < 0 || index >= static_cast<int>(m_UnusualTicks.size()))
        return;
    m_UnusualTicks[static_cast<size_t>(index)] = ticked;
    QStringList codes;
    // The text is rebuilt from all ticks in list order, not in the order they were ticked.
    for (size_t i = 0; i < m_UnusualTicks.size(); ++i) {
        if (m_UnusualTicks[i])
            codes.append(UnusualCodeList()[static_cast<qsizetype>(i)]);
    }
    const QString text = codes.join(u',');
    FieldState& priz = F(QStringLiteral("m_PRIZ6001"));
    // Over the limit a warning shows and TickFromText resets the ticks from the unchanged text,
    // which undoes this tick.
    if (text.size() > priz.maxLength) {
        Ui().Warning(QStringLiteral("Превышен лимит знаков"),
                     QStringLiteral("Превышена максимально допустимая длина поля!"));
        TickFromText();
        return;
    }
    priz.text = text;
    m_Modified = true;
}

void TForm2::TickFromText()
{
    const QString text = F(QStringLiteral("m_PRIZ6001")).text;
    const QStringList& codes = UnusualCodeList();
    // A code counts as ticked when the text contains it anywhere, ignoring case.
    for (qsizetype i = 0; i < codes.size(); ++i)
        m_UnusualTicks[static_cast<size_t>(i)] = text.contains(codes[i], Qt::CaseInsensitive);
}

void TForm2::ApplyBranchRule()
{
    const bool branch = F(QStringLiteral("m_BRANCH")).checked;
    // Ticking the branch box switches on the branch's own bank fields and switches off and clears
    // the institution's branch number. Unticking does the reverse.
    for (const char* name : {"m_BIK_SS", "m_KTU_SS", "m_NUMBF_SS"}) {
        FieldState& field = F(QString::fromLatin1(name));
        field.enabled = branch;
        if (!branch)
            field.text.clear();
    }
    FieldState& number = F(QStringLiteral("m_NUMBF_S"));
    number.enabled = !branch;
    if (branch)
        number.text.clear();
}

void TForm2::ApplyConversionRule()
{
    const bool conversion = F(QStringLiteral("ConversOper")).checked;
    FieldState& currency = F(QStringLiteral("CURREN_CON"));
    FieldState& sum = F(QStringLiteral("SUM_CON"));
    // Without a conversion the currency is emptied and the sum set to "0" before both are switched
    // off.
    if (!conversion) {
        currency.text.clear();
        sum.text = QStringLiteral("0");
    }
    currency.enabled = conversion;
    sum.enabled = conversion;
}

void TForm2::NormaliseCurrencyField(const QString& name)
{
    QString& text = F(name).text;
    // The text is changed in place: lower-case Latin letters and the other listed characters
    // become Latin A or B, which the metal checks and kMetalCodes look for.
    for (QChar& c : text) {
        if (c == u'a' || c == QChar(0x0410) || c == QChar(0x0430))
            c = u'A';
        else if (c == u'b' || c == QChar(0x0412))
            c = u'B';
    }
}

void TForm2::ApplyMetalRule()
{
    FieldState& code = F(QStringLiteral("m_CodeVal"));
    // Three characters with an A or a B count as a metal: the caption changes and the second code
    // field appears beside it.
    const bool metal = code.text.size() == 3 && (code.text.contains(u'A') || code.text.contains(u'B'));
    code.caption = metal ? QStringLiteral("Код металла") : QStringLiteral("Код валюты");
    F(QStringLiteral("m_MetalCode")).visible = metal;
}

bool TForm2::IsValidCurrencyCode(const QString& code)
{
    return kMetalCodes.contains(code) || IsDigits(code);
}

void TForm2::ChooseCurrency(const QString& field, int intCode, const QString& strCode)
{
    // The number is padded to three digits, e.g. 5 becomes "005".
    const QString digits = QStringLiteral("%1").arg(intCode, 3, 10, QLatin1Char('0'));
    // The metal-code field refuses metal codes with a warning and takes other codes as digits.
    if (field == QLatin1String("m_MetalCode")) {
        if (IsMetalIntCode(intCode)) {
            Ui().Warning(QStringLiteral("Драг.металлы и камни в соседнем поле"),
                         QStringLiteral("Недопустипа данная валюта в этом поле! Смотрите левее."));
            return;
        }
        SetText(field, digits);
        return;
    }
    // The value goes through SetText, so the field's bound rule, such as the metal rule, runs.
    SetText(field, IsMetalIntCode(intCode) ? strCode : digits);
}

void TForm2::CleanAmount(const QString& name)
{
    // Nothing is done while loading, so stored amounts stay as read.
    if (m_Loading)
        return;
    QString text = F(name).text;
    // Apostrophes, spaces and line breaks are removed, e.g. "1'000 000" becomes "1000000".
    text.remove(u'\'').remove(u' ').remove(u'\r').remove(u'\n');
    F(name).text = text;
    if (name == QLatin1String("m_SumRub")) {
        const QString code = F(QStringLiteral("m_CodeVal")).text;
        // With rubles or a metal the currency amount equals the ruble amount, so it is copied
        // over.
        if (code == QLatin1String("643") || code.contains(u'A') || code.contains(u'B'))
            F(QStringLiteral("m_SumVal")).text = text;
    }
}

void TForm2::ApplyPayDocLimit()
{
    FieldState& number = F(QStringLiteral("NUM_PAY_D"));
    // All-digit numbers are limited to 12 characters, any other number to 16.
    number.maxLength = IsDigits(number.text) ? 12 : 16;
}

void TForm2::RemoveLineBreaks(const QString& name)
{
    F(name).text.remove(u'\r').remove(u'\n').remove(u'\t');
}

void TForm2::SetPartEntries()
{
    FieldState& part = F(QStringLiteral("m_PART"));
    // The chosen entry survives the list swap only while it still fits the new list; -1 stays -1.
    const int chosen = part.index;
    if (m_RefusalMode) {
        part.items = MessageLists::RefusalReasons();
        part.caption = QStringLiteral("Признак отказа");
    } else {
        part.items = MessageLists::PartEntries();
        part.caption = QStringLiteral("Признак совершения операции по поручению или от 3-его лица");
    }
    part.index = chosen < part.items.size() ? chosen : -1;
}

void TForm2::ApplyRefusalReasonRule()
{
    const int reason = F(QStringLiteral("m_PART")).index;
    // Reason entry 0 keeps the amounts. Any later reason in refusal mode clears the code and sets
    // both sums to "0". Leaving such reasons brings back the remembered values.
    const bool off = m_RefusalMode && reason > 0;
    FieldState& code = F(QStringLiteral("m_CodeVal"));
    FieldState& rub = F(QStringLiteral("m_SumRub"));
    FieldState& val = F(QStringLiteral("m_SumVal"));
    // Only a switch remembers or restores, so that moving between two reasons that both switch the amounts off
    // does not overwrite the remembered values with the cleared ones.
    if (off && !m_AmountsOff) {
        m_RememberedCode = code.text;
        m_RememberedSumRub = rub.text;
        m_RememberedSumVal = val.text;
        code.text.clear();
        rub.text = QStringLiteral("0");
        val.text = QStringLiteral("0");
        ApplyMetalRule();
    } else if (!off && m_AmountsOff) {
        code.text = m_RememberedCode;
        rub.text = m_RememberedSumRub;
        val.text = m_RememberedSumVal;
        ApplyMetalRule();
    }
    m_AmountsOff = off;
    code.enabled = !off;
    rub.enabled = !off;
    val.enabled = !off;
}

void TForm2::SetRefusalMode(bool refusal)
{
    // A new first stay document is built only when the mode changes or none exists. It takes the
    // old one's data, so switching keeps what was entered.
    const bool changed = m_RefusalMode != refusal || !m_StayDocs[0];
    m_RefusalMode = refusal;
    if (changed) {
        const StayDocData previous = m_StayDocs[0] ? m_StayDocs[0]->Data() : StayDocData{};
        if (refusal)
            m_StayDocs[0] = std::make_unique<TVDDlgOtkaz>();
        else
            m_StayDocs[0] = std::make_unique<TVDDlg>();
        m_StayDocs[0]->SetData(previous);
    }
    for (int n = 0; n < kParticipantCount; ++n) {
        TVDDlg* dialog = m_StayDocs[static_cast<size_t>(n)].get();
        // Callbacks are attached only where none is set: this covers the replaced first document
        // and leaves the others' callbacks in place.
        if (!dialog->onChanged)
            dialog->onChanged = [this, n] {
                m_Participants.RefreshStaySummary(n);
                if (!m_Loading)
                    m_Modified = true;
            };
    }
    // Only the first participant's card and page caption follow the mode.
    m_Cards[0].SetRefusal(refusal);
    SetPartEntries();
    F(QStringLiteral("tsU0")).caption = refusal ? QStringLiteral("Сведения о клиенте") : QStringLiteral("Плательщик");
}

void TForm2::ApplyRefusalLayout()
{
    const bool on = m_RefusalMode;
    // Refusal mode hides all these fields, and operation mode shows them again.
    for (const char* name :
         {"m_VO",       "m_PRIZ6001", "m_DOP_V",   "m_B_PAYER",   "m_B_RECIP",  "m_TERROR",  "gbPayDoc",
          "DATE_PAY_D", "NUM_PAY_D",  "gbConvers", "ConversOper", "CURREN_CON", "SUM_CON",   "PRIZ_SD",
          "TEL",        "ND_KO",      "tsU1",      "tsU2",        "tsU3",       "tsU4",      "btnRequest",
          "btnPrint",   "VD01",       "CARD_B0",   "gbBankIS0",   "NAME_IS_B0", "BIK_IS_B0", "BP_0",
          "VP_0",       "VD03",       "ACC_B0",    "gbBankB0",    "NAME_B0",    "BIK_B0",    "ACC_COR_B0",
          "KODCN_B0",   "gbBankR0",   "NAME_R0",   "BIK_R0",      "KODCN_R0",   "PRU0"})
        F(QString::fromLatin1(name)).visible = !on;
    FieldState& vd02 = F(QStringLiteral("VD02"));
    vd02.caption = on ? QStringLiteral("Кем и когда выдан документ") : QStringLiteral("Кем выдан");
    SetPartEntries();
    // Refusal messages allow 254 characters for the ground and description, operations 508.
    F(QStringLiteral("m_Ground")).maxLength = on ? 254 : 508;
    F(QStringLiteral("m_DESCR")).maxLength = on ? 254 : 508;
    if (!on)
        return;
    FieldState& type = F(QStringLiteral("TU0"));
    // In refusal mode the client's type list loses its fifth entry. Having no entry or entry 0
    // chosen is replaced by entry 1, and the page is laid out again.
    if (type.items.size() == 5)
        type.items.removeLast();
    if (type.index >= type.items.size())
        type.index = -1;
    if (type.index <= 0) {
        type.index = 1;
        LayoutParticipant(0);
    }
    // This entry becomes the one the client returns to when its type is cleared, and the stay
    // summary is redrawn for the refusal document.
    m_Participants.SetPreviousType(0, type.index);
    m_Participants.RefreshStaySummary(0);
}
