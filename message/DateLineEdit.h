#pragma once

#include <QDate>
#include <QLineEdit>

// A date typed as "dd.MM.yyyy"; an empty or unreadable text is no date (ZeroDate).
class DateLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateLineEdit(QWidget* parent = nullptr);
    QDate Date() const;
    void SetDate(const QDate& date);

signals:
    void DateEdited(const QDate& date);
};
