/*
 * Opens the editable currency directory, ordered by the NotUse flag and then by numeric code. When
 * a code is given, it places the current row on that code.
 */
#include "directories/TCurForm.h"

#include "directories/CodeDirectoryTables.h"

TCurForm::TCurForm(KeyedStore& store, const QString& code, QWidget* parent)
    : EditableDirectoryForm(store,
                            QString::fromLatin1(kCurrencyTable),
                            QStringLiteral("NotUse;IntCode"),
                            {{QStringLiteral("IntCode"), QStringLiteral("Числ. код")},
                             {QStringLiteral("StrCode"), QStringLiteral("Симв. код")},
                             {QStringLiteral("Name"), QStringLiteral("Наименование")},
                             {QStringLiteral("NotUse"), QStringLiteral("Не используется"), true}},
                            QStringLiteral("Валюта"),
                            parent)
{
    setObjectName(QStringLiteral("TCurForm"));
    if (code.isEmpty())
        return;
    bool numeric = false;
    const int number = code.toInt(&numeric);
    // A code beginning with A or B always goes by letter code, as does any code that is not a
    // number. For example, "840" looks up IntCode 840, while "BYR" looks up StrCode "BYR".
    const bool byNumber = code[0] != u'A' && code[0] != u'B' && numeric;
    const int row = byNumber ? Model()->FindRow(QStringLiteral("IntCode"), qint64(number))
                             : Model()->FindRow(QStringLiteral("StrCode"), code);
    // The FindRow result is passed to SelectRow as it is.
    SelectRow(row);
}
