#include "message/DateLineEdit.h"

#include "common/Dates.h"

DateLineEdit::DateLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99.99.9999;_"));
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
