#pragma once

#include <QString>
#include <map>
#include <memory>
#include <vector>

// A one-sheet workbook kept in memory and written whole as a real .xlsx file. The file format cannot be edited in
// place by our writer, so a book that grows (rows appended to an open book) is rewritten from this copy each time.
// Rows and columns count from 1, as the spreadsheet shows them.
//
// A sheet written once from top to bottom (thousands of rows) is streamed instead: after BeginStream the cells go
// to the file as they are given, so memory does not grow with the sheet, and FinishStream completes it.
class XlsxBook
{
public:
    enum class Border { None, Thin, Medium, Thick };

    // How a cell looks: its number format ("@" text, "# ##0.00" …; empty for general) and the lines around it.
    struct Format
    {
        QString numberFormat;
        Border border = Border::None;
        bool operator==(const Format&) const = default;
    };

    explicit XlsxBook(const QString& sheetName = QStringLiteral("Лист1"));
    // A stream not finished is abandoned: its partial file is removed.
    ~XlsxBook();
    XlsxBook(XlsxBook&&) noexcept;
    XlsxBook& operator=(XlsxBook&&) noexcept;

    // A format's number in this book; the same format gives the same number.
    int AddFormat(const Format& format);
    const Format& FormatAt(int format) const { return m_Formats[static_cast<size_t>(format)]; }

    // Width in characters of the default font; `format` (-1 none) is what the column's empty and new cells use.
    void SetColumn(int column, double width, int format = -1);
    // The format of a whole row; cells written into it keep their own format.
    void SetRowFormat(int row, int format);

    // A cell written without a format takes its column's.
    void SetText(int row, int column, const QString& text, int format = -1);
    void SetNumber(int row, int column, double value, int format = -1);
    // The cell's text (a number as the shortest text that reads back the same); empty for an empty cell.
    QString Text(int row, int column) const;
    bool HasCell(int row, int column) const;
    // The last row that holds a cell; 0 for an empty sheet.
    int LastRow() const;

    // Writes the book to `path`, replacing the file there only once the new one is complete. False with the
    // writer's reason in `error` when the file cannot be made.
    bool Save(const QString& path, QString* error = nullptr) const;

    // Streaming: the formats, columns and row formats set so far are written at once; from here on cells go
    // straight to a partial file beside `path`, rows in rising order (a cell above the row being written is lost;
    // within a row any order). Text(), HasCell() and LastRow() do not see streamed cells. False with the reason
    // when the partial file cannot be made there.
    bool BeginStream(const QString& path, QString* error = nullptr);
    bool Streaming() const { return m_Stream != nullptr; }
    // Completes the streamed file and gives it its name, replacing a file there only once it is complete. On
    // failure nothing is left under the name nor beside it.
    bool FinishStream(QString* error = nullptr);

private:
    struct Stream;
    struct Cell
    {
        bool number = false;
        QString text;
        double value = 0;
        int format = -1;
    };
    struct Column
    {
        double width = 0;
        int format = -1;
    };
    int CellFormat(int column, int format) const;
    // A new workbook at a partial file beside `path` with the formats, columns and row formats of this book.
    std::unique_ptr<Stream> Open(const QString& path, bool constantMemory, QString* error) const;

    QString m_SheetName;
    std::vector<Format> m_Formats;
    std::map<int, Column> m_Columns;
    std::map<int, int> m_RowFormats;
    std::map<std::pair<int, int>, Cell> m_Cells;
    std::unique_ptr<Stream> m_Stream;
};
