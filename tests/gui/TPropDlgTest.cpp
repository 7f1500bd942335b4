/*
 * Drives the settings dialog through its widgets as a user would, checking defaults, field limits
 * and layout, the branch group, the folder and phone checks, the signing switch, cancelling,
 * saving and a failed write. Each test works in a fresh temporary working folder and writes the
 * settings file it needs. It also installs a ScriptedDialogs service that answers the message
 * boxes and choosers the dialog raises, so answers are queued before the click or edit that
 * triggers them. OpenDialog builds the dialog from the settings in that folder and waits until it
 * is active. OnModal polls for a nested modal dialog, so a test can act inside it while the click
 * that opened it is still blocked. RecordingDialogs sits in front of the scripted service to
 * capture what the choosers are asked.
 */
#include "app/TPropDlg.h"
#include "app/TCtrlDlg.h"
#include "app/TTamvelDlg.h"
#include "common/ControlOptions.h"
#include "common/IniFile.h"
#include "common/Settings.h"

#include "ScriptedDialogs.h"
#include "Shots.h"
#include "TempWorkDir.h"

#include "FindWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {
const QString kSameDirs = QStringLiteral("Директория выгружаемого файла и его копии не могут иметь одинаковые пути!");
const QString kPhoneQuestion = QStringLiteral("Код города в номере телефона указали?");
// The box that is actually shown holds more than this text, as the signing test checks.
const QString kNoTamvel =
    QStringLiteral("Для того чтобы воспользоваться этой возможностью, необходимо в папку с программой положить "
                   "программу Tamvel");

// Thin wrappers over Find, so tests name widgets only by object name.
QLineEdit* Edit(const QWidget& dialog, const QString& name)
{
    return Find<QLineEdit>(dialog, name);
}

QCheckBox* Switch(const QWidget& dialog, const QString& name)
{
    return Find<QCheckBox>(dialog, name);
}

// Going through QAbstractButton serves push buttons and check boxes alike; a real mouse click also
// emits clicked, which a setChecked call does not.
void Click(const QWidget& dialog, const QString& name)
{
    QTest::mouseClick(Find<QAbstractButton>(dialog, name), Qt::LeftButton);
}

// The dialog on the settings of the working folder, shown and active as the officer sees it.
std::unique_ptr<TPropDlg> OpenDialog()
{
    Settings settings;
    // LoadSettings reads the settings file the test has written into its working folder.
    LoadSettings(settings);
    auto dialog = std::make_unique<TPropDlg>(settings);
    dialog->show();
    // Waiting for activation matters: the signing switch ignores changes made before the dialog is
    // first activated, and the focus tests need a real active window. A dialog that never
    // activates throws instead of letting the checks run on a half-shown window.
    if (!QTest::qWaitForWindowActive(dialog.get()))
        throw std::runtime_error("the settings dialog did not become active");
    return dialog;
}

// The match must be exact and unique; zero or several rows throw, so a renamed or duplicated
// caption fails the test at once.
QListWidgetItem* CtrlItem(const TCtrlDlg& ctrl, const QString& caption)
{
    const auto items = Find<QListWidget>(ctrl, QStringLiteral("CtrlList"))->findItems(caption, Qt::MatchExactly);
    if (items.size() != 1)
        throw std::runtime_error("no control item " + caption.toStdString());
    return items.first();
}

// Runs `act` on the modal dialog of type T as soon as it is shown; a dialog that never comes fails the test, and
// whatever else is modal then is closed so that the test does not hang.
template <typename T, typename F> void OnModal(F act)
{
    // The timer must outlive this function, because it fires only after the caller's next click
    // has opened the dialog; it frees itself with deleteLater.
    auto* timer = new QTimer;
    // The counter is shared by the lambda's copies. At 10 ms per tick, 500 tries give up after
    // about five seconds.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<T*>(modal)) {
            // The timer is stopped before act runs, so a tick during act, whose clicks may run
            // nested event loops, cannot call act a second time.
            timer->deleteLater();
            timer->stop();
            act(*dialog);
        } else if (++*tries > 500) {
            timer->deleteLater();
            timer->stop();
            ADD_FAILURE() << "the expected modal dialog was not shown";
            if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
        }
    });
    timer->start(10);
}

