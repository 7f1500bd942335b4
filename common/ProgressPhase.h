#pragma once

#include "common/Progress.h"

// One phase of a long run on the progress display: begun when made, ended when it goes, whatever ends the run.
class ProgressPhase
{
public:
    ProgressPhase(Progress& progress, const QString& caption, qint64 total) : m_Progress(progress)
    {
        m_Progress.BeginProgress(caption, total);
    }
    ~ProgressPhase() { End(); }
    ProgressPhase(const ProgressPhase&) = delete;
    ProgressPhase& operator=(const ProgressPhase&) = delete;

    // One more record done: the bar steps and pending input is let through.
    void Step()
    {
        m_Progress.SetPosition(++m_Position);
        m_Progress.PeekAndPump();
    }
    // Many records done by one step (a statement over a range).
    void Advance(qint64 count)
    {
        m_Position += count;
        m_Progress.SetPosition(m_Position);
        m_Progress.PeekAndPump();
    }
    // Ends the phase before the object goes.
    void End()
    {
        if (!m_Ended)
            m_Progress.EndProgress();
        m_Ended = true;
    }

private:
    Progress& m_Progress;
    qint64 m_Position = 0;
    bool m_Ended = false;
};
