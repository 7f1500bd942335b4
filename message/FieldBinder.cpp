/*
 * Ties widgets to named fields of a TForm2 in both directions. Each Bind call registers a binding
 * whose reflect function copies the field's state into the widget. It also connects the widget's
 * user signal to a setter on the form, followed by AfterEdit. AfterEdit and Leave rerun Reflect
 * over every binding, so one edit can change any other field's text, visibility or colours, and
 * then emit Edited. m_Reflecting keeps the widget updates made during Reflect from coming back to
 * the form as edits.
 */
#include "message/FieldBinder.h"

#include "message/DateLineEdit.h"
#include "message/TForm2.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

namespace {
const QColor kMarked(0, 0, 0xC0);
const QColor kRequiredText(0xC0, 0, 0);
const QColor kRequiredBase(0xFF, 0xFF, 0xC0);

// Visibility is changed only when it differs: isHidden() equal to the wanted visibility means the
// widget is in the opposite state.
void SetShown(QWidget* widget, bool visible)
{
    if (widget && widget->isHidden() == visible)
        widget->setVisible(visible);
}

// Blue captions for the fields a message needs; the participant's sign, when required, in red on yellow.
void PaintCaption(QLabel* caption, QWidget* field, const FieldState& state)
{
    // A field whose name starts with "PRU" is the participant's sign: it gets a red caption and a
    // yellow background when required, and otherwise follows the normal rules.
    const bool participantSign = state.name.startsWith(QLatin1String("PRU"));
    if (caption) {
        QPalette colours = caption->palette();
        // The default colour is the parent's window text, so a recoloured caption returns to its
        // surroundings once the field is neither marked nor required.
        QColor colour = caption->parentWidget() ? caption->parentWidget()->palette().color(QPalette::WindowText)
                                                : colours.color(QPalette::WindowText);
        if (participantSign && state.required)
            colour = kRequiredText;
        else if (state.marked || state.required)
            colour = kMarked;
        // The palette is set only when the colour changes, which avoids repainting on every
        // Reflect.
        if (colours.color(QPalette::WindowText) != colour) {
            colours.setColor(QPalette::WindowText, colour);
            caption->setPalette(colours);
        }
    }
    if (participantSign && field) {
        QPalette colours = field->palette();
        // A participant-sign field that is not required takes its parent's base colour, or the
        // default palette's when it has no parent.
        const QColor base = state.required ? kRequiredBase
                                           : (field->parentWidget() ? field->parentWidget()->palette()
                                                                    : QPalette())
                                                 .color(QPalette::Base);
        if (colours.color(QPalette::Base) != base) {
            colours.setColor(QPalette::Base, base);
            field->setPalette(colours);
        }
    }
}
} // namespace

FieldBinder::FieldBinder(TForm2& form, QObject* parent) : QObject(parent), m_Form(form) {}

void FieldBinder::Add(const QString& name, QWidget* widget, QLabel* caption, std::function<void()> reflect)
{
    m_Form.Field(name); // a name the object does not know is a programming error: it throws here, at once
    widget->setObjectName(name);
    if (caption)
        caption->setBuddy(widget);
    // Bindings are reflected in the order they were added.
    m_Bindings.push_back({name, widget, caption, std::move(reflect)});
}

void FieldBinder::BindText(QLineEdit* edit, const QString& name, QLabel* caption)
{
    Add(name, edit, caption, [this, edit, name] {
        const FieldState& state = m_Form.Field(name);
        // The limit is on typing: a longer text that the object composes (an address or a document line) is shown
        // whole, not cut.
        const int limit = std::max(state.maxLength > 0 ? state.maxLength : 32767, int(state.text.size()));
        if (edit->inputMask() != state.mask)
            edit->setInputMask(state.mask);
        if (edit->maxLength() != limit)
            edit->setMaxLength(limit);
        // The cursor is kept, clamped to the new text, only while the officer is in the field;
        // otherwise it goes to the start.
        if (edit->text() != state.text) {
            const int cursor = edit->cursorPosition();
            edit->setText(state.text);
            edit->setCursorPosition(edit->hasFocus() ? std::min(cursor, int(state.text.size())) : 0);
        }
    });
    connect(edit, &QLineEdit::textEdited, this, [this, name](const QString& text) {
        m_Form.SetText(name, text);
        AfterEdit(name);
    });
    // The filter catches focus leaving the edit, which starts the form's LeaveField check.
    edit->installEventFilter(this);
}