// Records what the file choosers are asked for and passes every call on to the scripted service.
class RecordingDialogs final : public Dialogs
{
public:
    // The object installs itself on construction and reinstalls the previous service on
    // destruction. It must therefore be created after the service it wraps and destroyed before
    // it, as the declaration order in SaveWritesEveryKey ensures.
    explicit RecordingDialogs(Dialogs& inner) : m_Inner(inner), m_Previous(InstallDialogs(this)) {}
    ~RecordingDialogs() override { InstallDialogs(m_Previous); }

    Answer Message(const QString& caption, const QString& text, MsgIcon icon, unsigned buttons) override
    {
        return m_Inner.Message(caption, text, icon, buttons);
    }
    std::optional<QString> Input(const QString& caption, const QString& prompt, const QString& value) override
    {
        return m_Inner.Input(caption, prompt, value);
    }
    QStringList OpenFiles(const FileRequest& request) override
    {
        // Requests are kept in call order; SaveWritesEveryKey reads requests[0] as the request of
        // the bank directory chooser.
        requests.push_back(request);
        return m_Inner.OpenFiles(request);
    }
    QString SaveFile(const FileRequest& request) override { return m_Inner.SaveFile(request); }
    QString ChooseFolder(const QString& title, const QString& folder) override
    {
        folderTitles.push_back(title);
        return m_Inner.ChooseFolder(title, folder);
    }
    Answer ShowErrorList(TErrorsDlg& dialog) override { return m_Inner.ShowErrorList(dialog); }

    std::vector<FileRequest> requests;
    QStringList folderTitles;

private:
    Dialogs& m_Inner;
    Dialogs* m_Previous;
};
} // namespace

TEST(TPropDlgTest, ShowsTheDefaultsWithoutASettingsFile)
{
    TempWorkDir work;
    ScriptedDialogs dialogs;
    const auto dialog = OpenDialog();

    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Настройки"));
    EXPECT_EQ(Edit(*dialog, "BIC")->text(), QStringLiteral("000000000"));
    EXPECT_EQ(Edit(*dialog, "Filial")->text(), QStringLiteral("0"));
    EXPECT_EQ(Edit(*dialog, "OKSM")->text(), QStringLiteral("64300"));
    for (const char* key :
         {"RegNum", "OKATO", "INN", "FileName", "FileNameCopy", "Sprav", "NameKO", "KSKO", "FIOBoss", "DolBoss",
          "DepBoss", "FIOWorker", "DolWorker", "DepWorker", "TelWorker", "BIK_SS", "NUMBF_SS", "KTU_SS", "TerrorFile"})
        EXPECT_TRUE(Edit(*dialog, key)->text().isEmpty()) << key;
    EXPECT_EQ(Find<QSpinBox>(*dialog, "NUMB_P")->value(), 1);
    EXPECT_EQ(Find<QSpinBox>(*dialog, "NUMB_POtkaz")->value(), 1);
    for (const char* key : {"DelImportFile", "NotUpdateOrg"})
        EXPECT_TRUE(Switch(*dialog, key)->isChecked()) << key;
    for (const char* key : {"DontDel", "OffAutoSearch", "OffImportControl", "SignFile", "NotNullNUMB_P", "BRANCH",
                            "AllowEditBank", "FilialInFile"})
        EXPECT_FALSE(Switch(*dialog, key)->isChecked()) << key;
    EXPECT_FALSE(Find<QPushButton>(*dialog, "ExcelBtn")->isEnabled());
    SaveShot(dialog.get(), QStringLiteral("TPropDlg_main"));
    // The second tab is brought forward so that the next screenshot shows the operation page.
    Find<QTabWidget>(*dialog, "Tabs")->setCurrentIndex(1);
    SaveShot(dialog.get(), QStringLiteral("TPropDlg_operation"));

    // The control options: every group on, in the fixed order, warnings shown.
    TCtrlDlg* ctrl = dialog->CtrlDlg();
    ctrl->show();
    EXPECT_EQ(ctrl->windowTitle(), QStringLiteral("Контроль"));
    const auto* list = Find<QListWidget>(*ctrl, "CtrlList");
    // ASSERT stops the test on a wrong count, because the loop below reads rows up to
    // kControlGroupCount.
    ASSERT_EQ(list->count(), kControlGroupCount);
    for (int row = 0; row < kControlGroupCount; ++row) {
        // Rows follow the order of ControlGroups() one for one, and each starts ticked.
        EXPECT_EQ(list->item(row)->text(), ControlGroups()[static_cast<size_t>(row)].caption);
        EXPECT_EQ(list->item(row)->checkState(), Qt::Checked) << row;
    }
    EXPECT_FALSE(Switch(*ctrl, "DisableWarning")->isChecked());
    SaveShot(ctrl, QStringLiteral("TCtrlDlg"));
    // Accepting closes the control dialog, so it does not stay open past the test.
    ctrl->accept();
}

