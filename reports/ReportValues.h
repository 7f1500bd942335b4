#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// What a report template receives: named variables and named sections, each section a list of value sets (one per
// row of a data set, or one for a band that is shown). Names are held in upper case, as the template's markers are
// read, so a template may spell a name in any letter case.
class ReportValues
{
public:
    void Set(const QString& name, const QString& value);
    void Set(const QString& name, qint64 value) { Set(name, QString::number(value)); }
    // Room for `count` values, for a caller that fills many sets of the same names.
    void Reserve(qsizetype count) { m_Values.reserve(count); }
    bool Has(const QString& name) const { return m_Values.contains(name.toUpper()); }
    // Empty for a name never set.
    QString Value(const QString& name) const { return m_Values.value(name.toUpper()); }
    const QHash<QString, QString>& Values() const { return m_Values; }

    // A new value set at the end of the section; the section shows once per set.
    ReportValues& AddSection(const QString& name);
    // A band without values of its own: shown once, reading the variables around it.
    void ShowSection(const QString& name) { AddSection(name); }
    // The sets of a section, in the order added; empty for a section never added.
    const std::vector<ReportValues>& Section(const QString& name) const;
    bool Shown(const QString& name) const { return !Section(name).empty(); }
    // Moves the sets of a section out, leaving it empty; for a reader that needs each set only once.
    std::vector<ReportValues> TakeSection(const QString& name);
    // The names of the sections added, in the order of their first addition.
    QStringList SectionNames() const;

private:
    QHash<QString, QString> m_Values;
    std::vector<std::pair<QString, std::vector<ReportValues>>> m_Sections;
};
