/*
 * Builds the values of the register and statistics reports from the message table and the payer's
 * and recipient's tables. RegisterReportValues first settles, once per field of the register data
 * set, whether it comes from the message, the payer, the recipient or a fixed text, then fills one
 * "ROWS" section per message found, adds the bank's BIK where the editor left it empty and the
 * label sections, and totals SUME. StatisticsReportValues counts messages per VO and takes the
 * DATE_P of the first and last message found. Both read the settings file and read the store under
 * one snapshot; an id not found is passed over.
 */
#include "reports/RegisterReport.h"

#include "common/Dates.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "common/Text.h"
#include "store/MessageTables.h"
#include "store/ReadSnapshot.h"
#include "store/TableCursor.h"

#include <QLocale>
#include <array>
#include <optional>

namespace {
// The kind decides how FieldText formats a message field.
enum class Kind { Text, Integer, Date, Float };
struct DataField
{
    const char* name;
    Kind kind;
    int size; // texts: the width the value is cut to
};

// The register data set as the templates know it: names, kinds and the widths of texts.
const std::vector<DataField>& RegisterFields()
{
    // The order of this list is the order of the columns and of RegisterFieldNames; size is 0 for
    // every kind but Text.
    static const std::vector<DataField> fields = {
        {"NUMB_P", Kind::Integer, 0},
        {"STATUS", Kind::Integer, 0},
        {"VERSION", Kind::Text, 1},
        {"ACTION", Kind::Text, 1},
        {"DATE_P", Kind::Date, 0},
        {"REFER_R", Kind::Text, 3},
        {"NUMB_R", Kind::Integer, 0},
        {"DATE_R", Kind::Date, 0},
        {"REGN", Kind::Text, 4},
        {"KTU_S", Kind::Text, 2},
        {"BIK_S", Kind::Text, 9},
        {"NUMBF_S", Kind::Text, 4},
        {"RESRV_S", Kind::Text, 16},
        {"BRANCH", Kind::Text, 1},
        {"KTU_SS", Kind::Text, 2},
        {"BIK_SS", Kind::Text, 9},
        {"NUMBF_SS", Kind::Text, 4},
        {"RESRV_SS", Kind::Text, 16},
        {"TERROR", Kind::Text, 1},
        {"VO", Kind::Text, 4},
        {"DOP_V", Kind::Text, 32},
        {"DATA", Kind::Date, 0},
        {"SUME", Kind::Float, 0},
        {"SUM", Kind::Float, 0},
        {"CURREN", Kind::Text, 3},
        {"METAL", Kind::Text, 3},
        {"PRIZ6001", Kind::Text, 32},
        {"B_PAYER", Kind::Text, 1},
        {"B_RECIP", Kind::Text, 1},
        {"PART", Kind::Text, 1},
        {"DESCR", Kind::Text, 254},
        {"RESRV_P", Kind::Text, 16},
        {"RESRV_PP", Kind::Text, 8},
        {"IDU0", Kind::Integer, 0},
        {"IDU1", Kind::Integer, 0},
        {"IDU2", Kind::Integer, 0},
        {"IDU3", Kind::Integer, 0},
        {"IDU4", Kind::Integer, 0},
        {"NUMFILE", Kind::Integer, 0},
        {"ID", Kind::Integer, 0},
        {"NAMEU0", Kind::Text, 254},
        {"NAMEU3", Kind::Text, 254},
        {"ACC_B0", Kind::Text, 32},
        {"ACC_B3", Kind::Text, 32},
        {"BIK_B0", Kind::Text, 13},
        {"BIK_B3", Kind::Text, 13},
        {"FIOBoss", Kind::Text, 100},
        {"DolBoss", Kind::Text, 100},
        {"DepBoss", Kind::Text, 100},
        {"FIOWorker", Kind::Text, 100},
        {"DolWorker", Kind::Text, 100},
        {"DepWorker", Kind::Text, 20},
        {"TotalRecords", Kind::Integer, 0},
        {"RESERV", Kind::Text, 254},
        {"PRIM_1", Kind::Text, 255},
        {"PRIM_2", Kind::Text, 255},
        {"DATE_S", Kind::Date, 0},
    };
    return fields;
}

// The participant fields each row takes from the payer's and the recipient's record.
constexpr std::array<const char*, 3> kParticipantFields{"NAMEU", "ACC_B", "BIK_B"};

// As the message form prints dates: blank for an invalid date or ZeroDate().
QString DateText(const QDate& date)
{
    return date.isValid() && date != ZeroDate() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Two decimals with the Russian locale's comma and group separator, so 1234.5 prints as 1 234,50
// with that separator between thousands.
QString AmountText(double value)
{
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.toString(value, 'f', 2);
}

// Dates, amounts and integers are formatted whatever size says; only texts are cut, VERSION to 1
// character, DESCR to 254.
QString FieldText(const FieldRef& field, Kind kind, int size)
{
    switch (kind) {
    case Kind::Date:
        return DateText(field.AsDate());
    case Kind::Float:
        return AmountText(field.AsFloat());
    case Kind::Integer:
        return QString::number(field.AsInteger());
    case Kind::Text:
        break;
    }
    return field.AsString().left(size);
}

// The settings texts of the register with the register's own defaults.
struct Signatures
{
    // In the order of kSignatureNames, which the matching in RegisterReportValues relies on.
    QString values[6];
};
Signatures ReadSignatures()
{
    // A key missing from the settings gives its default: both names the surname hint, DolBoss the
    // post hint, the others empty.
    const IniFile ini(SettingsFilePath());
    const QString prop = QStringLiteral("Prop");
    const QString noName = QStringLiteral("Укажите в настройках фамилию");
    return {{ini.ReadString(prop, QStringLiteral("FIOBoss"), noName),
             ini.ReadString(prop, QStringLiteral("DolBoss"), QStringLiteral("Укажите в настройках должность")),
             ini.ReadString(prop, QStringLiteral("DepBoss"), QString()),
             ini.ReadString(prop, QStringLiteral("FIOWorker"), noName),
             ini.ReadString(prop, QStringLiteral("DolWorker"), QString()),
             ini.ReadString(prop, QStringLiteral("DepWorker"), QString())}};
}
// Same order as Signatures::values.
const char* const kSignatureNames[6] = {"FIOBoss", "DolBoss", "DepBoss", "FIOWorker", "DolWorker", "DepWorker"};
} // namespace

QStringList RegisterFieldNames()
{
    // The names as RegisterFields spells them, not upper-cased, such as "FIOBoss".
    QStringList names;
    for (const DataField& field : RegisterFields())
        names.append(QString::fromLatin1(field.name));
    return names;
}

ReportValues RegisterReportValues(KeyedStore& store,
                                  const QList<qint64>& ids,
                                  const QString& messageTable,
                                  const QSet<QString>* read)
{
    // With no set of read names every column is kept.
    const auto reads = [read](const QString& name) { return !read || read->contains(name); };
    ReportValues page;
    const Signatures signatures = ReadSignatures();
    const IniFile ini(SettingsFilePath());
    // NAMEBANK is set on the page, not on the rows.
    page.Set(QStringLiteral("NAMEBANK"), ini.ReadString(QStringLiteral("Prop"), QStringLiteral("NameKO"), QString()));

    // Three look-ups per message: under one read lock, not one each.
    const ReadSnapshot snapshot(store);
    TableCursor messages(store, messageTable, true);
    // Cursors on the payer's table (0) and the recipient's (3), in the order Source::Payer and
    // Source::Recipient index below.
    std::array<std::unique_ptr<TableCursor>, 2> sides{std::make_unique<TableCursor>(store, ParticipantTable(0), true),
                                                      std::make_unique<TableCursor>(store, ParticipantTable(3), true)};

    // Where each field of a row comes from, worked out once: a register of thousands of messages repeats it.
    enum class Source { Message, Payer, Recipient, Fixed };
    struct Column
    {
        QString name;
        Kind kind;
        int size;
        Source source;
        QString value;                 // Fixed: the same in every row; empty for a field nothing fills
        std::optional<FieldRef> field; // where Source names a table
    };
    std::vector<Column> columns;
    for (const DataField& field : RegisterFields()) {
        // The name is upper-cased, so "FIOBoss" becomes "FIOBOSS", and every comparison below is
        // against upper case.
        Column column{QString::fromLatin1(field.name).toUpper(), field.kind, field.size, Source::Fixed, {}, {}};
        // A signature field takes its settings text cut to its width, so DepWorker keeps at most
        // 20 characters.
        for (int i = 0; i < 6; ++i) {
            if (column.name == QLatin1String(kSignatureNames[i]).toString().toUpper())
                column.value = signatures.values[i].left(field.size);
        }
        // TOTALRECORDS counts every id, including ones not found below.
        if (column.name == QLatin1String("TOTALRECORDS"))
            column.value = QString::number(ids.size());
        // NAMEU0, ACC_B0 and BIK_B0 read the payer's record; the same names ending in 3 read the
        // recipient's.
        for (const char* prefix : kParticipantFields) {
            if (column.name == QString::fromLatin1(prefix) + u'0')
                column.source = Source::Payer;
            else if (column.name == QString::fromLatin1(prefix) + u'3')
                column.source = Source::Recipient;
        }
        // A field with no fixed text, including a signature whose setting is empty, reads the
        // message table when it has a field of that name; otherwise it stays fixed and empty.
        if (column.source == Source::Fixed && column.value.isEmpty() && messages.HasField(column.name))
            column.source = Source::Message;
        // The field is looked up once here and read for every row below.
        if (column.source == Source::Message)
            column.field = messages.Field(column.name);
        else if (column.source != Source::Fixed)
            column.field = sides[column.source == Source::Payer ? 0 : 1]->Field(column.name);
        // Fixed texts are set on the page as well, so the template can read them outside the rows.
        if (column.source == Source::Fixed && !column.value.isEmpty())
            page.Set(column.name, column.value);
        // Columns the template does not read are dropped only after their page value is set.
        if (reads(column.name))
            columns.push_back(std::move(column));
    }

    const QString idu0 = QStringLiteral("IDU0");
    const QString idu3 = QStringLiteral("IDU3");
    const QString sume = QStringLiteral("SUME");
    const QString rows = QStringLiteral("ROWS");
    const QString ownBik = ini.ReadString(QStringLiteral("Prop"), QStringLiteral("BIC"), QString());
    const QString branch = QStringLiteral("BRANCH");
    const QString branchBik = QStringLiteral("BIK_SS");
    struct Side
    {
        QString client; // B_PAYER or B_RECIP
        QString type;
        QString account;
        QString bik;
    };
    const std::array<Side, 2> sideFields{
        Side{QStringLiteral("B_PAYER"), QStringLiteral("TU0"), QStringLiteral("ACC_B0"), QStringLiteral("BIK_B0")},
        Side{QStringLiteral("B_RECIP"), QStringLiteral("TU3"), QStringLiteral("ACC_B3"), QStringLiteral("BIK_B3")}};
    double total = 0;
    for (const qint64 id : ids) {
        // An id not found adds no row and nothing to the total.
        if (!messages.GotoBookmark(id))
            continue;
        // A participant record that cannot be found leaves its fields empty.
        const qint64 payerId = messages.Field(idu0).AsInteger();
        const qint64 recipientId = messages.Field(idu3).AsInteger();
        // An id of 0 means no participant and is not looked up; its fields stay empty.
        const bool payer = payerId != 0 && sides[0]->GotoBookmark(payerId);
        const bool recipient = recipientId != 0 && sides[1]->GotoBookmark(recipientId);
        ReportValues& row = page.AddSection(rows);
        row.Reserve(static_cast<qsizetype>(columns.size()));
        for (const Column& column : columns) {
            switch (column.source) {
            case Source::Message:
                row.Set(column.name, FieldText(*column.field, column.kind, column.size));
                break;
            case Source::Payer:
                // Participant texts are cut to their width whatever their kind.
                row.Set(column.name, payer ? column.field->AsString().left(column.size) : QString());
                break;
            case Source::Recipient:
                row.Set(column.name, recipient ? column.field->AsString().left(column.size) : QString());
                break;
            case Source::Fixed:
                row.Set(column.name, column.value);
                break;
            }
        }
        // Indexed as sideFields and sides: 0 the payer, 1 the recipient.
        const std::array<bool, 2> found{payer, recipient};
        for (size_t i = 0; i < sideFields.size(); ++i) {
            const Side& side = sideFields[i];
            // The bank's own clients are served by the bank itself: the editor leaves their bank's BIK empty, so
            // the row names the bank as the printed message form does (the reporting branch's when it reports for
            // a branch).
            if (reads(side.bik) && found[i] && ZeroToEmpty(row.Value(side.bik)).isEmpty()
                && sides[i]->Field(side.type).AsInteger() != 0
                && messages.Field(side.client).AsString() != QLatin1String("0")) {
                // A nonempty BRANCH gives the message's BIK_SS; otherwise the BIC from the
                // settings.
                const bool ofBranch = !ZeroToEmpty(messages.Field(branch).AsString()).isEmpty();
                row.Set(side.bik, ofBranch ? messages.Field(branchBik).AsString() : ownBik);
            }
            // The template shows a label only with its value, through the section of the value's name.
            for (const QString& name : {side.account, side.bik}) {
                // An account or BIK left empty gets no section, so its label stays hidden.
                if (reads(name) && !ZeroToEmpty(row.Value(name)).isEmpty())
                    row.ShowSection(name);
            }
        }
        total += messages.Field(sume).AsFloat();
    }
    // TOTALSUME is formatted as the amounts of the rows are.
    page.Set(QStringLiteral("TOTALSUME"), AmountText(total));
    return page;
}

ReportValues StatisticsReportValues(KeyedStore& store, const QList<qint64>& ids, const QString& messageTable)
{
    ReportValues page;
    const ReadSnapshot snapshot(store);
    TableCursor messages(store, messageTable, true);
    QStringList kinds;
    QList<int> counts;
    // Both stay ZeroDate() when no message is found.
    QDate begin = ZeroDate();
    QDate end = ZeroDate();
    bool first = true;
    for (const qint64 id : ids) {
        if (!messages.GotoBookmark(id))
            continue;
        const QString vo = messages.Field(QStringLiteral("VO")).AsString();
        // Kinds keep the order they first appear in, so VO values A, B, A give the rows A with 2
        // and B with 1.
        const qsizetype at = kinds.indexOf(vo);
        if (at < 0) {
            kinds.append(vo);
            counts.append(1);
        } else {
            ++counts[at];
        }
        const QDate date = messages.Field(QStringLiteral("DATE_P")).AsDate();
        // The dates of the first and last message in the order of `ids`, not the earliest and
        // latest.
        if (first)
            begin = date;
        end = date;
        first = false;
    }
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        ReportValues& row = page.AddSection(QStringLiteral("ROWS"));
        row.Set(QStringLiteral("VO"), kinds[i]);
        row.Set(QStringLiteral("Count"), counts[i]);
    }
    const IniFile ini(SettingsFilePath());
    const QString prop = QStringLiteral("Prop");
    // Formatted directly, without DateText, so a zero date is not blanked here.
    page.Set(QStringLiteral("BEGINDATE"), begin.toString(QStringLiteral("dd.MM.yyyy")));
    page.Set(QStringLiteral("ENDDATE"), end.toString(QStringLiteral("dd.MM.yyyy")));
    page.Set(QStringLiteral("FIOWORKER"), ini.ReadString(prop, QStringLiteral("FIOWorker"), QString()));
    // TOTALOPERS counts every id, found or not.
    page.Set(QStringLiteral("TOTALOPERS"), ids.size());
    page.Set(QStringLiteral("NAMEBANK"), ini.ReadString(prop, QStringLiteral("NameKO"), QString()));
    return page;
}