TEST(TPropDlgTest, FieldsTakeNoMoreThanTheirLimits)
{
    TempWorkDir work;
    ScriptedDialogs dialogs;
    const Settings settings;
    // The dialog is built from default Settings and never shown, since only static widget
    // properties are checked.
    const TPropDlg dialog(settings);
    // 32767 is QLineEdit's default maxLength, so those fields carry no limit of their own.
    const std::vector<std::pair<const char*, int>> limits{
        {"BIC", 9},         {"RegNum", 4},           {"OKATO", 2},     {"OKSM", 5},
        {"INN", 10},        {"Filial", 4},           {"KSKO", 34},     {"TelWorker", 16},
        {"BIK_SS", 9},      {"NUMBF_SS", 4},         {"KTU_SS", 2},    {"NameKO", 32767},
        {"FIOBoss", 32767}, {"FileNameCopy", 32767}, {"Sprav", 32767}, {"TerrorFile", 32767},
    };
    for (const auto& [key, limit] : limits)
        EXPECT_EQ(Edit(dialog, key)->maxLength(), limit) << key;
    // The export folder is only ever chosen, the copy folder may also be typed.
    EXPECT_TRUE(Edit(dialog, "FileName")->isReadOnly());
    EXPECT_FALSE(Edit(dialog, "FileNameCopy")->isReadOnly());
    EXPECT_EQ(Find<QSpinBox>(dialog, "NUMB_P")->toolTip(),
              QStringLiteral("При выгрузке сообщению без номеру присваивается этот номер и дальше увеличивается"));
}

TEST(TPropDlgTest, FieldsShowTheirWholeValueOrItsStartAndTheDialogFitsTheScreen)
{
    TempWorkDir work;
    ScriptedDialogs dialogs;
    // The values are written before OpenDialog, so LoadSettings picks them up.
    IniFile ini(QDir::current().filePath(QStringLiteral("Mirta.ini")));
    const QString name = QStringLiteral("Петрова Анна Сергеевна, главный специалист отдела финансового мониторинга");
    ini.WriteString(QStringLiteral("Prop"), QStringLiteral("INN"), QStringLiteral("7707083893"));
    ini.WriteString(QStringLiteral("Prop"), QStringLiteral("KSKO"), QStringLiteral("30101810400000000225"));
    ini.WriteString(QStringLiteral("Prop"), QStringLiteral("FIOWorker"), name);
    ini.WriteString(QStringLiteral("Prop"), QStringLiteral("DolBoss"), QStringLiteral("Председатель правления"));
    ini.Save();
    const auto dialog = OpenDialog();
    // Codes and the account whole; a text wider than its field shows its start, not its end.
    for (const char* key : {"INN", "KSKO", "BIC", "RegNum", "DolBoss"}) {
        const QLineEdit* edit = Edit(*dialog, key);
        // Each field must be at least 8 pixels wider than its text, to allow for frame and
        // padding: a text 150 px wide needs a field of at least 158 px.
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 8) << key;
    }
    const QLineEdit* worker = Edit(*dialog, "FIOWorker");
    EXPECT_EQ(worker->text(), name);
    // Cursor position 0 means the long name is scrolled to its start.
    EXPECT_EQ(worker->cursorPosition(), 0);
    // The export folder, chosen only, does not look like a field to type into.
    EXPECT_NE(Edit(*dialog, "FileName")->palette().color(QPalette::Base),
              Edit(*dialog, "FileNameCopy")->palette().color(QPalette::Base));
    // A 1366x768 screen with a panel and a title bar leaves about 1366x690.
    EXPECT_LE(dialog->minimumSizeHint().width(), 1366);
    EXPECT_LE(dialog->minimumSizeHint().height(), 690);
    EXPECT_LE(dialog->minimumSize().height(), 690);
    SaveShot(dialog.get(), QStringLiteral("TPropDlg_values"));
}

