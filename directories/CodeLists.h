#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// A document-kind list: at each index the display entry ("21 - Паспорт гражданина РФ") and its code ("21").
struct CodeList
{
    QStringList display;
    QStringList codes;
    bool loaded = false;
};

class CodeListError : public std::runtime_error
{
public:
    explicit CodeListError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// Fills the list from a UTF-8 file: one "code<TAB>name" entry per line, blank lines skipped. A code that is not
// exactly two characters is reported in a box and still taken; a line without a TAB is reported and skipped, so
// the display and code lists stay paired. Throws CodeListError when the file cannot be read.
void LoadCodeList(const QString& fileName, CodeList& list);

// The lists of identity documents (".\docspers.txt") and of documents of the right to stay (".\docsstay.txt").
CodeList& PersonDocs();
CodeList& StayDocs();
// Loads both from the working folder; throws CodeListError for the first file that cannot be read.
void LoadDocumentCodeLists();

// The code at the index; empty when the list is not loaded or the index is out of range.
QString PersonDocCode(int index);
QString StayDocCode(int index);
// The index of the code; -1 when absent or not loaded.
int PersonDocIndex(const QString& code);
int StayDocIndex(const QString& code);
