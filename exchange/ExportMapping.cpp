/*
 * Turns a message record and its participant records into one record of an exchange file, in
 * either the refusal layout or the full one. Outputs lists each output field with its rule, its
 * source table and its source field. The constructor resolves those names once into file field
 * indexes and cursor field indexes and stops at any gap. Write then reads the cursors' current
 * records and applies each rule to the record being appended. The Prp functions hold the value
 * rules that Write and the refusal summaries share.
 */
#include "exchange/ExportMapping.h"

#include "common/Dates.h"
#include "exchange/dbf/DbfFile.h"
#include "message/MessageLists.h"
#include "message/TAddress.h"
#include "message/TMCardDlg.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <stdexcept>

QString PrpOnSaveStr(const QString& value)
{
    // Trimming comes first, so a value of only blanks also becomes "0": "   " gives "0", and " 12
    // " gives "12".
    const QString text = value.trimmed();
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString PrpOnSaveStr9(const QString& value)
{
    const QString text = value.trimmed();
    return text.isEmpty() ? QStringLiteral("9") : text;
}

QDate PrpOnSaveDate(const QDate& value)
{
    // Both an invalid QDate and the zero date map to EmptyDate(); any other date passes unchanged.
    return !value.isValid() || value == ZeroDate() ? EmptyDate() : value;
}

QString RecodeRefusalKD(const QString& kd)
{
    // The code is trimmed first, so " 21 " is recognised as "21".
    const QString code = kd.trimmed();
    if (code.isEmpty() || code == QLatin1String("0"))
        return code;
    // "21" is tested before the numeric comparison, because 21 is below 31 and would otherwise
    // give "02". Traces: "10" gives "02", "35" gives "03", and "00" (which is not "0") has toInt 0
    // and gives "02".
    if (code == QLatin1String("21"))
        return QStringLiteral("01");
    return code.toInt() < 31 ? QStringLiteral("02") : QStringLiteral("03"); // toInt gives 0 for what is no number
}

namespace {
using Rule = ExportMapping::Rule;
using Output = ExportMapping::Output;

void Add(std::vector<Output>& to, Rule rule, int table, const QStringList& names)
{
    // Each name serves as both the output field and the source field, so the file and the table
    // must share it.
    for (const QString& name : names)
        to.push_back(Output{name, rule, table, name, {}});
}

void Constant(std::vector<Output>& to, const QString& name, const QString& value)
{
    // A constant has table 0 and an empty source, so the constructor binds no cursor to it and
    // Write uses only the text.
    to.push_back(Output{name, Rule::Constant, 0, {}, value});
}

// Fields of participant n: "AMR_S" → "AMR_S0"; "VD*1" → "VD01" (the digit goes where the star is).
QStringList Named(int n, const QStringList& patterns)
{
    QStringList names;
    for (const QString& pattern : patterns) {
        const QString digit = QString::number(n);
        // For n = 3, "RESRV*2" gives "RESRV32" and "BP_" gives "BP_3".
        names.append(pattern.contains(u'*') ? QString(pattern).replace(u'*', digit) : pattern + digit);
    }
    return names;
}
} // namespace

std::vector<Output> ExportMapping::Outputs(bool refusal)
{
    std::vector<Output> out;
    if (refusal) {
        // In the refusal layout, version "1", every message field comes from table 0.
        Constant(out, QStringLiteral("VERSION"), QStringLiteral("1"));
        Add(out, Rule::Text, 0, {QStringLiteral("ACTION")});
        Add(out, Rule::Number, 0, {QStringLiteral("NUMB_P")});
        Add(out, Rule::ShortDate, 0, {QStringLiteral("DATE_P")});
        Add(out, Rule::Text, 0, {"REGN", "KTU_S", "BIK_S", "NUMBF_S", "BRANCH", "KTU_SS", "BIK_SS", "NUMBF_SS"});
        Constant(out, QStringLiteral("RESRV_S"), QStringLiteral("0"));
        Add(out, Rule::Date, 0, {QStringLiteral("DATA")});
        Add(out, Rule::Amount, 0, {QStringLiteral("SUME"), QStringLiteral("SUM")});
        Add(out, Rule::Text, 0, {QStringLiteral("CURREN")});
        // PRIM and DESCR take their text from the first of the message's two fields.
        out.push_back(Output{QStringLiteral("PRIM"), Rule::Text, 0, QStringLiteral("PRIM_1"), {}});
        out.push_back(Output{QStringLiteral("DESCR"), Rule::Text, 0, QStringLiteral("DESCR_1"), {}});
        Add(out, Rule::Text, 0, {QStringLiteral("PART")});
        Constant(out, QStringLiteral("RESRV_P"), QStringLiteral("0"));
        Constant(out, QStringLiteral("RESRV_PP"), QStringLiteral("0"));
        // The client: participant 0 under names without the digit.
        auto client = [&](const char* name, Rule rule, const QString& source) {
            // Table 1 is participant 0. The output names drop the digit while the sources keep it,
            // for example "TU" from "TU0".
            out.push_back(Output{QString::fromLatin1(name), rule, 1, source, {}});
        };
        client("TU", Rule::Type, QStringLiteral("TU0"));
        client("NAMEU", Rule::Text, QStringLiteral("NAMEU0"));
        client("KODCR", Rule::Text, QStringLiteral("KODCR0"));
        client("KODCN", Rule::Text, QStringLiteral("KODCN0"));
        // These three have empty sources, so no cursor is bound to them. Write composes them from
        // the client's fields through m_Client.
        client("AMR", Rule::Registration, {});
        client("ADRESS", Rule::Location, {});
        client("KD", Rule::RefusalKD, QStringLiteral("KD0"));
        client("SD", Rule::Text, QStringLiteral("SD0"));
        client("RG", Rule::Text, QStringLiteral("RG0"));
        client("ND", Rule::Text, QStringLiteral("ND0"));
        // VD reads "VD02", the field that the full layout's pattern "VD*2" names for participant
        // 0.
        client("VD", Rule::Text, QStringLiteral("VD02"));
        client("GR", Rule::DateRule, QStringLiteral("GR0"));
        client("MK", Rule::MigrationCard, {});
        return out;
    }

    // The full layout is version "3".
    Constant(out, QStringLiteral("VERSION"), QStringLiteral("3"));
    Add(out, Rule::Text, 0, {QStringLiteral("ACTION")});
    Add(out, Rule::Number, 0, {QStringLiteral("NUMB_P")});
    Add(out, Rule::ShortDate, 0, {QStringLiteral("DATE_P")});
    Add(out, Rule::DateRule, 0, {QStringLiteral("DATE_S")});
    Add(out, Rule::Text, 0,
        {"REGN", "ND_KO", "KTU_S", "BIK_S", "NUMBF_S", "BRANCH", "KTU_SS", "BIK_SS", "NUMBF_SS", "TEL", "REFER_R2",
         "TERROR", "VO", "DOP_V"});
    Add(out, Rule::Date, 0, {QStringLiteral("DATA")});
    Add(out, Rule::Amount, 0, {QStringLiteral("SUME"), QStringLiteral("SUM")});
    Add(out, Rule::Text, 0,
        {"CURREN", "METAL", "PRIZ6001", "B_PAYER", "B_RECIP", "PRIM_1", "PRIM_2", "DESCR_1", "DESCR_2", "PART",
         "NUM_PAY_D"});
    Add(out, Rule::DateRule, 0, {QStringLiteral("DATE_PAY_D")});
    Add(out, Rule::Text, 0, {QStringLiteral("CURREN_CON")});
    Add(out, Rule::Amount, 0, {QStringLiteral("SUM_CON")});
    Add(out, Rule::Text, 0, {QStringLiteral("PRIZ_SD")});
    Constant(out, QStringLiteral("RESERV612"), QStringLiteral("0"));

    // Participants 0 to 4 fill tables 1 to 5. Each gets the same field set with its own digit, so
    // the outputs follow participant by participant.
    for (int n = 0; n < 5; ++n) {
        const int table = n + 1;
        Add(out, Rule::Type, table, Named(n, {"TU"}));
        Add(out, Rule::Text, table,
            Named(n, {"PRU",      "NAMEU",    "KODCR", "KODCN",    "AMR_S",    "AMR_R",    "AMR_G",    "AMR_U",
                      "AMR_D",    "AMR_K",    "AMR_O", "ADRESS_S", "ADRESS_R", "ADRESS_G", "ADRESS_U", "ADRESS_D",
                      "ADRESS_K", "ADRESS_O", "KD",    "SD",       "RG",       "ND"}));
        Add(out, Rule::DateRule, table, Named(n, {"GR"}));
        Add(out, Rule::Text, table, Named(n, {"BP_", "VD*1", "VD*2"}));
        Add(out, Rule::DateRule, table, Named(n, {"VD*3"}));
        Add(out, Rule::Text, table, Named(n, {"VD*4", "VD*5"}));
        Add(out, Rule::DateRule, table, Named(n, {"VD*6", "VD*7"}));
        Add(out, Rule::Text, table, Named(n, {"MC_*1"}));
        Add(out, Rule::DateRule, table, Named(n, {"MC_*2", "MC_*3"}));
        Add(out, Rule::Text9, table, Named(n, {"RESRV*2"}));
        // Only participants 0 and 3 carry the bank fields and the constant "RESRV_B02" or
        // "RESRV_B32".
        if (n == 0 || n == 3) {
            Add(out, Rule::Text, table,
                Named(n, {"VP_", "ACC_B", "NAME_B", "KODCN_B", "BIK_B", "ACC_COR_B", "CARD_B", "BIK_IS_B", "NAME_IS_B",
                          "NAME_R", "KODCN_R", "BIK_R"}));
            // Named gives one name for one pattern, so front() is that name.
            Constant(out, Named(n, {"RESRV_B*2"}).front(), QStringLiteral("0"));
        }
    }
    return out;
}

ExportMapping::ExportMapping(DbfFile& file,
                             bool refusal,
                             TableCursor& message,
                             const std::array<TableCursor*, 5>& participants)
    : m_File(file), m_Client(participants[0])
{
    for (const Output& output : Outputs(refusal)) {
        // The cursor stays null and the source stays -1 for outputs without a source name
        // (constants and the composed refusal fields).
        Resolved resolved{file.RequireField(output.name), output.rule, nullptr, -1, output.constant};
        if (!output.source.isEmpty()) {
            // Table 0 picks the message cursor; tables 1 to 5 pick participants[table - 1].
            resolved.cursor = output.table == 0 ? &message : participants[static_cast<size_t>(output.table - 1)];
            resolved.source = resolved.cursor->Def().FieldIndex(output.source);
            // A source that the table dictionary lacks means the mapping and the dictionary
            // disagree, so it throws logic_error rather than a DbfError.
            if (resolved.source < 0)
                throw std::logic_error("export source field missing from the table dictionary");
            if (output.rule == Rule::Type) {
                // "TU3" → "RESRV32": the participant's digit ends the type's name.
                resolved.form = resolved.cursor->Def().FieldIndex(QStringLiteral("RESRV") + output.source.right(1)
                                                                  + QStringLiteral("2"));
                if (resolved.form < 0)
                    throw std::logic_error("export source field missing from the table dictionary");
            }
        }
        m_Outputs.push_back(std::move(resolved));
    }
}

QString ExportMapping::RefusalAddress(bool location) const
{
    TableCursor& client = *m_Client;
    // Each part is read from participant 0's current record when the address is composed.
    auto part = [&](const char* name) { return client.Field(QString::fromLatin1(name)).AsString(); };
    TAddress address(0, location);
    // The location address takes the KODCN0 code with the ADRESS_*0 parts. The registration
    // address takes KODCR0 with the AMR_*0 parts.
    if (location) {
        address.SetData(AddressData{part("KODCN0"), part("ADRESS_S0"), part("ADRESS_R0"), part("ADRESS_G0"),
                                    part("ADRESS_U0"), part("ADRESS_D0"), part("ADRESS_K0"), part("ADRESS_O0")});
    } else {
        address.SetData(AddressData{part("KODCR0"), part("AMR_S0"), part("AMR_R0"), part("AMR_G0"), part("AMR_U0"),
                                    part("AMR_D0"), part("AMR_K0"), part("AMR_O0")});
    }
    // As the client's page shows it: an organisation (the first entry of the refusal's type list) has an office.
    if (client.Field(QStringLiteral("TU0")).AsInteger() == 1)
        address.SetApartmentCaption(QStringLiteral("оф."));
    // An empty composed address becomes "0".
    return PrpOnSaveStr(address.ComposeAddress());
}

QString ExportMapping::RefusalCard() const
{
    TableCursor& client = *m_Client;
    TMCardDlg card;
    card.SetRefusal(true);
    card.SetData(MigrationCardData{client.Field(QStringLiteral("MC_01")).AsString(),
                                   client.Field(QStringLiteral("MC_02")).AsDate(),
                                   client.Field(QStringLiteral("MC_03")).AsDate()});
    // The summary goes through the text rule, so an empty card gives "0".
    return PrpOnSaveStr(card.MigrationCardSummary());
}

void ExportMapping::Write(qint64 number) const
{
    for (const Resolved& output : m_Outputs) {
        const int field = output.field;
        // The FieldRef is built only when the lambda is called. Constant, Number, Registration,
        // Location and MigrationCard never call it, so a null cursor is never dereferenced.
        auto source = [&] { return FieldRef(*output.cursor, output.source); };
        switch (output.rule) {
        case Rule::Text:
            m_File.SetString(field, PrpOnSaveStr(source().AsString()));
            break;
        case Rule::Text9:
            m_File.SetString(field, PrpOnSaveStr9(source().AsString()));
            break;
        case Rule::DateRule:
            m_File.SetDate(field, PrpOnSaveDate(source().AsDate()));
            break;
        // Unlike DateRule, this rule applies no replacement to a zero date.
        case Rule::Date: {
            const QDate date = source().AsDate();
            // The writer leaves a zero date blank; this field carries it as it is.
            if (date == ZeroDate())
                m_File.SetString(field, QStringLiteral("18991230"));
            else
                m_File.SetDate(field, date);
            break;
        }
        case Rule::ShortDate: {
            const QDate date = source().AsDate();
            // A zero date gives empty text, which PrpOnSaveStr turns into "0"; any other date is
            // written as its short text.
            m_File.SetString(field, PrpOnSaveStr(date == ZeroDate() ? QString() : ShortDateText(date)));
            break;
        }
        case Rule::Amount:
            m_File.SetFloat(field, source().AsCurrency());
            break;
        case Rule::Integer:
            m_File.SetInteger(field, source().AsInteger());
            break;
        case Rule::Type: {
            // Only a 4 needs its organisational form to be read.
            const qint64 stored = source().AsInteger();
            // Any stored value other than 4 is written unchanged. A 4 is combined with the text of
            // the RESRVn2 field that the constructor resolved into output.form.
            m_File.SetInteger(field, stored == 4 ? MessageLists::StoredTypeCode(
                                         stored, FieldRef(*output.cursor, output.form).AsString())
                                                 : stored);
            break;
        }
        case Rule::Number:
            // NUMB_P gets the caller's number. Its source field is resolved but not read.
            m_File.SetInteger(field, number);
            break;
        case Rule::Constant:
            m_File.SetString(field, output.constant);
            break;
        case Rule::RefusalKD:
            // The recoded kind then takes the text rule, so an empty kind is written as "0".
            m_File.SetString(field, PrpOnSaveStr(RecodeRefusalKD(source().AsString())));
            break;
        case Rule::Registration:
            // false composes the registration address and true the location address.
            m_File.SetString(field, RefusalAddress(false));
            break;
        case Rule::Location:
            m_File.SetString(field, RefusalAddress(true));
            break;
        case Rule::MigrationCard:
            m_File.SetString(field, RefusalCard());
            break;
        }
    }
}
