#include "message/TForm2Window.h"

#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/LineEditWidth.h"
#include "directories/TCurForm.h"
#include "directories/TOperForm.h"
#include "message/DateLineEdit.h"
#include "message/FieldBinder.h"
#include "message/FieldButton.h"
#include "message/ParticipantPage.h"
#include "message/PickParticipant.h"
#include "message/TForm2.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString kUnusual = QStringLiteral("m_PRIZ6001");
const QString kNumber = QStringLiteral("m_NUMB_P");
// Fixes the height of the ground and information editors below.
constexpr int kTextLines = 4; // 508 characters of a ground or an information read whole at the window's width

// Whether focus leaving a field is the officer moving on, rather than a message box or a pop-up taking it for a
// moment.
bool OfficerLeft(QEvent* event)
{
    // The cast holds because callers pass only FocusOut events. Focus lost to a pop-up or to
    // another window being activated does not count as leaving.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}
} // namespace

TForm2Window::TForm2Window(TForm2& form, PrintMessageHook print, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                  | Qt::WindowCloseButtonHint),
      m_Form(form), m_PrintMessage(std::move(print))
{
    setObjectName(QStringLiteral("TForm2"));
    // Called before the binder and any widget exist.
    m_Form.ApplyDisplayRules();
    m_Binder = new FieldBinder(m_Form, this);

    m_Pages = new QTabWidget(this);
    m_Pages->setObjectName(QStringLiteral("PageControl"));
    m_MainPage = BuildMainPage();
    m_Pages->addTab(m_MainPage, QString());
    m_Binder->BindPage(m_Pages, m_MainPage, QStringLiteral("tsMain"));
    AddParticipantPages();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Pages);
    layout->addWidget(BuildButtons());

    // The window hears its keys before the fields do.
    auto key = [this](Qt::Key which, auto command) {
        auto* shortcut = new QShortcut(QKeySequence(which), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, command);
    };
    key(Qt::Key_F2, [this] { OnSave(); });
    key(Qt::Key_F5, [this] { OnSaveAsNew(); });
    // F7 follows the print button's state: it does nothing while the button is disabled.
    key(Qt::Key_F7, [this] {
        if (m_Print->isEnabled())
            m_Print->click();
    });

    // The page keys, heard before the field: a list would otherwise take Ctrl+PgDn as a step to its next entry.
    for (const auto& [sequence, step] :
         {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1}, std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
          std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
          std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        // Each shortcut keeps its own step: +1 for the next page, -1 for the previous one.
        connect(shortcut, &QShortcut::activated, this, [this, by = step] { TurnPage(by); });
    }

    connect(m_Binder, &FieldBinder::Edited, this, [this](const QString& name) {
        // An edit to the unusual-code text may change which codes are ticked, so the list is
        // resynchronised before the general refresh.
        if (name == kUnusual)
            SyncUnusualTicks();
        Refresh();
    });
    Refresh();
    // The officer starts typing at the first field of the page.
    m_Binder->WidgetOf(QStringLiteral("m_OKATO"))->setFocus(Qt::OtherFocusReason);
}

TForm2Window::~TForm2Window() = default;

QToolButton* TForm2Window::ListButton(QWidget* parent, const QString& name)
{
    // Recorded so that Refresh can show, hide and enable the button from its field's state, and so
    // that BuildMainPage can wire its click by field name.
    QToolButton* button = NewListButton(parent);
    button->setObjectName(QStringLiteral("btn_") + name);
    m_ListButtons.emplace_back(button, name);
    return button;
}

