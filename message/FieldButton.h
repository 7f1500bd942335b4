#pragma once

#include <QString>

class QLineEdit;
class QToolButton;

// A "…" button inside the right end of a line edit, as the field's own (the edit with a button of the message
// window): it is disabled and hidden with the field and takes no focus, so that Tab goes from field to field.
// Attach it before sizing the field: the field's text stops short of it.
QToolButton* AttachFieldButton(QLineEdit* edit, const QString& name, const QString& hint);
