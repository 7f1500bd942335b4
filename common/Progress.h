#pragma once

#include <QString>

// A long run shows a bar with a caption and lets pending input through after each record; a held Escape or a
// stop button asks it to end.
class Progress
{
public:
    virtual ~Progress() = default;

    virtual void BeginProgress(const QString& caption, qint64 total) = 0;
    virtual void SetPosition(qint64 position) = 0;
    virtual void EndProgress() = 0;
    // Lets pending input through; true when the officer asked the run to stop.
    virtual bool PeekAndPump() = 0;
};

// The progress display in force; a silent one until the program installs its own.
Progress& CurrentProgress();
Progress* InstallProgress(Progress* progress);
