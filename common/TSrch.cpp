/*
 * Builds the search prompt in code, giving object names to the dialog, the field and both buttons.
 * The cursor is put back in the field whenever the prompt is shown or becomes active again. Ask
 * bundles construction, the initial text and a modal exec into one call.
 */
#include "common/TSrch.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSrch::TSrch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSrch"));
    setWindowTitle(QStringLiteral("Поиск"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Введите строку для поиска"), this);
    SrchStr = new QLineEdit(this);
    SrchStr->setObjectName(QStringLiteral("SrchStr"));
    SrchStr->setMinimumWidth(280);
    label->setBuddy(SrchStr);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* find = buttons->addButton(QStringLiteral("Поиск"), QDialogButtonBox::AcceptRole);
    find->setObjectName(QStringLiteral("OKBtn"));
    // The default button makes Enter in the field accept the prompt.
    find->setDefault(true);
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(SrchStr);
    layout->addWidget(buttons);
}

QString TSrch::Text() const
{
    return SrchStr->text();
}

void TSrch::SetText(const QString& text)
{
    SrchStr->setText(text);
}

void TSrch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus and a full selection mean that typing replaces the previous search text.
    SrchStr->setFocus();
    SrchStr->selectAll();
}

void TSrch::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Returning to the prompt from another window puts the cursor back in the field.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SrchStr->setFocus();
}

std::optional<QString> TSrch::Ask(QWidget* parent, const QString& initial)
{
    TSrch prompt(parent);
    prompt.SetText(initial);
    // Any ending other than "Поиск", Escape and the window's close button included, gives nothing.
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.Text();
}
