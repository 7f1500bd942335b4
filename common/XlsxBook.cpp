/*
 * Builds a one-sheet .xlsx workbook through libxlsxwriter in one of two modes. Without a stream,
 * cells, formats, column widths and row formats collect in maps, and Save writes them in one go.
 * After BeginStream, each call writes straight into an open constant-memory workbook, and only
 * formats, columns and row formats are still remembered. Both modes write to the path plus
 * ".part", check the finished archive with IsWholeBook, and rename it over the destination only
 * when it is whole. Rows and columns are 1-based here and become the library's 0-based indices at
 * each call.
 */
#include "common/XlsxBook.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <xlsxwriter.h>
#include <zlib.h>

namespace {
// None maps to no border.
uint8_t BorderStyle(XlsxBook::Border border)
{
    switch (border) {
    case XlsxBook::Border::Thin:
        return LXW_BORDER_THIN;
    case XlsxBook::Border::Medium:
        return LXW_BORDER_MEDIUM;
    case XlsxBook::Border::Thick:
        return LXW_BORDER_THICK;
    case XlsxBook::Border::None:
        break;
    }
    return LXW_BORDER_NONE;
}
} // namespace

struct XlsxBook::Stream
{
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    // Indexed like m_Formats, so a format number means the same in both.
    std::vector<lxw_format*> formats;
    QString path;
    QString partial;

    lxw_format* FormatOf(int format) const
    {
        // A negative or out-of-range number gives null, which the library takes as its default
        // format.
        return format >= 0 && static_cast<size_t>(format) < formats.size() ? formats[static_cast<size_t>(format)]
                                                                           : nullptr;
    }
};

namespace {
lxw_format* MakeFormat(lxw_workbook* workbook, const XlsxBook::Format& format)
{
    // The format object belongs to the workbook and is not freed here.
    lxw_format* made = workbook_add_format(workbook);
    if (!format.numberFormat.isEmpty())
        format_set_num_format(made, format.numberFormat.toUtf8().constData());
    if (format.border != XlsxBook::Border::None)
        format_set_border(made, BorderStyle(format.border));
    return made;
}

quint32 Le32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    // Zip fields are little-endian: bytes 01 02 00 00 read as 0x201.
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 Le16(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// Whether the written book is whole: the archive ends with its directory and the sheet inflates to its closing
// tag. The writer does not hear of a write that failed once a disk is full (its own temporary files included) and
// would hand over a cut-off book as done.
bool IsWholeBook(const QString& path)
{
    QFile file(path);
    // 22 bytes is the smallest end-of-central-directory record, so any shorter file cannot be a
    // whole archive.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22)
        return false;
    const qint64 size = file.size();
    // The end of the central directory: 22 bytes, the last thing in the file (our writer adds no comment).
    file.seek(size - 22);
    const QByteArray end = file.read(22);
    if (!end.startsWith(QByteArrayLiteral("PK\x05\x06")))
        return false;
    // The record holds the directory's size at offset 12 and its start at offset 16.
    const quint32 directorySize = Le32(end, 12);
    const quint32 directoryAt = Le32(end, 16);
    // The directory must end before the record: in a 1000-byte file, a directory at 900 of 78
    // bytes ends exactly at 978 and passes.
    if (qint64(directoryAt) + directorySize > size - 22)
        return false;
    file.seek(directoryAt);
    const QByteArray directory = file.read(directorySize);
    const QByteArray sheetName = QByteArrayLiteral("xl/worksheets/sheet1.xml");
    // Each central entry is 46 fixed bytes, then a name, an extra field and a comment, whose
    // lengths sit at 28, 30 and 32.
    for (qsizetype at = 0; at + 46 <= directory.size();) {
        if (Le32(directory, at) != 0x02014b50)
            return false;
        // Offset 10 holds the method, 20 the compressed size and 42 the local header's position.
        const quint16 method = Le16(directory, at + 10);
        const quint32 packed = Le32(directory, at + 20);
        const quint16 nameLength = Le16(directory, at + 28);
        const qsizetype next = at + 46 + nameLength + Le16(directory, at + 30) + Le16(directory, at + 32);
        if (directory.mid(at + 46, nameLength) != sheetName) {
            at = next;
            continue;
        }
        const quint32 local = Le32(directory, at + 42);
        file.seek(local);
        const QByteArray header = file.read(30);
        if (header.size() != 30 || Le32(header, 0) != 0x04034b50)
            return false;
        // The data follows the 30-byte local header, its name and its extra field, whose lengths
        // sit at 26 and 28.
        file.seek(local + 30 + Le16(header, 26) + Le16(header, 28));
        // Inflated piece by piece: only the tail matters, and the sheet of a long book is large.
        z_stream zip{};
        // Only deflate (method 8) is accepted, inflated raw as zip stores it; a stored entry
        // counts as not whole.
        if (method != 8 || inflateInit2(&zip, -MAX_WBITS) != Z_OK)
            return false;
        QByteArray tail;
        char out[65536];
        quint32 left = packed;
        int result = Z_OK;
        while (result == Z_OK) {
            const QByteArray in = file.read(std::min<quint32>(left, 65536));
            // The file ended before the compressed size was read; result stays Z_OK, so the book
            // counts as not whole.
            if (in.isEmpty() && left > 0)
                break;
            left -= static_cast<quint32>(in.size());
            zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
            zip.avail_in = static_cast<uInt>(in.size());
            // Inflates until the output buffer is no longer filled, that is, until this input
            // chunk is used up.
            do {
                zip.next_out = reinterpret_cast<Bytef*>(out);
                zip.avail_out = sizeof out;
                result = inflate(&zip, Z_NO_FLUSH);
                const qsizetype made = static_cast<qsizetype>(sizeof out - zip.avail_out);
                // Only the last 64 inflated bytes are kept, enough for the closing tag and any
                // whitespace after it.
                tail = (tail + QByteArray(out, made)).right(64);
            } while (result == Z_OK && zip.avail_out == 0);
            // Z_BUF_ERROR only means no progress with the input given; while compressed bytes
            // remain, the loop reads more.
            if (result == Z_BUF_ERROR && left > 0)
                result = Z_OK; // wants more input
        }
        inflateEnd(&zip);
        // Both a proper end of the deflate stream and the closing tag are required.
        return result == Z_STREAM_END && tail.trimmed().endsWith(QByteArrayLiteral("</worksheet>"));
    }
    // An archive without the sheet's entry is not a whole book.
    return false;
}

// Closes the workbook (which writes it) and gives the partial file its name; nothing of it is left on failure.
bool Close(lxw_workbook* workbook, const QString& partial, const QString& path, QString* error)
{
    const lxw_error result = workbook_close(workbook);
    // Either failure removes the partial file, so nothing but the old book, if any, is left at the
    // destination.
    if (result != LXW_NO_ERROR || !IsWholeBook(partial)) {
        QFile::remove(partial);
        if (error) {
            *error = result != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(result))
                                            : QStringLiteral("the file could not be written whole (is the disk full?)");
        }
        return false;
    }
    // rename() replaces the old file in one step: a reader sees the old book or the new one.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        if (error)
            *error = QStringLiteral("cannot replace %1").arg(QFileInfo(path).fileName());
        return false;
    }
    return true;
}
} // namespace

