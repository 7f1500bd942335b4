/*
 * Paints the five status pictures on the first call and keeps them in a function-local static
 * array, so later calls only hand back a stored pixmap. Draw paints each one on a transparent 16
 * by 16 pixmap with antialiasing, and the envelope and arrow-head helpers are shared by the cases
 * that need them. Where one-pixel pens are used, coordinates end in .5 so the lines fall on pixel
 * centres.
 */
#include "app/StatusPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

namespace {
constexpr int kSize = 16;

void DrawEnvelope(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(QColor(250, 240, 200));
    p.drawRect(r);
    QPainterPath flap;
    flap.moveTo(r.topLeft());
    // The flap's point sits at 60% of the rectangle's height. For picture 1's rectangle (5.5, 4.5,
    // 10, 7) it lands at (10.5, 8.7).
    flap.lineTo(r.center().x(), r.top() + r.height() * 0.6);
    flap.lineTo(r.topRight());
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
}

void DrawArrowHead(QPainter& p, QPointF tip, QPointF direction, const QColor& color)
{
    // Scaling the direction to unit length makes the head 4 pixels long and 6 wide whatever length
    // is passed. For picture 2, tip (14, 10) and direction (0, 1) give base corners (11, 6) and
    // (17, 6), just under the end of the arc.
    const QPointF d = direction / std::hypot(direction.x(), direction.y());
    const QPointF n(-d.y(), d.x());
    QPolygonF head;
    head << tip << tip - d * 4 + n * 3 << tip - d * 4 - n * 3;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(head);
}

QPixmap Draw(int status)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (status) {
    case 0: { // a letter sheet with a folded corner and lines of text
        QPolygonF sheet;
        sheet << QPointF(3.5, 1.5) << QPointF(10.5, 1.5) << QPointF(13.5, 4.5) << QPointF(13.5, 14.5)
              << QPointF(3.5, 14.5);
        p.setPen(QPen(QColor(80, 80, 80), 1));
        p.setBrush(Qt::white);
        p.drawPolygon(sheet);
        p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
        p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
        p.setPen(QPen(QColor(70, 110, 200), 1));
        for (double y : {6.5, 8.5, 10.5, 12.5})
            p.drawLine(QPointF(5.5, y), QPointF(11.5, y));
        break;
    }
    case 1: { // an envelope in flight: speed lines behind it
        DrawEnvelope(p, QRectF(5.5, 4.5, 10, 7));
        p.setPen(QPen(QColor(60, 120, 220), 1.2));
        p.drawLine(QPointF(0.5, 5.5), QPointF(4, 5.5));
        p.drawLine(QPointF(1.5, 8), QPointF(4, 8));
        p.drawLine(QPointF(0.5, 10.5), QPointF(4, 10.5));
        break;
    }
    case 2: { // an envelope with a red curved arrow
        DrawEnvelope(p, QRectF(0.5, 6.5, 11, 8));
        const QColor red(210, 30, 30);
        QPainterPath arc;
        arc.moveTo(6, 6);
        arc.cubicTo(6, 0.5, 14, 0.5, 14, 6.5);
        p.setPen(QPen(red, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        DrawArrowHead(p, QPointF(14, 10), QPointF(0, 1), red);
        break;
    }
    case 3: { // a black arrow pointing back
        QPainterPath arc;
        arc.moveTo(13, 13);
        arc.cubicTo(14.5, 5, 9, 4, 5, 5.5);
        p.setPen(QPen(Qt::black, 2.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        DrawArrowHead(p, QPointF(1, 6.5), QPointF(-1, 0.3), Qt::black);
        break;
    }
    case 4: { // a red circle with a white bar
        p.setPen(QPen(QColor(150, 0, 0), 1));
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 6.5, 9, 3));
        break;
    }
    default:
        break;
    }
    // The painter is ended before the pixmap leaves the function, so the returned pixmap holds the
    // finished drawing.
    p.end();
    return pixmap;
}
} // namespace

QPixmap StatusPicture(int status)
{
    // Built once, on the first call. QPixmap needs the application object, so that first call must
    // come after it exists.
    static const std::array<QPixmap, 5> pictures = {Draw(0), Draw(1), Draw(2), Draw(3), Draw(4)};
    // A status outside 0 to 4, such as -1 or 5, gets a null pixmap.
    return status >= 0 && status < 5 ? pictures[static_cast<size_t>(status)] : QPixmap();
}
