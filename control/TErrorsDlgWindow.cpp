/*
 * Builds the Qt window over a TErrorsDlg. It activates the dialog, lists its texts with a warning
 * or error icon and lays out its buttons. Each press goes to the dialog's handler, and Close turns
 * that handler's answer into accept, reject or no close at all.
 */
#include "control/TErrorsDlgWindow.h"

#include "control/TErrorsDlg.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TErrorsDlgWindow::TErrorsDlgWindow(TErrorsDlg& dialog, QWidget* parent) : QDialog(parent), m_Dialog(dialog)
{
    setObjectName(QStringLiteral("TErrorsDlg"));
    setWindowTitle(TErrorsDlg::Caption());
    // Must run before the buttons are made, since their captions and the stop button's visibility
    // are read from the activated dialog.
    m_Dialog.FormActivate();

    m_ListErr = new QListWidget(this);
    m_ListErr->setObjectName(QStringLiteral("ListErr"));
    m_ListErr->addItems(m_Dialog.Errors());
    m_ListErr->setFocusPolicy(Qt::NoFocus);
    m_ListErr->setSelectionMode(QAbstractItemView::NoSelection);
    m_ListErr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_ListErr->setWordWrap(true);
    for (int row = 0; row < m_ListErr->count(); ++row) {
        QListWidgetItem* item = m_ListErr->item(row);
        // This is the prefix ControlMessage gives its warnings; any other text gets the error
        // icon.
        if (item->text().startsWith(QStringLiteral("Предупреждение:")))
            item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        else
            item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
    }

    m_Ok = new QPushButton(m_Dialog.OkCaption(), this);
    m_Ok->setObjectName(QStringLiteral("OKBtn"));
    m_Cancel = new QPushButton(m_Dialog.CancelCaption(), this);
    m_Cancel->setObjectName(QStringLiteral("CancelBtn"));
    // Cancel is the default, so Enter presses the cancel button rather than the Ok one.
    m_Cancel->setDefault(true);
    m_Cancel->setAutoDefault(true);
    m_Ok->setAutoDefault(false);
    m_Stop = new QPushButton(QStringLiteral("X"), this);
    m_Stop->setObjectName(QStringLiteral("ImpCancel"));
    m_Stop->setToolTip(QStringLiteral("Остановить"));
    m_Stop->setAutoDefault(false);
    m_Stop->setVisible(m_Dialog.StopVisible());
    // Taking the width from the height keeps the "X" button about square.
    m_Stop->setFixedWidth(m_Stop->sizeHint().height() + 8);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_Stop);
    buttons->addStretch(1);
    buttons->addWidget(m_Ok);
    buttons->addWidget(m_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_ListErr, 1);
    layout->addLayout(buttons);
    resize(560, 300);

    connect(m_Ok, &QPushButton::clicked, this, [this] { Close(m_Dialog.OKBtnClick()); });
    connect(m_Cancel, &QPushButton::clicked, this, [this] { Close(m_Dialog.CancelBtnClick()); });
    connect(m_Stop, &QPushButton::clicked, this, [this] { Close(m_Dialog.OnCancelImport()); });
    m_Cancel->setFocus();
}

void TErrorsDlgWindow::Close(const std::optional<Answer>& result)
{
    // A nullopt answer, such as anything but Yes to the stop question, leaves the window open.
    if (!result)
        return;
    if (*result == Answer::Ok)
        QDialog::accept();
    else
        QDialog::reject();
}

// Close calls QDialog::reject directly, so this override is not entered again.
void TErrorsDlgWindow::reject()
{
    // Escape and the close box act as the cancel button.
    Close(m_Dialog.CancelBtnClick());
}
