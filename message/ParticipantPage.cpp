#include "message/ParticipantPage.h"

#include "common/Guard.h"
#include "common/LineEditWidth.h"
#include "common/Text.h"
#include "directories/TBanksFrm.h"
#include "directories/TOksmForm.h"
#include "message/AddressEditorWindow.h"
#include "message/DateLineEdit.h"
#include "message/FieldBinder.h"
#include "message/FieldButton.h"
#include "message/FieldNames.h"
#include "message/MigrationCardWindow.h"
#include "message/StayDocWindow.h"
#include "message/TForm2.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A summary field whose tool window is open.
const QColor kEditing(0xC0, 0xFF, 0xC0);

bool HasBank(int n)
{
    return n == 0 || n == 3;
}

// One caption over its field. A field of fixed width keeps the width of its longest caption too, so that the
// page does not shift when the participant's type relabels it; a field without a width takes what its row leaves.
void AddCell(QHBoxLayout* row, QLabel* caption, QWidget* field, int fieldWidth = 0, const QString& longestCaption = {})
{
    auto* cell = new QVBoxLayout;
    cell->setSpacing(1);
    if (!caption)
        caption = new QLabel; // keeps the field level with its neighbours
    cell->addWidget(caption);
    if (fieldWidth > 0) {
        const int captionWidth =
            caption->fontMetrics().horizontalAdvance(longestCaption.isEmpty() ? caption->text() : longestCaption);
        field->setFixedWidth(fieldWidth);
        caption->setMinimumWidth(std::max(fieldWidth, captionWidth));
        cell->addWidget(field, 0, Qt::AlignLeft);
        row->insertLayout(row->count() - 1, cell, 0);
    } else {
        cell->addWidget(field);
        row->insertLayout(row->count() - 1, cell, 1);
    }
}

// A row of cells. It ends in an empty stretch, so that fields of fixed width stay at the left when the row's wide
// field is hidden (the client of a refusal); cells go in before it.
QHBoxLayout* NewRow(QBoxLayout* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(0);
    parent->addLayout(row);
    return row;
}

// A list as wide as its entries, up to `most`; its drop-down shows them whole.
void FitList(QComboBox* box, const QStringList& items, int most)
{
    int widest = 0;
    for (const QString& item : items)
        widest = std::max(widest, box->fontMetrics().horizontalAdvance(item));
    box->view()->setMinimumWidth(widest + 24);
    box->setFixedWidth(std::min(widest + 36, most));
}
} // namespace

ParticipantPage::ParticipantPage(TForm2& form, FieldBinder& binder, int n, QWidget* parent)
    : QWidget(parent), m_Form(form), m_Binder(binder), m_N(n)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 6, 8, 6);
    page->setSpacing(5);
    BuildPersonRows();
    if (HasBank(n))
        BuildBankGroups();
    page->addStretch(1);
    SetTabOrder();

    connect(&m_Binder, &FieldBinder::Edited, this, &ParticipantPage::AfterEdit);
    // Leaving a summary field for another field of the window closes its tool window.
    m_FocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!m_Tool || !now || now == m_ToolField || m_Tool->isAncestorOf(now) || now == m_Tool)
            return;
        if (now->window() == window())
            CloseTool();
    });
}

ParticipantPage::~ParticipantPage()
{
    // The fields go before QObject would drop the connection, and their going moves the focus.
    disconnect(m_FocusWatch);
    delete m_Tool.data();
}

