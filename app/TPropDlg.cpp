/*
 * Builds the settings dialog from a table of bindings. AddText and AddSwitch create each field and
 * record the Settings member it edits, so ShowValues copies m_Settings into the widgets and
 * TakeValues copies them back, each in one pass. The constructor builds both tabs, fills them,
 * remembers the export folder pair and sets the branch fields' state before connecting most
 * signals. Save takes the values, writes the settings and reloads the bank directory and terrorist
 * list; any other close leaves the file as it was. Flags keep the handlers that show boxes from
 * running again while those boxes change focus or text.
 */
#include "app/TPropDlg.h"

#include "app/TCtrlDlg.h"
#include "app/TTamvelDlg.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/LineEditWidth.h"
#include "common/Paths.h"
#include "control/TerrorList.h"
#include "directories/BankDirectory.h"
#include "reports/TExcelPropForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace {
// The program that signs and encrypts the exchange file; it is put into the working folder by the officer.
const QString kSigningProgram = QStringLiteral("Tamvel.exe");

const QString kDbfFilter = QStringLiteral("*.dbf (*.dbf);;Все файлы (*)");

const QString kSameDirs = QStringLiteral("Директория выгружаемого файла и его копии не могут иметь одинаковые пути!");
const QString kNoSigningProgram =
    QStringLiteral("Для того чтобы воспользоваться этой возможностью, необходимо в папку с программой положить "
                   "программу Tamvel.\nЕё можно получить у поставщика средств криптографической защиты "
                   "информации, которыми пользуется банк.");

// Where a file chooser starts: the folder of the file named in the field, if any.
QString StartFolder(const QLineEdit* edit)
{
    // Trimmed, so a field holding only spaces counts as blank and gives an empty folder; otherwise
    // the folder of that path, made absolute.
    const QString path = edit->text().trimmed();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

void ChooseDbfFile(QLineEdit* edit, const QString& title)
{
    FileRequest request;
    request.title = title;
    request.folder = StartFolder(edit);
    request.filter = kDbfFilter;
    const QStringList files = Ui().OpenFiles(request);
    // Only the first chosen file is kept; an empty choice leaves the field as it was.
    if (!files.isEmpty())
        edit->setText(files.first());
}

QSpinBox* Counter(const char* key, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(key));
    // Whatever the file holds is shown and written back unchanged.
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // The size hint is taken after the range is set, so the box is just wide enough for the
    // longest value of that range.
    spin->setMaximumWidth(spin->sizeHint().width());
    return spin;
}
} // namespace

// The dialog is a local object, released when exec returns; only OKBtnClick writes the settings,
// so any other way of closing keeps the file unchanged.
void TPropDlg::Execute(QWidget* parent, KeyedStore* store)
{
    Settings settings;
    LoadSettings(settings);
    TPropDlg dialog(settings, parent);
    dialog.SetStore(store);
    dialog.exec();
}

void TPropDlg::SetStore(KeyedStore* store)
{
    m_Store = store;
    // Without a store the spreadsheet button stays off, and OnExcelProp returns at once as well.
    m_ExcelBtn->setEnabled(store != nullptr);
}

void TPropDlg::OnExcelProp()
{
    if (!m_Store)
        return;
    // The columns are saved by their own dialog, whatever this one's end.
    RunGuarded([this] {
        TExcelPropForm form(*m_Store, this);
        form.exec();
    });
}

