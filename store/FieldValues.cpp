// The values of a cursor's fields: typing and normalising what callers set, binding and reading the store's columns.
#include "store/TableCursor.h"

#include "common/Dates.h"
#include "store/KeyedStore.h"
#include "store/StoreError.h"

#include <cmath>
#include <limits>

namespace {
// Empty text is the zero date; ISO, "dd.MM.yyyy" and "dd.MM.yy" are read; anything else gives an invalid date.
QDate DateFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return ZeroDate();
    QDate date = QDate::fromString(trimmed, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
    // An eight-character text such as "05.03.24" goes to ParseDate, and counts only when the
    // result is not the zero date, so an unreadable text stays invalid.
    if (!date.isValid() && trimmed.size() == 8 && ParseDate(trimmed) != ZeroDate())
        date = ParseDate(trimmed);
    return date;
}
} // namespace

const QString& FieldRef::Name() const
{
    return m_Cursor->FieldAt(m_Index).name;
}

FieldType FieldRef::Type() const
{
    return m_Cursor->FieldAt(m_Index).type;
}

int FieldRef::Size() const
{
    return m_Cursor->FieldAt(m_Index).width;
}

QVariant FieldRef::AsVariant() const
{
    // The stored value as it is, already normalised by SetValue.
    return m_Cursor->m_Values[static_cast<size_t>(m_Index)];
}

QString FieldRef::AsString() const
{
    const QVariant& value = m_Cursor->m_Values[static_cast<size_t>(m_Index)];
    switch (Type()) {
    case FieldType::Text:
        return value.toString();
    case FieldType::Int16:
    case FieldType::Int32:
        return QString::number(value.toLongLong());
    case FieldType::Float:
    case FieldType::Currency:
        // Fifteen significant digits, so 0.1 prints as "0.1" and not with binary noise.
        return QString::number(value.toDouble(), 'g', 15);
    case FieldType::Date: {
        const QDate date = value.toDate();
        // The zero date prints as empty text, which DateFromText reads back as the zero date.
        return date == ZeroDate() ? QString() : date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    }
    return {};
}

qint64 FieldRef::AsInteger() const
{
    const QVariant& value = m_Cursor->m_Values[static_cast<size_t>(m_Index)];
    switch (Type()) {
    case FieldType::Text:
        // Text that is not a whole number gives 0.
        return value.toString().trimmed().toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
        // llround rounds halves away from zero: 2.5 gives 3, -2.5 gives -3.
        return static_cast<qint64>(std::llround(value.toDouble()));
    case FieldType::Date:
        // Days since the zero date, so the zero date gives 0; AsDate turns such counts back into
        // dates.
        return value.toDate().toJulianDay() - ZeroDate().toJulianDay();
    default:
        return value.toLongLong();
    }
}

double FieldRef::AsFloat() const
{
    const QVariant& value = m_Cursor->m_Values[static_cast<size_t>(m_Index)];
    if (Type() == FieldType::Text)
        return value.toString().trimmed().replace(u',', u'.').toDouble();
    if (Type() == FieldType::Date)
        return static_cast<double>(AsInteger());
    return value.toDouble();
}

double FieldRef::AsCurrency() const
{
    // Rounds to four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
    return std::round(AsFloat() * 10000.0) / 10000.0;
}

QDate FieldRef::AsDate() const
{
    const QVariant& value = m_Cursor->m_Values[static_cast<size_t>(m_Index)];
    if (Type() == FieldType::Date)
        return value.toDate();
    if (Type() == FieldType::Text) {
        const QDate date = DateFromText(value.toString());
        // Unreadable text reads as the zero date rather than an invalid one.
        return date.isValid() ? date : ZeroDate();
    }
    return ZeroDate().addDays(AsInteger());
}

void FieldRef::SetAsVariant(const QVariant& value)
{
    m_Cursor->SetValue(m_Index, value);
}

void FieldRef::SetAsString(const QString& value)
{
    m_Cursor->SetValue(m_Index, value);
}

void FieldRef::SetAsInteger(qint64 value)
{
    m_Cursor->SetValue(m_Index, value);
}

void FieldRef::SetAsFloat(double value)
{
    m_Cursor->SetValue(m_Index, value);
}

void FieldRef::SetAsCurrency(double value)
{
    // The same four-decimal rounding as AsCurrency, done before Normalize stores the value.
    m_Cursor->SetValue(m_Index, std::round(value * 10000.0) / 10000.0);
}

void FieldRef::SetAsDate(const QDate& value)
{
    // An invalid date is stored as the zero date, never as an invalid QDate.
    m_Cursor->SetValue(m_Index, value.isValid() ? value : ZeroDate());
}

void FieldRef::Clear()
{
    // Goes through SetValue, so clearing also needs the cursor to be editing.
    m_Cursor->SetValue(m_Index, m_Cursor->EmptyValue(m_Index));
}

QVariant TableCursor::EmptyValue(int index) const
{
    switch (FieldAt(index).type) {
    case FieldType::Text:
        return QString();
    case FieldType::Int16:
    case FieldType::Int32:
        return qint64(0);
    case FieldType::Float:
    case FieldType::Currency:
        return 0.0;
    case FieldType::Date:
        return ZeroDate();
    }
    return {};
}

// Converts a value to the field's type, or throws when it does not fit.
QVariant TableCursor::Normalize(int index, const QVariant& value) const
{
    const FieldDef& field = FieldAt(index);
    auto fail = [&] {
        return StoreError(
            QStringLiteral("Значение \"%1\" не подходит для поля \"%2\".").arg(value.toString(), field.name));
    };
    // A null or invalid value becomes the field type's empty value.
    if (!value.isValid() || value.isNull())
        return EmptyValue(index);
    const bool isText = value.typeId() == QMetaType::QString;
    if (isText && field.type == FieldType::Text) {
        // Most values are texts that fit their field as they are: kept without a copy.
        const auto& text = *static_cast<const QString*>(value.constData());
        // Text longer than the width or ending in a space falls through to truncation and trimming
        // below.
        if ((field.width <= 0 || text.size() <= field.width) && (text.isEmpty() || text.back() != u' '))
            return value;
    }
    switch (field.type) {
    case FieldType::Text: {
        // A date given to a text field takes the same dd.MM.yyyy form as AsString prints.
        QString text = value.typeId() == QMetaType::QDate ? value.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                                          : value.toString();
        if (field.width > 0 && text.size() > field.width)
            text.truncate(field.width);
        // Trailing spaces go after truncation: "abc  def" in a width of 5 becomes "abc  ", then
        // "abc".
        while (!text.isEmpty() && text.back() == u' ')
            text.chop(1);
        return text;
    }
    case FieldType::Int16:
    case FieldType::Int32: {
        qint64 number = 0;
        if (isText) {
            const QString text = value.toString().trimmed();
            // Empty text counts as 0, not as a failure.
            bool ok = text.isEmpty();
            if (!ok)
                number = text.toLongLong(&ok);
            if (!ok)
                throw fail();
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            // Above 9.0e18 llround could pass the qint64 range, which ends near 9.22e18.
            if (!std::isfinite(d) || std::abs(d) > 9.0e18)
                throw fail();
            number = std::llround(d);
        } else {
            bool ok = false;
            number = value.toLongLong(&ok);
            if (!ok)
                throw fail();
        }
        const qint64 limit =
            field.type == FieldType::Int16 ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
        // For Int16 the range is -32768 to 32767, so 40000 throws.
        if (number > limit || number < -limit - 1)
            throw StoreError(
                QStringLiteral("Значение %1 вне допустимого диапазона поля \"%2\".").arg(number).arg(field.name));
        return number;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        double number = 0;
        bool ok = true;
        if (isText) {
            const QString text = value.toString().trimmed().replace(u',', u'.');
            if (!text.isEmpty())
                number = text.toDouble(&ok);
        } else {
            number = value.toDouble(&ok);
        }
        // NaN and infinity are refused whether they came as text or as a number.
        if (!ok || !std::isfinite(number))
            throw fail();
        return number;
    }
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? value.toDate() : ZeroDate();
        // Only the date part of a QDateTime is kept.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        if (isText) {
            const QDate date = DateFromText(value.toString());
            if (!date.isValid())
                throw fail();
            return date;
        }
        // Numbers and other types are refused for a date field.
        throw fail();
    }
    }
    return value;
}

