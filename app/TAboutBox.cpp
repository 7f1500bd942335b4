/*
 * A fixed-size dialog scrolls one line of text to the left. The constructor sizes it from a 1.4
 * times larger bold font to 60 average characters by 3 lines, places the text just past the right
 * edge and starts a timer. Each tick calls Step, which moves the text and asks for a repaint that
 * paintEvent carries out.
 */
#include "app/TAboutBox.h"

#include "MirtaVersion.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

// 2 pixels every 30 ms comes to about 67 pixels a second.
constexpr int kStepPx = 2;
constexpr int kStepMs = 30;

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    QFont bigger = font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.4);
    bigger.setBold(true);
    setFont(bigger);
    const QFontMetrics metrics(bigger);
    setFixedSize(metrics.averageCharWidth() * 60, metrics.height() * 3);
    // Starting just past the right edge makes the line enter from the right, as it does again
    // after each pass.
    m_Offset = width();

    m_Timer = new QTimer(this);
    m_Timer->setObjectName(QStringLiteral("MarqueeTimer"));
    m_Timer->setInterval(kStepMs);
    connect(m_Timer, &QTimer::timeout, this, &TAboutBox::Step);
    m_Timer->start();
}

QString TAboutBox::Line()
{
    return QStringLiteral("Mirta, версия ") + QString::fromLatin1(kMirtaVersion)
           + QStringLiteral(" — сообщения об операциях по Федеральному закону № 115-ФЗ, Положению Банка России № 321-П"
                            " и Положению Банка России № 375-П");
}

void TAboutBox::Step()
{
    m_Offset -= kStepPx;
    // When the whole line has gone off the left edge it comes in again from the right.
    if (m_Offset < -fontMetrics().horizontalAdvance(Line()))
        m_Offset = width();
    update();
}

void TAboutBox::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics = fontMetrics();
    // Adding the ascent and subtracting the descent before halving centres the text vertically
    // about the middle of the window.
    const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(m_Offset, baseline, Line());
}

void TAboutBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Any click closes the dialog as accepted; Esc is handled by QDialog itself.
    accept();
}