TPropDlg::TPropDlg(const Settings& settings, QWidget* parent) : QDialog(parent), m_Settings(settings)
{
    setObjectName(QStringLiteral("TPropDlg"));
    setWindowTitle(QStringLiteral("Настройки"));

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("Tabs"));
    tabs->addTab(BuildMainTab(), QStringLiteral("Основные"));
    tabs->addTab(BuildOperationTab(), QStringLiteral("Операция"));

    auto* ctrlBtn = new QPushButton(QStringLiteral("Контроль..."), this);
    ctrlBtn->setObjectName(QStringLiteral("CtrlBtn"));
    // Only "Сохранить" is the default button, so Enter saves; the other buttons have autoDefault
    // off, so focusing them does not take Enter over.
    ctrlBtn->setAutoDefault(false);
    auto* okBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    okBtn->setObjectName(QStringLiteral("OKBtn"));
    okBtn->setDefault(true);
    auto* cancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    cancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ctrlBtn);
    buttons->addStretch(1);
    buttons->addWidget(okBtn);
    buttons->addWidget(cancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);

    // Built once and reused by every press of "Контроль...", so whatever it holds carries over
    // from one opening to the next.
    m_CtrlDlg = new TCtrlDlg(m_Settings.Control, this);

    // Order matters: the fields are filled, the loaded folders become the last accepted pair, and
    // OnClickFil sets the branch fields. When the branch switch is off, those fields are emptied
    // here, so a save writes them as empty. OnChangeDirOut is connected only afterwards, so
    // filling the folders is not checked against an empty pair.
    ShowValues();
    m_DirOut = m_FileName->text();
    m_DirOutCopy = m_FileNameCopy->text();
    OnClickFil();

    connect(m_BRANCH, &QCheckBox::toggled, this, &TPropDlg::OnClickFil);
    connect(m_FileName, &QLineEdit::textChanged, this, &TPropDlg::OnChangeDirOut);
    connect(m_FileNameCopy, &QLineEdit::textChanged, this, &TPropDlg::OnChangeDirOut);
    connect(m_SignFile, &QCheckBox::toggled, this, &TPropDlg::SignFileClick);
    // The phone field's focus loss is caught in eventFilter, where its focus reason can be
    // checked.
    m_TelWorker->installEventFilter(this);
    connect(okBtn, &QPushButton::clicked, this, &TPropDlg::OKBtnClick);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ctrlBtn, &QPushButton::clicked, this, &TPropDlg::OnCtrlDlg);

    setMinimumSize(sizeHint());
}

// Creates a field bound to a Settings member; a limit of 0 means no length limit. Example: limit 9
// gives a maximum of 9 characters and a fixed width of nine digits; limit 34 gives a maximum of 34
// and a minimum width of twenty digits; no limit gives a minimum width of 36 characters of text.
QLineEdit* TPropDlg::AddText(QString Settings::*member, const char* key, int limit)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(key));
    if (limit > 0)
        edit->setMaxLength(limit);
    // A short code gets a field of exactly its size; an account its twenty digits; a name or a path room for a
    // whole line of text.
    if (limit > 0 && limit <= 16)
        edit->setFixedWidth(LineEditWidthFor(edit, DigitsSample(limit)));
    else if (limit > 0)
        edit->setMinimumWidth(LineEditWidthFor(edit, DigitsSample(std::min(limit, 20))));
    else
        edit->setMinimumWidth(LineEditWidthFor(edit, TextSample(36)));
    // Kept in creation order; ShowValues and TakeValues walk this list, so any field made here is
    // loaded and saved with no further code.
    m_Texts.emplace_back(member, edit);
    return edit;
}

QCheckBox* TPropDlg::AddSwitch(bool Settings::*member, const char* key, const QString& text)
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QLatin1String(key));
    m_Switches.emplace_back(member, box);
    return box;
}

// The button's name is the field's name plus "Btn" (e.g. "Sprav" gives "SpravBtn"). The returned
// row holds both widgets and takes the field's place in the form.
QWidget* TPropDlg::PathRow(QLineEdit* edit, void (TPropDlg::*choose)())
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QToolButton(row);
    button->setObjectName(edit->objectName() + QStringLiteral("Btn"));
    button->setText(QStringLiteral("..."));
    connect(button, &QToolButton::clicked, this, choose);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

