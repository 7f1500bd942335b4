#include "reports/ReportPages.h"

#include "common/Progress.h"
#include "reports/CopiedRows.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace {
QFont PageFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    return font;
}

// An empty document that lays out at the device's own resolution, so that what the preview shows is what the
// printer prints.
std::unique_ptr<QTextDocument> PageDocument(QPagedPaintDevice& device, const QSizeF& body)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->documentLayout()->setPaintDevice(&device);
    document->setDefaultFont(PageFont());
    document->setPageSize(body);
    return document;
}

// A document laid out whole.
std::unique_ptr<QTextDocument> LaidOut(const QString& html, QPagedPaintDevice& device, const QSizeF& body)
{
    auto document = PageDocument(device, body);
    // Inserted into the empty document the page is laid out once. setHtml would fill it as a new document, which the
    // layout takes in steps: the first step lays the whole table out, and counting the pages then starts over from
    // the top and lays it out a second time.
    QTextCursor(document.get()).insertHtml(html);
    document->pageCount();
    return document;
}

// The pieces a filled page with a long table is cut into: the rows of the table, what comes before the first row
// (the heading of the report, the table's opening and its header row), what a later slice begins with instead (the
// page's styles, then the table's opening and header row alone), and what follows the last row.
class TableRows
{
public:
    // Nothing when the rows are unknown or do not lie in one table of the page's top level.
    static std::optional<TableRows> Of(const QString& html, const RowSpans& rows)
    {
        if (rows.IsEmpty())
            return std::nullopt;
        const QStringView head = QStringView(html).left(rows.starts.front());
        static const QRegularExpression tableTag(QStringLiteral(R"(<(/?)table\b)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        QList<qsizetype> open;
        int topLevel = 0; // tables opened at the page's top level, the rows' own among them
        int opened = 0;   // and at any level
        for (auto it = tableTag.globalMatch(head); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            if (match.capturedView(1).isEmpty()) {
                if (open.isEmpty())
                    ++topLevel;
                ++opened;
                open.append(match.capturedStart());
            } else if (!open.isEmpty()) {
                open.removeLast();
            }
        }
        if (open.size() != 1)
            return std::nullopt;
        // The page's styles end with its body's opening tag (whose own style the rows inherit), else with its head.
        static const QRegularExpression bodyTag(QStringLiteral(R"(<body\b[^>]*>)"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression headEnd(QStringLiteral(R"(</head\s*>)"),
                                                QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatch body = bodyTag.match(head);
        if (!body.hasMatch())
            body = headEnd.match(head);
        TableRows result;
        result.m_Html = html;
        result.m_Rows = rows;
        result.m_StylesEnd = body.hasMatch() && body.capturedEnd() <= open.front() ? body.capturedEnd() : 0;
        result.m_TableStart = open.front();
        result.m_TablesBefore = topLevel - 1;
        result.m_AllTablesBefore = opened - 1;
        return result;
    }

    int Count() const { return static_cast<int>(m_Rows.starts.size()); }

    // The page of the rows [first, last): with the report's heading when it begins with the first row, with the
    // rest of the report when it ends with the last.
    QString Html(int first, int last) const { return Page(first, Rows(first, last), last); }
    // That page with the row `first` alone.
    QString FirstRowOf(int first, int last) const { return Page(first, Row(first), last); }
    QStringView Row(int row) const { return Rows(row, row + 1); }
    // What a slice that does not begin with the first row begins with: the page's styles, the table's opening and
    // the rows of its heading.
    QString LaterHead() const
    {
        QString head;
        AppendHead(head, 1);
        return head;
    }
    static QString Close() { return QStringLiteral("</table></body></html>"); }
    // The rows' table in a document of a slice.
    QTextTable* TableOf(QTextDocument& document, int first) const
    {
        int before = first == 0 ? m_TablesBefore : 0;
        for (QTextFrame* frame : document.rootFrame()->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(frame); table && before-- == 0)
                return table;
        }
        return nullptr;
    }
    // The same while the document is being filled, before its frames are put in order: the tables are made in the
    // order they open.
    QTextTable* TableWhileFilling(QTextDocument& document, int first) const
    {
        int before = first == 0 ? m_AllTablesBefore : 0;
        const qsizetype objects = document.allFormats().size();
        for (int index = 0; index < objects; ++index) {
            if (auto* table = qobject_cast<QTextTable*>(document.object(index)); table && before-- == 0)
                return table;
        }
        return nullptr;
    }

private:
    void AppendHead(QString& page, int first) const
    {
        const QStringView html(m_Html);
        if (first == 0) {
            page += html.left(m_Rows.starts.front());
        } else {
            page += html.left(m_StylesEnd);
            page += html.mid(m_TableStart, m_Rows.starts.front() - m_TableStart);
        }
    }
    QString Page(int first, QStringView rows, int last) const
    {
        QString page;
        AppendHead(page, first);
        page += rows;
        if (last < Count())
            page += Close();
        else
            page += QStringView(m_Html).mid(m_Rows.end);
        return page;
    }
    QStringView Rows(int first, int last) const
    {
        const qsizetype from = m_Rows.starts[first];
        const qsizetype to = last < Count() ? m_Rows.starts[last] : m_Rows.end;
        return QStringView(m_Html).mid(from, to - from);
    }

    QString m_Html;
    RowSpans m_Rows;
    qsizetype m_StylesEnd = 0;
    qsizetype m_TableStart = 0;
    int m_TablesBefore = 0;
    int m_AllTablesBefore = 0;
};

// The rows of a long table and the copies made of them, shared by the slices that lay them out.
struct SliceSource
{
    explicit SliceSource(TableRows tableRows)
        : rows(std::move(tableRows)), copies(rows.LaterHead(), TableRows::Close(), PageFont())
    {
    }
    TableRows rows;
    CopiedRows copies;
};

// The slice of rows [first, last) laid out: its rows after the first copied when they can be, else read whole.
std::unique_ptr<QTextDocument>
LaidOutSlice(SliceSource& source, int first, int last, QPagedPaintDevice& device, const QSizeF& body)
{
    bool copy = last - first > 1;
    for (int row = first; copy && row < last; ++row)
        copy = source.copies.CanCopy(source.rows.Row(row));
    if (!copy)
        return LaidOut(source.rows.Html(first, last), device, body);
    auto document = PageDocument(device, body);
    // One edit: the document is laid out once, when its rows are all in.
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    cursor.insertHtml(source.rows.FirstRowOf(first, last));
    QTextTable* table = source.rows.TableWhileFilling(*document, first);
    if (table && table->rows() > source.copies.RowsBefore()) {
        std::vector<QStringView> rows;
        rows.reserve(static_cast<size_t>(last - first - 1));
        for (int row = first + 1; row < last; ++row)
            rows.push_back(source.rows.Row(row));
        source.copies.Insert(*table, source.copies.RowsBefore() + 1, rows);
    }
    cursor.endEditBlock();
    if (!table || table->rows() <= source.copies.RowsBefore() + 1 || table != source.rows.TableOf(*document, first))
        return LaidOut(source.rows.Html(first, last), device, body);
    document->pageCount();
    return document;
}

// Where the rows of a slice lie: for each, the top of its content and the bottom of its tallest cell's content.
class RowPlaces
{
public:
    // Nothing when the slice's table is not found or its rows are not the slice's rows (a template whose row is
    // several table rows has a whole number of them per row).
    static std::optional<RowPlaces> Of(QTextDocument& document, int rows)
    {
        QTextTable* table = nullptr;
        for (QTextFrame* frame : document.rootFrame()->childFrames()) {
            if (auto* candidate = qobject_cast<QTextTable*>(frame))
                table = candidate;
        }
        if (!table || rows <= 0)
            return std::nullopt;
        const int header = table->format().headerRowCount();
        const int tableRows = table->rows() - header;
        if (tableRows <= 0 || tableRows % rows != 0)
            return std::nullopt;
        RowPlaces places;
        places.m_Table = table;
        places.m_Layout = document.documentLayout();
        places.m_Header = header;
        places.m_PerRow = tableRows / rows;
        return places;
    }

    qreal Top(int row) const
    {
        qreal top = std::numeric_limits<qreal>::max();
        for (int column = 0; column < m_Table->columns(); ++column) {
            const QTextTableCell cell = m_Table->cellAt(m_Header + row * m_PerRow, column);
            top = std::min(top, m_Layout->blockBoundingRect(cell.firstCursorPosition().block()).top());
        }
        return top;
    }

    qreal Bottom(int row) const
    {
        qreal bottom = 0;
        for (int tableRow = m_Header + row * m_PerRow; tableRow < m_Header + (row + 1) * m_PerRow; ++tableRow) {
            for (int column = 0; column < m_Table->columns(); ++column) {
                const QTextTableCell cell = m_Table->cellAt(tableRow, column);
                bottom = std::max(bottom, m_Layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
            }
        }
        return bottom;
    }

private:
    QTextTable* m_Table = nullptr;
    QAbstractTextDocumentLayout* m_Layout = nullptr;
    int m_Header = 0;
    int m_PerRow = 1;
};

// A run of pages of one laid-out document: `pages` pages from its first, the last of them cut off at `cutAt`
// (document coordinates) when a row carried over to the next slice began on it.
struct Slice
{
    QString html;                        // a document laid out whole
    std::shared_ptr<SliceSource> source; // or the rows [first, last) of a long table
    int first = 0;
    int last = 0;
    int pages = 0;
    qreal cutAt = -1;
    std::unique_ptr<QTextDocument> document; // kept from counting the pages to painting them, or laid out again

    std::unique_ptr<QTextDocument> LayOut(QPagedPaintDevice& device, const QSizeF& body) const
    {
        return source ? LaidOutSlice(*source, first, last, device, body) : LaidOut(html, device, body);
    }
};

// Where the rows of a non-last slice stop: the first row that reaches onto its last page goes over to the next
// slice, and the pages before it are the slice's. Nothing when the slice has to take more rows first.
struct Cut
{
    int nextRow; // within the slice
    int pages;
    qreal cutAt;
};

std::optional<Cut> CutBeforeLastPage(QTextDocument& document, const RowPlaces& places, int rows, qreal pageHeight)
{
    const int pages = document.pageCount();
    if (pages < 2)
        return std::nullopt;
    const qreal lastPageTop = (pages - 1) * pageHeight;
    int next = rows;
    while (next > 0 && places.Bottom(next - 1) > lastPageTop)
        --next;
    if (next == 0)
        return std::nullopt;
    if (next == rows)
        return Cut{rows, pages - 1, -1}; // the last page holds nothing of the table
    const qreal top = places.Top(next);
    if (top >= lastPageTop)
        return Cut{next, pages - 1, -1};
    // The row begins at the foot of the page before and runs over: it goes whole to the next slice, and the page
    // shows the rows before it down to the line between them.
    const qreal previousBottom = places.Bottom(next - 1);
    if (previousBottom <= lastPageTop - pageHeight)
        return std::nullopt; // a row taller than a page: left to the layout of a longer slice
    return Cut{next, pages - 1, (previousBottom + top) / 2};
}

// The slices of one document with their pages counted; the documents of the first `keptRows` rows are kept for
// painting.
// `step` hears of the rows laid out so far after each slice and may stop the work (the slices are then incomplete).
std::vector<Slice> Slices(const QString& html,
                          const RowSpans& spans,
                          QPagedPaintDevice& device,
                          const QSizeF& body,
                          int rowsPerSlice,
                          int keptRows,
                          const std::function<bool(int)>& step = {})
{
    std::vector<Slice> slices;
    std::optional<TableRows> tableRows = TableRows::Of(html, spans);
    if (tableRows && tableRows->Count() > rowsPerSlice) {
        const auto source = std::make_shared<SliceSource>(std::move(*tableRows));
        const TableRows* rows = &source->rows;
        int kept = 0;
        int first = 0;
        int size = rowsPerSlice;
        while (first < rows->Count()) {
            const int last = std::min(rows->Count(), first + size);
            Slice slice;
            slice.source = source;
            slice.first = first;
            slice.last = last;
            slice.document = slice.LayOut(device, body);
            if (last == rows->Count()) {
                slice.pages = slice.document->pageCount();
                slices.push_back(std::move(slice));
                return slices;
            }
            const std::optional<RowPlaces> places = RowPlaces::Of(*slice.document, last - first);
            if (!places)
                break; // not a table of one row per data row: laid out whole below
            const std::optional<Cut> cut = CutBeforeLastPage(*slice.document, *places, last - first, body.height());
            if (!cut) {
                size *= 2;
                continue;
            }
            slice.pages = cut->pages;
            slice.cutAt = cut->cutAt;
            kept += last - first;
            if (kept > keptRows)
                slice.document.reset();
            slices.push_back(std::move(slice));
            first += cut->nextRow;
            size = rowsPerSlice;
            if (step && !step(first))
                return slices;
        }
    }
    slices.clear();
    Slice whole;
    whole.html = html;
    whole.document = LaidOut(html, device, body);
    whole.pages = whole.document->pageCount();
    slices.push_back(std::move(whole));
    return slices;
}
// The page body of a device (its paint area less the foot) and the foot that carries the page number.
struct PageGeometry
{
    QSizeF body;
    qreal footHeight = 0;

    explicit PageGeometry(QPagedPaintDevice& device)
    {
        const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiX());
        footHeight = QFontMetricsF(PageFont(), &device).height() * 2;
        body = QSizeF(area.width(), area.height() - footHeight);
    }
};
} // namespace

// Documents laid out ahead for one device, its page body and resolution as they were then.
struct ReportPages::Prepared
{
    const QPagedPaintDevice* device = nullptr;
    QSizeF body;
    int dpiX = 0;
    int dpiY = 0;
    std::vector<std::vector<Slice>> documents;

    bool Fits(const QPagedPaintDevice& target, const QSizeF& targetBody) const
    {
        return device == &target && body == targetBody && dpiX == target.logicalDpiX() && dpiY == target.logicalDpiY();
    }
};

bool ReportPages::Prepare(QPagedPaintDevice& device, Progress& progress) const
{
    m_Prepared.reset();
    auto prepared = std::make_shared<Prepared>();
    prepared->device = &device;
    prepared->body = PageGeometry(device).body;
    prepared->dpiX = device.logicalDpiX();
    prepared->dpiY = device.logicalDpiY();
    // A document counts as its rows, a document without rows as one.
    const auto weight = [this](int index) { return std::max<qint64>(1, RowsOf(index).starts.size()); };
    qint64 total = 0;
    for (int index = 0; index < m_Documents.size(); ++index)
        total += weight(index);
    progress.BeginProgress(QStringLiteral("Разметка страниц"), total);
    qint64 done = 0;
    bool stopped = false;
    for (int index = 0; index < m_Documents.size() && !stopped; ++index) {
        const qint64 before = done;
        prepared->documents.push_back(Slices(m_Documents[index], RowsOf(index), device, prepared->body, m_RowsPerSlice,
                                             std::numeric_limits<int>::max(), [&](int rows) {
                                                 progress.SetPosition(before + rows);
                                                 stopped = progress.PeekAndPump();
                                                 return !stopped;
                                             }));
        done = before + weight(index);
        progress.SetPosition(done);
        stopped = stopped || progress.PeekAndPump();
    }
    progress.EndProgress();
    if (stopped)
        return false;
    m_Prepared = std::move(prepared);
    return true;
}

QPageLayout::Orientation ReportPages::Orientation() const
{
    static const QRegularExpression landscape(
        QStringLiteral(R"(<meta\s+name\s*=\s*"orientation"\s+content\s*=\s*"landscape")"),
        QRegularExpression::CaseInsensitiveOption);
    return !m_Documents.isEmpty() && landscape.match(m_Documents.front()).hasMatch() ? QPageLayout::Landscape
                                                                                     : QPageLayout::Portrait;
}

bool ReportPages::Paint(QPagedPaintDevice& device) const
{
    m_Pages = 0;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QFont footFont = PageFont();
    const PageGeometry geometry(device);
    const QSizeF& body = geometry.body;
    const qreal footHeight = geometry.footHeight;
    // What was laid out ahead serves this painting once.
    std::shared_ptr<Prepared> prepared = std::move(m_Prepared);
    if (prepared && !prepared->Fits(device, body))
        prepared.reset();

    bool first = true;
    for (int index = 0; index < m_Documents.size(); ++index) {
        std::vector<Slice> slices =
            prepared ? std::move(prepared->documents[static_cast<size_t>(index)])
                     : Slices(m_Documents[index], RowsOf(index), device, body, m_RowsPerSlice, m_KeptRows);
        int pages = 0;
        for (const Slice& slice : slices)
            pages += slice.pages;
        int number = 0;
        for (Slice& slice : slices) {
            const std::unique_ptr<QTextDocument> document =
                slice.document ? std::move(slice.document) : slice.LayOut(device, body);
            for (int page = 0; page < slice.pages; ++page) {
                if (!first && !device.newPage()) {
                    painter.end();
                    return false;
                }
                first = false;
                const qreal top = page * body.height();
                qreal bottom = top + body.height();
                if (page == slice.pages - 1 && slice.cutAt >= 0)
                    bottom = std::min(bottom, slice.cutAt);
                const QRectF clip(0, top, body.width(), bottom - top);
                painter.save();
                painter.translate(0, -top);
                painter.setClipRect(clip);
                QAbstractTextDocumentLayout::PaintContext context;
                context.clip = clip;
                context.palette.setColor(QPalette::Text, Qt::black);
                document->documentLayout()->draw(&painter, context);
                painter.restore();

                painter.setFont(footFont);
                painter.setPen(Qt::black);
                painter.drawText(QRectF(0, body.height(), body.width(), footHeight), Qt::AlignRight | Qt::AlignBottom,
                                 QStringLiteral("Страница %1 из %2").arg(++number).arg(pages));
                ++m_Pages;
            }
        }
    }
    return painter.end();
}

bool ReportPages::WritePdf(const QString& path, QString& error, Progress* progress) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), Orientation(), QMarginsF(15, 12, 12, 12), QPageLayout::Millimeter));
        if (progress && !Prepare(writer, *progress)) {
            error.clear();
            return false;
        }
        if (!Paint(writer)) {
            error = QStringLiteral("Не удалось записать файл %1.").arg(path);
            return false;
        }
    }
    if (!file.commit()) {
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
