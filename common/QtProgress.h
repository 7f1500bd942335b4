#pragma once

#include "common/Progress.h"

#include <QPointer>

class QProgressDialog;

// Progress of long runs in a window-modal bar with a "Стоп" button; Escape also asks to stop.
class QtProgress final : public Progress
{
public:
    ~QtProgress() override;
    void BeginProgress(const QString& caption, qint64 total) override;
    void SetPosition(qint64 position) override;
    void EndProgress() override;
    bool PeekAndPump() override;

private:
    QPointer<QProgressDialog> m_Dialog;
    qint64 m_Total = 0;
};