void ParticipantPage::BuildPersonRows()
{
    auto* page = static_cast<QVBoxLayout*>(layout());
    const int n = m_N;
    // The captions start as the object has them, so that the cells are sized by them before the first Reflect.
    auto caption = [&](const QString& name) { return new QLabel(m_Form.Field(name).caption, this); };
    auto text = [&](const QString& name) {
        auto* edit = new QLineEdit(this);
        QLabel* label = caption(name);
        m_Binder.BindText(edit, name, label);
        m_TabOrder.append(edit);
        return std::pair{edit, label};
    };
    auto date = [&](const QString& name) {
        auto* edit = new DateLineEdit(this);
        QLabel* label = caption(name);
        m_Binder.BindDate(edit, name, label);
        m_TabOrder.append(edit);
        return std::pair{edit, label};
    };
    auto list = [&](const QString& name) {
        auto* box = new QComboBox(this);
        QLabel* label = caption(name);
        m_Binder.BindList(box, name, label);
        m_TabOrder.append(box);
        return std::pair{box, label};
    };
    auto digits = [&](QLineEdit* edit, int chars) { return LineEditWidthFor(edit, DigitsSample(chars)); };

    // Type, name and, for a foreign structure, its organisational form beside the name.
    QHBoxLayout* row = NewRow(page);
    auto [type, typeCaption] = list(N("TU", n));
    FitList(type, m_Form.Field(N("TU", n)).items, 400);
    AddCell(row, typeCaption, type, type->width());
    auto [name, nameCaption] = text(N("NAMEU", n));
    connect(Picker(name, N("btnPick", n), QStringLiteral("выбрать из списка")), &QToolButton::clicked, this,
            [this] { emit PickRequested(m_N); });
    AddCell(row, nameCaption, name);
    auto [form, formCaption] = list(N("RESRV", n, "2"));
    FitList(form, m_Form.Field(N("RESRV", n, "2")).items, 320);
    AddCell(row, formCaption, form, form->width());

    // The identity document.
    row = NewRow(page);
    auto [kind, kindCaption] = list(N("KD", n));
    m_DocKind = kind;
    kind->setMaxVisibleItems(10);
    FitList(kind, m_Form.Field(N("KD", n)).items, 100000);
    kind->setMinimumWidth(200);
    kind->setMaximumWidth(QWIDGETSIZE_MAX);
    kind->installEventFilter(this);
    AddCell(row, kindCaption, kind);
    auto [series, seriesCaption] = text(N("SD", n));
    AddCell(row, seriesCaption, series, digits(series, 20), QStringLiteral("Код ОКПО/Серия док-та"));
    auto [number, numberCaption] = text(N("VD", n, "1"));
    AddCell(row, numberCaption, number, digits(number, 24));
    auto [issued, issuedCaption] = date(N("VD", n, "3"));
    AddCell(row, issuedCaption, issued, issued->maximumWidth());

    // Issuer; identifiers and the date of registration or birth.
    row = NewRow(page);
    auto [issuer, issuerCaption] = text(N("VD", n, "2"));
    AddCell(row, issuerCaption, issuer);
    auto [inn, innCaption] = text(N("ND", n));
    m_Inn = inn;
    m_InnWidth = digits(inn, 12);
    AddCell(row, innCaption, inn, m_InnWidth, QStringLiteral("Код/ы регистр."));
    auto [ogrn, ogrnCaption] = text(N("RG", n));
    AddCell(row, ogrnCaption, ogrn, digits(ogrn, 20), QStringLiteral("Рег. номер/номера"));
    auto [born, bornCaption] = date(N("GR", n));
    AddCell(row, bornCaption, born, born->maximumWidth(), QStringLiteral("Дата регистрации"));

    // Place of birth and the participant's sign.
    row = NewRow(page);
    auto [birthPlace, birthPlaceCaption] = text(N("BP_", n));
    AddCell(row, birthPlaceCaption, birthPlace);
    auto [sign, signCaption] = text(N("PRU", n));
    AddCell(row, signCaption, sign, digits(sign, 6));

    // A foreigner's stay document and migration card: their lines run past their 32 characters, so they have half
    // the row each.
    row = NewRow(page);
    auto [stay, stayCaption] = text(StaySummaryName(n));
    m_StayDoc = stay;
    AttachFieldButton(stay, QStringLiteral("btn") + StaySummaryName(n), QStringLiteral("Редактирование"));
    AddCell(row, stayCaption, stay);
    auto [card, cardCaption] = text(N("MC", n));
    m_Card = card;
    AttachFieldButton(card, N("btnMC", n), QStringLiteral("Редактирование"));
    AddCell(row, cardCaption, card);

    // The two addresses, a line each.
    row = NewRow(page);
    auto [registration, registrationCaption] = text(N("AMR", n));
    m_Registration = registration;
    AttachFieldButton(registration, N("btnAMR", n), QStringLiteral("Справочник"));
    AddCell(row, registrationCaption, registration);
    row = NewRow(page);
    auto [location, locationCaption] = text(N("ADRESS", n));
    m_Location = location;
    AttachFieldButton(location, N("btnADRESS", n), QStringLiteral("Справочник"));
    AddCell(row, locationCaption, location);

    for (QLineEdit* summary : {m_Registration, m_Location, m_StayDoc, m_Card}) {
        summary->installEventFilter(this);
        connect(summary->findChild<QToolButton*>(), &QToolButton::clicked, this, [this, summary] {
            summary->setFocus(Qt::OtherFocusReason);
            OpenTool(summary);
        });
    }
    for (QLineEdit* address : {m_Registration, m_Location})
        address->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_Registration, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { AddressMenu(m_Registration, at); });
    connect(m_Location, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { AddressMenu(m_Location, at); });
}

