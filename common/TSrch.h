#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

// The small search prompt "Поиск": "Введите строку для поиска", a text field, "Поиск" and "Закрыть". Callers show it
// modally and use the text themselves.
class TSrch : public QDialog
{
    Q_OBJECT

public:
    explicit TSrch(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);

    // Shows the prompt modally; the entered text, or nothing when closed.
    static std::optional<QString> Ask(QWidget* parent, const QString& initial = {});

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLineEdit* SrchStr;
};
