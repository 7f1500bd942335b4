#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class ControlDirectories;
class TForm2;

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
// object's control options, one text per failed check. Texts that begin with "Предупреждение:" are warnings. The
// message is not changed.
QStringList ControlMessage(const TForm2& message,
                           const ControlDirectories& directories,
                           const ControlSettings& settings,
                           const QDate& today);
