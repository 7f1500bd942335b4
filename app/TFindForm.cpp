/*
 * Builds a tabbed form of line edits, one main tab and five participant tabs, and later finds each
 * field again by its object name. The names must therefore be unique across the whole dialog,
 * which is why participant fields carry their tab index as a suffix. On "Поиск", Criteria reads
 * the fields and a bad date stops the search. Otherwise NormalizeCriteria cleans the criteria,
 * ShowCriteria writes them back, and MessageSearch looks for the next match from the register's
 * cursor. A match moves the register through the callback; no match offers to search again from
 * the start.
 */
#include "app/TFindForm.h"

#include "common/Dialogs.h"
#include "common/Guard.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const char* const kParticipantTabs[] = {"Плательщик", "Представ. плат.", "Представ. получ.", "Получатель", "Доверитель"};
// Every position is an optional digit and '_' is the blank, so an untouched field shows only dots
// and underscores.
const QString kDateMask = QStringLiteral("00.00.0000;_");

// An empty date field is no criterion; a date typed in part or wrongly makes `valid` false.
QDate ReadDate(const QLineEdit* edit, bool& valid)
{
    QString digits = edit->text();
    // Dots, blanks and spaces are stripped so that a field with nothing typed counts as empty
    // rather than as a bad date.
    digits.remove(u'.').remove(u'_').remove(u' ');
    if (digits.isEmpty())
        return {};
    // Anything short of a whole, real date fails here: "12.03." and "31.02.2024" both clear
    // `valid` and return an invalid date. Nothing sets `valid` back to true, so one bad date among
    // several is enough to stop the search.
    const QDate date = QDate::fromString(edit->text(), QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        valid = false;
    return date;
}

double ReadSum(const QLineEdit* edit)
{
    QString text = edit->text().trimmed();
    // Spaces are removed and a comma becomes a point, so "1 234,50" reads as 1234.5. Empty or
    // unreadable text reads as 0.
    text.remove(u' ').replace(u',', u'.');
    return text.toDouble();
}

} // namespace

TFindForm::TFindForm(KeyedStore& store,
                     TableCursor& registerCursor,
                     std::function<void(qint64)> moveRegister,
                     QWidget* parent)
    : QDialog(parent, Qt::Tool), m_Register(registerCursor), m_MoveRegister(std::move(moveRegister)),
      m_Search(store)
{
    setObjectName(QStringLiteral("TFindForm"));
    setWindowTitle(QStringLiteral("Поиск"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_Tabs = new QTabWidget(this);
    m_Tabs->addTab(BuildMainTab(), QStringLiteral("Основные"));
    for (int n = 0; n < 5; ++n)
        m_Tabs->addTab(BuildParticipantTab(n), QString::fromUtf8(kParticipantTabs[n]));
    layout->addWidget(m_Tabs);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* find = buttons->addButton(QStringLiteral("Поиск"), QDialogButtonBox::AcceptRole);
    find->setObjectName(QStringLiteral("OKBtn"));
    find->setDefault(true);
    find->setAutoDefault(true);
    QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseBtn"));
    connect(find, &QPushButton::clicked, this, [this] { RunGuarded([this] { OKBtnClick(); }); });
    // Hiding rather than closing keeps the form, with its typed criteria, for the next time it is
    // shown.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    layout->addWidget(buttons);
    // Adds 40 pixels to the tab bar's width so that all six tab titles fit.
    setMinimumWidth(m_Tabs->tabBar()->sizeHint().width() + 40);
}

QLineEdit* TFindForm::AddField(QFormLayout* form, const QString& label, const QString& name, int maxLength)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    // A maxLength of 0 leaves the edit's default limit in place.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    form->addRow(label, edit);
    return edit;
}

QWidget* TFindForm::BuildMainTab()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    AddField(form, QStringLiteral("Вид операции:"), QStringLiteral("m_VO"));
    AddField(form, QStringLiteral("Номер:"), QStringLiteral("m_Numb"));
    AddField(form, QStringLiteral("Дата формирования:"), QStringLiteral("m_DateP"))->setInputMask(kDateMask);
    AddField(form, QStringLiteral("Дата операции:"), QStringLiteral("m_Data"))->setInputMask(kDateMask);
    AddField(form, QStringLiteral("Код валюты:"), QStringLiteral("m_Cur"));
    AddField(form, QStringLiteral("Сумма в рублях:"), QStringLiteral("m_SumE"), 20);
    AddField(form, QStringLiteral("Сумма в валюте:"), QStringLiteral("m_Sum"), 20);
    AddField(form, QStringLiteral("Коды необ. операций:"), QStringLiteral("m_Priz6001"), 32);
    AddField(form, QStringLiteral("Доп. коды:"), QStringLiteral("m_DopV"), 32);
    AddField(form, QStringLiteral("Основание:"), QStringLiteral("m_Prim"));
    AddField(form, QStringLiteral("Доп. информация:"), QStringLiteral("m_Descr"));
    // This lookup relies on the names AddField has just given; a misspelt name here would give a
    // null pointer.
    for (const char* narrow : {"m_VO", "m_Numb", "m_DateP", "m_Data", "m_Cur", "m_SumE", "m_Sum"})
        page->findChild<QLineEdit*>(QLatin1String(narrow))->setMaximumWidth(160);
    return page;
}

