/*
 * Builds the migration-card tool window as a three-row form over a TMCardDlg held by reference.
 * Each edit the officer makes is passed straight to the card's setter, and Refresh copies the
 * card's data back into the widgets.
 */
#include "message/MigrationCardWindow.h"

#include "message/ToolWindowLayout.h"

#include "message/DateLineEdit.h"

#include <QFormLayout>
#include <QLineEdit>

MigrationCardWindow::MigrationCardWindow(TMCardDlg& card, QWidget* parent) : QDialog(parent, Qt::Tool), m_Card(card)
{
    setWindowTitle(QStringLiteral("Данные карты"));
    auto* form = new QFormLayout;
    m_Number = new QLineEdit;
    m_Number->setObjectName(QStringLiteral("MC_01"));
    m_Start = new DateLineEdit;
    m_Start->setObjectName(QStringLiteral("MC_02"));
    m_End = new DateLineEdit;
    m_End->setObjectName(QStringLiteral("MC_03"));
    form->addRow(QStringLiteral("Номер карты"), m_Number);
    form->addRow(QStringLiteral("Дата начала пребывания"), m_Start);
    form->addRow(QStringLiteral("Дата окончания пребывания"), m_End);
    // Connected to textEdited, which setText does not emit, so Refresh writing the number does not
    // send it back to the card.
    connect(m_Number, &QLineEdit::textEdited, this, [this](const QString& text) { m_Card.SetNumber(text); });
    connect(m_Start, &DateLineEdit::DateEdited, this, [this](const QDate& date) { m_Card.SetStart(date); });
    connect(m_End, &DateLineEdit::DateEdited, this, [this](const QDate& date) { m_Card.SetEnd(date); });

    LayOutWithOk(this, form);
    setMinimumWidth(340);
    // Fills the fields from the card once all three widgets exist.
    Refresh();
}

void MigrationCardWindow::Refresh()
{
    m_Number->setText(m_Card.Data().number);
    m_Start->SetDate(m_Card.Data().start);
    m_End->SetDate(m_Card.Data().end);
}
