#include "reports/CopiedRows.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace {
// The stand-in of a row's text number n: a character of the private use area, which no page carries (a row holding
// one is not copied).
constexpr char16_t kFirstStandIn = 0xE000;
constexpr char16_t kLastPrivateUse = 0xF8FF;

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// A character the reader may treat otherwise than as text: a control, the separators of lines and paragraphs, the
// marks of objects and frames, a stand-in.
bool IsSpecial(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x2028 || u == 0x2029 || u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1
           || (u >= kFirstStandIn && u <= kLastPrivateUse);
}

// The character an entity names, of those the filler writes and a few more; a null character otherwise.
QChar Entity(QStringView name)
{
    // Only these five names and the numeric form #39 are read; any other entity makes ReadText
    // refuse the text.
    if (name == u"lt")
        return u'<';
    if (name == u"gt")
        return u'>';
    if (name == u"amp")
        return u'&';
    if (name == u"quot")
        return u'"';
    if (name == u"apos" || name == u"#39")
        return u'\'';
    return {};
}

// The text between two tags as the reader shows it, when it shows it as it stands: entities read, no blank at
// either end, no two blanks together, nothing special.
bool ReadText(QStringView raw, QString& text)
{
    text.clear();
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QChar c = raw[i];
        if (c == u'&') {
            const qsizetype end = raw.indexOf(u';', i);
            // A missing semicolon, or a name longer than five characters, means the text is
            // refused rather than guessed at.
            if (end < 0 || end - i > 6)
                return false;
            c = Entity(raw.mid(i + 1, end - i - 1));
            if (c.isNull())
                return false;
            i = end;
        }
        // A tab or line break inside a text is a control character and fails here, so a text must
        // sit tight between its tags.
        if (IsSpecial(c))
            return false;
        text += c;
    }
    // Spaces and no-break spaces count alike: "A B" passes, while "A  B", " A" and an empty text
    // are refused.
    const auto space = [](QChar c) { return c == u' ' || c == QChar::Nbsp; };
    if (text.isEmpty() || space(text.front()) || space(text.back()))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (space(text[i]) && space(text[i - 1]))
            return false;
    }
    return true;
}

// The data row's table in a document read from the table's surroundings: the first of the top level.
QTextTable* FirstTable(QTextDocument& document)
{
    // Only the root frame's direct children are searched; a table inside another frame is not
    // found, and the row is then not copied.
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    }
    return nullptr;
}

bool PlainFormat(const QTextFormat& format)
{
    // Refuses formats bound to a document object (objectIndex set) and image formats, which plain
    // formats and text cannot rebuild.
    return format.objectIndex() < 0 && !format.isImageFormat();
}
} // namespace

CopiedRows::CopiedRows(QString tableHead, QString tableEnd, QFont font)
    : m_TableHead(std::move(tableHead)), m_TableEnd(std::move(tableEnd)), m_Font(std::move(font))
{
}

CopiedRows::~CopiedRows() = default;

bool CopiedRows::Split(QStringView row, Parts& parts)
{
    parts.shape.clear();
    parts.tags.clear();
    parts.texts.clear();
    QString text;
    qsizetype at = 0;
    while (at < row.size()) {
        if (row[at] == u'<') {
            qsizetype end;
            // A comment ends only at "-->", so a '>' inside it does not end it early; an unclosed
            // comment or tag fails the whole row.
            if (row.mid(at).startsWith(u"<!--")) {
                end = row.indexOf(u"-->", at);
                if (end < 0)
                    return false;
                end += 3;
            } else {
                end = row.indexOf(u'>', at);
                if (end < 0)
                    return false;
                ++end;
            }
            const QStringView tag = row.mid(at, end - at);
            for (const QChar c : tag) {
                if (IsSpecial(c) && !IsBlank(c))
                    return false;
            }
            // Tags go to both strings, blanks only to the shape, so rows that differ only in
            // blanks between tags share tags but not shapes.
            parts.shape += tag;
            parts.tags += tag;
            at = end;
            continue;
        }
        qsizetype end = row.indexOf(u'<', at);
        if (end < 0)
            end = row.size();
        const QStringView raw = row.mid(at, end - at);
        if (std::all_of(raw.begin(), raw.end(), IsBlank)) {
            parts.shape += raw;
        } else {
            if (!ReadText(raw, text) || kFirstStandIn + parts.texts.size() > kLastPrivateUse)
                return false;
            parts.shape += QChar(static_cast<char16_t>(kFirstStandIn + parts.texts.size()));
            parts.texts.push_back(text);
        }
        at = end;
    }
    return true;
}

