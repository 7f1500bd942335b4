/*
 * Builds a key-word expression for a rule's ground. Words typed one at a time are appended with |
 * or & and an optional ^, and the operator buttons put their character into whichever of the two
 * fields had the focus last. The expression field may hold several lines, but every reading of it
 * goes through JoinedExpression, which trims and concatenates them into the one string that is
 * counted, checked and returned. OK replaces the field with that string and accepts it only when
 * the syntax check returns no message.
 */
#include "dayselect/TKeyWordsForm.h"

#include "common/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QVBoxLayout>

TKeyWordsForm::TKeyWordsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TKeyWordsForm"));
    setWindowTitle(QStringLiteral("Укажите ключевые слова"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* wordBox = new QVBoxLayout;
    auto* wordLabel = new QLabel(QStringLiteral("Укажите слово"), this);
    m_Word = new QLineEdit(this);
    m_Word->setObjectName(QStringLiteral("m_Word"));
    wordLabel->setBuddy(m_Word);
    m_Exclude = new QCheckBox(QStringLiteral("Исключить это слово"), this);
    m_Exclude->setObjectName(QStringLiteral("m_Exclude"));
    wordBox->addWidget(wordLabel);
    wordBox->addWidget(m_Word);
    wordBox->addWidget(m_Exclude);
    top->addLayout(wordBox, 1);

    m_Condition = new QGroupBox(QStringLiteral("Укажите условие"), this);
    m_Condition->setObjectName(QStringLiteral("m_Condition"));
    auto* conditionLayout = new QVBoxLayout(m_Condition);
    m_Or = new QRadioButton(QStringLiteral("ИЛИ"), m_Condition);
    m_Or->setObjectName(QStringLiteral("m_Or"));
    m_And = new QRadioButton(QStringLiteral("И"), m_Condition);
    m_And->setObjectName(QStringLiteral("m_And"));
    m_Or->setChecked(true);
    conditionLayout->addWidget(m_Or);
    conditionLayout->addWidget(m_And);
    // The И/ИЛИ choice only matters for a word added after another one, so it stays disabled until
    // there is an expression.
    m_Condition->setEnabled(false);
    top->addWidget(m_Condition);

    auto* add = new QPushButton(QStringLiteral("Добавить"), this);
    add->setObjectName(QStringLiteral("AddBtn"));
    // Add is the default button and OK and Cancel are not, so Enter in the word field adds the
    // word instead of closing the dialog.
    add->setDefault(true);
    add->setAutoDefault(true);
    top->addWidget(add, 0, Qt::AlignBottom);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    m_Expression = new QPlainTextEdit(this);
    m_Expression->setObjectName(QStringLiteral("m_Expression"));
    // Tab moves the focus on instead of typing a tab into the expression.
    m_Expression->setTabChangesFocus(true);
    m_Expression->setMinimumHeight(m_Expression->fontMetrics().height() * 4);
    // The dialog watches both fields to learn which one had the focus last and to keep Enter out
    // of the expression.
    m_Expression->installEventFilter(this);
    m_Word->installEventFilter(this);
    middle->addWidget(m_Expression, 1);

    auto* operators = new QGridLayout;
    // The And caption is written && because a single & in a button's text marks a shortcut letter;
    // the button shows one &, and op inserts one.
    const struct
    {
        const char* name;
        QString caption;
        QString op;
        QString meaning;
    } buttons[] = {
        {"OrBtn", QStringLiteral("|"), QStringLiteral("|"), QStringLiteral(" - или")},
        {"AndBtn", QStringLiteral("&&"), QStringLiteral("&"), QStringLiteral(" - и")},
        {"NotBtn", QStringLiteral("^"), QStringLiteral("^"), QStringLiteral(" - кроме")},
    };
    int row = 0;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.caption, this);
        button->setObjectName(QLatin1String(b.name));
        // The focus stays in the field the character goes into.
        button->setFocusPolicy(Qt::NoFocus);
        // Every operator button is two W's wide plus 12 pixels, so the three line up.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
        const QString op = b.op;
        connect(button, &QPushButton::clicked, this, [this, op] { OnOperator(op); });
        operators->addWidget(button, row, 0);
        operators->addWidget(new QLabel(b.meaning, this), row, 1);
        ++row;
    }
    m_Counter = new QLabel(this);
    m_Counter->setObjectName(QStringLiteral("m_Counter"));
    operators->addWidget(m_Counter, row, 0, 1, 2);
    operators->setRowStretch(row + 1, 1);
    middle->addLayout(operators);
    layout->addLayout(middle, 1);

    auto* example = new QLabel(QStringLiteral("Пример: ((счет|договор)&оплат)&^(бюджет|зарплат)"), this);
    example->setObjectName(QStringLiteral("Example"));
    auto* explanation = new QLabel(
        QStringLiteral("(Отбирает документы со словами \"счет\" или \"договор\" при обязательном наличии слова "
                       "\"оплат\" и отсутствии слов \"бюджет\" и \"зарплат\")"),
        this);
    explanation->setObjectName(QStringLiteral("Explanation"));
    explanation->setWordWrap(true);
    layout->addWidget(example);
    layout->addWidget(explanation);
    // Mixed operators are read in the order the words were added.
    auto* order = new QLabel(
        QStringLiteral("Операторы без скобок выполняются по порядку, слева направо: «а|б&в» означает «(а|б)&в»."),
        this);
    order->setObjectName(QStringLiteral("OperatorOrder"));
    layout->addWidget(order);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setAutoDefault(false);
    QPushButton* cancel = box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAutoDefault(false);
    layout->addWidget(box);

    connect(add, &QPushButton::clicked, this, &TKeyWordsForm::OnAdd);
    connect(ok, &QPushButton::clicked, this, &TKeyWordsForm::OnOKButton);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each change is cut to kMaxLength before the counter is redrawn, so the counter never shows
    // more than the limit.
    connect(m_Expression, &QPlainTextEdit::textChanged, this, [this] {
        LimitLength();
        UpdateCounter();
    });
    connect(m_Expression, &QPlainTextEdit::cursorPositionChanged, this, &TKeyWordsForm::UpdateCounter);

    // Until either field gets the focus, operator characters go into the word.
    m_LastField = m_Word;
    resize(600, 360);
    UpdateCounter();
}