TEST(TPropDlgTest, BranchSwitchGovernsItsGroup)
{
    TempWorkDir work;
    ScriptedDialogs dialogs;
    const QStringList branchFields{"BIK_SS", "NUMBF_SS", "KTU_SS"};
    const QStringList branchSwitches{"AllowEditBank", "FilialInFile"};

    // Off: whatever the file holds for the branch is emptied on opening and written empty.
    work.Write("Mirta.ini", "[Prop]\nBRANCH=0\nBIK_SS=044525225\nNUMBF_SS=12\nKTU_SS=45\nAllowEditBank=1\n"
                            "FilialInFile=1\n");
    {
        const auto dialog = OpenDialog();
        for (const QString& key : branchFields) {
            const QLineEdit* edit = Edit(*dialog, key);
            EXPECT_TRUE(edit->text().isEmpty()) << key.toStdString();
            EXPECT_FALSE(edit->isEnabled()) << key.toStdString();
            // A disabled branch field takes the button colour as its background.
            EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Button));
        }
        for (const QString& key : branchSwitches) {
            EXPECT_FALSE(Switch(*dialog, key)->isChecked()) << key.toStdString();
            EXPECT_FALSE(Switch(*dialog, key)->isEnabled()) << key.toStdString();
        }
        Click(*dialog, "OKBtn");
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
    // The file is read after the dialog's scope has closed, so it holds what the OK click wrote.
    const IniFile saved(work.File("Mirta.ini"));
    for (const QString& key : branchFields)
        EXPECT_EQ(saved.ReadString("Prop", key, "missing"), QString()) << key.toStdString();
    for (const QString& key : branchSwitches)
        EXPECT_EQ(saved.ReadString("Prop", key), QStringLiteral("0")) << key.toStdString();

    // On: the values are kept and editable; switching off empties them, switching on again does not bring them back.
    work.Write("Mirta.ini", "[Prop]\nBRANCH=1\nBIK_SS=044525225\nNUMBF_SS=12\nKTU_SS=45\nAllowEditBank=1\n"
                            "FilialInFile=1\n");
    const auto dialog = OpenDialog();
    EXPECT_EQ(Edit(*dialog, "BIK_SS")->text(), QStringLiteral("044525225"));
    EXPECT_TRUE(Edit(*dialog, "KTU_SS")->isEnabled());
    EXPECT_NE(Edit(*dialog, "KTU_SS")->palette().color(QPalette::Base),
              Edit(*dialog, "KTU_SS")->palette().color(QPalette::Button));
    EXPECT_TRUE(Switch(*dialog, "FilialInFile")->isChecked());
    // The first click turns the branch off, which empties its fields and unticks its switches.
    Click(*dialog, "BRANCH");
    EXPECT_TRUE(Edit(*dialog, "NUMBF_SS")->text().isEmpty());
    EXPECT_FALSE(Switch(*dialog, "AllowEditBank")->isChecked());
    // Turning the branch back on only enables the group again; the emptied values stay empty.
    Click(*dialog, "BRANCH");
    for (const QString& key : branchFields) {
        EXPECT_TRUE(Edit(*dialog, key)->isEnabled()) << key.toStdString();
        EXPECT_TRUE(Edit(*dialog, key)->text().isEmpty()) << key.toStdString();
    }
    for (const QString& key : branchSwitches) {
        EXPECT_TRUE(Switch(*dialog, key)->isEnabled()) << key.toStdString();
        EXPECT_FALSE(Switch(*dialog, key)->isChecked()) << key.toStdString();
    }
}

