/*
 * Keeps, for each background-loaded list, a count of running loads and a mutex, both indexed by
 * the list's enum value, and turns a list's path setting into the path the loaders open.
 */
#include "directories/DirectoryLoading.h"

#include "common/Dialogs.h"
#include "common/Paths.h"

#include <array>
#include <atomic>

namespace {
std::array<std::atomic<int>, 2> g_Loading{};
std::array<std::mutex, 2> g_LoadLocks;

size_t Slot(DirectoryList list)
{
    return static_cast<size_t>(list);
}
} // namespace

bool DirectoryLoading::IsLoading(DirectoryList list)
{
    return g_Loading[Slot(list)].load() > 0;
}

void DirectoryLoading::Begin(DirectoryList list)
{
    // This is a count rather than a flag, so a start-up Begin and a Scope of the same list nest:
    // the list stays loading until both have ended.
    ++g_Loading[Slot(list)];
}

void DirectoryLoading::End(DirectoryList list)
{
    --g_Loading[Slot(list)];
}

std::mutex& DirectoryLoading::LoadLock(DirectoryList list)
{
    return g_LoadLocks[Slot(list)];
}

bool IsDirectoryLoading(int which)
{
    // Any value other than 0 selects the terrorist list.
    const DirectoryList list = which == 0 ? DirectoryList::Banks : DirectoryList::Terror;
    if (!DirectoryLoading::IsLoading(list))
        return false;
    const QString what =
        which == 0 ? QStringLiteral(" списком банков ") : QStringLiteral(" списком террористов/экстремистов ");
    Ui().Message(QStringLiteral("Файл не загружен"),
                 QStringLiteral("Файл со") + what + QStringLiteral("еще не загрузился в память. Пожалуйста подождите!"),
                 MsgIcon::Information, BtnOk);
    return true;
}

QString DirectoryFilePath(const QString& setting)
{
    QString path = setting.trimmed();
    path.remove(u'"');
    // A setting that is blank after trimming stays empty instead of becoming the working folder.
    return path.isEmpty() ? path : WorkingFile(path);
}