QWidget* TPropDlg::BuildMainTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);

    auto* bankLeft = new QFormLayout;
    m_BIC = AddText(&Settings::BIC, "BIC", 9);
    m_KSKO = AddText(&Settings::KSKO, "KSKO", 34);
    m_NameKO = AddText(&Settings::NameKO, "NameKO");
    // Connected before ShowValues runs, so it also fires while the fields are filled. At that
    // point m_Sprav, which comes later in m_Texts, is still blank, so OnChangeBIK returns at its
    // first check and the loaded values stand.
    connect(m_BIC, &QLineEdit::textChanged, this, &TPropDlg::OnChangeBIK);
    bankLeft->addRow(QStringLiteral("БИК"), m_BIC);
    bankLeft->addRow(QStringLiteral("К/С"), m_KSKO);
    bankLeft->addRow(QStringLiteral("Наименование КО"), m_NameKO);
    bankLeft->addRow(QStringLiteral("№ филиала"), AddText(&Settings::Filial, "Filial", 4));
    auto* bankRight = new QFormLayout;
    bankRight->addRow(QStringLiteral("Рег. номер"), AddText(&Settings::RegNum, "RegNum", 4));
    bankRight->addRow(QStringLiteral("ИНН"), AddText(&Settings::INN, "INN", 10));
    bankRight->addRow(QStringLiteral("ОКАТО (1-ые 2 цифры)"), AddText(&Settings::OKATO, "OKATO", 2));
    bankRight->addRow(QStringLiteral("Код ОКСМ по умолчанию"), AddText(&Settings::OKSM, "OKSM", 5));
    auto* bank = new QHBoxLayout;
    bank->addLayout(bankLeft, 3);
    bank->addSpacing(12);
    bank->addLayout(bankRight, 2);
    layout->addLayout(bank);

    auto* branch = new QGroupBox(tab);
    branch->setObjectName(QStringLiteral("BranchGroup"));
    auto* branchLayout = new QVBoxLayout(branch);
    // Through OnClickFil this switch turns on or off the three fields and the two switches below
    // it.
    m_BRANCH = AddSwitch(&Settings::BRANCH, "BRANCH",
                         QStringLiteral("Филиал не передающий самостоятельно ОЭС через территориальное учреждение"));
    branchLayout->addWidget(m_BRANCH);
    auto* branchForm = new QFormLayout;
    m_BIK_SS = AddText(&Settings::BIK_SS, "BIK_SS", 9);
    m_NUMBF_SS = AddText(&Settings::NUMBF_SS, "NUMBF_SS", 4);
    m_KTU_SS = AddText(&Settings::KTU_SS, "KTU_SS", 2);
    branchForm->addRow(QStringLiteral("БИК"), m_BIK_SS);
    branchForm->addRow(QStringLiteral("Номер филиала"), m_NUMBF_SS);
    branchForm->addRow(QStringLiteral("ОКАТО (1-ые 2 цифры) ТУ осуществляющего надзор"), m_KTU_SS);
    branchLayout->addLayout(branchForm);
    m_AllowEditBank =
        AddSwitch(&Settings::AllowEditBank, "AllowEditBank",
                  QStringLiteral("Сделать доступным для редактирования реквизиты своего банка в сообщении"));
    m_FilialInFile = AddSwitch(&Settings::FilialInFile, "FilialInFile",
                               QStringLiteral("При формировании имени файла использовать БИК филиала"));
    branchLayout->addWidget(m_AllowEditBank);
    branchLayout->addWidget(m_FilialInFile);
    layout->addWidget(branch);

    auto* boss = new QGroupBox(QStringLiteral("Руководитель"), tab);
    boss->setObjectName(QStringLiteral("BossGroup"));
    auto* bossForm = new QFormLayout(boss);
    bossForm->addRow(QStringLiteral("ФИО:"), AddText(&Settings::FIOBoss, "FIOBoss"));
    bossForm->addRow(QStringLiteral("Должность:"), AddText(&Settings::DolBoss, "DolBoss"));
    bossForm->addRow(QStringLiteral("Подразделение:"), AddText(&Settings::DepBoss, "DepBoss"));
    auto* worker = new QGroupBox(QStringLiteral("Исполнитель"), tab);
    worker->setObjectName(QStringLiteral("WorkerGroup"));
    auto* workerForm = new QFormLayout(worker);
    workerForm->addRow(QStringLiteral("ФИО:"), AddText(&Settings::FIOWorker, "FIOWorker"));
    workerForm->addRow(QStringLiteral("Должность:"), AddText(&Settings::DolWorker, "DolWorker"));
    workerForm->addRow(QStringLiteral("Подразделение:"), AddText(&Settings::DepWorker, "DepWorker"));
    // A limit of 16 puts the phone field in the fixed-width branch of AddText.
    m_TelWorker = AddText(&Settings::TelWorker, "TelWorker", 16);
    workerForm->addRow(QStringLiteral("Телефон:"), m_TelWorker);
    auto* people = new QHBoxLayout;
    people->addWidget(boss, 1, Qt::AlignTop);
    people->addWidget(worker, 1, Qt::AlignTop);
    layout->addLayout(people);

    auto* files = new QFormLayout;
    // Labels beside their fields: the dialog must fit a 1366x768 screen in height.
    files->setRowWrapPolicy(QFormLayout::DontWrapRows);
    m_FileName = AddText(&Settings::FileName, "FileName");
    // Chosen in the folder chooser only, and drawn so that nobody tries to type into it.
    m_FileName->setReadOnly(true);
    // The base colour is set to the window colour, so the read-only field looks like the
    // background around it.
    QPalette readOnly = m_FileName->palette();
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
    m_FileName->setPalette(readOnly);
    // The copy folder stays editable by hand; every change of either folder field runs
    // OnChangeDirOut.
    m_FileNameCopy = AddText(&Settings::FileNameCopy, "FileNameCopy");
    m_Sprav = AddText(&Settings::Sprav, "Sprav");
    m_TerrorFile = AddText(&Settings::TerrorFile, "TerrorFile");
    files->addRow(QStringLiteral("Директория для выгружаемого файла"), PathRow(m_FileName, &TPropDlg::ChooseFileName));
    files->addRow(QStringLiteral("Директория для копии выгружаемого файла (незашифрованного)"),
                  PathRow(m_FileNameCopy, &TPropDlg::ChooseFileNameCopy));
    files->addRow(QStringLiteral("Файл bnkseek.dbf справочника банков"), PathRow(m_Sprav, &TPropDlg::ChooseSprav));
    files->addRow(QStringLiteral("Путь к файлу dbf с террористами/экстремистами"),
                  PathRow(m_TerrorFile, &TPropDlg::ChooseTerrorFile));
    layout->addLayout(files);
    layout->addStretch(1);
    return tab;
}