QWidget* TForm2Window::BuildMainPage()
{
    auto* page = new QWidget;
    // Tab order is set from this list at the end of the page.
    std::vector<QWidget*> order; // the fields in the order the officer reads them

    auto caption = [](QWidget* parent) {
        auto* label = new QLabel(parent);
        return label;
    };
    auto text = [&](QWidget* parent, const QString& name, int width, QLabel* label, bool digits = true) {
        auto* edit = new QLineEdit(parent);
        m_Binder->BindText(edit, name, label);
        // The width fits `width` characters of a digit or text sample, so a 9-digit field is as
        // wide as nine digits.
        edit->setFixedWidth(LineEditWidthFor(edit, digits ? DigitsSample(width) : TextSample(width)));
        order.push_back(edit);
        return edit;
    };
    auto date = [&](QWidget* parent, const QString& name, QLabel* label) {
        auto* edit = new DateLineEdit(parent);
        m_Binder->BindDate(edit, name, label);
        edit->setFixedWidth(LineEditWidthFor(edit, QStringLiteral("00.00.00000")));
        order.push_back(edit);
        return edit;
    };
    auto list = [&](QWidget* parent, const QString& name, QLabel* label) {
        auto* box = new QComboBox(parent);
        m_Binder->BindList(box, name, label);
        order.push_back(box);
        return box;
    };
    auto check = [&](QWidget* parent, const QString& name) {
        auto* box = new QCheckBox(parent);
        m_Binder->BindCheck(box, name);
        order.push_back(box);
        return box;
    };
    auto group = [&](QWidget* parent, const QString& name) {
        auto* box = new QGroupBox(parent);
        m_Binder->BindGroup(box, name);
        return box;
    };
    auto pair = [](QBoxLayout* row, QLabel* label, QWidget* field) {
        row->addWidget(label);
        row->addWidget(field);
    };
    // An amount or a number is refused as it is typed when it is not one; blanks and apostrophes are the
    // officer's digit grouping, which the object removes.
    const auto* amount =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ']*([.,][0-9]*)?")), this);
    // Up to nine digits, or nothing.
    const auto* whole = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this);

    auto* pageLayout = new QVBoxLayout(page);

    // The bank that reports.
    auto* bank = new QHBoxLayout;
    pageLayout->addLayout(bank);
    QLabel* l = caption(page);
    pair(bank, l, text(page, QStringLiteral("m_OKATO"), 2, l));
    bank->addSpacing(12);
    l = caption(page);
    pair(bank, l, text(page, QStringLiteral("m_RegNum"), 9, l));
    bank->addSpacing(12);
    l = caption(page);
    pair(bank, l, text(page, QStringLiteral("m_BIK_S"), 9, l));
    bank->addSpacing(12);
    l = caption(page);
    pair(bank, l, text(page, QStringLiteral("m_NUMBF_S"), 4, l));
    bank->addSpacing(12);
    l = caption(page);
    pair(bank, l, text(page, QStringLiteral("ND_KO"), 10, l));
    bank->addSpacing(12);
    l = caption(page);
    pair(bank, l, text(page, QStringLiteral("TEL"), 16, l));
    bank->addStretch(1);

    auto* branchRow = new QHBoxLayout;
    pageLayout->addLayout(branchRow);
    branchRow->addWidget(check(page, QStringLiteral("m_BRANCH")));
    QGroupBox* branch = group(page, QStringLiteral("gbBranch"));
    auto* branchLayout = new QHBoxLayout(branch);
    l = caption(branch);
    pair(branchLayout, l, text(branch, QStringLiteral("m_KTU_SS"), 2, l));
    branchLayout->addSpacing(12);
    l = caption(branch);
    pair(branchLayout, l, text(branch, QStringLiteral("m_BIK_SS"), 9, l));
    branchLayout->addSpacing(12);
    l = caption(branch);
    pair(branchLayout, l, text(branch, QStringLiteral("m_NUMBF_SS"), 4, l));
    branchRow->addSpacing(12);
    branchRow->addWidget(branch);
    branchRow->addStretch(1);

    // The operation: codes, dates, currency and amounts, in three pairs of columns.
    auto* operation = new QGridLayout;
    operation->setHorizontalSpacing(8);
    pageLayout->addLayout(operation);
    auto withButton = [&](QLineEdit* edit, const QString& name) {
        auto* cell = new QHBoxLayout;
        cell->setSpacing(1);
        cell->addWidget(edit);
        QToolButton* button = ListButton(page, name);
        cell->addWidget(button);
        order.push_back(button); // Tab goes from the field to its list
        return cell;
    };
    l = caption(page);
    operation->addWidget(l, 0, 0);
    QLineEdit* vo = text(page, QStringLiteral("m_VO"), 4, l);
    QHBoxLayout* voCell = withButton(vo, QStringLiteral("m_VO"));
    voCell->addStretch(1);
    operation->addLayout(voCell, 0, 1);
    l = caption(page);
    operation->addWidget(l, 0, 2);
    operation->addWidget(text(page, QStringLiteral("m_DOP_V"), 32, l), 0, 3);
    l = caption(page);
    operation->addWidget(l, 0, 4);
    m_UnusualField = text(page, kUnusual, 32, l);
    operation->addWidget(m_UnusualField, 0, 5);

    l = caption(page);
    operation->addWidget(l, 1, 0);
    operation->addWidget(date(page, QStringLiteral("m_DateOP"), l), 1, 1);
    l = caption(page);
    operation->addWidget(l, 1, 2);
    operation->addWidget(date(page, QStringLiteral("m_DATE_S"), l), 1, 3);

    l = caption(page);
    operation->addWidget(l, 2, 0);
    // The currency code takes a text sample rather than digits, since codes may contain letters,
    // as WriteHeader's 'A'/'B' test shows.
    auto* currency = withButton(text(page, QStringLiteral("m_CodeVal"), 3, l, false), QStringLiteral("m_CodeVal"));
    currency->addSpacing(8);
    l = caption(page);
    currency->addWidget(l);
    currency->addLayout(withButton(text(page, QStringLiteral("m_MetalCode"), 3, l), QStringLiteral("m_MetalCode")));
    currency->addStretch(1);
    operation->addLayout(currency, 2, 1);
    l = caption(page);
    operation->addWidget(l, 2, 2);
    QLineEdit* sumRub = text(page, QStringLiteral("m_SumRub"), 16, l);
    sumRub->setValidator(amount);
    operation->addWidget(sumRub, 2, 3);
    l = caption(page);
    operation->addWidget(l, 2, 4);
    QLineEdit* sumVal = text(page, QStringLiteral("m_SumVal"), 16, l);
    sumVal->setValidator(amount);
    operation->addWidget(sumVal, 2, 5);

    // Grounds and information: several lines of one paragraph, read without scrolling.
    for (const char* name : {"m_Ground", "m_DESCR"}) {
        const int row = operation->rowCount();
        l = caption(page);
        l->setWordWrap(true);
        operation->addWidget(l, row, 0, Qt::AlignTop);
        auto* edit = new QPlainTextEdit(page);
        m_Binder->BindPlainText(edit, QString::fromLatin1(name), l);
        edit->setTabChangesFocus(true);
        // Four line heights, plus the frame and the document margin on both top and bottom.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * kTextLines + 2 * edit->frameWidth()
                             + 2 * static_cast<int>(edit->document()->documentMargin()));
        order.push_back(edit);
        operation->addWidget(edit, row, 1, 1, 5);
    }

    // Counted after the text rows were added, so the client row comes below them.
    const int clientRow = operation->rowCount();
    l = caption(page);
    operation->addWidget(l, clientRow, 0);
    operation->addWidget(list(page, QStringLiteral("m_B_PAYER"), l), clientRow, 1);
    l = caption(page);
    operation->addWidget(l, clientRow, 2);
    auto* recipient = new QHBoxLayout;
    recipient->addWidget(list(page, QStringLiteral("m_B_RECIP"), l));
    recipient->addStretch(1);
    operation->addLayout(recipient, clientRow, 3);
    operation->addWidget(check(page, QStringLiteral("PRIZ_SD")), clientRow, 4, 1, 2);
    operation->setColumnStretch(6, 1);

    // The two signs, each with its long caption beside its list.
    auto* signs = new QGridLayout;
    pageLayout->addLayout(signs);
    for (const char* name : {"m_PART", "m_TERROR"}) {
        const int row = signs->rowCount();
        l = caption(page);
        signs->addWidget(l, row, 0);
        QComboBox* box = list(page, QString::fromLatin1(name), l);
        // Sized to the longest entry, since these lists sit beside long captions.
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        signs->addWidget(box, row, 1, Qt::AlignLeft);
    }
    signs->setColumnStretch(1, 1);

    // Number and date of the message, the payment document, the conversion.
    auto* bottom = new QHBoxLayout;
    pageLayout->addLayout(bottom);
    QGroupBox* number = group(page, QStringLiteral("gbNumber"));
    auto* numberLayout = new QHBoxLayout(number);
    l = caption(number);
    pair(numberLayout, l, date(number, QStringLiteral("m_DATE_P"), l));
    l = caption(number);
    m_NumberField = text(number, kNumber, 9, l);
    m_NumberField->setValidator(whole);
    pair(numberLayout, l, m_NumberField);
    bottom->addWidget(number);

    QGroupBox* payDoc = group(page, QStringLiteral("gbPayDoc"));
    auto* payLayout = new QHBoxLayout(payDoc);
    l = caption(payDoc);
    pair(payLayout, l, date(payDoc, QStringLiteral("DATE_PAY_D"), l));
    l = caption(payDoc);
    m_PayNumber = text(payDoc, QStringLiteral("NUM_PAY_D"), 16, l, false);
    // Routes this field's events through PayNumberPaste.
    m_PayNumber->installEventFilter(this);
    pair(payLayout, l, m_PayNumber);
    bottom->addWidget(payDoc);

    QGroupBox* convers = group(page, QStringLiteral("gbConvers"));
    auto* conversLayout = new QHBoxLayout(convers);
    conversLayout->addWidget(check(convers, QStringLiteral("ConversOper")));
    conversLayout->addSpacing(8);
    l = caption(convers);
    conversLayout->addWidget(l);
    auto* conversCode = new QHBoxLayout;
    conversCode->setSpacing(1);
    conversCode->addWidget(text(convers, QStringLiteral("CURREN_CON"), 3, l, false));
    QToolButton* conversList = ListButton(convers, QStringLiteral("CURREN_CON"));
    conversCode->addWidget(conversList);
    order.push_back(conversList);
    conversLayout->addLayout(conversCode);
    l = caption(convers);
    QLineEdit* sumCon = text(convers, QStringLiteral("SUM_CON"), 16, l);
    sumCon->setValidator(amount);
    pair(conversLayout, l, sumCon);
    bottom->addWidget(convers);
    bottom->addStretch(1);
    pageLayout->addStretch(1);

    // Each widget tabs to the next one in build order, for example m_OKATO → m_RegNum → m_BIK_S.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The unusual codes stand over the page while their field has the focus.
    m_UnusualList = new QListWidget(page);
    m_UnusualList->setObjectName(QStringLiteral("List6001"));
    for (const QString& entry : m_Form.UnusualCodeEntries()) {
        auto* item = new QListWidgetItem(entry, m_UnusualList);
        // The entries can be ticked but not selected.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_UnusualList->hide();
    m_UnusualList->installEventFilter(this);
    m_UnusualField->installEventFilter(this);
    // The form gets the tick first, and SyncUnusualTicks then shows the ticks the form actually
    // keeps, so a tick the form refuses is undone. The change also reaches the text through
    // Reflect.
    connect(m_UnusualList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        RunGuarded([&] { m_Form.SetUnusualCodeTicked(m_UnusualList->row(item), item->checkState() == Qt::Checked); });
        SyncUnusualTicks();
        m_Binder->Reflect();
        Refresh();
    });
    SyncUnusualTicks();

    // A tooltip-coloured label floated next to the number field while it has focus.
    m_NumberHint = new QLabel(QStringLiteral("Это поле заполняется автоматически при формировании выходного файла, но "
                                             "если хотите, то можно заполнить и вручную, тогда номер не будет "
                                             "автоматически присваиваться"),
                              page);
    m_NumberHint->setObjectName(QStringLiteral("NumbHint"));
    m_NumberHint->setWordWrap(true);
    m_NumberHint->setFixedWidth(300);
    m_NumberHint->setFrameShape(QFrame::Box);
    m_NumberHint->setMargin(4);
    m_NumberHint->setAutoFillBackground(true);
    QPalette tip = m_NumberHint->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    m_NumberHint->setPalette(tip);
    m_NumberHint->hide();
    m_NumberField->installEventFilter(this);

    for (const auto& [button, field] : m_ListButtons) {
        if (field == QLatin1String("m_VO"))
            connect(button, &QToolButton::clicked, this, [this] { PickOperationCode(); });
        else
            connect(button, &QToolButton::clicked, this, [this, name = field] { PickCurrency(name); });
    }
    return page;
}