std::vector<CopiedRows::Cell> CopiedRows::ReadRow(const QString& rowHtml) const
{
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(m_Font);
    QTextCursor(&document).insertHtml(m_TableHead + rowHtml + m_TableEnd);
    QTextTable* table = FirstTable(document);
    // The heading rows counted by CanCopy plus exactly one: a row that the reader splits into
    // several rows, or drops, is refused.
    if (!table || table->rows() != m_RowsBefore + 1)
        return {};
    const int row = table->rows() - 1;
    std::vector<Cell> cells;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        // Each column must be a single unspanned cell on this row; otherwise the row is not
        // copied.
        if (cell.row() != row || cell.column() != column || cell.rowSpan() != 1 || cell.columnSpan() != 1)
            return {};
        Cell copy;
        copy.format = cell.format();
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (it.currentFrame())
                return {};
            const QTextBlock block = it.currentBlock();
            Block blockCopy{block.blockFormat(), block.charFormat(), {}};
            // A block's own char format is checked only from the second block on, because Insert
            // uses it only when inserting a new block.
            if (!PlainFormat(blockCopy.format) || (!copy.blocks.empty() && !PlainFormat(blockCopy.charFormat)))
                return {};
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextFragment piece = fragment.fragment();
                if (!PlainFormat(piece.charFormat()))
                    return {};
                // Pieces of one format side by side are one piece, however the reader cut them.
                if (!blockCopy.fragments.empty() && blockCopy.fragments.back().format == piece.charFormat())
                    blockCopy.fragments.back().text += piece.text();
                else
                    blockCopy.fragments.push_back({piece.text(), piece.charFormat()});
            }
            copy.blocks.push_back(std::move(blockCopy));
        }
        cells.push_back(std::move(copy));
    }
    return cells;
}

QString CopiedRows::Substituted(const QString& text, const std::vector<QString>& texts)
{
    QString result;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= kFirstStandIn && u < kFirstStandIn + texts.size())
            result += texts[u - kFirstStandIn];
        else
            result += c;
    }
    return result;
}

bool CopiedRows::CanCopy(QStringView row)
{
    Parts parts;
    if (!Split(row, parts))
        return false;
    if (m_Tags.isNull())
        m_Tags = parts.tags;
    if (parts.tags != m_Tags)
        return false;
    // The entry is made before reading, so a shape that fails below stays unusable in the map and
    // later rows of it are refused without another read.
    std::shared_ptr<Shape>& shape = m_Shapes[parts.shape];
    if (shape)
        return shape->usable;
    shape = std::make_shared<Shape>();
    // If no table comes out, m_RowsBefore stays -1 and the next new shape tries the count again.
    if (m_RowsBefore < 0) {
        // The rows of the table before its data row, counted on the first row read.
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        document.setDefaultFont(m_Font);
        QTextCursor(&document).insertHtml(m_TableHead + row.toString() + m_TableEnd);
        const QTextTable* table = FirstTable(document);
        if (!table)
            return false;
        m_RowsBefore = table->rows() - 1;
    }
    shape->cells = ReadRow(parts.shape);
    if (shape->cells.empty())
        return false;
    // The copy of this row must be the row the reader reads, format for format.
    const std::vector<Cell> read = ReadRow(row.toString());
    if (read.size() != shape->cells.size())
        return false;
    // Every cell, block, block char and fragment format must match, and each fragment's text must
    // equal the real one after substitution; any difference leaves the shape unusable.
    for (size_t c = 0; c < read.size(); ++c) {
        const Cell& copy = shape->cells[c];
        if (!(copy.format == read[c].format) || copy.blocks.size() != read[c].blocks.size())
            return false;
        for (size_t b = 0; b < read[c].blocks.size(); ++b) {
            const Block& mine = copy.blocks[b];
            const Block& theirs = read[c].blocks[b];
            if (!(mine.format == theirs.format) || !(mine.charFormat == theirs.charFormat)
                || mine.fragments.size() != theirs.fragments.size())
                return false;
            for (size_t f = 0; f < theirs.fragments.size(); ++f) {
                if (!(mine.fragments[f].format == theirs.fragments[f].format)
                    || Substituted(mine.fragments[f].text, parts.texts) != theirs.fragments[f].text)
                    return false;
            }
        }
    }
    shape->usable = true;
    return true;
}

void CopiedRows::Insert(QTextTable& table, int firstRow, const std::vector<QStringView>& rows)
{
    if (rows.empty())
        return;
    // Rows are inserted all at once, then filled; each shape is taken from m_Shapes without a
    // check, so only rows CanCopy accepted may come here.
    table.insertRows(firstRow, static_cast<int>(rows.size()));
    Parts parts;
    for (size_t r = 0; r < rows.size(); ++r) {
        Split(rows[r], parts);
        const Shape& shape = *m_Shapes.value(parts.shape);
        const int row = firstRow + static_cast<int>(r);
        for (size_t c = 0; c < shape.cells.size(); ++c) {
            const Cell& from = shape.cells[c];
            QTextTableCell cell = table.cellAt(row, static_cast<int>(c));
            cell.setFormat(from.format);
            QTextCursor cursor = cell.firstCursorPosition();
            for (size_t b = 0; b < from.blocks.size(); ++b) {
                const Block& block = from.blocks[b];
                // The new cell already holds one empty block, so the first block only takes its
                // format; later blocks are inserted with their own block and char formats.
                if (b == 0)
                    cursor.setBlockFormat(block.format);
                else
                    cursor.insertBlock(block.format, block.charFormat);
                for (const Fragment& fragment : block.fragments)
                    cursor.insertText(Substituted(fragment.text, parts.texts), fragment.format);
            }
        }
    }
}