QWidget* TFindForm::BuildParticipantTab(int n)
{
    const QString d = QString::number(n);
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    AddField(form, QStringLiteral("Наименование/ФИО:"), QStringLiteral("Name") + d);
    AddField(form, QStringLiteral("Место регистрации:"), QStringLiteral("RegAdr") + d);
    AddField(form, QStringLiteral("Место пребывания:"), QStringLiteral("StayAdr") + d);
    AddField(form, QStringLiteral("ОКПО/Серия документа:"), QStringLiteral("SD") + d, 20);
    AddField(form, QStringLiteral("ОГРН/ОГРНИП:"), QStringLiteral("RG") + d, 20);
    AddField(form, QStringLiteral("ИНН:"), QStringLiteral("ND") + d, 12);
    AddField(form, QStringLiteral("Дата регистрации/рождения:"), QStringLiteral("GR") + d)->setInputMask(kDateMask);
    AddField(form, QStringLiteral("Номер документа уд. личность"), QStringLiteral("VD") + d, 100);
    // Only the payer tab (0) and the recipient tab (3) get account and bank fields. Criteria and
    // ShowCriteria test the same two indexes, since Edit finds no such field on the other tabs.
    if (n == 0 || n == 3) {
        AddField(form, QStringLiteral("Номер счета:"), QStringLiteral("Acc") + d, 32);
        AddField(form, QStringLiteral("БИК:"), QStringLiteral("Bik") + d, 12);
        AddField(form, QStringLiteral("Наименование КО:"), QStringLiteral("BankName") + d);
    }
    for (const QString& narrow : {QStringLiteral("SD"), QStringLiteral("RG"), QStringLiteral("ND"), QStringLiteral("GR")})
        page->findChild<QLineEdit*>(narrow + d)->setMaximumWidth(180);
    return page;
}

QLineEdit* TFindForm::Edit(const QString& name) const
{
    return findChild<QLineEdit*>(name);
}

void TFindForm::AttachTable(const QString& tableName)
{
    m_Search.AttachTable(tableName);
}

FindCriteria TFindForm::Criteria(bool* datesValid) const
{
    bool valid = true;
    FindCriteria c;
    c.vo = Edit(QStringLiteral("m_VO"))->text();
    c.number = Edit(QStringLiteral("m_Numb"))->text();
    // The two message dates and every participant's birth date share the single `valid` flag.
    c.dateP = ReadDate(Edit(QStringLiteral("m_DateP")), valid);
    c.data = ReadDate(Edit(QStringLiteral("m_Data")), valid);
    c.currency = Edit(QStringLiteral("m_Cur"))->text();
    c.sume = ReadSum(Edit(QStringLiteral("m_SumE")));
    c.sum = ReadSum(Edit(QStringLiteral("m_Sum")));
    c.priz6001 = Edit(QStringLiteral("m_Priz6001"))->text();
    c.dopV = Edit(QStringLiteral("m_DopV"))->text();
    c.prim = Edit(QStringLiteral("m_Prim"))->text();
    c.descr = Edit(QStringLiteral("m_Descr"))->text();
    for (int n = 0; n < 5; ++n) {
        const QString d = QString::number(n);
        ParticipantCriteria& p = c.participants[static_cast<size_t>(n)];
        p.name = Edit(QStringLiteral("Name") + d)->text();
        p.regAddress = Edit(QStringLiteral("RegAdr") + d)->text();
        p.stayAddress = Edit(QStringLiteral("StayAdr") + d)->text();
        p.series = Edit(QStringLiteral("SD") + d)->text();
        p.ogrn = Edit(QStringLiteral("RG") + d)->text();
        p.inn = Edit(QStringLiteral("ND") + d)->text();
        p.birthDate = ReadDate(Edit(QStringLiteral("GR") + d), valid);
        p.document = Edit(QStringLiteral("VD") + d)->text();
        if (n == 0 || n == 3) {
            p.account = Edit(QStringLiteral("Acc") + d)->text();
            p.bankBik = Edit(QStringLiteral("Bik") + d)->text();
            p.bankName = Edit(QStringLiteral("BankName") + d)->text();
        }
    }
    if (datesValid)
        *datesValid = valid;
    return c;
}