void ParticipantPage::BuildBankGroups()
{
    auto* page = static_cast<QVBoxLayout*>(layout());
    const int n = m_N;
    auto text = [&](QWidget* parent, const QString& name) {
        auto* edit = new QLineEdit(parent);
        auto* label = new QLabel(m_Form.Field(name).caption, parent);
        m_Binder.BindText(edit, name, label);
        m_TabOrder.append(edit);
        return std::pair{edit, label};
    };
    auto digits = [&](QLineEdit* edit, int chars) { return LineEditWidthFor(edit, DigitsSample(chars)); };
    auto group = [&](const QString& name) {
        auto* box = new QGroupBox(this);
        m_Binder.BindGroup(box, name);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(8, 4, 8, 6);
        return std::pair{box, NewRow(rows)};
    };

    // Beneficiary and card.
    QHBoxLayout* row = NewRow(page);
    auto* beneficiary = new QComboBox(this);
    auto* beneficiaryCaption = new QLabel(m_Form.Field(N("VP_", n)).caption, this);
    m_Binder.BindList(beneficiary, N("VP_", n), beneficiaryCaption);
    m_TabOrder.append(beneficiary);
    FitList(beneficiary, m_Form.Field(N("VP_", n)).items, 480);
    AddCell(row, beneficiaryCaption, beneficiary, beneficiary->width());
    auto* card = new QComboBox(this);
    m_Binder.BindList(card, N("CARD_B", n));
    m_TabOrder.append(card);
    FitList(card, m_Form.Field(N("CARD_B", n)).items, 320);
    AddCell(row, nullptr, card, card->width());

    // The serving bank and the account.
    auto [serving, servingRow] = group(N("gbBankB", n));
    page->addWidget(serving);
    auto [bankName, bankNameCaption] = text(serving, N("NAME_B", n));
    connect(Picker(bankName, N("btnNAME_B", n), QStringLiteral("Справочник банков")), &QToolButton::clicked, this,
            [this, n] { ChooseBank(N("BIK_B", n), N("NAME_B", n), N("ACC_COR_B", n)); });
    AddCell(servingRow, bankNameCaption, bankName);
    auto [bik, bikCaption] = text(serving, N("BIK_B", n));
    m_ServingBik = bik;
    AddCell(servingRow, bikCaption, bik, digits(bik, 12));
    auto [corr, corrCaption] = text(serving, N("ACC_COR_B", n));
    AddCell(servingRow, corrCaption, corr, digits(corr, 22));
    auto [country, countryCaption] = text(serving, N("KODCN_B", n));
    connect(Picker(country, N("btnKODCN_B", n), QStringLiteral("Коды стран")), &QToolButton::clicked, this,
            [this, n] { ChooseCountry(N("KODCN_B", n)); });
    AddCell(servingRow, countryCaption, country, digits(country, 5));
    auto [account, accountCaption] = text(serving, N("ACC_B", n));
    m_Account = account; // its line edit, mask and all, leaves Esc to the window, which closes on it
    AddCell(servingRow, accountCaption, account, digits(account, 25));

    // The respondent and the issuing bank side by side.
    row = NewRow(page);
    auto [respondent, respondentRow] = group(N("gbBankR", n));
    row->insertWidget(row->count() - 1, respondent, 3);
    auto [respondentName, respondentNameCaption] = text(respondent, N("NAME_R", n));
    connect(Picker(respondentName, N("btnNAME_R", n), QStringLiteral("Справочник банков")), &QToolButton::clicked, this,
            [this, n] { ChooseBank(N("BIK_R", n), N("NAME_R", n), QString()); });
    AddCell(respondentRow, respondentNameCaption, respondentName);
    auto [respondentBik, respondentBikCaption] = text(respondent, N("BIK_R", n));
    AddCell(respondentRow, respondentBikCaption, respondentBik, digits(respondentBik, 12));
    auto [respondentCountry, respondentCountryCaption] = text(respondent, N("KODCN_R", n));
    connect(Picker(respondentCountry, N("btnKODCN_R", n), QStringLiteral("Коды стран")), &QToolButton::clicked, this,
            [this, n] { ChooseCountry(N("KODCN_R", n)); });
    AddCell(respondentRow, respondentCountryCaption, respondentCountry, digits(respondentCountry, 5));

    auto [issuer, issuerRow] = group(N("gbBankIS", n));
    row->insertWidget(row->count() - 1, issuer, 2);
    auto [issuerName, issuerNameCaption] = text(issuer, N("NAME_IS_B", n));
    connect(Picker(issuerName, N("btnNAME_IS_B", n), QStringLiteral("Справочник банков")), &QToolButton::clicked, this,
            [this, n] { ChooseBank(N("BIK_IS_B", n), N("NAME_IS_B", n), QString()); });
    AddCell(issuerRow, issuerNameCaption, issuerName);
    auto [issuerBik, issuerBikCaption] = text(issuer, N("BIK_IS_B", n));
    AddCell(issuerRow, issuerBikCaption, issuerBik, digits(issuerBik, 12));
}

