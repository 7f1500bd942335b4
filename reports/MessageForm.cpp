/*
 * Gathers the values the message form template reads for one message. The constructor takes them
 * once from the texts the message object's fields show, its message data and the shared settings,
 * and stores each under its upper-cased name in m_Values; a participant's values carry its index
 * as a suffix. BankTexts adds the bank lines of participants 0 and 3. frMessageGetValue looks a
 * name up in any letter case, and Values copies every value into a ReportValues page and adds the
 * bands chosen from the participant types kept in m_Types.
 */
#include "reports/MessageForm.h"

#include "common/Dates.h"
#include "common/Settings.h"
#include "common/Text.h"
#include "directories/BankDirectory.h"
#include "directories/CodeDirectories.h"
#include "directories/CodeLists.h"
#include "message/FieldNames.h"
#include "message/TForm2.h"
#include "store/MessageTables.h"

namespace {
// Empty for an invalid date and for ZeroDate(), so a date never set prints blank; any other date
// prints as day.month.year with two-digit day and month.
QString DateText(const QDate& date)
{
    return date.isValid() && date != ZeroDate() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The text of the item the list field has selected; empty when the index is outside the items,
// such as -1 for no selection.
QString ListText(const TForm2& form, const QString& name)
{
    const FieldState& field = form.Field(name);
    return field.index >= 0 && field.index < field.items.size() ? field.items[field.index] : QString();
}

// The printed name of a participant type; 0 and any code above 4 give an empty text.
QString TypeText(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("ЮР.ЛИЦО");
    case 2:
        return QStringLiteral("ФИЗ.ЛИЦО");
    case 3:
        return QStringLiteral("ИП");
    case 4:
        return QStringLiteral("ИНОЕ");
    default:
        return {};
    }
}
} // namespace

MessageForm::MessageForm(TForm2& form)
{
    // The settings, the store and the message data are read once here; the values put below do not
    // follow later changes to the object.
    const SharedValues settings = Shared();
    KeyedStore& store = form.Store();
    const MessageData data = form.Data();
    // Reads what the named field shows in the window, not the stored value.
    auto text = [&form](const char* name) { return form.Field(QLatin1String(name)).text; };

    Put(QStringLiteral("NAMEBANK"), settings.NameKO);
    Put(QStringLiteral("REGNUM"), settings.RegNum);
    Put(QStringLiteral("BIC"), settings.BIC);
    Put(QStringLiteral("FILIAL"), settings.Filial);
    Put(QStringLiteral("FIOWORKER"), settings.FIOWorker);
    Put(QStringLiteral("DOLWORKER"), settings.DolWorker);
    Put(QStringLiteral("DEPWORKER"), settings.DepWorker);
    Put(QStringLiteral("TEL"), text("TEL"));
    Put(QStringLiteral("VO"), text("m_VO"));
    Put(QStringLiteral("DOP_VO"), text("m_DOP_V"));
    Put(QStringLiteral("PRIZ_6001"), text("m_PRIZ6001"));
    // The first code field holds the metal code of a precious-metal operation (its currency sits beside it), else
    // the currency: either way it is the code the form names.
    Put(QStringLiteral("CURREN"), text("m_CodeVal"));
    Put(QStringLiteral("SUME"), text("m_SumRub"));
    Put(QStringLiteral("SUM"), text("m_SumVal"));
    Put(QStringLiteral("NUM_PAY_D"), text("NUM_PAY_D"));
    Put(QStringLiteral("DATE_PAY_D"), DateText(data.DATE_PAY_D));
    Put(QStringLiteral("PRIM"), text("m_Ground"));
    Put(QStringLiteral("DESCR"), text("m_DESCR"));
    Put(QStringLiteral("NUMBER"), text("m_NUMB_P"));
    Put(QStringLiteral("DATE_P"), DateText(data.DATE_P));
    Put(QStringLiteral("DATA"), DateText(data.DateOP));
    // DATE_S only while the form shows it: a hidden date prints empty even when it is set.
    Put(QStringLiteral("DATE_S"), data.dateSShown ? DateText(data.DATE_S) : QString());
    Put(QStringLiteral("CURREN_CON"), text("CURREN_CON"));
    Put(QStringLiteral("SUM_CON"), text("SUM_CON"));
    // When PRIZ_SD is true the name is never put, so frMessageGetValue returns nullopt for it and
    // the template shows it empty.
    if (!data.PRIZ_SD)
        Put(QStringLiteral("PRIZ_SD"), QStringLiteral("X"));

    // Participant n's values go under the name with n appended, so participant 2's name is NAMEU2;
    // m_Types keeps each TU for frMessageManualBuild.
    for (int n = 0; n < kParticipantCount; ++n) {
        const ParticipantData& p = data.participants[static_cast<size_t>(n)];
        m_Types[static_cast<size_t>(n)] = p.TU;
        const QString d = QString::number(n);
        Put(QStringLiteral("NAMEU") + d, p.NAMEU);
        Put(QStringLiteral("ND") + d, p.ND);
        Put(QStringLiteral("SD") + d, p.SD);
        Put(QStringLiteral("RG") + d, p.RG);
        Put(QStringLiteral("GR") + d, DateText(p.GR));
        Put(QStringLiteral("KODCR") + d, CountryName(store, p.registration.KOD));
        Put(QStringLiteral("KODCN") + d, CountryName(store, p.location.KOD));
        // AMR is composed from the registration address (false), ADRESS from the location address
        // (true).
        Put(QStringLiteral("AMR") + d, form.Address(n, false).ComposeAddress());
        Put(QStringLiteral("ADRESS") + d, form.Address(n, true).ComposeAddress());
        Put(QStringLiteral("RSRV") + d, form.MigrationCard(n).MigrationCardSummary());
        Put(QStringLiteral("TU") + d, TypeText(p.TU));

        // The kind of document without its leading code: "21 - Паспорт гражданина РФ" reads "Паспорт гражданина РФ".
        QString kind = ListText(form, N("KD", n));
        const QString code = PersonDocCode(p.KD);
        // The item is cut only when it begins with the code followed by " - ", dropping the code
        // and those three characters; with an empty code or any other layout the whole item is
        // kept.
        if (!code.isEmpty() && kind.startsWith(code + QStringLiteral(" - ")))
            kind = kind.mid(code.size() + 3);
        kind = kind.trimmed();
        QString passport;
        // Only a participant of nonzero type with a known document kind gets the passport line;
        // any other gets PASSPORTn put empty.
        if (p.TU != 0 && !kind.isEmpty()) {
            passport = kind + QStringLiteral(", сер. ") + p.SD + QStringLiteral(", № ") + p.VD1
                       + QStringLiteral(", выдан ") + p.VD2 + u' ' + DateText(p.VD3);
        }
        Put(QStringLiteral("PASSPORT") + d, passport);
    }
    // Only participants 0 and 3 get bank lines; BankTexts reads the payer's list for 0 and the
    // recipient's for any other number.
    BankTexts(form, 0);
    BankTexts(form, 3);
}

