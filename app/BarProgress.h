#pragma once

#include "common/Progress.h"

#include <QPointer>

class QProgressBar;

// Progress of a run of the register in a bar of its own bottom bar, shown only while the run lasts. The register
// stays the window the officer sees; a wait of unknown length shows a busy bar with its caption.
class BarProgress final : public Progress
{
public:
    explicit BarProgress(QProgressBar* bar) : m_Bar(bar) {}

    void BeginProgress(const QString& caption, qint64 total) override;
    void SetPosition(qint64 position) override;
    void EndProgress() override;
    // Lets pending input through; this bar has no stop of its own.
    bool PeekAndPump() override;

private:
    QPointer<QProgressBar> m_Bar;
};
