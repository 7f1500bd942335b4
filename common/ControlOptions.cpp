/*
 * Keeps the fourteen control groups in a static table, each with its settings key and its dialog
 * caption, in the order of ControlGroup, so an enum value used as an index finds its entry. A
 * dialog item is mapped back to its group by looking for a caption inside the item's text.
 */
#include "common/ControlOptions.h"

const std::array<ControlGroupInfo, kControlGroupCount>& ControlGroups()
{
    // Built once on first call; the positions must match the ControlGroup enumerators.
    static const std::array<ControlGroupInfo, kControlGroupCount> groups{{
        {QStringLiteral("Basic"), QStringLiteral("Основные")},
        {QStringLiteral("Account"), QStringLiteral("Счет")},
        {QStringLiteral("INN"), QStringLiteral("ИНН")},
        {QStringLiteral("OKPO"), QStringLiteral("ОКПО")},
        {QStringLiteral("OGRN"), QStringLiteral("ОГРН")},
        {QStringLiteral("VO"), QStringLiteral("Вид операции")},
        {QStringLiteral("CUR"), QStringLiteral("Код валюты")},
        {QStringLiteral("OKSM"), QStringLiteral("Место регистрации/нахождения")},
        {QStringLiteral("Name"), QStringLiteral("Наименование/ФИО")},
        {QStringLiteral("DateGR"), QStringLiteral("Дата регистрации/рождения")},
        {QStringLiteral("Bank"), QStringLiteral("Банк")},
        {QStringLiteral("DocNeres"), QStringLiteral("Документ подтверждающий пребывание нерезидента")},
        {QStringLiteral("MCard"), QStringLiteral("Миграционная карта")},
        {QStringLiteral("Terror"), QStringLiteral("На причастность к терроризму")},
    }};
    return groups;
}

int ControlGroupForCaption(const QString& text)
{
    const auto& groups = ControlGroups();
    for (int i = 0; i < kControlGroupCount; ++i) {
        // A caption only has to be contained, not equal, and the first group in table order that
        // matches wins: "Проверка ИНН" gives 2.
        if (text.contains(groups[static_cast<size_t>(i)].caption, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}