// Puts ACC_Bn, NAME_IS_Bn, NAME_Bn and NAME_Rn for participant n, reading the settings and the
// message data afresh.
void MessageForm::BankTexts(TForm2& form, int n)
{
    const SharedValues settings = Shared();
    KeyedStore& store = form.Store();
    const MessageData data = form.Data();
    const ParticipantData& p = data.participants[static_cast<size_t>(n)];
    const QString d = QString::number(n);

    QString account = p.ACC_B;
    // remove changes the copy, not the participant's data; an account such as "123.45" is put as
    // "12345".
    Put(QStringLiteral("ACC_B") + d, account.remove(u'.'));

    // The issuer line is empty when ZeroToEmpty leaves no name; otherwise it is the BIK, then the
    // name.
    const QString issuer = ZeroToEmpty(p.NAME_IS_B);
    Put(QStringLiteral("NAME_IS_B") + d,
        issuer.isEmpty() ? QString() : QStringLiteral("БИК ") + p.BIK_IS_B + QStringLiteral(", ") + p.NAME_IS_B);

    const QString side = ListText(form, n == 0 ? QStringLiteral("m_B_PAYER") : QStringLiteral("m_B_RECIP"));
    QString bank;
    QString respondent;
    // In the two other branches the correspondent line stays empty.
    if (side.startsWith(u'0')) {
        // Not the bank's client: the serving and the correspondent bank as the message gives them.
        auto compose = [&store](const QString& country, const QString& bik, const QString& name) {
            return ZeroToEmpty(name).isEmpty()
                       ? QString()
                       : CountryName(store, country) + QStringLiteral(", БИК ") + bik + QStringLiteral(", ") + name;
        };
        bank = compose(p.KODCN_B, p.BIK_B, p.NAME_B);
        respondent = compose(p.KODCN_R, p.BIK_R, p.NAME_R);
    } else if (data.BRANCH) {
        bank = CountryName(store, settings.OKSM) + QStringLiteral(", БИК ") + data.BIK_SS + QStringLiteral(", ")
               + FindBank(data.BIK_SS).name;
    } else {
        bank = CountryName(store, settings.OKSM) + QStringLiteral(", БИК ") + settings.BIC + QStringLiteral(", ")
               + settings.NameKO;
    }
    Put(QStringLiteral("NAME_B") + d, bank);
    Put(QStringLiteral("NAME_R") + d, respondent);
}

std::optional<QString> MessageForm::frMessageGetValue(const QString& name) const
{
    // Upper-casing matches Put, which stores every name upper-cased.
    const auto it = m_Values.constFind(name.toUpper());
    if (it == m_Values.cend())
        return std::nullopt;
    return *it;
}

void MessageForm::frMessageManualBuild(ReportValues& page) const
{
    // Bands in fixed order: TITLE, the participants in index order, SUMMARY; a participant of type
    // 0 or below shows no band.
    page.ShowSection(QStringLiteral("TITLE"));
    for (int n = 0; n < kParticipantCount; ++n) {
        const int type = m_Types[static_cast<size_t>(n)];
        if (type == 1)
            page.ShowSection(QStringLiteral("U%1Ur").arg(n));
        else if (type >= 2)
            page.ShowSection(QStringLiteral("U%1Fis").arg(n));
    }
    page.ShowSection(QStringLiteral("SUMMARY"));
}

ReportValues MessageForm::Values() const
{
    ReportValues page;
    for (auto it = m_Values.cbegin(); it != m_Values.cend(); ++it)
        page.Set(it.key(), it.value());
    // The bands are added after every variable is set.
    frMessageManualBuild(page);
    return page;
}