QToolButton* ParticipantPage::Picker(QLineEdit* edit, const QString& name, const QString& hint)
{
    QToolButton* button = AttachFieldButton(edit, name, hint, true);
    // Its field was the last one added to the tab order: the button comes right after it.
    m_TabOrder.insert(m_TabOrder.indexOf(edit) + 1, button);
    return button;
}

void ParticipantPage::SetTabOrder()
{
    for (int i = 1; i < m_TabOrder.size(); ++i)
        setTabOrder(m_TabOrder[i - 1], m_TabOrder[i]);
}

bool ParticipantPage::IsSummary(const QObject* watched) const
{
    return watched == m_Registration || watched == m_Location || watched == m_StayDoc || watched == m_Card;
}

bool ParticipantPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && IsSummary(watched)) {
        // Entering a summary opens its editor; the focus coming back when the editor closes does not.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && reason != Qt::MenuBarFocusReason) {
            // Late, once the focus has settled; an editor opened meanwhile (by the field's button) and perhaps
            // closed again by the officer is not opened again.
            auto* summary = static_cast<QLineEdit*>(watched);
            QMetaObject::invokeMethod(
                this,
                [this, summary, opened = m_ToolsOpened] {
                    if (summary->hasFocus() && opened == m_ToolsOpened)
                        OpenTool(summary);
                },
                Qt::QueuedConnection);
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Esc in the summary of the open editor closes the editor, not the message.
        if (watched == m_ToolField && m_Tool && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            CloseTool();
            return true;
        }
        if (watched == m_Registration || watched == m_Location)
            return AddressKey(static_cast<QLineEdit*>(watched), key) || QWidget::eventFilter(watched, event);
        if (watched == m_DocKind && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            RunGuarded([this] { m_Form.DeleteKey(N("KD", m_N)); });
            m_Binder.Reflect();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ParticipantPage::showEvent(QShowEvent* event)
{
    FitInnWidth();
    QWidget::showEvent(event);
}

void ParticipantPage::hideEvent(QHideEvent* event)
{
    CloseTool();
    QWidget::hideEvent(event);
}

// --- tool windows ----------------------------------------------------------------------------------------------

void ParticipantPage::OpenTool(QLineEdit* summary)
{
    ++m_ToolsOpened;
    if (m_Tool && m_ToolField == summary) {
        m_Tool->raise();
        m_Tool->activateWindow();
        return;
    }
    CloseTool();
    if (!summary->isEnabled())
        return;
    QDialog* tool = nullptr;
    QWidget* first = nullptr;
    if (summary == m_Registration || summary == m_Location) {
        TAddress& address = m_Form.Address(m_N, summary == m_Location);
        auto* editor = new AddressEditorWindow(address, this, &m_Form.Store());
        connect(editor, &AddressEditorWindow::Chosen, this, [this] { m_Binder.Reflect(); });
        tool = editor;
        first = tool->findChild<QLineEdit*>(address.FieldName(TAddress::KOD));
    } else if (summary == m_StayDoc) {
        // Taken afresh each time: a load may have replaced the payer's document with its refusal form.
        tool = new StayDocWindow(m_Form.StayDoc(m_N), this);
        first = tool->findChild<QComboBox*>(QStringLiteral("VD04"));
    } else {
        tool = new MigrationCardWindow(m_Form.MigrationCard(m_N), this);
        first = tool->findChild<QLineEdit*>(QStringLiteral("MC_01"));
    }
    tool->setAttribute(Qt::WA_DeleteOnClose);
    m_Tool = tool;
    m_ToolField = summary;
    connect(tool, &QDialog::finished, this, &ParticipantPage::ToolClosed);

    // The summary follows every change in the editor at once.
    auto reflect = [this] { m_Binder.Reflect(); };
    for (QLineEdit* edit : tool->findChildren<QLineEdit*>()) {
        connect(edit, &QLineEdit::textEdited, this, reflect);
        connect(edit, &QLineEdit::editingFinished, this, reflect);
    }
    for (QComboBox* box : tool->findChildren<QComboBox*>()) {
        connect(box, &QComboBox::activated, this, reflect);
        connect(box, &QComboBox::currentIndexChanged, this, reflect);
    }

    QPalette colours = summary->palette();
    colours.setColor(QPalette::Base, kEditing);
    summary->setPalette(colours);

    // Just below the field, kept on the screen.
    tool->adjustSize();
    QPoint at = summary->mapToGlobal(QPoint(0, summary->height()));
    if (const QScreen* screen = summary->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - tool->width())));
        if (at.y() + tool->height() > area.bottom())
            at.setY(std::max(area.top(), summary->mapToGlobal(QPoint(0, 0)).y() - tool->frameGeometry().height()));
    }
    tool->move(at);
    // The editor takes the cursor, in its first field, so that what the officer types goes into the parts (and its
    // Esc closes the editor alone); closing it gives the window back with the cursor in the summary.
    tool->show();
    tool->raise();
    tool->activateWindow();
    if (first && first->isEnabled()) {
        first->setFocus(Qt::OtherFocusReason);
        // As Tab enters a field: the text selected, so that typing replaces it.
        if (auto* edit = qobject_cast<QLineEdit*>(first))
            edit->selectAll();
    }
}

