#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "common/ControlOptions.h"
#include "message/data/MessageData.h"

class ControlDirectories;

// The settings the control compares a message with.
struct ControlSettings
{
    QString BIC;
    QString INN;
    QString KSKO;
    bool AllowEditBank = false;
    // From the values of the last loaded settings.
    static ControlSettings FromShared();
};

// The control of one message as the message object holds it: every check in its fixed order, switched by the
// control options, one text per failed check. Texts that begin with "Предупреждение:" are warnings.
QStringList ControlMessage(const MessageData& message,
                           const ControlOptions& options,
                           const ControlDirectories& directories,
                           const ControlSettings& settings,
                           const QDate& today);
