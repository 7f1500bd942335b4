/*
 * Builds a tool window over one stay document: a kind list, the series and number, and the two
 * stay dates, plus a free-text field when the document belongs to a refusal. Each user edit is
 * written straight to the document, whose own callback updates the message. Refresh copies the
 * document's data back into the widgets and runs once at the end of construction.
 */
#include "message/StayDocWindow.h"

#include "message/ToolWindowLayout.h"

#include "directories/CodeLists.h"
#include "message/DateLineEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

StayDocWindow::StayDocWindow(TVDDlg& document, QWidget* parent) : QDialog(parent, Qt::Tool), m_Document(document)
{
    setWindowTitle(QStringLiteral("Данные о документе"));
    auto* form = new QFormLayout;
    m_Kind = new QComboBox;
    m_Kind->setObjectName(QStringLiteral("VD04"));
    // The combo's rows follow the stay-document list, so a row number is the document's kindIndex.
    m_Kind->addItems(StayDocs().display);
    m_Kind->installEventFilter(this);
    m_Number = new QLineEdit;
    m_Number->setObjectName(QStringLiteral("VD05"));
    m_Start = new DateLineEdit;
    m_Start->setObjectName(QStringLiteral("VD06"));
    m_End = new DateLineEdit;
    m_End->setObjectName(QStringLiteral("VD07"));
    form->addRow(QStringLiteral("Тип документа"), m_Kind);
    form->addRow(QStringLiteral("Серия и номер документа"), m_Number);
    form->addRow(QStringLiteral("Дата начала пребывания"), m_Start);
    form->addRow(QStringLiteral("Дата окончания пребывания"), m_End);
    // Only a refusal's document gets this field, so Refresh checks it for null before filling it.
    if (document.IsRefusal()) {
        m_RefusalText = new QLineEdit;
        m_RefusalText->setObjectName(QStringLiteral("VD_OTKAZ"));
        // The caption is long: it stands above its field.
        form->addRow(
            new QLabel(QStringLiteral("ОГРН или рег.номер (для ИП), наименование документа, кем и когда выдан")));
        form->addRow(m_RefusalText);
        connect(m_RefusalText, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_Document.SetRefusalText(text); });
    }
    // activated and textEdited fire only on user action, so the values Refresh sets are not
    // written back to the document.
    connect(m_Kind, &QComboBox::activated, this, [this](int index) { m_Document.SetKind(index); });
    connect(m_Number, &QLineEdit::textEdited, this, [this](const QString& text) { m_Document.SetNumber(text); });
    // The document may rework the number on leaving it, so the field then shows the stored result
    // rather than what was typed.
    connect(m_Number, &QLineEdit::editingFinished, this, [this] {
        m_Document.LeaveNumber();
        m_Number->setText(m_Document.Data().VD05);
    });
    connect(m_Start, &DateLineEdit::DateEdited, this, [this](const QDate& date) { m_Document.SetStart(date); });
    connect(m_End, &DateLineEdit::DateEdited, this, [this](const QDate& date) { m_Document.SetEnd(date); });

    LayOutWithOk(this, form);
    // The refusal's long caption needs the wider window.
    setMinimumWidth(document.IsRefusal() ? 560 : 380);
    Refresh();
}

void StayDocWindow::Refresh()
{
    const StayDocData& doc = m_Document.Data();
    m_Kind->setCurrentIndex(doc.kindIndex);
    m_Number->setText(doc.VD05);
    m_Start->SetDate(doc.VD06);
    m_End->SetDate(doc.VD07);
    if (m_RefusalText)
        m_RefusalText->setText(doc.VD_OTKAZ);
}

bool StayDocWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Delete in the kind leaves no kind chosen.
    if (watched == m_Kind && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The widget and the document are both cleared, and the key is consumed so the combo does
        // not handle it as well.
        m_Kind->setCurrentIndex(-1);
        m_Document.SetKind(-1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