TEST(TPropDlgTest, ExportAndCopyFoldersMustDiffer)
{
    TempWorkDir work;
    ScriptedDialogs dialogs;
    work.Write("Mirta.ini", "[Prop]\nFileNameCopy=/srv/copy\n");
    const auto dialog = OpenDialog();
    QLineEdit* out = Edit(*dialog, "FileName");
    QLineEdit* copy = Edit(*dialog, "FileNameCopy");

    // Two empty fields are not the same folder.
    copy->clear();
    copy->setText("/srv/copy");

    // Picking the copy folder as the export folder is refused with a box, and the export field
    // stays empty.
    dialogs.ExpectFolder("/srv/copy").ExpectMessage(kSameDirs);
    Click(*dialog, "FileNameBtn");
    EXPECT_EQ(out->text(), QString());
    EXPECT_EQ(copy->text(), QStringLiteral("/srv/copy"));
    ASSERT_EQ(dialogs.Boxes().size(), 1U);
    EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Разные директории"));
    EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Information);

    // An accepted pair becomes the one to go back to.
    dialogs.ExpectFolder("/srv/out");
    Click(*dialog, "FileNameBtn");
    // Typing the export folder into the copy field is refused the same way, and the copy field
    // goes back to the last accepted pair.
    dialogs.ExpectMessage(kSameDirs);
    copy->setText("/srv/out");
    EXPECT_EQ(out->text(), QStringLiteral("/srv/out"));
    EXPECT_EQ(copy->text(), QStringLiteral("/srv/copy"));

    // A cancelled chooser keeps the folder.
    dialogs.ExpectFolder(QString());
    // An empty answer from the chooser stands for a cancelled chooser.
    Click(*dialog, "FileNameBtn");
    EXPECT_EQ(out->text(), QStringLiteral("/srv/out"));
    EXPECT_TRUE(dialogs.Done());
}

TEST(TPropDlgTest, TelephoneWithoutAreaCodeIsQuestionedOnLeaving)
{
    struct Case
    {
        QString phone;
        std::optional<Answer> answer; // none: no question
        bool staysInField;
    };
    // In these cases a number with a bracketed code passes without a question. Yes accepts a
    // number without one, No and Cancel keep the focus in the field, and an empty field is
    // questioned too.
    const std::vector<Case> cases{
        {"(495) 123-45-67", std::nullopt, false},
        {"123-45-67", Answer::Yes, false},
        {"123-45-67", Answer::No, true},
        {"123-45-67", Answer::Cancel, true},
        {"", Answer::No, true},
    };
    TempWorkDir work;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone.toStdString());
        // Each case gets its own service and dialog, so boxes from one case are not counted in the
        // next.
        ScriptedDialogs dialogs;
        const auto dialog = OpenDialog();
        QLineEdit* phone = Edit(*dialog, "TelWorker");
        phone->setText(c.phone);
        // MouseFocusReason gives the field focus the way a click would; the question comes only
        // when the focus leaves.
        phone->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(phone->hasFocus());
        if (c.answer)
            dialogs.ExpectMessage(kPhoneQuestion, *c.answer);
        // Tab moves the focus to the next widget, which counts as leaving the field.
        QTest::keyClick(phone, Qt::Key_Tab);
        // After No or Cancel the dialog puts the focus back on the phone field.
        EXPECT_EQ(dialog->focusWidget() == phone, c.staysInField);
        if (c.answer) {
            ASSERT_EQ(dialogs.Boxes().size(), 1U);
            EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Номер телефона"));
            EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Warning);
            EXPECT_EQ(dialogs.Boxes()[0].buttons, unsigned{BtnYesNoCancel});
        }
    }

    // Another window taking the focus is not leaving the field: no question, then or on coming back.
    ScriptedDialogs dialogs;
    const auto dialog = OpenDialog();
    QLineEdit* phone = Edit(*dialog, "TelWorker");
    phone->setFocus(Qt::MouseFocusReason);
    // A second top-level window takes activation, so the dialog loses focus while its own focus
    // widget stays unchanged.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // The focus returns to the phone field together with the dialog, and no box has been shown.
    EXPECT_TRUE(phone->hasFocus());
    EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST(TPropDlgTest, SigningNeedsTheSigningProgram)
{
    TempWorkDir work;
    ScriptedDialogs dialogs;
    work.Write("Mirta.ini", "[Prop]\nSignFile=1\n");

    // Showing the loaded switch does not act, and neither does a change before the dialog is first activated.
    Settings settings;
    LoadSettings(settings);
    // This dialog is never shown and so never activated, so toggling its switch must raise
    // nothing.
    TPropDlg hidden(settings);
    Switch(hidden, "SignFile")->setChecked(false);
    Switch(hidden, "SignFile")->setChecked(true);
    EXPECT_TRUE(dialogs.Boxes().empty());

    const auto dialog = OpenDialog();
    QCheckBox* sign = Switch(*dialog, "SignFile");
    EXPECT_TRUE(sign->isChecked());
    EXPECT_TRUE(dialogs.Boxes().empty());

    Click(*dialog, "SignFile"); // unticking needs nothing
    EXPECT_TRUE(dialogs.Boxes().empty());
    // Ticking with no signing program in the working folder raises the warning and leaves the
    // switch unticked.
    dialogs.ExpectMessage(kNoTamvel);
    Click(*dialog, "SignFile");
    EXPECT_FALSE(sign->isChecked());
    ASSERT_EQ(dialogs.Boxes().size(), 1U);
    EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Внимание"));
    EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Warning);
    // The box also tells where to get the program.
    EXPECT_GT(dialogs.Boxes()[0].text.size(), kNoTamvel.size() + 20);

    // With the signing program in the working folder, its settings are edited at once.
    work.Write("Tamvel.exe", "");
    // An empty program file is enough for the dialog to find the program; the ini supplies the key
    // that the nested dialog shows.
    work.Write("Tamvel.ini", "[ID]\nKeyIDSign=123456789012\nKeyTo=4321\n");
    bool shown = false;
    // OnModal is set up before the click, because the nested settings dialog blocks inside that
    // click.
    OnModal<TTamvelDlg>([&](TTamvelDlg& tamvel) {
        shown = true;
        EXPECT_EQ(tamvel.windowTitle(), QStringLiteral("Настройки программы подписи и шифрования"));
        EXPECT_EQ(Edit(tamvel, "KeyTo")->text(), QStringLiteral("4321"));
        Click(tamvel, "CancelBtn");
    });
    Click(*dialog, "SignFile");
    EXPECT_TRUE(shown);
    // Cancelling the nested dialog still leaves signing ticked, and no new box appears.
    EXPECT_TRUE(sign->isChecked());
    EXPECT_EQ(dialogs.Boxes().size(), 1U);
}

