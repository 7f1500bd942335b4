#include "reports/ReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>

namespace {
QFont PageFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    return font;
}
} // namespace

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
    const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QFont footFont = PageFont();
    const qreal footHeight = QFontMetricsF(footFont, &device).height() * 2;
    const QSizeF body(area.width(), area.height() - footHeight);

    bool first = true;
    for (const QString& html : m_Documents) {
        // Laid out at the device's own resolution, so that what the preview shows is what the printer prints.
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        document.documentLayout()->setPaintDevice(&device);
        document.setDefaultFont(PageFont());
        document.setPageSize(body);
        document.setHtml(html);
        const int pages = document.pageCount();
        for (int page = 0; page < pages; ++page) {
            if (!first && !device.newPage()) {
                painter.end();
                return false;
            }
            first = false;
            const QRectF clip(0, page * body.height(), body.width(), body.height());
            painter.save();
            painter.translate(0, -clip.top());
            painter.setClipRect(clip);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = clip;
            context.palette.setColor(QPalette::Text, Qt::black);
            document.documentLayout()->draw(&painter, context);
            painter.restore();

            painter.setFont(footFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, body.height(), body.width(), footHeight), Qt::AlignRight | Qt::AlignBottom,
                             QStringLiteral("Страница %1 из %2").arg(page + 1).arg(pages));
            ++m_Pages;
        }
    }
    return painter.end();
}

bool ReportPages::WritePdf(const QString& path, QString& error) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString());
        return false;
    }
    QPdfWriter writer(&file);
    writer.setResolution(300);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), Orientation(), QMarginsF(15, 12, 12, 12), QPageLayout::Millimeter));
    if (!Paint(writer)) {
        error = QStringLiteral("Не удалось записать файл %1.").arg(path);
        return false;
    }
    return true;
}
