/*
 * Builds the modal export-parameters dialog with a date editor and a file-number spin box. Ask
 * loads a proposal into it with SetParameters and runs it; on OK it reads the widgets back through
 * Parameters, and on cancel it returns nothing.
 */
#include "app/TSaveDlg.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The file number is two characters of the file's name: always shown with two digits.
class TwoDigitSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    // Pads to width 2 with zeros in base 10, so 7 shows as "07" and 12 stays "12"; the stored
    // value is still the plain integer.
    QString textFromValue(int value) const override { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
};
} // namespace

TSaveDlg::TSaveDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSaveDlg"));
    setWindowTitle(QStringLiteral("Параметры выгрузки"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_Date = new QDateEdit(this);
    m_Date->setObjectName(QStringLiteral("m_Date"));
    m_Date->setCalendarPopup(true);
    m_Date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    form->addRow(QStringLiteral("Дата выгрузки"), m_Date);
    m_Number = new TwoDigitSpinBox(this);
    m_Number->setObjectName(QStringLiteral("m_Number"));
    // Number 0 would mark the messages as never exported.
    m_Number->setRange(1, 99);
    form->addRow(QStringLiteral("Номер файла за сегодняшний день"), m_Number);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    // This is the default button, so pressing Enter in either field accepts the dialog.
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отменить"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

ExportParameters TSaveDlg::Parameters() const
{
    return ExportParameters{m_Date->date(), m_Number->value()};
}

void TSaveDlg::SetParameters(const ExportParameters& parameters)
{
    m_Date->setDate(parameters.date);
    // The spin box clamps out-of-range values into 1..99, so a proposal of 0 shows as 1.
    m_Number->setValue(parameters.number);
}

std::optional<ExportParameters> TSaveDlg::Ask(QWidget* parent, const ExportParameters& proposed)
{
    // The dialog is a stack object, so it and its widgets are destroyed when Ask returns.
    TSaveDlg dialog(parent);
    dialog.SetParameters(proposed);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // A number typed but not yet committed by the spin box counts.
    dialog.m_Number->interpretText();
    return dialog.Parameters();
}