bool TableCursor::ReadsBackAsWritten(int index, const QVariant& value) const
{
    // Tells whether the store gives back exactly this value after writing it; ReadsBackAsHeld asks
    // this of every field.
    switch (FieldAt(index).type) {
    case FieldType::Text: {
        // Stored as UTF-8, which has no form for a lone surrogate.
        const auto* text = static_cast<const QString*>(value.constData());
        return value.typeId() == QMetaType::QString && text->isValidUtf16();
    }
    case FieldType::Float:
    case FieldType::Currency: {
        // SQLite keeps a whole REAL as an integer, which reads back without the sign of a zero.
        const double number = value.toDouble();
        // -0.0 reads back as 0.0, so only that value is refused; 0.0 itself passes.
        return !(number == 0.0 && std::signbit(number));
    }
    case FieldType::Date: {
        // The store's text holds four-digit years.
        const int year = value.toDate().year();
        // Years 1 to 9999 fit four digits; the year 10000 does not.
        return year >= 1 && year <= 9999;
    }
    case FieldType::Int16:
    case FieldType::Int32:
        return true;
    }
    return false;
}

bool TableCursor::ReadsBackAsHeld() const
{
    // Stops at the first field whose value would change on a round trip through the store.
    for (int i = 0; i < FieldCount(); ++i) {
        if (!ReadsBackAsWritten(i, m_Values[static_cast<size_t>(i)]))
            return false;
    }
    return true;
}

void TableCursor::SetValue(int index, const QVariant& value)
{
    RequireEditing();
    // Normalize throws before the assignment, so a refused value leaves the field as it was.
    m_Values[static_cast<size_t>(index)] = Normalize(index, value);
}

void TableCursor::BindTyped(Statement& statement, int position, int fieldIndex, const QVariant& value) const
{
    switch (FieldAt(fieldIndex).type) {
    case FieldType::Text:
        statement.BindText(position, value.toString());
        break;
    case FieldType::Int16:
    case FieldType::Int32:
        // Both integer widths are bound as 64-bit, after Normalize has kept them within range.
        statement.BindInt(position, value.toLongLong());
        break;
    case FieldType::Float:
    case FieldType::Currency:
        statement.BindDouble(position, value.toDouble());
        break;
    case FieldType::Date:
        // Dates are written as text through DateToStoreText and read back by DateFromStoreText in
        // ReadColumn.
        statement.BindText(position, DateToStoreText(value.toDate()));
        break;
    }
}

void TableCursor::ReadColumn(const Statement& statement, int column, int fieldIndex, QVariant& value) const
{
    switch (FieldAt(fieldIndex).type) {
    case FieldType::Text:
        value = statement.ColumnText(column);
        break;
    case FieldType::Int16:
    case FieldType::Int32:
        value = statement.ColumnInt(column);
        break;
    case FieldType::Float:
    case FieldType::Currency:
        value = statement.ColumnDouble(column);
        break;
    case FieldType::Date:
        value = DateFromStoreText(statement.ColumnText(column));
        break;
    }
}
