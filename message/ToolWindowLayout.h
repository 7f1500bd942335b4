#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The layout the message's tool windows share: their fields, and under them one "OK" button ("OKBtn", the default)
// that closes the window; edits reach the document as they are typed.
inline void LayOutWithOk(QDialog* window, QLayout* fields)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, window, &QDialog::accept);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(fields);
    layout->addWidget(buttons);
}
