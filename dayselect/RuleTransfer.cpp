/*
 * Exports the rules table as JSON text and imports it back. ExportRules builds the text by hand:
 * one object per record in ID order, holding every field but ID, with integers and floats as JSON
 * numbers and everything else as quoted strings. ImportRules parses the document and checks every
 * object and field against the table definition before writing anything. Only then, in one
 * transaction, does it optionally empty the table and append one record per object. A failed check
 * returns its message with nothing imported.
 */
#include "dayselect/RuleTransfer.h"

#include "dayselect/AccountList.h"
#include "dayselect/RuleTable.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <cmath>
#include <limits>

namespace {
const QString kRules = QString::fromLatin1(kRulesTable);

QString Quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(u'"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out.append(QLatin1String("\\\""));
            break;
        case u'\\':
            out.append(QLatin1String("\\\\"));
            break;
        case u'\n':
            out.append(QLatin1String("\\n"));
            break;
        case u'\r':
            out.append(QLatin1String("\\r"));
            break;
        case u'\t':
            out.append(QLatin1String("\\t"));
            break;
        default:
            if (c.unicode() < 0x20)
                out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(u'"');
    return out;
}

// Where an account list goes wrong, item by item, so that a faulty item behind one that takes every account is
// found too: the position (from 1) as MatchAccount gives it for the whole list, or 0.
int FaultyItemPosition(const QString& list)
{
    static const QString kAnyAccount = QStringLiteral("99999999999999999999");
    if (list.isEmpty())
        return 0;
    qsizetype start = 0;
    // Each comma-separated item is matched on its own, and the item's start is added to the
    // position MatchAccount gives within it. For example, in "123,4x", if MatchAccount gives 2 for
    // the item "4x", the result is 4 + 2 = 6. Since the loop runs while start <= size, a list
    // ending in a comma also checks an empty last item.
    while (start <= list.size()) {
        qsizetype end = list.indexOf(u',', start);
        if (end < 0)
            end = list.size();
        const int position = MatchAccount(QStringView(list).sliced(start, end - start), kAnyAccount);
        if (position > 0)
            return static_cast<int>(start) + position;
        start = end + 1;
    }
    return 0;
}

QString RuleName(int place, const QJsonObject& rule)
{
    // Names a rule in messages by its place in the array, counted from 1, adding its Name when
    // there is one: "Правило 3 («Крупные»)".
    const QString name = rule.value(QStringLiteral("Name")).toString();
    return name.isEmpty() ? QStringLiteral("Правило %1").arg(place)
                          : QStringLiteral("Правило %1 («%2»)").arg(place).arg(name);
}

// The fault of one field's value, or an empty text.
QString FieldFault(const FieldDef& field, const QJsonValue& value)
{
    switch (field.type) {
    case FieldType::Text:
    // Dates are checked as text, against the same width.
    case FieldType::Date:
        if (!value.isString())
            return QStringLiteral("ожидается текст");
        if (field.width > 0 && value.toString().size() > field.width)
            return QStringLiteral("текст длиннее %1 символов").arg(field.width);
        if (field.name == QLatin1String("Debet") || field.name == QLatin1String("Credit")) {
            if (const int position = FaultyItemPosition(value.toString()))
                return QStringLiteral("ошибка в списке счетов в позиции %1").arg(position);
        }
        return {};
    case FieldType::Int16:
    case FieldType::Int32: {
        // The value must be a JSON number, whole, and within the signed maximum of its width by
        // absolute value. For an Int16 field, 3.5 and 40000 both fail.
        const double number = value.toDouble();
        const double limit =
            field.type == FieldType::Int16 ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
        if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > limit)
            return QStringLiteral("ожидается целое число");
        return {};
    }
    case FieldType::Float:
    case FieldType::Currency:
        if (!value.isDouble())
            return QStringLiteral("ожидается число");
        return {};
    }
    return {};
}
} // namespace

