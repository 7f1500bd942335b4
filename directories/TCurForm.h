#pragma once

#include "directories/EditableDirectoryForm.h"

// "Валюта": the currencies and metals, those in use first, each part by numeric code.
class TCurForm : public EditableDirectoryForm
{
    Q_OBJECT

public:
    // Positioned on the given code: by numeric code when it does not begin with "A" or "B" and reads as a
    // number, else by letter code.
    TCurForm(KeyedStore& store, const QString& code = {}, QWidget* parent = nullptr);
};