void TKeyWordsForm::SetExpression(const QString& expression)
{
    // A longer expression is cut to kMaxLength, and the И/ИЛИ choice is enabled as soon as there
    // is any text.
    m_Expression->setPlainText(expression.left(kMaxLength));
    m_Condition->setEnabled(!expression.isEmpty());
}

QString TKeyWordsForm::Expression() const
{
    return JoinedExpression();
}

std::optional<QString> TKeyWordsForm::Edit(QWidget* parent, const QString& expression)
{
    TKeyWordsForm form(parent);
    form.SetExpression(expression);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Expression();
}

QString TKeyWordsForm::JoinedExpression() const
{
    QString joined;
    // Each line is trimmed and the lines are joined with nothing between them, so "счет|" and "
    // договор" on two lines read as счет|договор.
    for (QTextBlock block = m_Expression->document()->begin(); block.isValid(); block = block.next())
        joined += block.text().trimmed();
    return joined;
}

void TKeyWordsForm::OnAdd()
{
    const QString word = m_Word->text().trimmed();
    if (word.isEmpty())
        return;
    // The raw text is extended rather than the joined one, so existing lines stay as they were; a
    // connector is only put in when there is already some text.
    const QString expression = m_Expression->toPlainText();
    QString joint;
    if (!expression.isEmpty())
        joint = m_And->isChecked() ? QStringLiteral("&") : QStringLiteral("|");
    // With счет already there, И ticked and the word excluded, adding бюджет gives счет&^бюджет; a
    // first word that is excluded gives ^бюджет.
    if (m_Exclude->isChecked())
        joint += u'^';
    // setPlainText raises textChanged, so an expression that grows past kMaxLength is cut there.
    m_Expression->setPlainText(expression + joint + word);
    m_Expression->moveCursor(QTextCursor::End);
    m_Word->clear();
    m_Word->setFocus();
    m_Condition->setEnabled(true);
}

void TKeyWordsForm::OnOKButton()
{
    QString expression = JoinedExpression();
    // A word typed but never added becomes the whole expression when nothing else is there, taken
    // as the field holds it.
    if (expression.isEmpty() && !m_Word->text().trimmed().isEmpty())
        expression = m_Word->text();
    // The field is replaced by the string that is checked, so any message refers to what the
    // officer sees.
    m_Expression->setPlainText(expression);
    const QStringList messages = KeyWordEvaluator::CheckSyntax(expression);
    // The dialog stays open after any message, so that the officer can mend the expression.
    for (const QString& message : messages)
        Ui().Message(QString(), message, MsgIcon::Error, BtnOk);
    if (messages.isEmpty())
        accept();
}

void TKeyWordsForm::OnOperator(const QString& op)
{
    // The character goes in at the cursor of the field that had the focus last, and that field
    // gets the focus back.
    if (m_LastField == m_Expression) {
        m_Expression->insertPlainText(op);
        m_Expression->setFocus();
    } else {
        m_Word->insert(op);
        m_Word->setFocus();
    }
}

bool TKeyWordsForm::eventFilter(QObject* watched, QEvent* event)
{
    // The focus is recorded and the event still goes on, so the field takes its focus as usual.
    if (event->type() == QEvent::FocusIn && (watched == m_Expression || watched == m_Word))
        m_LastField = static_cast<QWidget*>(watched);
    if (watched == m_Expression && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The expression is one line, however it wraps.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    if (watched == m_Expression && event->type() == QEvent::MouseButtonRelease)
        UpdateCounter();
    return QDialog::eventFilter(watched, event);
}

void TKeyWordsForm::UpdateCounter()
{
    // Cursor position in the raw text over the length of the joined expression: with the cursor at
    // the end of "счет|" and " договор" on two lines, it reads 14/12.
    m_Counter->setText(QString::number(m_Expression->textCursor().position()) + u'/'
                       + QString::number(JoinedExpression().size()));
}

void TKeyWordsForm::LimitLength()
{
    const QString text = m_Expression->toPlainText();
    if (text.size() <= kMaxLength)
        return;
    // Signals are held off while the text is cut, so setPlainText does not re-enter this handler;
    // the calling lambda then redraws the counter.
    const QSignalBlocker block(m_Expression);
    m_Expression->setPlainText(text.left(kMaxLength));
    m_Expression->moveCursor(QTextCursor::End);
}
