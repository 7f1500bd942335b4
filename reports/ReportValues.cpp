/*
 * Stores a template's variables in a hash under upper-case names, and its sections as a list of
 * name and value-set pairs kept in order of first addition; each lookup upper-cases the name it is
 * given.
 */
#include "reports/ReportValues.h"

#include <utility>

void ReportValues::Set(const QString& name, const QString& value)
{
    // Callers that fill thousands of rows pass names already in upper case.
    m_Values.insert(name.isUpper() ? name : name.toUpper(), value);
}

ReportValues& ReportValues::AddSection(const QString& name)
{
    const QString key = name.toUpper();
    for (auto& [sectionName, sets] : m_Sections) {
        if (sectionName == key)
            return sets.emplace_back();
    }
    // A new section starts with one default set, which is returned. The reference is only good
    // until the next addition to this section or a new section.
    return m_Sections.emplace_back(key, std::vector<ReportValues>(1)).second.back();
}

const std::vector<ReportValues>& ReportValues::Section(const QString& name) const
{
    static const std::vector<ReportValues> none;
    const QString key = name.toUpper();
    for (const auto& [sectionName, sets] : m_Sections) {
        if (sectionName == key)
            return sets;
    }
    return none;
}

std::vector<ReportValues> ReportValues::TakeSection(const QString& name)
{
    const QString key = name.toUpper();
    for (auto& [sectionName, sets] : m_Sections) {
        if (sectionName == key)
            return std::exchange(sets, {});
    }
    return {};
}

QStringList ReportValues::SectionNames() const
{
    QStringList names;
    for (const auto& section : m_Sections)
        names.append(section.first);
    return names;
}