void ParticipantPage::RefreshTool()
{
    if (auto* address = qobject_cast<AddressEditorWindow*>(m_Tool.data()))
        address->Refresh();
    else if (auto* stay = qobject_cast<StayDocWindow*>(m_Tool.data()))
        stay->Refresh();
    else if (auto* card = qobject_cast<MigrationCardWindow*>(m_Tool.data()))
        card->Refresh();
}

void ParticipantPage::CloseTool()
{
    if (m_Tool)
        m_Tool->reject();
}

void ParticipantPage::ToolClosed()
{
    // The editor had the cursor: the message window takes it back, in the summary, which does not open the editor
    // again for a focus that comes back.
    if (isVisible() && !window()->isActiveWindow())
        window()->activateWindow();
    if (m_ToolField)
        m_ToolField->setPalette(QPalette());
    m_ToolField = nullptr;
    m_Tool = nullptr;
    m_Binder.Reflect();
}

// --- addresses -------------------------------------------------------------------------------------------------

bool ParticipantPage::AddressKey(QLineEdit* edit, QKeyEvent* key)
{
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) {
        CopyAddress(edit);
        return true;
    }
    if (key->matches(QKeySequence::Paste)) {
        PasteAddress(edit);
        return true;
    }
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
        RunGuarded([&] { m_Form.DeleteKey(edit->objectName()); });
        m_Binder.Reflect();
        if (m_ToolField == edit)
            RefreshTool();
        return true;
    }
    return false;
}