QWidget* TPropDlg::BuildOperationTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(
        AddSwitch(&Settings::DontDel, "DontDel", QStringLiteral("Запрет на удаление выгруженных операций")));
    layout->addWidget(
        AddSwitch(&Settings::OffAutoSearch, "OffAutoSearch",
                  QStringLiteral("Отключить автоматический поиск при вводе наименования организации в списке")));
    layout->addWidget(
        AddSwitch(&Settings::OffImportControl, "OffImportControl", QStringLiteral("Отключить контроль при импорте")));
    layout->addWidget(AddSwitch(&Settings::NotNullNUMB_P, "NotNullNUMB_P",
                                QStringLiteral("Не обнулять значение поля NUMB_P при импорте")));
    layout->addWidget(
        AddSwitch(&Settings::NotUpdateOrg, "NotUpdateOrg",
                  QStringLiteral("Не обновлять существующие записи в справочнике организаций при импорте")));
    layout->addWidget(AddSwitch(&Settings::DelImportFile, "DelImportFile",
                                QStringLiteral("Удалять импортируемый файл после успешного импорта")));
    // Checking this switch runs SignFileClick, which looks for the signing program.
    m_SignFile = AddSwitch(&Settings::SignFile, "SignFile",
                           QStringLiteral("Подписывать и зашифровывать сформированный файл (для Московского региона)"));
    layout->addWidget(m_SignFile);
    layout->addSpacing(12);

    auto* counters = new QFormLayout;
    m_NUMB_P = Counter("NUMB_P", tab);
    const QString hint =
        QStringLiteral("При выгрузке сообщению без номеру присваивается этот номер и дальше увеличивается");
    m_NUMB_P->setToolTip(hint);
    auto* numbLabel = new QLabel(QStringLiteral("Следующий номер сообщения"), tab);
    numbLabel->setToolTip(hint);
    counters->addRow(numbLabel, m_NUMB_P);
    m_NUMB_POtkaz = Counter("NUMB_POtkaz", tab);
    counters->addRow(QStringLiteral("Следующий номер для отказа"), m_NUMB_POtkaz);
    layout->addLayout(counters);
    layout->addSpacing(12);

    m_ExcelBtn = new QPushButton(QStringLiteral("Настройка экспорта в Excel..."), tab);
    m_ExcelBtn->setObjectName(QStringLiteral("ExcelBtn"));
    m_ExcelBtn->setAutoDefault(false);
    // Off until SetStore is given a store.
    m_ExcelBtn->setEnabled(false);
    connect(m_ExcelBtn, &QPushButton::clicked, this, &TPropDlg::OnExcelProp);
    auto* excelRow = new QHBoxLayout;
    excelRow->addWidget(m_ExcelBtn);
    excelRow->addStretch(1);
    layout->addLayout(excelRow);
    layout->addStretch(1);
    return tab;
}

