/*
 * Edits one selection rule through a RuleDraft held by the dialog. The condition and action boxes
 * write straight into the draft, and every change redraws the description from the draft's HTML,
 * whose underlined values are anchors named after their parameter. A click on an anchor goes
 * through OnParamClick to an editor laid over the value, an input box or a separate dialog, and
 * each of these ends in SetParam, which writes the draft and redraws. At most one in-place editor
 * exists at a time, held in m_Editor, and every redraw closes it first. OK copies the name in,
 * lets the draft refuse itself, and otherwise saves and keeps the returned id.
 */
#include "dayselect/TDescrRulesForm.h"

#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "dayselect/TAccEditForm.h"
#include "dayselect/TKeyWordsForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// Both indices count from 0 into the conditions, so they belong to the boxes named Condition14 and
// Condition15; OnConditionClicked shows a note when either of them is ticked.
constexpr int kFirstOpCondition = 13; // index of "first operation"
constexpr int kTerrorCondition = 14;

// Colours travel as one int packed 0xRRGGBB, while kClWindow instead opens the dialog on the
// widget's base colour. Red 255, green 128 and blue 0 come back as 0xFF8000, that is 16744448.
// Cancelling gives an invalid colour, and so nothing.
std::optional<int> ChooseWithDialog(QWidget* parent, int current)
{
    const QColor initial = current == kClWindow ? parent->palette().color(QPalette::Base)
                                                : QColor((current >> 16) & 0xFF, (current >> 8) & 0xFF, current & 0xFF);
    const QColor chosen = QColorDialog::getColor(initial, parent, QStringLiteral("Выделить цветом"));
    if (!chosen.isValid())
        return std::nullopt;
    return (chosen.red() << 16) | (chosen.green() << 8) | chosen.blue();
}

// The keys that end an in-place editor. Escape drops the value. Enter takes it and goes no further: the editors let
// Enter through to the dialog, whose default button would save and close the whole rule.
class EditorKeys : public QObject
{
public:
    EditorKeys(QObject* parent, std::function<void()> take, std::function<void()> cancel)
        : QObject(parent), m_Take(std::move(take)), m_Cancel(std::move(cancel))
    {
    }

protected:
    // Returning true eats the key, so neither the editor nor the dialog sees it; every other
    // event, other key presses included, goes on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Escape:
                m_Cancel();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                m_Take();
                return true;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_Take;
    std::function<void()> m_Cancel;
};
} // namespace

