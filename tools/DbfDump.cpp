/*
 * Turns an open DbfFile into JSON or CSV text on a stream, and supplies the JSON string quoting
 * that the other commands use. Both dumps walk the file with First, Eof and Next, so the file's
 * cursor is left at Eof. Every value goes through PlainValue, which maps the QVariant's type to
 * text. In JSON, strings and dates are quoted, blank fields become null, and numbers and logicals
 * are written bare.
 */
#include "tools/DbfDump.h"

#include "exchange/dbf/DbfFile.h"

#include <QStringList>
#include <QTextStream>
#include <charconv>

namespace {
QString Hex(unsigned char byte)
{
    // The byte as two lowercase hex digits after 0x: 3 gives 0x03 and 131 gives 0x83.
    return QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0'));
}

// The shortest text that reads back as the same double.
QString Number(double value)
{
    char text[64];
    // to_chars with no format gives the shortest form that reads back exactly, for example 0.1
    // gives "0.1"; 64 characters are more than any double needs.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, result.ptr - text);
}

// A value as plain text; `null` for a blank number, date or logical field.
QString PlainValue(const QVariant& value, const QString& null)
{
    // A blank field arrives as an invalid QVariant; the JSON dump passes "null" here, while the
    // CSV dump passes an empty text so the cell stays empty.
    if (!value.isValid())
        return null;
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return Number(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}

QString CsvCell(const QString& text)
{
    // Only cells containing a comma, a quote, CR or LF are quoted, with inner quotes doubled: a"b
    // becomes "a""b".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}
} // namespace

QString JsonStringArray(const QStringList& texts)
{
    QString array(u'[');
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i)
            array += QLatin1String(", ");
        array += JsonString(texts[i]);
    }
    return array + u']';
}

QString JsonString(const QString& text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(u'"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            quoted.append(QLatin1String("\\\""));
            break;
        case u'\\':
            quoted.append(QLatin1String("\\\\"));
            break;
        case u'\n':
            quoted.append(QLatin1String("\\n"));
            break;
        case u'\r':
            quoted.append(QLatin1String("\\r"));
            break;
        case u'\t':
            quoted.append(QLatin1String("\\t"));
            break;
        default:
            if (c.unicode() < 0x20)
                quoted.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                quoted.append(c);
        }
    }
    quoted.append(u'"');
    return quoted;
}

void DumpDbfJson(DbfFile& file, QTextStream& out)
{
    out << "{\"version\": \"" << Hex(file.Version()) << "\", \"language_driver\": \"" << Hex(file.LanguageDriver())
        << "\", \"codepage\": " << file.CodePage() << ", \"fields\": [";
    for (int i = 0; i < file.FieldCount(); ++i) {
        const DbfField& field = file.Fields()[static_cast<size_t>(i)];
        out << (i ? ", " : "") << "{\"name\": " << JsonString(field.name) << ", \"type\": \"" << QLatin1Char(field.type)
            << "\", \"length\": " << field.length << ", \"decimals\": " << field.decimals << '}';
    }
    out << "], \"records\": [";
    bool firstRecord = true;
    for (file.First(); !file.Eof(); file.Next()) {
        // Each record starts on its own line; with no records the closing bracket follows
        // directly, giving "records": []}.
        out << (firstRecord ? "\n[" : ",\n[");
        firstRecord = false;
        for (int i = 0; i < file.FieldCount(); ++i) {
            const QVariant value = file.Value(i);
            out << (i ? ", " : "")
                << (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QDate
                        ? JsonString(PlainValue(value, {}))
                        : PlainValue(value, QStringLiteral("null")));
        }
        out << ']';
    }
    out << (firstRecord ? "]}\n" : "\n]}\n");
}

void DumpDbfCsv(DbfFile& file, QTextStream& out)
{
    // The header row holds names only, since CSV carries no field types.
    for (int i = 0; i < file.FieldCount(); ++i)
        out << (i ? "," : "") << CsvCell(file.FieldName(i));
    out << '\n';
    for (file.First(); !file.Eof(); file.Next()) {
        for (int i = 0; i < file.FieldCount(); ++i)
            out << (i ? "," : "") << CsvCell(PlainValue(file.Value(i), {}));
        out << '\n';
    }
}
