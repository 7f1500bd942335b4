/*
 * Shows each phase in its own QProgressDialog, made in BeginProgress and deleted in EndProgress,
 * with positions scaled onto a fixed 0..1000 range.
 */
#include "common/QtProgress.h"

#include <QApplication>
#include <QProgressDialog>

QtProgress::~QtProgress()
{
    EndProgress();
}

void QtProgress::BeginProgress(const QString& caption, qint64 total)
{
    EndProgress();
    m_Total = total;
    // The bar counts to 1000 rather than to total, so totals beyond int still fit; position 500000
    // of total 2000000 shows 250.
    m_Dialog = new QProgressDialog(caption, QStringLiteral("Стоп"), 0, 1000, QApplication::activeWindow());
    m_Dialog->setWindowModality(Qt::WindowModal);
    // The dialog appears only once a phase has lasted 300 ms, so short phases show nothing.
    m_Dialog->setMinimumDuration(300);
    // With no auto close or reset, reaching 1000 neither hides the bar nor clears a pressed stop
    // button.
    m_Dialog->setAutoClose(false);
    m_Dialog->setAutoReset(false);
    m_Dialog->setValue(0);
}

void QtProgress::SetPosition(qint64 position)
{
    if (m_Dialog && m_Total > 0)
        m_Dialog->setValue(static_cast<int>(std::min<qint64>(1000, position * 1000 / m_Total)));
}

void QtProgress::EndProgress()
{
    if (m_Dialog) {
        m_Dialog->close();
        // QPointer clears itself when the dialog is deleted, so a second EndProgress, and the
        // destructor's, does nothing.
        delete m_Dialog;
    }
}

bool QtProgress::PeekAndPump()
{
    QApplication::processEvents();
    return m_Dialog && m_Dialog->wasCanceled();
}