void TForm2Window::AddParticipantPages()
{
    for (int n = 0; n < 5; ++n) {
        // Pages are named tsU0 to tsU4. A pick refreshes the window only when PickParticipant
        // reports that it filled the participant.
        auto* page = new ParticipantPage(m_Form, *m_Binder, n);
        m_Pages->addTab(page, QString());
        m_Binder->BindPage(m_Pages, page, QStringLiteral("tsU%1").arg(n));
        connect(page, &ParticipantPage::PickRequested, this, [this](int participant) {
            RunGuarded([this, participant] {
                if (PickParticipant(m_Form, participant, this))
                    Refresh();
            });
        });
    }
}

QWidget* TForm2Window::BuildButtons()
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const QString& name) {
        auto* b = new QPushButton(bar);
        // autoDefault is off, so Enter does not go to whichever button has focus; save is the
        // single default button.
        b->setAutoDefault(false);
        m_Binder->BindButton(b, name);
        layout->addWidget(b);
        return b;
    };
    QPushButton* save = button(QStringLiteral("btnSave"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(button(QStringLiteral("btnSaveAsNew")), &QPushButton::clicked, this, [this] { OnSaveAsNew(); });

    // The print button is not bound to a field; Refresh sets its caption, visibility and state
    // from the "btnPrint" field.
    m_Print = new QPushButton(bar);
    m_Print->setObjectName(QStringLiteral("btnPrint"));
    m_Print->setAutoDefault(false);
    connect(m_Print, &QPushButton::clicked, this, [this] { OnPrint(); });
    layout->addWidget(m_Print);
    layout->addStretch(1);

    QPushButton* request = button(QStringLiteral("btnRequest"));
    m_RequestMenu = new QMenu(this);
    m_RequestMenu->setObjectName(QStringLiteral("RequestMenu"));
    const std::pair<int, QString> requests[] = {
        {2, QStringLiteral("Исправление записи (ACTION=2)")},
        {3, QStringLiteral("Замена отправленной операции на эту (ACTION=3)")},
        {4, QStringLiteral("Удаление этой операции (ACTION=4)")},
    };
    for (const auto& [action, caption] : requests) {
        QAction* entry = m_RequestMenu->addAction(caption);
        entry->setObjectName(QStringLiteral("Request%1").arg(action));
        // Each menu entry passes its ACTION value (2, 3 or 4) to OnRequest.
        connect(entry, &QAction::triggered, this, [this, value = action] { OnRequest(value); });
    }
    connect(request, &QPushButton::clicked, this, [this] { m_RequestMenu->popup(QCursor::pos()); });
    return bar;
}

void TForm2Window::Refresh()
{
    m_Binder->Reflect();
    setWindowTitle(m_Form.WindowCaption());
    for (const auto& [button, name] : m_ListButtons) {
        const FieldState& state = m_Form.Field(name);
        // isHidden() equal to visible means the two disagree, so setVisible is called only when
        // the state actually changes.
        if (button->isHidden() == state.visible)
            button->setVisible(state.visible);
        button->setEnabled(state.enabled);
    }
    const FieldState& print = m_Form.Field(QStringLiteral("btnPrint"));
    m_Print->setText(print.caption);
    if (m_Print->isHidden() == print.visible)
        m_Print->setVisible(print.visible);
    m_Print->setEnabled(print.enabled);
}

void TForm2Window::TurnPage(int step)
{
    const int count = m_Pages->count();
    for (int i = 1; i < count; ++i) {
        // Wraps in both directions: with 6 pages, step 1 from page 5 reaches 0, and step -1 from 0
        // reaches 5. Hidden or disabled pages are skipped, and the page stays put if no other page
        // qualifies.
        const int page = ((m_Pages->currentIndex() + step * i) % count + count) % count;
        if (m_Pages->isTabVisible(page) && m_Pages->isTabEnabled(page)) {
            m_Pages->setCurrentIndex(page);
            return;
        }
    }
}

// --- commands --------------------------------------------------------------------------------------------------

void TForm2Window::OnSave()
{
    // StayOpen is the default, so an exception caught by RunGuarded leaves the window open.
    SaveOutcome outcome = SaveOutcome::StayOpen;
    RunGuarded([&] { outcome = m_Form.OnSave(); });
    // Refresh runs before the window closes, so it reflects whatever the save changed.
    Refresh();
    if (outcome == SaveOutcome::Saved)
        accept();
    else if (outcome == SaveOutcome::CloseWithoutSaving)
        QDialog::reject();
}

void TForm2Window::OnSaveAsNew()
{
    RunGuarded([this] { m_Form.SaveMessageAsNew(); });
    Refresh();
}

void TForm2Window::OnPrint()
{
    RunGuarded([this] { m_PrintMessage(this, m_Form); });
}

void TForm2Window::OnRequest(int action)
{
    SaveOutcome outcome = SaveOutcome::StayOpen;
    RunGuarded([&] { outcome = m_Form.SendRequest(action); });
    Refresh();
    if (outcome == SaveOutcome::Saved) {
        accept();
        return;
    }
    if (outcome == SaveOutcome::CloseWithoutSaving) {
        QDialog::reject();
        return;
    }
    // Staying open with an invalid currency code moves focus to that field.
    if (!TForm2::IsValidCurrencyCode(m_Form.Field(QStringLiteral("m_CodeVal")).text))
        m_Binder->WidgetOf(QStringLiteral("m_CodeVal"))->setFocus(Qt::OtherFocusReason);
}

void TForm2Window::reject()
{
    // Guards against re-entry while Close is still running, for example a second close request
    // during its question.
    if (m_Closing)
        return;
    m_Closing = true;
    // Taken before Close, so a save made during Close can be told apart from a plain close.
    const bool wasModified = m_Form.Modified();
    bool close = false;
    RunGuarded([&] { close = m_Form.Close(); });
    m_Closing = false;
    Refresh();
    if (!close) {
        if (!TForm2::IsValidCurrencyCode(m_Form.Field(QStringLiteral("m_CodeVal")).text))
            m_Binder->WidgetOf(QStringLiteral("m_CodeVal"))->setFocus(Qt::OtherFocusReason);
        return;
    }
    // "Да" to the close question saves: the window then closes as a save does.
    if (wasModified && !m_Form.Modified())
        accept();
    else
        QDialog::reject();
}

void TForm2Window::PickOperationCode()
{
    RunGuarded([this] {
        TOperForm list(this);
        if (list.exec() != QDialog::Accepted)
            return;
        // Nothing changes when the list is cancelled.
        m_Form.SetText(QStringLiteral("m_VO"), list.SelectedCode());
    });
    Refresh();
}

void TForm2Window::PickCurrency(const QString& field)
{
    RunGuarded([&] {
        // The metal's currency opens on its own code; the others on the code of the operation.
        const QString at =
            m_Form.Field(field == QLatin1String("m_MetalCode") ? field : QStringLiteral("m_CodeVal")).text;
        TCurForm list(m_Form.Store(), at, this);
        // Closing the list, or accepting it with no row, leaves the currency unchanged. A chosen
        // row passes both its numeric and its letter code.
        if (list.exec() != QDialog::Accepted || list.CurrentRow() < 0)
            return;
        m_Form.ChooseCurrency(field, list.CurrentValue(QStringLiteral("IntCode")).toInt(),
                              list.CurrentValue(QStringLiteral("StrCode")).toString().trimmed());
    });
    Refresh();
}

// --- the unusual codes and the number hint ---------------------------------------------------------------------

void TForm2Window::SyncUnusualTicks()
{
    // Blocks signals so setting the check states does not fire itemChanged back into the form.
    const QSignalBlocker block(m_UnusualList);
    const std::vector<bool>& ticks = m_Form.UnusualCodeTicks();
    // Bounded by both counts, so a length mismatch between the list and the form's ticks cannot
    // run past either.
    for (int i = 0; i < m_UnusualList->count() && i < static_cast<int>(ticks.size()); ++i) {
        const Qt::CheckState state = ticks[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked;
        if (m_UnusualList->item(i)->checkState() != state)
            m_UnusualList->item(i)->setCheckState(state);
    }
}

void TForm2Window::ShowUnusualCodes(bool show)
{
    if (!show) {
        m_UnusualList->hide();
        return;
    }
    // Placed only once while it stays shown, so moving focus between the field and the list does
    // not move it.
    if (m_UnusualList->isVisible())
        return;
    // Under the field, as wide as the entries need and the page allows, clear of the page's bottom.
    const QPoint below = m_UnusualField->mapTo(m_MainPage, QPoint(0, m_UnusualField->height()));
    const int width = std::min(m_MainPage->width() - 16, m_UnusualList->sizeHintForColumn(0) + 40);
    const int height = std::min(m_MainPage->height() - below.y() - 8, 22 * m_UnusualList->sizeHintForRow(0));
    // Kept 8 pixels inside both page edges. With a page 800 wide, a list 240 wide and the field at
    // x 700, left is max(8, min(700, 552)) = 552.
    const int left = std::max(8, std::min(below.x(), m_MainPage->width() - 8 - width));
    m_UnusualList->setGeometry(left, below.y(), width, height);
    m_UnusualList->raise();
    m_UnusualList->show();
}

void TForm2Window::ShowNumberHint(bool show)
{
    if (!show) {
        m_NumberHint->hide();
        return;
    }
    m_NumberHint->adjustSize();
    // Beside the field; above it when the page has no room on the right.
    const QPoint at = m_NumberField->mapTo(m_MainPage, QPoint(m_NumberField->width() + 6, 0));
    // Placed to the right of the field with its bottom at the field's bottom edge, but never above
    // the page's top.
    QPoint place(at.x(), std::max(0, at.y() + m_NumberField->height() - m_NumberHint->height()));
    if (at.x() + m_NumberHint->width() > m_MainPage->width())
        place = m_NumberField->mapTo(m_MainPage, QPoint(0, -m_NumberHint->height() - 4));
    m_NumberHint->move(place);
    m_NumberHint->raise();
    m_NumberHint->show();
}

bool TForm2Window::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_UnusualField || watched == m_UnusualList) {
        if (type == QEvent::FocusIn) {
            ShowUnusualCodes(true);
        } else if (type == QEvent::FocusOut && OfficerLeft(event)) {
            // Moving between the field and its list keeps the list; anything else hides it.
            QWidget* next = QApplication::focusWidget();
            if (next != m_UnusualField && next != m_UnusualList)
                ShowUnusualCodes(false);
        }
    } else if (watched == m_NumberField) {
        // The hint follows every focus change, including pop-ups, unlike the unusual-code list.
        if (type == QEvent::FocusIn)
            ShowNumberHint(true);
        else if (type == QEvent::FocusOut)
            ShowNumberHint(false);
    } else if (watched == m_PayNumber) {
        // Only the context menu is consumed; every other event still reaches the field.
        return PayNumberPaste(event) || QDialog::eventFilter(watched, event);
    }
    return QDialog::eventFilter(watched, event);
}