void FieldBinder::BindPlainText(QPlainTextEdit* edit, const QString& name, QLabel* caption)
{
    Add(name, edit, caption, [this, edit, name] {
        const FieldState& state = m_Form.Field(name);
        if (edit->toPlainText() != state.text) {
            QTextCursor cursor = edit->textCursor();
            const int position = cursor.position();
            edit->setPlainText(state.text);
            cursor = edit->textCursor();
            cursor.setPosition(std::min(position, int(state.text.size())));
            edit->setTextCursor(cursor);
        }
    });
    // textChanged also fires on programmatic changes, so changes made during Reflect are ignored
    // here.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, name] {
        if (m_Reflecting)
            return;
        QString text = edit->toPlainText();
        // QPlainTextEdit has no length limit of its own, so text beyond maxLength is cut before it
        // reaches the form. For example, 15 characters pasted into a field of 10 store 10, and the
        // Reflect that follows puts those 10 back into the widget.
        const int limit = m_Form.Field(name).maxLength;
        if (limit > 0 && text.size() > limit)
            text.truncate(limit);
        m_Form.SetText(name, text);
        AfterEdit(name);
    });
    edit->installEventFilter(this);
}

void FieldBinder::BindDate(DateLineEdit* edit, const QString& name, QLabel* caption)
{
    Add(name, edit, caption, [this, edit, name] {
        const FieldState& state = m_Form.Field(name);
        // Digits that make no date are not left standing in a field whose message holds none.
        static const QRegularExpression digit(QStringLiteral("\\d"));
        // A field holding digits that read as no date, such as a half-typed one, counts as
        // different from the form even when the form also holds no date.
        const bool noDate = edit->Date() == ZeroDate() && edit->text().contains(digit);
        // Nothing is rewritten while the field has the focus, so typing is never interrupted; once
        // the focus leaves, the Reflect run by Leave sets the text from the form.
        if ((edit->Date() != state.date || noDate) && !edit->hasFocus())
            edit->SetDate(state.date);
    });
    connect(edit, &DateLineEdit::DateEdited, this, [this, name](const QDate& date) {
        m_Form.SetDate(name, date);
        AfterEdit(name);
    });
    edit->installEventFilter(this);
}

void FieldBinder::BindCheck(QCheckBox* box, const QString& name)
{
    Add(name, box, nullptr, [this, box, name] {
        const FieldState& state = m_Form.Field(name);
        if (!state.caption.isEmpty() && box->text() != state.caption)
            box->setText(state.caption);
        if (box->isChecked() != state.checked)
            box->setChecked(state.checked);
    });
    // clicked and activated come only from the user, not from setChecked or setCurrentIndex, so
    // the updates made in reflect do not loop back here.
    connect(box, &QCheckBox::clicked, this, [this, name](bool checked) {
        m_Form.SetChecked(name, checked);
        AfterEdit(name);
    });
}

void FieldBinder::BindList(QComboBox* box, const QString& name, QLabel* caption)
{
    Add(name, box, caption, [this, box, name] {
        const FieldState& state = m_Form.Field(name);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown.append(box->itemText(i));
        // The items are rebuilt only when their texts differ, because clearing the list resets the
        // selection.
        if (shown != state.items) {
            box->clear();
            box->addItems(state.items);
        }
        if (box->currentIndex() != state.index)
            box->setCurrentIndex(state.index);
    });
    connect(box, &QComboBox::activated, this, [this, name](int index) {
        m_Form.SetIndex(name, index);
        AfterEdit(name);
    });
}

void FieldBinder::BindGroup(QGroupBox* group, const QString& name)
{
    Add(name, group, nullptr, [this, group, name] {
        const FieldState& state = m_Form.Field(name);
        if (group->title() != state.caption)
            group->setTitle(state.caption);
        // The title alone turns blue: a palette would colour every caption inside the group as well.
        const QString sheet = state.marked ? QStringLiteral("QGroupBox::title { color: #0000C0; }") : QString();
        if (group->styleSheet() != sheet)
            group->setStyleSheet(sheet);
    });
}