TEST(TPropDlgTest, CancelWritesNothingNotEvenTheControlOptions)
{
    TempWorkDir work;
    ScriptedDialogs dialogs;
    const QString before = "[Prop]\nBIC=044525225\n[Check]\nBank=1\n";
    work.Write("Mirta.ini", before);
    const auto dialog = OpenDialog();
    // The BIC edit checks that typed values are not written either on cancel.
    Edit(*dialog, "BIC")->setText("111111111");

    // The control options are edited through their own modal dialog; each untick takes effect at once.
    bool ctrlSeen = false;
    OnModal<TCtrlDlg>([&](TCtrlDlg& ctrl) {
        ctrlSeen = true;
        EXPECT_EQ(CtrlItem(ctrl, QStringLiteral("Банк"))->checkState(), Qt::Checked);
        CtrlItem(ctrl, QStringLiteral("Банк"))->setCheckState(Qt::Unchecked);
        Click(ctrl, "OKBtn");
    });
    // The click blocks until the control dialog closes, so the checks after it see what OnModal
    // left.
    Click(*dialog, "CtrlBtn");
    ASSERT_TRUE(ctrlSeen);
    // Values() already shows the untick before the main dialog is closed, while the other groups
    // keep their value.
    EXPECT_FALSE(dialog->Values().Control[ControlGroup::Bank]);
    EXPECT_TRUE(dialog->Values().Control[ControlGroup::OGRN]);

    Click(*dialog, "CancelBtn");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    // The file is compared byte for byte: neither the BIC nor the control untick reached it.
    EXPECT_EQ(work.Read("Mirta.ini"), before);
}

