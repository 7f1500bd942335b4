/*
 * Loads the bank directory and then the terrorist list on one worker thread. Start marks both
 * lists as loading before the thread starts, and Run clears both marks only after both loads. An
 * exception from either load becomes a LoadFailure, and Report queues its box to the application
 * object so that it shows on that object's thread.
 */
#include "app/TLoadBanks.h"

#include "common/Dialogs.h"
#include "control/TerrorList.h"
#include "directories/BankDirectory.h"

#include <QCoreApplication>
#include <exception>
#include <functional>
#include <optional>

namespace {
// Boxes are shown by the user-interface thread, in the order the loads failed.
void Report(const std::optional<LoadFailure>& failure)
{
    if (!failure)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object there is no event loop to run the queued call, so the failure is
    // dropped.
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app, [failure] { Ui().Error(failure->caption, failure->text); }, Qt::QueuedConnection);
}

std::optional<LoadFailure> Guarded(const std::function<std::optional<LoadFailure>()>& load)
{
    try {
        return load();
    } catch (const std::exception& error) {
        return LoadFailure{QStringLiteral("Ошибка"), QString::fromUtf8(error.what())};
    } catch (...) {
        return LoadFailure{QStringLiteral("Ошибка"), QStringLiteral("Непредвиденная ошибка.")};
    }
}
} // namespace

TLoadBanks::~TLoadBanks()
{
    Join();
}

void TLoadBanks::Start()
{
    if (m_Thread.joinable())
        return;
    DirectoryLoading::Begin(DirectoryList::Banks);
    DirectoryLoading::Begin(DirectoryList::Terror);
    m_Thread = std::thread([this] { Run(); });
}

void TLoadBanks::Join()
{
    if (m_Thread.joinable())
        m_Thread.join();
}

void TLoadBanks::Run()
{
    Report(Guarded(LoadBankDirectoryQuietly));
    Report(Guarded(LoadTerrorListQuietly));
    DirectoryLoading::End(DirectoryList::Banks);
    DirectoryLoading::End(DirectoryList::Terror);
}
