/*
 * Holds the start-up steps the tool's subcommands share. They bind numtext, make the working
 * folder current and check for its settings file. They also load the bank directory and terrorist
 * list, reporting failures on err, and can fix the control's date for a scope.
 */
#include "tools/WorkingFolder.h"

#include "common/Clock.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "control/AccountKeyLibrary.h"
#include "control/TerrorList.h"
#include "directories/BankDirectory.h"
#include "exchange/dbf/DbfError.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
void Report(const std::optional<LoadFailure>& failure, QTextStream& err)
{
    if (failure)
        err << failure->caption << ": " << failure->text << '\n';
}
} // namespace

// The order matters here. numtext is bound from the program's folder before the current folder
// changes, and the settings file is checked for only after the move. A repeated call skips the
// binding once it is in place.
bool EnterWorkingFolder(const QString& workdir, QTextStream& err)
{
    // The account keys are computed by numtext beside the tool, as beside the program.
    if (!BoundCalcKey()) {
        if (const QString failure = BindCalcKey(ProgramDir()); !failure.isEmpty()) {
            err << failure << '\n';
            return false;
        }
    }
    if (!workdir.isEmpty() && !QDir::setCurrent(workdir)) {
        err << "Cannot open the working folder " << workdir << '\n';
        return false;
    }
    if (!QFileInfo(SettingsFilePath()).isFile()) {
        err << "The working folder has no Mirta.ini: " << QDir::currentPath() << '\n';
        return false;
    }
    return true;
}

bool LoadWorkingLists(QTextStream& err)
{
    try {
        Report(LoadBankDirectoryQuietly(), err);
    } catch (const DbfError& error) {
        err << error.Message() << '\n';
        UpdateShared([](SharedValues& shared) { shared.Sprav.clear(); });
    }
    // Only a list the settings name fails to load; without one there is nothing to screen against by choice.
    const std::optional<LoadFailure> terror = LoadTerrorListQuietly();
    Report(terror, err);
    if (terror)
        err << QStringLiteral("Проверка по списку террористов/экстремистов не выполняется.") << '\n';
    return !terror;
}

QString UnscreenedJsonField(bool screened)
{
    return screened ? QString() : QStringLiteral(", \"screened\": false");
}

// An invalid date, such as a default QDate, leaves the system date in force. The destructor still
// clears any fixed date either way.
TodayScope::TodayScope(const QDate& date)
{
    if (date.isValid())
        SetFixedToday(date);
}

TodayScope::~TodayScope()
{
    SetFixedToday(std::nullopt);
}
