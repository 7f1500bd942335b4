#pragma once

#include "directories/EditableDirectoryForm.h"

// "Коды стран": the countries by name.
class TOksmForm : public EditableDirectoryForm
{
    Q_OBJECT

public:
    // Positioned on the country of the code's first three characters, when it has more than two.
    TOksmForm(KeyedStore& store, const QString& code = {}, QWidget* parent = nullptr);
};
