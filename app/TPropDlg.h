#pragma once

#include "common/Settings.h"

#include <QDialog>
#include <utility>
#include <vector>

class KeyedStore;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TCtrlDlg;

// The settings dialog "Настройки". It edits its own copy of the loaded settings; only "Сохранить" writes them to
// the settings file, "Отмена" drops every change, those of the control-options dialog included.
class TPropDlg : public QDialog
{
    Q_OBJECT

public:
    // The command "Настройки": creates the dialog on freshly loaded settings, shows it modally and releases it.
    // `store` holds the columns of the spreadsheet export; without it their button is off.
    static void Execute(QWidget* parent, KeyedStore* store = nullptr);

    explicit TPropDlg(const Settings& settings, QWidget* parent = nullptr);

    // The values as edited so far (the widgets' values are taken over on save).
    const Settings& Values() const { return m_Settings; }
    TCtrlDlg* CtrlDlg() const { return m_CtrlDlg; }
    // The database whose spreadsheet columns "Настройка экспорта в Excel..." edits.
    void SetStore(KeyedStore* store);

public slots:
    void OnActivate();
    void OnClickFil();
    void OnChangeDirOut();
    void OnChangeBIK();
    void TelWorkerExit();
    void SignFileClick(bool checked);
    void OKBtnClick();
    void OnCtrlDlg();
    void OnExcelProp();
    void ChooseFileName();
    void ChooseFileNameCopy();
    void ChooseSprav();
    void ChooseTerrorFile();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildMainTab();
    QWidget* BuildOperationTab();
    QLineEdit* AddText(QString Settings::*member, const char* key, int limit = 0);
    QCheckBox* AddSwitch(bool Settings::*member, const char* key, const QString& text);
    QWidget* PathRow(QLineEdit* edit, void (TPropDlg::*choose)());
    void ShowValues();
    void TakeValues();

    Settings m_Settings;
    TCtrlDlg* m_CtrlDlg = nullptr;
    KeyedStore* m_Store = nullptr;
    QPushButton* m_ExcelBtn = nullptr;
    // Set by the first activation, so that showing the loaded settings does not act on the signing switch.
    bool m_Activated = false;
    bool m_AskingPhone = false;
    bool m_RestoringDirs = false;
    // The last accepted pair of export folders.
    QString m_DirOut;
    QString m_DirOutCopy;

    std::vector<std::pair<QString Settings::*, QLineEdit*>> m_Texts;
    std::vector<std::pair<bool Settings::*, QCheckBox*>> m_Switches;

    QLineEdit* m_BIC = nullptr;
    QLineEdit* m_KSKO = nullptr;
    QLineEdit* m_NameKO = nullptr;
    QLineEdit* m_FileName = nullptr;
    QLineEdit* m_FileNameCopy = nullptr;
    QLineEdit* m_Sprav = nullptr;
    QLineEdit* m_TerrorFile = nullptr;
    QLineEdit* m_TelWorker = nullptr;
    QLineEdit* m_BIK_SS = nullptr;
    QLineEdit* m_NUMBF_SS = nullptr;
    QLineEdit* m_KTU_SS = nullptr;
    QCheckBox* m_BRANCH = nullptr;
    QCheckBox* m_AllowEditBank = nullptr;
    QCheckBox* m_FilialInFile = nullptr;
    QCheckBox* m_SignFile = nullptr;
    QSpinBox* m_NUMB_P = nullptr;
    QSpinBox* m_NUMB_POtkaz = nullptr;
};
