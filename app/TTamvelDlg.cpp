/*
 * Edits the signing settings file at m_Path through seven line edits and one check box. The fields
 * are filled on the first non-spontaneous show, by reading the file together with the crypto key
 * paths in m_Installed. OK writes the fields back and closes the dialog only when the write
 * succeeded; Cancel closes without writing. Execute builds the dialog on the working folder's
 * settings path and the installed key paths, then runs it modally.
 */
#include "app/TTamvelDlg.h"

#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/LineEditWidth.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

void TTamvelDlg::Execute(QWidget* parent)
{
    TTamvelDlg dialog(SignSettingsFilePath(), ReadCryptoKeyPaths(), parent);
    dialog.exec();
}

TTamvelDlg::TTamvelDlg(const QString& path, const CryptoKeyPaths& installed, QWidget* parent)
    : QDialog(parent), m_Path(path), m_Installed(installed)
{
    setObjectName(QStringLiteral("TTamvelDlg"));
    setWindowTitle(QStringLiteral("Настройки программы подписи и шифрования"));

    m_Drive = AddText("Drive");
    m_PathSignPub = AddText("PathSignPub");
    m_PathCryptPub = AddText("PathCryptPub");
    m_PathSecr = AddText("PathSecr");
    m_KeyIDSign = AddText("KeyIDSign");
    m_KeyIDCrypt = AddText("KeyIDCrypt");
    m_KeyTo = AddText("KeyTo");
    m_Split = new QCheckBox(QStringLiteral("Ключи подписи и шифрования на разных носителях"), this);
    m_Split->setObjectName(QStringLiteral("Split"));

    // Where to find an identifier, under its field.
    const auto hint = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        // Disabled so that the hint is drawn greyed out and stands apart from the editable text.
        label->setEnabled(false);
        return label;
    };

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->addRow(QStringLiteral("Путь до ключевого носителя"), m_Drive);
    form->addRow(QStringLiteral("Путь до открытых ключей подписи:"), m_PathSignPub);
    form->addRow(QStringLiteral("Путь до открытых ключей шифрования:"), m_PathCryptPub);
    form->addRow(QStringLiteral("Путь до секретного ключа:"), m_PathSecr);
    form->addRow(QStringLiteral("Идентификатор ключа подписи:"), m_KeyIDSign);
    // A row with an empty label puts the hint in the field column, right under the field it
    // describes.
    form->addRow(QString(), hint(QStringLiteral("(в программе asrkeyw, если загрузить ключи, 12 знаков)")));
    form->addRow(QStringLiteral("Идентификатор ключа шифрования:"), m_KeyIDCrypt);
    form->addRow(
        QString(),
        hint(QStringLiteral("(на дискете шифрования написано, нижняя цифровая строка, но без пробела, 10 знаков)")));
    form->addRow(QStringLiteral("Идентификатор ключа получателя:"), m_KeyTo);
    form->addRow(QString(), m_Split);

    auto* okBtn = new QPushButton(QStringLiteral("OK"), this);
    okBtn->setObjectName(QStringLiteral("OKBtn"));
    okBtn->setDefault(true);
    auto* cancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // With auto-default off, a focused Cancel does not take over Enter, which stays with OK.
    cancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okBtn);
    buttons->addWidget(cancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // OK goes through OKBtnClick rather than straight to accept, so a failed write leaves the
    // dialog open with its fields.
    connect(okBtn, &QPushButton::clicked, this, &TTamvelDlg::OKBtnClick);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit* TTamvelDlg::AddText(const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(LineEditWidthFor(edit, TextSample(36)));
    return edit;
}

void TTamvelDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loaded when first shown only: a later activation must not drop what has been typed.
    if (!m_Loaded && !event->spontaneous()) {
        m_Loaded = true;
        LoadSignSettings();
    }
}

void TTamvelDlg::LoadSignSettings()
{
    // The qualified name calls the free function, not this member of the same name; m_Installed is
    // passed along with the path.
    const SignSettings s = ::LoadSignSettings(m_Path, m_Installed);
    m_Drive->setText(s.Drive);
    m_PathSignPub->setText(s.PathSignPub);
    m_PathCryptPub->setText(s.PathCryptPub);
    m_PathSecr->setText(s.PathSecr);
    m_KeyIDSign->setText(s.KeyIDSign);
    m_KeyIDCrypt->setText(s.KeyIDCrypt);
    m_KeyTo->setText(s.KeyTo);
    m_Split->setChecked(s.Split);
}

bool TTamvelDlg::SaveSignSettings()
{
    SignSettings s;
    s.Drive = m_Drive->text();
    s.PathSignPub = m_PathSignPub->text();
    s.PathCryptPub = m_PathCryptPub->text();
    s.PathSecr = m_PathSecr->text();
    s.KeyIDSign = m_KeyIDSign->text();
    s.KeyIDCrypt = m_KeyIDCrypt->text();
    s.KeyTo = m_KeyTo->text();
    s.Split = m_Split->isChecked();
    // Only IniError is caught here; any other exception propagates out of OKBtnClick.
    try {
        ::SaveSignSettings(m_Path, s);
        return true;
    } catch (const IniError& error) {
        Ui().Error(QStringLiteral("Ошибка"), error.Message());
        return false;
    }
}

void TTamvelDlg::OKBtnClick()
{
    if (SaveSignSettings())
        accept();
}