XlsxBook::XlsxBook(const QString& sheetName) : m_SheetName(sheetName) {}

// A stream never finished is closed to free the workbook, and its partial file is deleted, so an
// unfinished book never takes the destination name.
XlsxBook::~XlsxBook()
{
    if (m_Stream) {
        workbook_close(m_Stream->workbook);
        QFile::remove(m_Stream->partial);
    }
}

XlsxBook::XlsxBook(XlsxBook&&) noexcept = default;

XlsxBook& XlsxBook::operator=(XlsxBook&& other) noexcept
{
    if (this != &other) {
        // The current contents move into abandoned, whose destructor closes and removes any open
        // stream of this object before other's contents are taken.
        XlsxBook abandoned(std::move(*this));
        m_SheetName = std::move(other.m_SheetName);
        m_Formats = std::move(other.m_Formats);
        m_Columns = std::move(other.m_Columns);
        m_RowFormats = std::move(other.m_RowFormats);
        m_Cells = std::move(other.m_Cells);
        m_Stream = std::move(other.m_Stream);
    }
    return *this;
}

int XlsxBook::AddFormat(const Format& format)
{
    // Formats are deduplicated by equality: adding an equal format again returns the first index,
    // so indices stay stable and 0-based.
    for (size_t i = 0; i < m_Formats.size(); ++i) {
        if (m_Formats[i] == format)
            return static_cast<int>(i);
    }
    m_Formats.push_back(format);
    if (m_Stream)
        m_Stream->formats.push_back(MakeFormat(m_Stream->workbook, format));
    return static_cast<int>(m_Formats.size() - 1);
}

void XlsxBook::SetColumn(int column, double width, int format)
{
    // A later call for the same column replaces the earlier one; without a stream it is applied
    // when Open starts the workbook.
    m_Columns[column] = Column{width, format};
    if (m_Stream) {
        const auto at = static_cast<lxw_col_t>(column - 1);
        worksheet_set_column(m_Stream->sheet, at, at, width, m_Stream->FormatOf(format));
    }
}

void XlsxBook::SetRowFormat(int row, int format)
{
    m_RowFormats[row] = format;
    if (m_Stream)
        worksheet_set_row(m_Stream->sheet, static_cast<lxw_row_t>(row - 1), LXW_DEF_ROW_HEIGHT,
                          m_Stream->FormatOf(format));
}

int XlsxBook::CellFormat(int column, int format) const
{
    // An explicit format wins; otherwise the column's format applies, else -1. After SetColumn(3,
    // 12, 2), SetText(r, 3, t) uses format 2.
    if (format >= 0)
        return format;
    const auto found = m_Columns.find(column);
    return found != m_Columns.end() ? found->second.format : -1;
}

