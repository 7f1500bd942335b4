#pragma once

#include <QString>

class QLineEdit;
class QToolButton;
class QWidget;

// A "…" button inside the right end of a line edit, as the field's own (the edit with a button of the message
// window): it is disabled and hidden with the field. A button that opens a directory is reached by Tab, right after
// its field (`byTab`), so that the officer picks without the mouse; one that edits what the field shows takes no
// focus, since entering the field does the same. Attach it before sizing the field: the field's text stops short
// of it.
QToolButton* AttachFieldButton(QLineEdit* edit, const QString& name, const QString& hint, bool byTab = false);

// A "…" button beside its field, reached by Tab. Space, Enter and Return press it: on a focused button Enter opens
// its list rather than pressing the window's default button.
QToolButton* NewListButton(QWidget* parent);
