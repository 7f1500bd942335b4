#pragma once

#include "reports/ReportValues.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// Where the rows of the section "ROWS" (the register's messages, the statistics' kinds of operation) lie in a filled
// page: the offset of each row and the offset just past the last one. Empty when the template has no such section,
// shows it more than once, or it has no rows.
struct RowSpans
{
    QList<qsizetype> starts;
    qsizetype end = -1;

    bool IsEmpty() const { return starts.isEmpty(); }
};

// One report template of the working folder ("Reestr.html", "Stat.html", "Message.html"): HTML with ctemplate
// markers, {{NAME}} for a variable and {{#SECTION}} … {{/SECTION}} for a data set's rows or a band. The file is read
// anew for every print, so an officer's edit shows at the next one.
class ReportTemplate
{
public:
    // The template of this name in the working folder.
    static ReportTemplate InWorkingFolder(const QString& fileName);
    explicit ReportTemplate(QString path) : m_Path(std::move(path)) {}

    const QString& Path() const { return m_Path; }

    // The page filled with the values; false, with the officer's message in `error`, when the file is missing,
    // unreadable or not a template.
    // With `rows`, also where the rows of "ROWS" lie in the page, so that a long table can be laid out in slices.
    // The values are used up as they go into the template library's dictionary, so that a register of thousands
    // of rows is not held twice.
    bool Expand(ReportValues values, QString& html, QString& error, RowSpans* rows = nullptr) const;

    // The names its markers read (variables, sections, included templates) in upper case; nothing when the file
    // cannot be used, which Expand then says.
    std::optional<QSet<QString>> ReadNames() const;

    // The caption of the message of a template that cannot be used.
    static QString ErrorCaption();

private:
    // The text with its marker names in upper case, once it is found a template the library can be given.
    bool Read(QString& normalised, QString& error) const;

    QString m_Path;
};

// The marker names of a template in upper case ({{name}}, {{#band}}, {{/band}}, {{name:h}}); comments, pragmas and
// the text between markers stay as they are.
QString NormaliseMarkerNames(const QString& text);
