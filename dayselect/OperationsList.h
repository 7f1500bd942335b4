#pragma once

#include "common/XlsxBook.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TableCursor;

// The list of marked operations in a spreadsheet: one row per document, in 13 columns under a row of titles. The
// workbooks are ours, kept in memory while the operations window is open and rewritten whole into their files
// whenever rows are added, so that the officer can add to a book written earlier in the same session. The books go
// into one folder chosen once ("LastProp"/"ExcelDir") and are opened with the desktop's application afterwards.
//
// Our writer cannot read a workbook, so a book whose file was changed since we wrote it (the officer's edits in the
// spreadsheet program) is never rewritten: rows are refused for it, with the reason, and it is no longer offered.
//
// The rules' spreadsheet action uses the same list without asking: ResetRowCounter() when its run starts,
// WriteExcelRow(record, false) for each document, SaveBook() when it ends (or AppendRows for a list of documents).
class OperationsList
{
public:
    // One workbook written since the window opened.
    struct Book
    {
        XlsxBook book;
        QString path;       // empty until it is first written
        QByteArray written; // digest of the file as we last wrote it
    };

    OperationsList();
    ~OperationsList();
    OperationsList(const OperationsList&) = delete;
    OperationsList& operator=(const OperationsList&) = delete;

    // The workbook chooser: "Новый файл" followed by the books' names; the position chosen, nullopt on cancel.
    std::function<std::optional<int>(const QStringList& entries)> chooseBook;
    // Opens a written book with the desktop's application; nothing is opened while this is empty.
    std::function<void(const QString& path)> openBook;

    // "Передать в Excel": the selected operations (IDs in grid order) of a cursor on "opersit_dbt".
    void Excel1Click(TableCursor& operations, const QList<qint64>& selected);
    // The rules' action: the documents into a new workbook, without asking; a book that cannot be written is
    // reported and kept in memory. True when the rows reached a file.
    bool AppendRows(TableCursor& operations, const QList<qint64>& ids);

    // Writes the record the cursor stands on at the row counter and advances it; before the first row the sheet is
    // prepared, and nothing is written when that is cancelled.
    bool WriteExcelRow(TableCursor& record, bool ask);
    // Asking: the chooser; an open book continues after its last filled row. Otherwise (or "Новый файл") a new
    // book with the titles, widths, formats and the border of row 1. False when the chooser is cancelled.
    bool PrepareExcelSheet(bool ask);
    // A new command or run starts a new book or asks again.
    void ResetRowCounter() { m_Row = 2; }
    int RowCounter() const { return m_Row; }

    // Writes the current book into its file (the folder is asked for when none is remembered) and opens it. A
    // folder that cannot be written is reported, forgotten, and the book kept: the next write asks again.
    bool SaveBook();

    const std::vector<std::unique_ptr<Book>>& Books() const { return m_Books; }
    // The file of the book rows go to now; empty before it is written.
    QString CurrentPath() const { return m_Current ? m_Current->path : QString(); }
    // The name the chooser shows for a book.
    static QString BookName(const Book& book);

private:
    QString ChooseFolder();
    QString NewBookPath(const QString& folder) const;
    // True, with the reason told and the book dropped, when the current book's file changed since we wrote it.
    bool RefuseChangedBook();

    std::vector<std::unique_ptr<Book>> m_Books;
    Book* m_Current = nullptr;
    int m_Row = 2;
    int m_Unsaved = 0; // numbers the books still without a file
};
