#include "dayselect/TAccEditForm.h"

#include "common/Dialogs.h"
#include "dayselect/AccountList.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Twenty nines pass every well-formed item but one that reaches up to nines, so the test walks the list to its end
// or to its first fault.
const QString kAllNines = QStringLiteral("99999999999999999999");
} // namespace

TAccEditForm::TAccEditForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAccEditForm"));
    setWindowTitle(QStringLiteral("Укажите счета/бал. счета"));
    auto* layout = new QVBoxLayout(this);

    m_Accounts = new QLineEdit(this);
    m_Accounts->setObjectName(QStringLiteral("m_Accounts"));
    m_Accounts->setMaxLength(kMaxLength);
    layout->addWidget(m_Accounts);

    auto* example = new QLabel(QStringLiteral("Пример: 405,406-407,40806-40807,40702810,^40817"), this);
    example->setObjectName(QStringLiteral("Example"));
    layout->addWidget(example);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAutoDefault(false);
    layout->addWidget(box);

    connect(ok, &QPushButton::clicked, this, &TAccEditForm::OnOKButton);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Wide enough for a list of a dozen items in view.
    m_Accounts->setMinimumWidth(m_Accounts->fontMetrics().horizontalAdvance(QString(60, u'0')));
    setFixedHeight(sizeHint().height());
}

void TAccEditForm::SetAccounts(const QString& list)
{
    m_Accounts->setText(list.left(kMaxLength));
}

QString TAccEditForm::Accounts() const
{
    return m_Accounts->text();
}

std::optional<QString> TAccEditForm::Edit(QWidget* parent, const QString& list)
{
    TAccEditForm form(parent);
    form.SetAccounts(list);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Accounts();
}

void TAccEditForm::OnOKButton()
{
    const int caret = m_Accounts->cursorPosition();
    const QString list = NormaliseAccountList(m_Accounts->text());
    m_Accounts->setText(list);
    m_Accounts->setCursorPosition(std::min(caret, static_cast<int>(list.size())));

    const int position = MatchAccount(list, kAllNines);
    if (position <= 0) {
        accept();
        return;
    }
    // The faulty item, from just after the "," before it up to the position of the fault.
    const int end = position - 1;
    const int start = end > 0 ? static_cast<int>(list.lastIndexOf(u',', end - 1)) + 1 : 0;
    m_Accounts->setFocus();
    m_Accounts->setSelection(start, end - start);
    Ui().Message(QStringLiteral("Ошибка"), QStringLiteral("Ошибка в позиции ") + QString::number(position),
                 MsgIcon::Error, BtnOk);
}