QByteArray ExportRules(KeyedStore& store)
{
    TableCursor rules(store, kRules, true);
    rules.SetIndexFieldNames(QStringLiteral("ID"));
    QStringList objects;
    for (rules.First(); !rules.Eof(); rules.Next()) {
        QStringList fields;
        for (int i = 0; i < rules.FieldCount(); ++i) {
            FieldRef field = rules.Field(i);
            // ID is left out, and import skips it too, so imported records get new IDs from the
            // store.
            if (field.Name() == QLatin1String("ID"))
                continue;
            QString value;
            switch (field.Type()) {
            case FieldType::Int16:
            case FieldType::Int32:
                value = QString::number(field.AsInteger());
                break;
            case FieldType::Float:
            case FieldType::Currency:
                // The shortest form that reads back to the same double: 1500 is written as 1500,
                // and 0.1 as 0.1.
                value = QString::number(field.AsFloat(), 'g', QLocale::FloatingPointShortest);
                break;
            default:
                value = Quoted(field.AsString());
            }
            fields << QStringLiteral("    ") + Quoted(field.Name()) + QStringLiteral(": ") + value;
        }
        objects << QStringLiteral("  {\n") + fields.join(QStringLiteral(",\n")) + QStringLiteral("\n  }");
    }
    // An empty table gives a bare "[]" rather than brackets around an empty line.
    if (objects.isEmpty())
        return "[]\n";
    return (QStringLiteral("[\n") + objects.join(QStringLiteral(",\n")) + QStringLiteral("\n]\n")).toUtf8();
}

RuleImportResult ImportRules(KeyedStore& store, const QByteArray& json, bool replace)
{
    RuleImportResult result;
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        result.error = QStringLiteral("Ошибка JSON в позиции %1: %2").arg(parse.offset).arg(parse.errorString());
        return result;
    }
    if (!document.isArray()) {
        result.error = QStringLiteral("Ожидается массив правил.");
        return result;
    }
    const TableDef& def = *FindTable(kRules);
    const QJsonArray array = document.array();
    // In this first pass the first fault ends the import before the store is touched. Keys absent
    // from an object are not required.
    for (qsizetype i = 0; i < array.size(); ++i) {
        const int place = static_cast<int>(i) + 1;
        if (!array[i].isObject()) {
            result.error = QStringLiteral("Правило %1: ожидается объект.").arg(place);
            return result;
        }
        const QJsonObject rule = array[i].toObject();
        for (auto it = rule.begin(); it != rule.end(); ++it) {
            // An ID key is ignored in both passes.
            if (it.key() == QLatin1String("ID"))
                continue;
            const int index = def.FieldIndex(it.key());
            if (index < 0) {
                result.error = QStringLiteral("%1, поле %2: такого поля нет.").arg(RuleName(place, rule), it.key());
                return result;
            }
            const QString fault = FieldFault(def.fields[static_cast<size_t>(index)], it.value());
            if (!fault.isEmpty()) {
                result.error = QStringLiteral("%1, поле %2: %3.").arg(RuleName(place, rule), it.key(), fault);
                return result;
            }
        }
    }

    KeyedStore::Transaction transaction(store);
    TableCursor rules(store, kRules);
    // Emptying the table happens inside the same transaction as the appends, so a replace lands
    // together with the new records.
    if (replace)
        rules.EmptyTable();
    for (const QJsonValue& value : array) {
        const QJsonObject rule = value.toObject();
        rules.Append();
        // Only the keys present in the object are set on the new record.
        for (auto it = rule.begin(); it != rule.end(); ++it) {
            if (it.key() == QLatin1String("ID"))
                continue;
            FieldRef field = rules.Field(it.key());
            switch (field.Type()) {
            case FieldType::Int16:
            case FieldType::Int32:
                // The first pass checked that every integer is whole and within range, so the cast
                // keeps its value.
                field.SetAsInteger(static_cast<qint64>(it.value().toDouble()));
                break;
            case FieldType::Float:
            case FieldType::Currency:
                field.SetAsFloat(it.value().toDouble());
                break;
            default:
                field.SetAsString(it.value().toString());
            }
        }
        rules.Post();
        // The count equals the array's size once the loop ends, since every object was checked
        // above.
        ++result.imported;
    }
    transaction.Commit();
    return result;
}