// The normalised criteria go back into the fields, so the officer sees what was searched for.
void TFindForm::ShowCriteria(const FindCriteria& c)
{
    // The dates, the sums and the basis field are not written back, so they stay as the officer
    // typed them.
    Edit(QStringLiteral("m_VO"))->setText(c.vo);
    Edit(QStringLiteral("m_Numb"))->setText(c.number);
    Edit(QStringLiteral("m_Cur"))->setText(c.currency);
    Edit(QStringLiteral("m_Priz6001"))->setText(c.priz6001);
    Edit(QStringLiteral("m_DopV"))->setText(c.dopV);
    Edit(QStringLiteral("m_Descr"))->setText(c.descr);
    for (int n = 0; n < 5; ++n) {
        const QString d = QString::number(n);
        const ParticipantCriteria& p = c.participants[static_cast<size_t>(n)];
        Edit(QStringLiteral("Name") + d)->setText(p.name);
        Edit(QStringLiteral("RegAdr") + d)->setText(p.regAddress);
        Edit(QStringLiteral("StayAdr") + d)->setText(p.stayAddress);
        Edit(QStringLiteral("SD") + d)->setText(p.series);
        Edit(QStringLiteral("RG") + d)->setText(p.ogrn);
        Edit(QStringLiteral("ND") + d)->setText(p.inn);
        Edit(QStringLiteral("VD") + d)->setText(p.document);
        if (n == 0 || n == 3) {
            Edit(QStringLiteral("Acc") + d)->setText(p.account);
            Edit(QStringLiteral("Bik") + d)->setText(p.bankBik);
            Edit(QStringLiteral("BankName") + d)->setText(p.bankName);
        }
    }
}

void TFindForm::OKBtnClick()
{
    bool datesValid = true;
    FindCriteria criteria = Criteria(&datesValid);
    // A bad date stops everything before any search runs, and the fields are left exactly as
    // typed.
    if (!datesValid) {
        Ui().Warning(QStringLiteral("Поиск"), QStringLiteral("Дата указана неверно. Введите дату в виде ДД.ММ.ГГГГ."));
        return;
    }
    // The criteria are normalised only after the date check and shown before searching. The
    // officer therefore sees what is being looked for even when nothing is found.
    NormalizeCriteria(criteria);
    ShowCriteria(criteria);
    for (;;) {
        // This is true only on the pass that follows a Yes to restarting. It is read and cleared
        // at once, so the next click does not start over.
        const bool fromStart = m_Restart;
        m_Restart = false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qint64 found = 0;
        try {
            found = m_Search.FindNext(m_Register, criteria, fromStart);
        } catch (...) {
            // The wait cursor is restored before the exception leaves, so a failed search does not
            // leave it showing. The exception then passes on through the click handler's
            // RunGuarded.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        // A non-zero ID is a match; 0 means nothing was found from where this pass began.
        if (found != 0) {
            m_MoveRegister(found);
            return;
        }
        // Only Yes searches again, from the start. No and Cancel both end the search with the
        // register left where it was.
        if (Ui().Message(QStringLiteral("Не найдено"), QStringLiteral("Не найдено. Начать поиск с начала?"),
                         MsgIcon::Question, BtnYesNoCancel)
            != Answer::Yes)
            return;
        m_Restart = true;
    }
}