void XlsxBook::SetText(int row, int column, const QString& text, int format)
{
    if (m_Stream) {
        worksheet_write_string(m_Stream->sheet, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1),
                               text.toUtf8().constData(), m_Stream->FormatOf(CellFormat(column, format)));
        // In stream mode the cell is written at once and not kept, so Text, HasCell and LastRow do
        // not see it.
        return;
    }
    // The column's format is taken now, so a later SetColumn does not change this cell.
    m_Cells[{row, column}] = Cell{false, text, 0, CellFormat(column, format)};
}

void XlsxBook::SetNumber(int row, int column, double value, int format)
{
    if (m_Stream) {
        worksheet_write_number(m_Stream->sheet, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(column - 1),
                               value, m_Stream->FormatOf(CellFormat(column, format)));
        return;
    }
    m_Cells[{row, column}] = Cell{true, QString(), value, CellFormat(column, format)};
}

QString XlsxBook::Text(int row, int column) const
{
    const auto found = m_Cells.find({row, column});
    if (found == m_Cells.end())
        return {};
    // Numbers come back with 17 significant digits: 0.1 gives "0.10000000000000001".
    return found->second.number ? QString::number(found->second.value, 'g', 17) : found->second.text;
}

bool XlsxBook::HasCell(int row, int column) const
{
    return m_Cells.contains({row, column});
}

int XlsxBook::LastRow() const
{
    // Keys are ordered by row, then column, so the last key has the greatest row; an empty book
    // gives 0.
    return m_Cells.empty() ? 0 : m_Cells.rbegin()->first.first;
}

std::unique_ptr<XlsxBook::Stream> XlsxBook::Open(const QString& path, bool constantMemory, QString* error) const
{
    auto stream = std::make_unique<Stream>();
    stream->path = path;
    // A half-written file must never take the place of a good one.
    stream->partial = path + QStringLiteral(".part");
    const QByteArray name = QFile::encodeName(stream->partial);
    lxw_workbook_options options{};
    // Constant memory has the library write each row out as it goes, which needs rows written in
    // ascending order.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    stream->workbook = workbook_new_opt(name.constData(), &options);
    if (!stream->workbook) {
        if (error)
            *error = QStringLiteral("cannot start the workbook");
        return nullptr;
    }
    const QByteArray sheetName = m_SheetName.toUtf8();
    stream->sheet = workbook_add_worksheet(stream->workbook, sheetName.constData());
    // Formats are made in m_Formats order, so each keeps its index.
    for (const Format& format : m_Formats)
        stream->formats.push_back(MakeFormat(stream->workbook, format));
    for (const auto& [column, def] : m_Columns) {
        const auto at = static_cast<lxw_col_t>(column - 1);
        worksheet_set_column(stream->sheet, at, at, def.width, stream->FormatOf(def.format));
    }
    for (const auto& [row, format] : m_RowFormats)
        worksheet_set_row(stream->sheet, static_cast<lxw_row_t>(row - 1), LXW_DEF_ROW_HEIGHT, stream->FormatOf(format));
    return stream;
}

bool XlsxBook::Save(const QString& path, QString* error) const
{
    // Each Save starts a new workbook from the maps, so one book can be saved more than once.
    const std::unique_ptr<Stream> stream = Open(path, false, error);
    if (!stream)
        return false;
    // The map yields cells row by row and, within a row, column by column.
    for (const auto& [at, cell] : m_Cells) {
        const auto row = static_cast<lxw_row_t>(at.first - 1);
        const auto column = static_cast<lxw_col_t>(at.second - 1);
        if (cell.number)
            worksheet_write_number(stream->sheet, row, column, cell.value, stream->FormatOf(cell.format));
        else
            worksheet_write_string(stream->sheet, row, column, cell.text.toUtf8().constData(),
                                   stream->FormatOf(cell.format));
    }
    return Close(stream->workbook, stream->partial, stream->path, error);
}

bool XlsxBook::BeginStream(const QString& path, QString* error)
{
    // Only one stream at a time: a second BeginStream fails without setting an error.
    if (m_Stream)
        return false;
    // The writer finds out only when it closes that the folder cannot take the file; the officer should hear it
    // before the rows are read.
    QFile probe(path + QStringLiteral(".part"));
    if (!probe.open(QIODevice::WriteOnly)) {
        if (error)
            *error = probe.errorString();
        return false;
    }
    probe.close();
    m_Stream = Open(path, true, error);
    if (!m_Stream) {
        // The probe's empty file goes when the workbook could not be started.
        probe.remove();
        return false;
    }
    return true;
}

bool XlsxBook::FinishStream(QString* error)
{
    if (!m_Stream)
        return false;
    // m_Stream is emptied first, so the object is back to collecting and the destructor leaves it
    // alone, whatever Close returns.
    const std::unique_ptr<Stream> stream = std::move(m_Stream);
    return Close(stream->workbook, stream->partial, stream->path, error);
}