void FieldBinder::BindButton(QAbstractButton* button, const QString& name)
{
    Add(name, button, nullptr, [this, button, name] {
        const FieldState& state = m_Form.Field(name);
        if (!state.caption.isEmpty() && button->text() != state.caption)
            button->setText(state.caption);
    });
}

void FieldBinder::BindPage(QTabWidget* tabs, QWidget* page, const QString& name)
{
    // The name is checked against the form like any field, but the binding has no widget, so
    // ReflectCommon skips it and visibility and enabling go to the tab instead.
    m_Form.Field(name);
    page->setObjectName(name);
    m_Bindings.push_back({name, nullptr, nullptr, [this, tabs, page, name] {
                              const FieldState& state = m_Form.Field(name);
                              const int index = tabs->indexOf(page);
                              // A page that is not in the tab widget is left alone.
                              if (index < 0)
                                  return;
                              if (tabs->tabText(index) != state.caption)
                                  tabs->setTabText(index, state.caption);
                              if (tabs->isTabVisible(index) != state.visible)
                                  tabs->setTabVisible(index, state.visible);
                              if (tabs->isTabEnabled(index) != state.enabled)
                                  tabs->setTabEnabled(index, state.enabled);
                          }});
}

void FieldBinder::ReflectCommon(const Binding& binding)
{
    if (!binding.widget)
        return;
    const FieldState& state = m_Form.Field(binding.name);
    SetShown(binding.widget, state.visible);
    if (binding.widget->isEnabled() != state.enabled)
        binding.widget->setEnabled(state.enabled);
    if (binding.caption) {
        SetShown(binding.caption, state.visible);
        if (!state.caption.isEmpty() && binding.caption->text() != state.caption)
            binding.caption->setText(state.caption);
    }
    PaintCaption(binding.caption, binding.widget, state);
}

void FieldBinder::Reflect()
{
    // The previous flag is restored rather than cleared, so a Reflect nested inside another keeps
    // the outer one's guard.
    const bool was = m_Reflecting;
    m_Reflecting = true;
    for (const Binding& binding : m_Bindings) {
        // The widget's signals are blocked while it is updated; for a binding without a widget,
        // the blocker holds nothing.
        const QSignalBlocker block(binding.widget);
        ReflectCommon(binding);
        binding.reflect();
    }
    m_Reflecting = was;
}

// Returns the widget of the first binding with that name; a page binding gives null.
QWidget* FieldBinder::WidgetOf(const QString& name) const
{
    for (const Binding& binding : m_Bindings) {
        if (binding.name == name)
            return binding.widget;
    }
    return nullptr;
}

void FieldBinder::AfterEdit(const QString& name)
{
    // Edits that arrive while Reflect runs are its own updates and are dropped.
    if (m_Reflecting)
        return;
    Reflect();
    emit Edited(name);
}

void FieldBinder::Leave(const QString& name, QWidget* widget)
{
    // m_Leaving stops a second focus-out, raised while LeaveField runs, from starting a nested
    // check.
    if (m_Leaving || m_Reflecting)
        return;
    m_Leaving = true;
    // LeaveField returns false when the field must keep the focus.
    const bool keep = !m_Form.LeaveField(name);
    m_Leaving = false;
    Reflect();
    emit Edited(name);
    // The widget is the timer's context, so the refocus is dropped if the widget is destroyed
    // before the event loop runs it.
    if (keep) // after the focus change that is under way
        QTimer::singleShot(0, widget, [widget] { widget->setFocus(Qt::OtherFocusReason); });
}

bool FieldBinder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The focus going to a pop-up, a message box or another window is not the officer leaving the field.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // Only the widgets that installed this filter arrive here: line edits, plain-text
            // edits and date edits.
            for (const Binding& binding : m_Bindings) {
                if (binding.widget == watched) {
                    Leave(binding.name, binding.widget);
                    break;
                }
            }
        }
    }
    // The event is never consumed, so the widget still handles its own focus-out.
    return QObject::eventFilter(watched, event);
}
