/*
 * Drives a QProgressBar held through a QPointer, so each call does nothing once the bar is
 * destroyed. A total of zero or less gives a 0..0 range, which Qt shows as a busy bar with only
 * the caption.
 */
#include "app/BarProgress.h"

#include <QApplication>
#include <QProgressBar>

void BarProgress::BeginProgress(const QString& caption, qint64 total)
{
    if (!m_Bar)
        return;
    m_Bar->setRange(0, static_cast<int>(std::max<qint64>(0, total)));
    m_Bar->setValue(0);
    m_Bar->setFormat(total > 0 ? caption + QStringLiteral(": %v из %m") : caption);
    m_Bar->setToolTip(caption);
    m_Bar->show();
}

void BarProgress::SetPosition(qint64 position)
{
    if (m_Bar)
        m_Bar->setValue(static_cast<int>(position));
}

void BarProgress::EndProgress()
{
    if (!m_Bar)
        return;
    m_Bar->hide();
    m_Bar->reset();
}

bool BarProgress::PeekAndPump()
{
    QApplication::processEvents();
    return false;
}