TEST(TPropDlgTest, SaveWritesEveryKey)
{
    TempWorkDir work;
    ScriptedDialogs scripted;
    // Wrapping the scripted service records the requests the file choosers make.
    RecordingDialogs dialogs(scripted);
    // These keys are not edited by the dialog, and the end of the test checks that they are
    // untouched.
    work.Write("Mirta.ini", "[Prop]\nVO_DATE_S=6001,5003\nLastNum=17\n[LastProp]\nFilterOn=1\n");
    work.Write("Tamvel.exe", ""); // so that the signing switch may be ticked
    const auto dialog = OpenDialog();

    Settings expected;
    // VO_DATE_S is loaded from the file into Settings, so expected needs it too for the
    // whole-struct comparison.
    expected.VO_DATE_S = "6001,5003";
    // Each entry pairs a Settings member with a field name and the value typed, so the typing and
    // the expected result stay in step.
    const std::vector<std::pair<QString Settings::*, std::pair<const char*, QString>>> texts{
        {&Settings::BIC, {"BIC", "044525225"}},
        {&Settings::RegNum, {"RegNum", "1481"}},
        {&Settings::OKATO, {"OKATO", "45"}},
        {&Settings::OKSM, {"OKSM", "00643"}},
        {&Settings::INN, {"INN", "7707083893"}},
        {&Settings::Filial, {"Filial", "12"}},
        {&Settings::NameKO, {"NameKO", " ПАО Банк "}},
        {&Settings::KSKO, {"KSKO", "30101810400000000225"}},
        {&Settings::FIOBoss, {"FIOBoss", "Иванов И.И."}},
        {&Settings::DolBoss, {"DolBoss", "Председатель"}},
        {&Settings::DepBoss, {"DepBoss", "Правление"}},
        {&Settings::FIOWorker, {"FIOWorker", "Петрова П.П."}},
        {&Settings::DolWorker, {"DolWorker", "Контролер"}},
        {&Settings::DepWorker, {"DepWorker", "Служба ФМ"}},
        {&Settings::TelWorker, {"TelWorker", "(495) 1234567"}},
        {&Settings::BIK_SS, {"BIK_SS", "044525001"}},
        {&Settings::NUMBF_SS, {"NUMBF_SS", "7"}},
        {&Settings::KTU_SS, {"KTU_SS", "46"}},
    };
    // The branch is turned on first; with it off, its three fields would be saved empty.
    Click(*dialog, "BRANCH");
    expected.BRANCH = true;
    for (const auto& [member, field] : texts) {
        Edit(*dialog, field.first)->setText(field.second);
        expected.*member = field.second;
    }

    // Two folder answers, then two file answers, queued in the order of the four clicks below.
    scripted.ExpectFolder("/srv/out").ExpectFolder("/srv/copy");
    scripted.ExpectOpenFiles({"/data/bnkseek.dbf"}).ExpectOpenFiles({"/data/terror.dbf"});
    Click(*dialog, "FileNameBtn");
    Click(*dialog, "FileNameCopyBtn");
    Click(*dialog, "SpravBtn");
    Click(*dialog, "TerrorFileBtn");
    expected.FileName = "/srv/out";
    expected.FileNameCopy = "/srv/copy";
    expected.Sprav = "/data/bnkseek.dbf";
    expected.TerrorFile = "/data/terror.dbf";
    // Only the two file choosers go through OpenFiles; the folders go through ChooseFolder.
    ASSERT_EQ(dialogs.requests.size(), 2U);
    EXPECT_EQ(dialogs.requests[0].title, QStringLiteral("Укажите файл bnk_seek.dbf"));
    for (const FileRequest& request : dialogs.requests) {
        EXPECT_TRUE(request.filter.startsWith(QStringLiteral("*.dbf (*.dbf);;"))) << request.filter.toStdString();
        EXPECT_FALSE(request.multiple);
    }

    // Every switch away from its default.
    const std::vector<std::pair<bool Settings::*, const char*>> switches{
        {&Settings::DontDel, "DontDel"},
        {&Settings::OffAutoSearch, "OffAutoSearch"},
        {&Settings::OffImportControl, "OffImportControl"},
        {&Settings::SignFile, "SignFile"},
        {&Settings::DelImportFile, "DelImportFile"},
        {&Settings::NotNullNUMB_P, "NotNullNUMB_P"},
        {&Settings::NotUpdateOrg, "NotUpdateOrg"},
        {&Settings::AllowEditBank, "AllowEditBank"},
        {&Settings::FilialInFile, "FilialInFile"},
    };
    // Ticking the signing switch opens the signing program's settings, which are left as they are.
    OnModal<TTamvelDlg>([](TTamvelDlg& tamvel) { Click(tamvel, "CancelBtn"); });
    // Each click flips its switch, so expected flips whatever default it held. The SignFile click
    // also opens the signing dialog, which OnModal cancels.
    for (const auto& [member, key] : switches) {
        Click(*dialog, key);
        expected.*member = !(expected.*member);
    }
    Find<QSpinBox>(*dialog, "NUMB_P")->setValue(57);
    Find<QSpinBox>(*dialog, "NUMB_POtkaz")->setValue(3);
    expected.NUMB_P = 57;
    expected.NUMB_POtkaz = 3;

    // The control dialog is shown directly rather than through CtrlBtn, so the clicks below need
    // no OnModal.
    TCtrlDlg* ctrl = dialog->CtrlDlg();
    ctrl->show();
    CtrlItem(*ctrl, QStringLiteral("ОГРН"))->setCheckState(Qt::Unchecked);
    CtrlItem(*ctrl, QStringLiteral("Миграционная карта"))->setCheckState(Qt::Unchecked);
    Click(*ctrl, "DisableWarning");
    Click(*ctrl, "OKBtn");
    expected.Control[ControlGroup::OGRN] = false;
    expected.Control[ControlGroup::MCard] = false;
    expected.Control.DisableWarning = true;

    // The new paths are loaded at once; neither file exists.
    scripted
        .ExpectMessage("Не удается загрузить справочник банков! Проверьте путь указанный в настройках: "
                       "/data/bnkseek.dbf")
        .ExpectMessage("Не удается загрузить файл со списком террористов/экстремистов! Проверьте путь указанный в "
                       "настройках: /data/terror.dbf");
    Click(*dialog, "OKBtn");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(scripted.Done());

    Settings saved;
    LoadSettings(saved);
    // The whole-struct equality needs every member set above, including the branch, the spin boxes
    // and the control groups.
    EXPECT_TRUE(saved == expected);
    EXPECT_EQ(saved.NameKO, expected.NameKO); // typed blanks stay
    const IniFile ini(work.File("Mirta.ini"));
    EXPECT_EQ(ini.ReadString("Check", "OGRN"), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString("Check", "Bank"), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString("Prop", "DisableWarning"), QStringLiteral("1"));
    // The terror-list path is stored under Otbor, not under Prop.
    EXPECT_EQ(ini.ReadString("Otbor", "TerrorFile"), QStringLiteral("/data/terror.dbf"));
    // Keys the dialog does not own stay as they were.
    EXPECT_EQ(ini.ReadString("Prop", "VO_DATE_S"), QStringLiteral("6001,5003"));
    EXPECT_EQ(ini.ReadString("Prop", "LastNum"), QStringLiteral("17"));
    EXPECT_EQ(ini.ReadString("LastProp", "FilterOn"), QStringLiteral("1"));
    // After a successful save, Shared() holds the BIC just typed.
    EXPECT_EQ(Shared().BIC, QStringLiteral("044525225"));
}

