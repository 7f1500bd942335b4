#include "app/ArchiveFiles.h"
#include "app/ProgramTables.h"
#include "app/QtDialogs.h"
#include "app/QtTranslations.h"
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "common/Guard.h"
#include "common/Paths.h"
#include "common/QtProgress.h"
#include "common/Settings.h"
#include "control/AccountKeyLibrary.h"
#include "exchange/ExportRecovery.h"
#include "exchange/ExportRun.h"
#include "message/DirectoryLookups.h"
#include "store/KeyedStore.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    InstallTables(ProgramTables());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirta"));
    QApplication::setOrganizationName(QStringLiteral("Orsand"));
    InstallQtTranslations();
    QtDialogs dialogs;
    InstallDialogs(&dialogs);
    QtProgress progress;
    InstallProgress(&progress);
    SetProgramDir(QApplication::applicationDirPath());

    // The control cannot check an account without numtext; the program does not start without it.
    if (const QString failure = BindCalcKey(ProgramDir()); !failure.isEmpty()) {
        Ui().Error(QStringLiteral("Ошибка"), failure);
        return 1;
    }

    // The working folder is the current folder; a database that cannot be opened ends the start with its reason.
    std::unique_ptr<KeyedStore> store;
    if (!RunGuarded([&] { store = OpenDatabase(); }))
        return 1;
    // A new year a killed run left half-done is finished (or undone) before the register shows the table.
    RunGuarded([&] { ArchiveFiles::ResumeNewYearAtStart(*store); });

    // The message rules look countries, territories and banks up in the directories of this database.
    InstallMessageLookups(DirectoryLookups(*store));

    // An export a kill interrupted is finished before the register shows its marks; what stops it is told and the
    // start goes on (the next export tries again before it writes anything).
    RunGuarded([&] {
        Settings settings;
        LoadSettings(settings);
        ExportRecovery::Run(*store, ExportSettingsOf(settings).dirOut);
    });

    TForm1 form(*store);
    form.show();
    const int code = QApplication::exec();
    InstallProgress(nullptr);
    InstallDialogs(nullptr);
    return code;
}