// m_ChooseColor starts as the colour dialog; SetColorChooser can replace it at any time before the
// colour value is clicked.
TDescrRulesForm::TDescrRulesForm(KeyedStore& store, qint64 id, const QString& newName, QWidget* parent)
    : QDialog(parent), m_Store(store), m_Id(id), m_ChooseColor(ChooseWithDialog)
{
    setObjectName(QStringLiteral("TDescrRulesForm"));
    setWindowTitle(QStringLiteral("Правила отбора"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Укажите условия, задайте значения отбора и дальнейшие действия"), this);
    layout->addWidget(frame);
    auto* grid = new QGridLayout(frame);

    auto* conditionsLabel = new QLabel(QStringLiteral("1. Условия:"), frame);
    grid->addWidget(conditionsLabel, 0, 0);
    auto* conditions = new QVBoxLayout;
    conditions->setSpacing(2);
    // Each box passes its index to its click handler, and its object name counts from 1, so index
    // 0 is Condition1.
    for (int i = 0; i < kConditionCount; ++i) {
        auto* box = new QCheckBox(RuleConditions()[static_cast<size_t>(i)].checkBox, frame);
        box->setObjectName(QStringLiteral("Condition%1").arg(i + 1));
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) { OnConditionClicked(i, checked); });
        m_Conditions[static_cast<size_t>(i)] = box;
        conditions->addWidget(box);
    }
    conditions->addStretch();
    grid->addLayout(conditions, 1, 0);

    auto* actionsLabel = new QLabel(QStringLiteral("2. Действия:"), frame);
    grid->addWidget(actionsLabel, 0, 1);
    auto* actions = new QVBoxLayout;
    actions->setSpacing(2);
    for (int i = 0; i < kActionCount; ++i) {
        auto* box = new QCheckBox(RuleActions()[static_cast<size_t>(i)].checkBox, frame);
        box->setObjectName(QStringLiteral("Action%1").arg(i + 1));
        connect(box, &QCheckBox::clicked, this, [this, i](bool checked) { OnActionClicked(i, checked); });
        m_Actions[static_cast<size_t>(i)] = box;
        actions->addWidget(box);
    }
    actions->addStretch();
    grid->addLayout(actions, 1, 1);

    grid->addWidget(
        new QLabel(QStringLiteral("3. Описание правила (для правки щелкните на подчеркнутой величине):"), frame), 2, 0,
        1, 2);
    m_Description = new QTextBrowser(frame);
    m_Description->setObjectName(QStringLiteral("Description"));
    m_Description->setOpenLinks(false);
    // Ten lines keep the whole dialog, with its fifteen conditions, inside a 768-pixel screen; a longer description
    // scrolls.
    m_Description->setMinimumHeight(m_Description->fontMetrics().lineSpacing() * 10);
    // The anchor's whole href is taken as the parameter's name, which OnParamClick then looks up
    // among the rule's parameters.
    connect(m_Description, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QString param = url.toString();
        RunGuarded([&] { OnParamClick(param); });
    });
    grid->addWidget(m_Description, 3, 0, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("4. Название правила:"), frame), 4, 0, 1, 2);
    m_Name = new QLineEdit(frame);
    m_Name->setObjectName(QStringLiteral("m_Name"));
    m_Name->setMaxLength(254);
    grid->addWidget(m_Name, 5, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // Only OK is a default button, so Enter in the name field saves the rule; inside an in-place
    // editor EditorKeys stops Enter first.
    cancel->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { RunGuarded([this] { OnOKBut(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The draft is filled before the boxes and the name field are set from it, so the widgets show
    // the stored rule when m_Id names one, and newName with the draft's initial values otherwise.
    m_Draft.name = newName;
    if (m_Id != 0)
        RunGuarded([this] { m_Draft.Load(m_Store, m_Id); });
    // Setting the boxes here raises no notice: only the officer's clicks do.
    for (int i = 0; i < kConditionCount; ++i)
        m_Conditions[static_cast<size_t>(i)]->setChecked(m_Draft.conditions[static_cast<size_t>(i)]);
    for (int i = 0; i < kActionCount; ++i)
        m_Actions[static_cast<size_t>(i)]->setChecked(m_Draft.actions[static_cast<size_t>(i)]);
    m_Name->setText(m_Draft.name);
    RebuildDescription();
}

void TDescrRulesForm::OnConditionClicked(int index, bool checked)
{
    m_Draft.conditions[static_cast<size_t>(index)] = checked;
    RebuildDescription();
    // Unticking only redraws. The notes below come up only when a box is ticked, and the box stays
    // ticked whatever they say.
    if (!checked)
        return;
    if (index == kFirstOpCondition) {
        Ui().Info(QStringLiteral("Требуются единички"),
                  QStringLiteral("К сожалению, а может и к счастью, в файле формата КФМ не предусмотрено поле для даты "
                                 "последней операции по счету, поэтому необходимо в загружаемом файле в полях BIK_R0 и "
                                 "BIK_R3 проставить \"1\", если это первая операция по счету."));
    } else if (index == kTerrorCondition) {
        // The settings are read afresh on each tick, so a path set while this dialog is open
        // counts. A blank path and one that, resolved by WorkingFile, names no existing file both
        // bring the warning.
        Settings settings;
        LoadSettings(settings);
        const QString file = settings.TerrorFile.trimmed();
        if (file.isEmpty() || !QFileInfo(WorkingFile(file)).isFile()) {
            Ui().Warning(QStringLiteral("Требуется путь к файлу"),
                         QStringLiteral("Для того чтобы включить эту функцию, Вам необходимо в настройках программы "
                                        "(закладка \"Отбор\") указать путь к файлу со списком террористов и "
                                        "экстремистов"));
        }
    }
}

void TDescrRulesForm::OnActionClicked(int index, bool checked)
{
    m_Draft.actions[static_cast<size_t>(index)] = checked;
    // An action needs a condition. With none ticked, only the first ticked action in index order
    // is cleared, in both the draft and its box, before the redraw and the warning. setChecked
    // raises no clicked signal, so clearing the box does not come back here.
    if (!m_Draft.AnyCondition()) {
        for (int i = 0; i < kActionCount; ++i) {
            if (m_Draft.actions[static_cast<size_t>(i)]) {
                m_Draft.actions[static_cast<size_t>(i)] = false;
                m_Actions[static_cast<size_t>(i)]->setChecked(false);
                break;
            }
        }
        RebuildDescription();
        Ui().Warning(QStringLiteral("Укажите условия"),
                     QStringLiteral("Сначала необходимо указать условия отбора, а затем действия"));
        return;
    }
    RebuildDescription();
}

void TDescrRulesForm::RebuildDescription()
{
    // The editor's place was measured on the old text, and its parameter may no longer be shown,
    // so it is closed before the text changes.
    CloseEditor();
    // setHtml moves the view back to the top, so the scroll position is kept across it; a
    // description that shrank clamps to its new end.
    const int scroll = m_Description->verticalScrollBar()->value();
    m_Description->setHtml(m_Draft.DescriptionHtml());
    m_Description->verticalScrollBar()->setValue(scroll);
}

void TDescrRulesForm::SetParam(const QString& param, const QString& value)
{
    m_Draft.SetValue(param, value);
    RebuildDescription();
}

void TDescrRulesForm::OnParamClick(const QString& param)
{
    // Any open editor closes without setting its value. A name that is not among the rule's
    // parameters does nothing.
    CloseEditor();
    const RuleParam* def = FindRuleParam(param);
    if (!def)
        return;
    switch (def->kind) {
    case ParamKind::Spin:
    case ParamKind::List:
    case ParamKind::Edit:
        EditInPlace(param);
        return;
    // sum1 and sum2 go through AskAmount, which insists on a valid amount. Any other Query
    // parameter takes free text, and cancelling its box leaves the value unchanged.
    case ParamKind::Query:
        if (param == u"sum1") {
            AskAmount(param, QStringLiteral("Укажите минимальную сумму (включительно)"));
        } else if (param == u"sum2") {
            AskAmount(param, QStringLiteral("Укажите максимальную сумму (включительно)"));
        } else if (const auto text = Ui().Input(QStringLiteral("Укажите текст"), QStringLiteral("Укажите текст"),
                                                m_Draft.Value(param))) {
            SetParam(param, *text);
        }
        return;
    case ParamKind::Dialog:
        break;
    }
    // A Dialog parameter other than these four leaves chosen empty and changes nothing; so does
    // cancelling any of the dialogs.
    std::optional<QString> chosen;
    if (param == u"debet" || param == u"credit") {
        chosen = TAccEditForm::Edit(this, m_Draft.Value(param));
    } else if (param == u"ground") {
        chosen = TKeyWordsForm::Edit(this, m_Draft.Value(param));
    } else if (param == u"actioncolor") {
        // The stored text is turned back into a colour; text that is not one opens the chooser as
        // kClWindow.
        if (const auto color = m_ChooseColor(this, ColorFromText(m_Draft.Value(param)).value_or(kClWindow)))
            chosen = ColorText(*color);
    }
    if (chosen)
        SetParam(param, *chosen);
}

void TDescrRulesForm::AskAmount(const QString& param, const QString& prompt)
{
    const QString previous = m_Draft.Shown(param);
    QString text = previous;
    for (;;) {
        const std::optional<QString> answer = Ui().Input(QStringLiteral("Укажите сумму"), prompt, text);
        // Cancelling puts the previous value back, and it is checked like a typed one.
        text = answer ? *answer : previous;
        // Each of . , - and = becomes the decimal separator before parsing, so with a comma
        // separator both 150.25 and 150-25 end as 150,25. The text is stored as it stands after
        // that replacement.
        for (const QChar c : {u'.', u',', u'-', u'='})
            text.replace(c, DecimalSeparator());
        if (ParseAmount(text)) {
            SetParam(param, text);
            return;
        }
        // After a bad amount the box comes back holding the replaced text, so the officer corrects
        // it rather than retyping it.
        Ui().Error(QStringLiteral("Ошибка"), QStringLiteral("Неверно указана сумма!"));
    }
}

QRect TDescrRulesForm::ValueRect(const QString& param) const
{
    QTextDocument* document = m_Description->document();
    // The description is walked fragment by fragment for the anchor whose href equals the
    // parameter, and the first match is used.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != param)
                continue;
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position());
            const QRect start = m_Description->cursorRect(cursor);
            cursor.setPosition(fragment.position() + fragment.length());
            const QRect end = m_Description->cursorRect(cursor);
            // The rectangle runs from the value's first top-left corner to the further right edge
            // of the two cursor positions, with the first line's height, so a value that wraps is
            // covered only on its first line.
            return QRect(start.topLeft(), QPoint(std::max(end.right(), start.right()), start.bottom()));
        }
    }
    // A null rectangle when no anchor matches, which makes EditInPlace open nothing.
    return {};
}

void TDescrRulesForm::EditInPlace(const QString& param)
{
    const RuleParam* def = FindRuleParam(param);
    const QRect rect = ValueRect(param);
    if (!def || rect.isNull())
        return;
    QWidget* viewport = m_Description->viewport();
    QWidget* editor = nullptr;
    // Only the editor open now sets its value: one closed before still reports its end when it loses the focus.
    auto finish = [this, param](const QWidget* from, const QString& value) {
        if (m_Editor && m_Editor == from)
            SetParam(param, value);
    };
    // What the editor holds now, for Enter.
    std::function<QString()> current;
    // Spin values run from 0 to 99999. A value that is not a whole number starts the box at the
    // parameter's default.
    if (def->kind == ParamKind::Spin) {
        auto* spin = new QSpinBox(viewport);
        spin->setRange(0, 99999);
        bool ok = false;
        const int value = m_Draft.Shown(param).toInt(&ok);
        spin->setValue(ok ? value : def->defaultText.toInt());
        connect(spin, &QSpinBox::editingFinished, this,
                [spin, finish] { finish(spin, QString::number(spin->value())); });
        // interpretText takes in digits that were typed but not yet committed, so Enter sets what
        // the officer sees.
        current = [spin] {
            spin->interpretText();
            return QString::number(spin->value());
        };
        editor = spin;
    } else if (def->kind == ParamKind::List) {
        auto* list = new QComboBox(viewport);
        list->addItems(def->options);
        // A value not among the options gives indexOf -1, which the max turns into the first
        // option.
        list->setCurrentIndex(std::max<qsizetype>(0, def->options.indexOf(m_Draft.Value(param))));
        // activated comes only from the officer's choice, not from setCurrentIndex above, so
        // merely opening the list sets nothing.
        connect(list, &QComboBox::activated, this, [list, finish](int index) { finish(list, list->itemText(index)); });
        current = [list] { return list->currentText(); };
        editor = list;
    } else {
        auto* line = new QLineEdit(m_Draft.Value(param), viewport);
        line->setPlaceholderText(def->defaultText);
        // An empty line shows the default as a grey hint, yet the empty text itself is what gets
        // set.
        connect(line, &QLineEdit::editingFinished, this, [line, finish] { finish(line, line->text()); });
        current = [line] { return line->text(); };
        editor = line;
    }
    editor->setObjectName(QStringLiteral("ParamEditor"));
    // The key filter is a child of the editor and is destroyed with it.
    editor->installEventFilter(new EditorKeys(
        editor, [editor, finish, current] { finish(editor, current()); }, [this] { CloseEditor(); }));
    const QSize hint = editor->sizeHint();
    // Centred on the text line, at least as wide as its hint and as the value's width plus one
    // hint height. For a 40×16 value at (100,50) and an 80×24 hint it lands at (100,46), 80 by 24.
    editor->setGeometry(rect.left(), rect.top() - std::max(0, (hint.height() - rect.height()) / 2),
                        std::max(rect.width() + hint.height(), hint.width()), hint.height());
    // m_Editor is a QPointer, so it turns null by itself once the editor is deleted.
    m_Editor = editor;
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
}

void TDescrRulesForm::CloseEditor()
{
    if (!m_Editor)
        return;
    QWidget* editor = m_Editor;
    // m_Editor is cleared before hiding. Hiding the focused editor makes it finish, and finish
    // then finds m_Editor no longer pointing at it, so it sets nothing.
    m_Editor = nullptr;
    // The keyboard goes back to the description rather than to no widget.
    if (editor->hasFocus())
        m_Description->setFocus(Qt::OtherFocusReason);
    editor->hide();
    // deleteLater rather than delete, because this runs from inside the editor's own signals and
    // key filter whenever a value is set.
    editor->deleteLater();
}

void TDescrRulesForm::OnOKBut()
{
    CloseEditor();
    m_Draft.name = m_Name->text();
    // On a refusal the dialog stays open with the draft as it is. On success Save's id replaces
    // m_Id, so after accept RuleId reports a new rule's id.
    if (const auto refusal = m_Draft.Check()) {
        Ui().Warning(refusal->caption, refusal->text);
        return;
    }
    m_Id = m_Draft.Save(m_Store, m_Id);
    accept();
}
