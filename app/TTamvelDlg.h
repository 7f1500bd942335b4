#pragma once

#include "exchange/SignSettings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

// The signing program's settings "Настройки программы подписи и шифрования": the key media, the key identifiers
// and whether the two keys are on different media. It edits ".\Tamvel.ini", which the signing program reads.
class TTamvelDlg : public QDialog
{
    Q_OBJECT

public:
    // Shows the dialog modally on the working folder's settings file.
    static void Execute(QWidget* parent);

    // `installed`: where the crypto software keeps its keys, for a settings file that is still fresh.
    TTamvelDlg(const QString& path, const CryptoKeyPaths& installed, QWidget* parent = nullptr);

    // Fills the fields from the file.
    void LoadSignSettings();
    // Writes the fields to the file; a file that cannot be written is reported and the dialog stays open, so that
    // nothing typed is lost. True when written.
    bool SaveSignSettings();

public slots:
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* AddText(const char* name);

    QString m_Path;
    CryptoKeyPaths m_Installed;
    bool m_Loaded = false;

    QLineEdit* m_Drive = nullptr;
    QLineEdit* m_PathSignPub = nullptr;
    QLineEdit* m_PathCryptPub = nullptr;
    QLineEdit* m_PathSecr = nullptr;
    QLineEdit* m_KeyIDSign = nullptr;
    QLineEdit* m_KeyIDCrypt = nullptr;
    QLineEdit* m_KeyTo = nullptr;
    QCheckBox* m_Split = nullptr;
};
