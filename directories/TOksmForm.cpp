/*
 * Opens the editable country code directory ordered by name. When given a code longer than two
 * characters, it selects the row whose CodeNum3 equals the code's first three characters; for
 * example, "123x" looks up "123".
 */
#include "directories/TOksmForm.h"

#include "directories/CodeDirectoryTables.h"

TOksmForm::TOksmForm(KeyedStore& store, const QString& code, QWidget* parent)
    : EditableDirectoryForm(
        store,
        QString::fromLatin1(kCountryTable),
        QStringLiteral("Name"),
        {{QStringLiteral("CodeNum3"), QStringLiteral("Код")}, {QStringLiteral("Name"), QStringLiteral("Наименование")}},
        QStringLiteral("Коды стран"),
        parent)
{
    setObjectName(QStringLiteral("TOksmForm"));
    if (code.size() > 2)
        SelectRow(Model()->FindRow(QStringLiteral("CodeNum3"), code.left(3)));
}
