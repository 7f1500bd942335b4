/*
 * Puts a "…" tool button inside the right end of a line edit, or makes a free-standing one reached
 * by Tab. AttachFieldButton reserves the button's width as the edit's right text margin and leaves
 * placement to a ButtonPlacer that watches the edit's resizes. A button reached by Tab comes from
 * NewListButton, whose EnterPresses filter makes Enter and Return click it. Both helper filters
 * are children of the button, so they are deleted with it.
 */
#include "message/FieldButton.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {
// Keeps the button at the right end of its field as the field is resized.
class ButtonPlacer : public QObject
{
public:
    // Parented to the button but filtering the edit, because only the edit's resizes move the
    // button.
    ButtonPlacer(QLineEdit* edit, QToolButton* button, int width) : QObject(button), m_Button(button), m_Width(width)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* edit = static_cast<QLineEdit*>(watched);
            // Right end, inset two pixels from the top, right and bottom: an edit 200×24 with a
            // width of 20 puts the button at x 178, y 2, 20 wide and 20 high.
            m_Button->setGeometry(edit->width() - m_Width - 2, 2, m_Width, edit->height() - 4);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QToolButton* m_Button;
    int m_Width;
};

// Enter and Return press the button that has the focus.
class EnterPresses : public QObject
{
public:
    explicit EnterPresses(QToolButton* button) : QObject(button), m_Button(button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // A disabled button consumes nothing, so the key carries on as usual.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_Button->isEnabled()) {
                m_Button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QToolButton* m_Button;
};
} // namespace

QToolButton* AttachFieldButton(QLineEdit* edit, const QString& name, const QString& hint, bool byTab)
{
    // A Tab button already has Tab focus and the Enter filter from NewListButton; the other kind
    // is a plain button.
    auto* button = byTab ? NewListButton(edit) : new QToolButton(edit);
    button->setObjectName(name);
    button->setText(QStringLiteral("…"));
    button->setToolTip(hint);
    if (!byTab)
        button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    button->setAutoRaise(true);
    // The ellipsis plus ten pixels serves as both the text margin and the button's width in
    // ButtonPlacer, so the text stops where the button begins.
    const int width = button->fontMetrics().horizontalAdvance(QStringLiteral("…")) + 10;
    edit->setTextMargins(0, 0, width, 0);
    new ButtonPlacer(edit, button, width);
    return button;
}

QToolButton* NewListButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("…"));
    // Tab, not a click: the mouse pressing it leaves the cursor where it was.
    button->setFocusPolicy(Qt::TabFocus);
    new EnterPresses(button);
    return button;
}
