/*
 * Collects formats, column widths, row formats and cells in memory, addressed from 1, and writes
 * them all at once in Save. Save builds the book in a ".part" file with libxlsxwriter and renames
 * it over the target only after the library has closed it without error. Format indices are
 * positions in m_Formats, and -1 means none.
 */
#include "reports/XlsxBook.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <xlsxwriter.h>

namespace {
// None and any value not listed give no border.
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

XlsxBook::XlsxBook(const QString& sheetName) : m_SheetName(sheetName) {}

int XlsxBook::AddFormat(const Format& format)
{
    // Equal formats share one index, and indices never change since formats are only appended.
    for (size_t i = 0; i < m_Formats.size(); ++i) {
        if (m_Formats[i] == format)
            return static_cast<int>(i);
    }
    m_Formats.push_back(format);
    return static_cast<int>(m_Formats.size() - 1);
}

void XlsxBook::SetColumn(int column, double width, int format)
{
    // A later call for the same column replaces its width and format.
    m_Columns[column] = Column{width, format};
}

void XlsxBook::SetRowFormat(int row, int format)
{
    m_RowFormats[row] = format;
}

int XlsxBook::CellFormat(int column, int format) const
{
    // An explicit format wins. Otherwise the column's format at the moment the cell is set is
    // copied, so a later SetColumn does not restyle cells already written.
    if (format >= 0)
        return format;
    const auto found = m_Columns.find(column);
    return found != m_Columns.end() ? found->second.format : -1;
}

void XlsxBook::SetText(int row, int column, const QString& text, int format)
{
    // Writing the same cell again replaces it, text or number.
    m_Cells[{row, column}] = Cell{false, text, 0, CellFormat(column, format)};
}

void XlsxBook::SetNumber(int row, int column, double value, int format)
{
    m_Cells[{row, column}] = Cell{true, QString(), value, CellFormat(column, format)};
}

QString XlsxBook::Text(int row, int column) const
{
    const auto found = m_Cells.find({row, column});
    if (found == m_Cells.end())
        return {};
    // Numbers are given 17 significant digits, so the text reads back as the same double.
    return found->second.number ? QString::number(found->second.value, 'g', 17) : found->second.text;
}

bool XlsxBook::HasCell(int row, int column) const
{
    return m_Cells.contains({row, column});
}

int XlsxBook::LastRow() const
{
    // Keys sort by row first, so the last key holds the greatest row.
    return m_Cells.empty() ? 0 : m_Cells.rbegin()->first.first;
}

bool XlsxBook::Save(const QString& path, QString* error) const
{
    // A half-written file must never take the place of a good one.
    const QString partial = path + QStringLiteral(".part");
    const QByteArray name = QFile::encodeName(partial);
    lxw_workbook* workbook = workbook_new(name.constData());
    if (!workbook) {
        if (error)
            *error = QStringLiteral("cannot start the workbook");
        return false;
    }
    const QByteArray sheetName = m_SheetName.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());
    std::vector<lxw_format*> formats;
    for (const Format& format : m_Formats) {
        lxw_format* made = workbook_add_format(workbook);
        // The workbook owns the formats it adds; they go with it in workbook_close.
        if (!format.numberFormat.isEmpty())
            format_set_num_format(made, format.numberFormat.toUtf8().constData());
        if (format.border != Border::None)
            format_set_border(made, BorderStyle(format.border));
        formats.push_back(made);
    }
    auto formatOf = [&formats](int format) {
        // An index of -1 or beyond the list gives null, which the library takes as its default
        // format.
        return format >= 0 && static_cast<size_t>(format) < formats.size() ? formats[static_cast<size_t>(format)]
                                                                           : nullptr;
    };
    for (const auto& [column, def] : m_Columns) {
        // Columns, rows and cells are counted from 1 here and from 0 by the library.
        const auto at = static_cast<lxw_col_t>(column - 1);
        worksheet_set_column(sheet, at, at, def.width, formatOf(def.format));
    }
    for (const auto& [row, format] : m_RowFormats)
        worksheet_set_row(sheet, static_cast<lxw_row_t>(row - 1), LXW_DEF_ROW_HEIGHT, formatOf(format));
    for (const auto& [at, cell] : m_Cells) {
        const auto row = static_cast<lxw_row_t>(at.first - 1);
        const auto column = static_cast<lxw_col_t>(at.second - 1);
        if (cell.number)
            worksheet_write_number(sheet, row, column, cell.value, formatOf(cell.format));
        else
            worksheet_write_string(sheet, row, column, cell.text.toUtf8().constData(), formatOf(cell.format));
    }
    // Writes the file and frees the workbook, so nothing here touches `workbook` after this call.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        QFile::remove(partial);
        if (error)
            *error = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    // rename() replaces the old file in one step: a reader sees the old book or the new one.
    if (std::rename(name.constData(), QFile::encodeName(path).constData()) != 0) {
        // The old book at `path` is left as it was.
        QFile::remove(partial);
        if (error)
            *error = QStringLiteral("cannot replace %1").arg(QFileInfo(path).fileName());
        return false;
    }
    return true;
}