TEST(TPropDlgTest, UnwritableSettingsFileIsReportedAndTheDialogCloses)
{
    TempWorkDir work;
    ScriptedDialogs dialogs;
    // The shared settings start from defaults, so the last check can tell whether the failed save
    // applied anything.
    ApplySettings(Settings{});
    // A folder with the settings file's name makes writing that file fail.
    ASSERT_TRUE(QDir(work.Path()).mkdir("Mirta.ini"));
    const auto dialog = OpenDialog();
    Edit(*dialog, "BIC")->setText("044525225");

    dialogs.ExpectMessage("Mirta.ini");
    Click(*dialog, "OKBtn");
    ASSERT_EQ(dialogs.Boxes().size(), 1U);
    EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Error);
    // The dialog is still accepted and closed after reporting the failed write.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    // The shared settings keep their default BIC, so the typed value was not applied.
    EXPECT_EQ(Shared().BIC, QStringLiteral("000000000"));
}

TEST(TPropDlgTest, ExecuteShowsTheSettingsOfTheFile)
{
    TempWorkDir work;
    ScriptedDialogs dialogs;
    work.Write("Mirta.ini", "[Prop]\nBIC=044525225\n");
    QString shownBic;
    // Execute runs the dialog modally, so the reading and the Cancel click happen from OnModal.
    OnModal<TPropDlg>([&](TPropDlg& dialog) {
        shownBic = Edit(dialog, "BIC")->text();
        Click(dialog, "CancelBtn");
    });
    TPropDlg::Execute(nullptr);
    EXPECT_EQ(shownBic, QStringLiteral("044525225"));
    // Once Execute returns, no settings dialog is left among the top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TPropDlg*>(widget), nullptr);
}