void ParticipantPage::CopyAddress(QLineEdit* edit)
{
    QGuiApplication::clipboard()->setText(m_Form.Address(m_N, edit == m_Location).CopyText());
}

void ParticipantPage::PasteAddress(QLineEdit* edit)
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    m_Form.Address(m_N, edit == m_Location).PasteText(text);
    m_Binder.Reflect();
    if (m_ToolField == edit)
        RefreshTool();
}

// The field's own menu copies, cuts and pastes the whole address, as its keys do.
void ParticipantPage::AddressMenu(QLineEdit* edit, const QPoint& at)
{
    QMenu menu(edit);
    menu.setObjectName(QStringLiteral("AddressMenu"));
    QAction* copy = menu.addAction(QStringLiteral("Копировать"));
    copy->setShortcut(QKeySequence::Copy);
    QAction* cut = menu.addAction(QStringLiteral("Вырезать"));
    cut->setShortcut(QKeySequence::Cut);
    QAction* paste = menu.addAction(QStringLiteral("Вставить"));
    paste->setShortcut(QKeySequence::Paste);
    paste->setEnabled(edit->isEnabled() && !QGuiApplication::clipboard()->text().isEmpty());
    QAction* chosen = menu.exec(edit->mapToGlobal(at));
    if (chosen == copy || chosen == cut)
        CopyAddress(edit);
    else if (chosen == paste)
        PasteAddress(edit);
}

// --- directories -----------------------------------------------------------------------------------------------

void ParticipantPage::ChooseBank(const QString& bikField, const QString& nameField, const QString& corrField)
{
    RunGuarded([&] {
        const std::optional<BankEntry> bank = TBanksFrm::Choose(this);
        if (!bank)
            return;
        // The BIK first: its look-up would otherwise overwrite the name chosen in the window.
        m_Form.SetText(bikField, bank->NEWNUM);
        m_Form.SetText(nameField, bank->NAMEP);
        if (!corrField.isEmpty())
            m_Form.SetText(corrField, bank->KSNP);
    });
    m_Binder.Reflect();
}

void ParticipantPage::ChooseCountry(const QString& field)
{
    RunGuarded([&] {
        TOksmForm countries(m_Form.Store(), m_Form.Field(field).text, this);
        if (countries.exec() != QDialog::Accepted)
            return;
        const QString code = countries.CurrentValue(QStringLiteral("CodeNum3")).toString();
        if (!code.isEmpty())
            m_Form.SetText(field, code + QStringLiteral("00"));
    });
    m_Binder.Reflect();
}

// --- after an edit ---------------------------------------------------------------------------------------------

void ParticipantPage::AfterEdit(const QString& name)
{
    // An emptied summary cleared its document: the open editor shows it so.
    if (m_ToolField && name == m_ToolField->objectName())
        RefreshTool();
    // A serving bank found by its BIK: the officer goes on with the account.
    if (m_ServingBik && name == m_ServingBik->objectName() && m_ServingBik->hasFocus()) {
        const QString bik = m_Form.Field(name).text.trimmed();
        if (bik.size() == 9 && IsDigits(bik) && !m_Form.Field(N("ACC_B", m_N)).mask.isEmpty()
            && !m_Form.Field(N("NAME_B", m_N)).text.isEmpty())
            m_Account->setFocus(Qt::OtherFocusReason);
    }
    FitInnWidth();
}

// A juridical person's INN has ten digits, and its field is drawn so.
void ParticipantPage::FitInnWidth()
{
    const int limit = m_Form.Field(N("ND", m_N)).maxLength;
    const int width = limit > 0 && limit < 12 ? LineEditWidthFor(m_Inn, DigitsSample(limit)) : m_InnWidth;
    if (m_Inn->minimumWidth() != width || m_Inn->maximumWidth() != width)
        m_Inn->setFixedWidth(width);
}
