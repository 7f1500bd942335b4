/*
 * Holds the process-wide progress display: a SilentProgress that does nothing until a real one is
 * installed, so CurrentProgress never hands out null.
 */
#include "common/Progress.h"

namespace {
class SilentProgress final : public Progress
{
public:
    void BeginProgress(const QString&, qint64) override {}
    void SetPosition(qint64) override {}
    void EndProgress() override {}
    bool PeekAndPump() override { return false; }
};

SilentProgress g_Silent;
Progress* g_Current = &g_Silent;
} // namespace

Progress& CurrentProgress()
{
    return *g_Current;
}

Progress* InstallProgress(Progress* progress)
{
    // The silent default is reported as nullptr, so passing the returned value back restores the
    // previous state; installing null restores the silent one.
    Progress* previous = g_Current == &g_Silent ? nullptr : g_Current;
    g_Current = progress ? progress : &g_Silent;
    return previous;
}
