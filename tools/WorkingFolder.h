#pragma once

#include <QDate>
#include <QString>

class QTextStream;

// What every subcommand that works on an officer's working folder does first: numtext bound from beside the tool,
// the folder made current, its "Mirta.ini" there. False once the reason is on `err`.
bool EnterWorkingFolder(const QString& workdir, QTextStream& err);

// The bank directory and the terrorist list from the paths of the settings, read here and now; a list that cannot
// be read is reported and counts as not loaded. False when the settings name a terrorist list that could not be
// loaded: nothing is screened then, which `err` says and the caller's results say too.
bool LoadWorkingLists(QTextStream& err);

// What a record's JSON line adds when the records were not screened: a field a caller can test for.
QString UnscreenedJsonField(bool screened);

// The date the control measures against for the life of the object; the system's again after it.
class TodayScope
{
public:
    explicit TodayScope(const QDate& date);
    ~TodayScope();
    TodayScope(const TodayScope&) = delete;
    TodayScope& operator=(const TodayScope&) = delete;
};