void TPropDlg::ShowValues()
{
    for (const auto& [member, edit] : m_Texts) {
        edit->setText(m_Settings.*member);
        edit->setCursorPosition(0); // a text longer than its field shows its start
    }
    for (const auto& [member, box] : m_Switches)
        box->setChecked(m_Settings.*member);
    m_NUMB_P->setValue(m_Settings.NUMB_P);
    m_NUMB_POtkaz->setValue(m_Settings.NUMB_POtkaz);
}

void TPropDlg::TakeValues()
{
    for (const auto& [member, edit] : m_Texts)
        m_Settings.*member = edit->text();
    for (const auto& [member, box] : m_Switches)
        m_Settings.*member = box->isChecked();
    // interpretText commits a number typed but not yet confirmed, while focus is still in the box,
    // before value() is read.
    m_NUMB_P->interpretText();
    m_NUMB_POtkaz->interpretText();
    m_Settings.NUMB_P = m_NUMB_P->value();
    m_Settings.NUMB_POtkaz = m_NUMB_POtkaz->value();
}

bool TPropDlg::event(QEvent* event)
{
    // The base handler runs first. Every activation, not only the first, calls OnActivate, which
    // sets m_Activated and applies the branch state again.
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        OnActivate();
    return result;
}

bool TPropDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_TelWorker && event->type() == QEvent::FocusOut) {
        // Focus that goes to another window or to a popup (the question box itself, a context menu) is not the
        // officer leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The isVisible check keeps the question from appearing while the dialog is closing.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            TelWorkerExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TPropDlg::OnActivate()
{
    // From here on, checking the signing switch looks for the signing program. ShowValues ran
    // before this point, so setting the loaded value did not trigger that check.
    m_Activated = true;
    OnClickFil();
}

void TPropDlg::OnClickFil()
{
    const bool on = m_BRANCH->isChecked();
    for (QLineEdit* edit : {m_BIK_SS, m_NUMBF_SS, m_KTU_SS}) {
        edit->setEnabled(on);
        // Each field starts from the application palette for its class, so turning the switch on
        // again brings back the normal colour. Off, the base takes the button colour and the text
        // is dropped.
        QPalette palette = QApplication::palette(edit);
        if (!on) {
            palette.setColor(QPalette::Base, palette.color(QPalette::Button));
            edit->clear();
        }
        edit->setPalette(palette);
    }
    for (QCheckBox* box : {m_AllowEditBank, m_FilialInFile}) {
        box->setEnabled(on);
        // Switching the branch off also unchecks both dependent switches, so they are saved as
        // off.
        if (!on)
            box->setChecked(false);
    }
}

void TPropDlg::OnChangeDirOut()
{
    // Set while the remembered pair is put back below; those setText calls fire this slot again
    // and must not be checked.
    if (m_RestoringDirs)
        return;
    const QString dir = m_FileName->text();
    const QString copy = m_FileNameCopy->text();
    // Two empty folders are allowed. The comparison is of exact text, so paths that differ only in
    // case or a trailing separator pass. Example: export folder "C:\out" and copy typed as
    // "C:\out" bring up the box, and both fields return to the last accepted pair.
    if (!dir.isEmpty() && dir == copy) {
        m_RestoringDirs = true;
        Ui().Info(QStringLiteral("Разные директории"), kSameDirs);
        m_FileName->setText(m_DirOut);
        m_FileNameCopy->setText(m_DirOutCopy);
        m_RestoringDirs = false;
        return;
    }
    m_DirOut = dir;
    m_DirOutCopy = copy;
}

void TPropDlg::TelWorkerExit()
{
    // No question while one is already open, or when the number holds a '(', which counts as a
    // city code given, e.g. "(812) 000-00-00".
    if (m_AskingPhone || m_TelWorker->text().contains(u'('))
        return;
    m_AskingPhone = true;
    const Answer answer =
        Ui().Message(QStringLiteral("Номер телефона"), QStringLiteral("Код города в номере телефона указали?"),
                     MsgIcon::Warning, BtnYesNoCancel);
    m_AskingPhone = false;
    // Only Yes lets focus leave; No or Cancel put it back into the phone field.
    if (answer != Answer::Yes)
        m_TelWorker->setFocus(Qt::OtherFocusReason);
}

void TPropDlg::SignFileClick(bool checked)
{
    // Only a check made after activation is acted on; unchecking needs nothing.
    if (!m_Activated || !checked)
        return;
    // When the file at the path WorkingFile gives exists, the signing program's own dialog opens;
    // otherwise the officer is warned and the switch turned back off.
    if (QFileInfo::exists(WorkingFile(kSigningProgram))) {
        TTamvelDlg::Execute(this);
        return;
    }
    Ui().Warning(QStringLiteral("Внимание"), kNoSigningProgram);
    // Unchecking here runs SignFileClick again with false, which returns at once.
    m_SignFile->setChecked(false);
}

void TPropDlg::OKBtnClick()
{
    TakeValues();
    // A settings file that cannot be written is reported; the dialog closes all the same.
    if (RunGuarded([this] { SaveSettings(m_Settings); })) {
        // New paths take effect at once. Each reload waits for a background load of the same list to finish.
        RunGuarded([] { LoadBankDirectory(); });
        RunGuarded([] { LoadTerrorList(); });
    }
    // Accepted whether or not saving and reloading succeeded.
    accept();
}

void TPropDlg::OnChangeBIK()
{
    // Looks up only when a directory file is named and exactly nine characters are typed; e.g. a
    // partly typed "04452" does nothing, a full nine-character code calls FindBank.
    if (m_Sprav->text().trimmed().isEmpty() || m_BIC->text().size() != 9)
        return;
    const BankFound bank = FindBank(m_BIC->text());
    // An empty bank name means no match, and nothing is filled.
    if (bank.name.isEmpty())
        return;
    // What the officer has filled is never overwritten.
    if (m_KSKO->text().isEmpty())
        m_KSKO->setText(bank.account);
    if (m_NameKO->text().isEmpty())
        m_NameKO->setText(bank.name);
}

void TPropDlg::OnCtrlDlg()
{
    // The same dialog built in the constructor is shown each time.
    m_CtrlDlg->exec();
}

void TPropDlg::ChooseFileName()
{
    const QString folder = Ui().ChooseFolder(QStringLiteral("Директория для выгружаемого файла"), m_FileName->text());
    // The current text is the chooser's start, and an empty answer keeps the field. setText runs
    // OnChangeDirOut, which puts the old folder back if the choice equals the copy folder.
    if (!folder.isEmpty())
        m_FileName->setText(folder);
}

void TPropDlg::ChooseFileNameCopy()
{
    const QString folder = Ui().ChooseFolder(
        QStringLiteral("Директория для копии выгружаемого файла (незашифрованного)"), m_FileNameCopy->text());
    if (!folder.isEmpty())
        m_FileNameCopy->setText(folder);
}

void TPropDlg::ChooseSprav()
{
    // The chooser starts in the folder of the file already named in the field.
    ChooseDbfFile(m_Sprav, QStringLiteral("Укажите файл bnk_seek.dbf"));
}

void TPropDlg::ChooseTerrorFile()
{
    ChooseDbfFile(m_TerrorFile, QStringLiteral("Укажите файл dbf с террористами/экстремистами"));
}