// Every way a text gets pasted into the payment document's number (keys, the field's menu, the middle button, a
// drop) lets the object set the field's limit for that text before the field cuts it.
bool TForm2Window::PayNumberPaste(QEvent* event)
{
    auto before = [this](const QString& pasted) {
        // Reflect applies the limit the form just set to the widget before the widget handles the
        // paste.
        m_Form.BeforePaste(m_PayNumber->objectName(), pasted);
        m_Binder->Reflect();
    };
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
            before(QGuiApplication::clipboard()->text());
        // false lets the field go on and perform the paste itself.
        return false;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton
            && QGuiApplication::clipboard()->supportsSelection())
            before(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return false;
    case QEvent::Drop:
        if (const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData(); data && data->hasText())
            before(data->text());
        return false;
    case QEvent::ContextMenu: {
        // The field's own menu, its paste entry (the one that names the paste key) rewired to set the limit first.
        std::unique_ptr<QMenu> menu(m_PayNumber->createStandardContextMenu());
        // Qt's standard menu labels end with a tab and the shortcut, so matching the native paste
        // key picks out the paste entry.
        const QString pasteKey = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* action : menu->actions()) {
            if (!action->text().endsWith(pasteKey))
                continue;
            // The entry's own connection to the field is removed, so the field pastes only once,
            // after the limit is set.
            action->disconnect(m_PayNumber);
            connect(action, &QAction::triggered, m_PayNumber, [this, before] {
                before(QGuiApplication::clipboard()->text());
                m_PayNumber->paste();
            });
        }
        menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Consumed, so the field does not open its own menu as well.
        return true;
    }
    default:
        return false;
    }
}

void TForm2Window::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Sizing and centring happen only on the first show.
    if (m_Shown)
        return;
    m_Shown = true;
    // Fixed at the size the pages ask for once their captions and lists hold their texts and the layouts have
    // settled, which is as the window is first shown.
    setFixedSize(sizeHint());
    // Centred in the available area of the parent's screen, or of the window's own screen when
    // there is no parent.
    const QScreen* on = parentWidget() ? parentWidget()->screen() : screen();
    if (on) {
        const QRect area = on->availableGeometry();
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    // The import and the batch control show the window to run its save and the control's error list at once.
    if (m_Form.SavesWhenShown())
        QTimer::singleShot(0, this, [this] { OnSave(); });
}

int ExecuteMessageEditor(TForm2& form, const PrintMessageHook& print, QWidget* parent)
{
    TForm2Window window(form, print, parent);
    // Returns the dialog's result, which is Accepted after a save or after a close that saved.
    return window.exec();
}
