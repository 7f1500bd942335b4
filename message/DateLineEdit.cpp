#include "message/DateLineEdit.h"

#include "common/Dates.h"

#include <QValidator>

namespace {
// Once every digit of a date is typed, digits that name no day of the calendar are refused as they are typed:
// "31.02.2026" would otherwise stand in the field while the message holds no date at all.
class DateValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        QString digits;
        for (const QChar c : input) {
            if (c.isDigit())
                digits.append(c);
        }
        if (digits.isEmpty())
            return Acceptable;
        if (digits.size() < 8)
            return Intermediate;
        const QDate date(digits.mid(4, 4).toInt(), digits.mid(2, 2).toInt(), digits.left(2).toInt());
        return date.isValid() ? Acceptable : Invalid;
    }
};
} // namespace

DateLineEdit::DateLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99.99.9999;_"));
    setValidator(new DateValidator(this));
    setMaximumWidth(100);
    connect(this, &QLineEdit::textEdited, this, [this] { emit DateEdited(Date()); });
}

QDate DateLineEdit::Date() const
{
    return ParseDate(text());
}

void DateLineEdit::SetDate(const QDate& date)
{
    if (!date.isValid() || date == ZeroDate())
        clear();
    else
        setText(date.toString(QStringLiteral("dd.MM.yyyy")));
}
