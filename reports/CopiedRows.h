#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <QTextFormat>
#include <memory>
#include <vector>

class QTextTable;

// The rows of a long table put into a laid-out document without passing each through the HTML reader: rows that
// differ from a row read once only in their texts are copied from that row's cells, their texts put in place of its
// texts. The reader's work on a register of thousands of rows (tags, styles, formats) is done once per shape of row.
//
// A shape is the row's tags and the blanks between them, its texts replaced by numbered stand-ins; the row read for
// it is read in the table's own surroundings (the page's styles, the table's opening), so that it takes the formats
// the row takes in the page. A shape is used only when the same row read whole gives what the copy gives, and a
// text only when the reader would keep it as it stands (no blank at either end, no run of blanks, no line break);
// every other row is left to the reader.
class CopiedRows
{
public:
    // `tableHead` is the page up to the table's rows with nothing between the page's styles and the table, `tableEnd`
    // closes the table and the page; `font` is the pages' default font.
    CopiedRows(QString tableHead, QString tableEnd, QFont font);
    ~CopiedRows();
    CopiedRows(const CopiedRows&) = delete;
    CopiedRows& operator=(const CopiedRows&) = delete;

    // Whether the row can be copied. Every row copied has the tags of the first row asked about: the reader works the
    // table's columns out from the rows it reads, and the rows it reads are of those tags.
    bool CanCopy(QStringView row);
    // The rows the table has before its data rows (its heading); -1 before the first row is asked about.
    int RowsBefore() const { return m_RowsBefore; }
    // Puts `rows` into the table as its rows from `firstRow` on, each a row that CanCopy accepted.
    void Insert(QTextTable& table, int firstRow, const std::vector<QStringView>& rows);

private:
    struct Fragment
    {
        QString text; // with stand-ins for the row's texts
        QTextCharFormat format;
    };
    struct Block
    {
        QTextBlockFormat format;
        QTextCharFormat charFormat;
        std::vector<Fragment> fragments;
    };
    struct Cell
    {
        QTextCharFormat format;
        std::vector<Block> blocks;
    };
    struct Shape
    {
        bool usable = false;
        std::vector<Cell> cells;
    };
    // A row cut into its shape and its texts as the reader shows them; false when a text is not one the reader keeps
    // as it stands.
    struct Parts
    {
        QString shape;
        QString tags;
        std::vector<QString> texts;
    };
    static bool Split(QStringView row, Parts& parts);
    // The cells of the table's only data row when the row is read in the table's surroundings; empty when the row
    // does not come out as one row of single cells.
    std::vector<Cell> ReadRow(const QString& rowHtml) const;
    static QString Substituted(const QString& text, const std::vector<QString>& texts);

    QString m_TableHead;
    QString m_TableEnd;
    QFont m_Font;
    int m_RowsBefore = -1;
    QString m_Tags; // the tags of the first row asked about
    QHash<QString, std::shared_ptr<Shape>> m_Shapes;
};
