#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class DateLineEdit;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QWidget;
class TForm2;

// Ties the widgets of the message window to the fields of the message object. `Reflect` shows the state of every
// bound field (value, caption, enabled, visible, length limit, mask, marking); an edit in a widget goes to the
// object, whose rules may change any other field, and the whole window is reflected again. No rule of the message
// lives here.
class FieldBinder : public QObject
{
    Q_OBJECT

public:
    explicit FieldBinder(TForm2& form, QObject* parent = nullptr);

    // `caption` (optional) shows the field's caption and its marking and follows the field's visibility.
    void BindText(QLineEdit* edit, const QString& name, QLabel* caption = nullptr);
    // A multi-line text that the object keeps on one line (grounds, information).
    void BindPlainText(QPlainTextEdit* edit, const QString& name, QLabel* caption = nullptr);
    void BindDate(DateLineEdit* edit, const QString& name, QLabel* caption = nullptr);
    void BindCheck(QCheckBox* box, const QString& name);
    void BindList(QComboBox* box, const QString& name, QLabel* caption = nullptr);
    // Fields of the kind Label: a group's title, a button's text, a page's tab.
    void BindGroup(QGroupBox* group, const QString& name);
    void BindButton(QAbstractButton* button, const QString& name);
    void BindPage(QTabWidget* tabs, QWidget* page, const QString& name);

    // Shows the state of every bound field.
    void Reflect();
    // The widget bound to a field, nullptr when none.
    QWidget* WidgetOf(const QString& name) const;

signals:
    // After an edit reached the object and the window was reflected.
    void Edited(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding
    {
        QString name;
        QWidget* widget = nullptr;
        QLabel* caption = nullptr;
        std::function<void()> reflect;
    };
    void Add(const QString& name, QWidget* widget, QLabel* caption, std::function<void()> reflect);
    void ReflectCommon(const Binding& binding);
    void AfterEdit(const QString& name);
    // Leaving a field runs its completions and checks; a field whose check failed takes the focus back.
    void Leave(const QString& name, QWidget* widget);

    TForm2& m_Form;
    std::vector<Binding> m_Bindings;
    bool m_Reflecting = false;
    bool m_Leaving = false;
};
