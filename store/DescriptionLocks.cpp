#include "store/DescriptionLocks.h"

#include "store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#ifndef F_OFD_SETLK
#error "The store needs open-file-description locks (Linux 3.15 or later)."
#endif

// SQLite keeps one lock state per file for all connections of the process and moves it through the descriptor of
// whichever connection happens to take or drop a lock; it also keeps a closed connection's descriptor open while
// other connections hold locks. That is right for locks owned by the process. Locks owned by each descriptor's open
// file description would turn two connections of one process against each other and leave unlocks on the wrong
// descriptor, so every lock of a file goes through one description of our own, a holder, made on the first lock
// call and closed when the last of SQLite's descriptors that locked through it closes. The holder is created with
// close-on-exec: a program the process starts (the signing program, the archiver) never keeps our locks alive.

namespace {
using FcntlCall = int (*)(int, int, ...);
using CloseCall = int (*)(int);

FcntlCall g_Fcntl = nullptr;
CloseCall g_Close = nullptr;

struct FileKey
{
    dev_t device;
    ino_t inode;
    auto operator<=>(const FileKey&) const = default;
};

struct Holder
{
    int descriptor;
    int users; // SQLite's descriptors of the file that have locked through it
};

// Connections live on different threads.
std::mutex g_Mutex;
std::map<FileKey, Holder> g_Holders;
std::map<int, FileKey> g_Users;

void Release(std::map<int, FileKey>::iterator user)
{
    const auto holder = g_Holders.find(user->second);
    if (holder != g_Holders.end() && --holder->second.users == 0) {
        g_Close(holder->second.descriptor);
        g_Holders.erase(holder);
    }
    g_Users.erase(user);
}

// Like SQLite's own descriptors, never 0, 1 or 2, where a stray write to the standard streams would land.
int AboveStandardStreams(int descriptor)
{
    if (descriptor < 0 || descriptor > 2)
        return descriptor;
    const int moved = g_Fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    g_Close(descriptor);
    return moved;
}

int OpenHolder(int descriptor)
{
    // A write lock needs a description open for writing, and the first connection to lock may be a reader: the
    // holder opens the file afresh for both where it may, and shares the reader's description where it may not
    // (then no connection of the process can write the file anyway).
    const int mode = g_Fcntl(descriptor, F_GETFL);
    if (mode >= 0 && (mode & O_ACCMODE) != O_RDWR) {
        char path[48];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
        const int reopened = AboveStandardStreams(::open(path, O_RDWR | O_CLOEXEC | O_NOCTTY));
        if (reopened >= 0)
            return reopened;
    }
    return g_Fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
}

// The holder of the file `descriptor` is open on, registering the descriptor as one of its users.
int HolderFor(int descriptor)
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return -1;
    const FileKey key{status.st_dev, status.st_ino};
    const std::lock_guard guard(g_Mutex);
    if (const auto user = g_Users.find(descriptor); user != g_Users.end()) {
        if (user->second == key)
            return g_Holders.at(key).descriptor;
        // The number was closed past our close and now names another file.
        Release(user);
    }
    auto holder = g_Holders.find(key);
    if (holder == g_Holders.end()) {
        const int own = OpenHolder(descriptor);
        if (own < 0)
            return -1;
        holder = g_Holders.emplace(key, Holder{own, 0}).first;
    }
    ++holder->second.users;
    g_Users.emplace(descriptor, key);
    return holder->second.descriptor;
}

int DescriptionLockCall(int call)
{
    switch (call) {
    case F_GETLK:
        return F_OFD_GETLK;
    case F_SETLK:
        return F_OFD_SETLK;
    case F_SETLKW:
        return F_OFD_SETLKW;
    default:
        return 0;
    }
}

int Fcntl(int descriptor, int call, ...)
{
    // As the C library reads it: every argument fcntl takes fits a pointer.
    va_list arguments;
    va_start(arguments, call);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    const int own = DescriptionLockCall(call);
    if (own == 0)
        return g_Fcntl(descriptor, call, argument);
    const int holder = HolderFor(descriptor);
    if (holder < 0)
        return -1;
    // While SQLite's descriptor stays open (it does for the length of this call) the holder stays open.
    auto* lock = static_cast<struct flock*>(argument);
    struct flock request = *lock;
    request.l_pid = 0; // a description lock has no process
    const int rc = g_Fcntl(holder, own, &request);
    if (rc == 0 && call == F_GETLK)
        *lock = request;
    return rc;
}

int Close(int descriptor)
{
    {
        const std::lock_guard guard(g_Mutex);
        if (const auto user = g_Users.find(descriptor); user != g_Users.end())
            Release(user);
    }
    return g_Close(descriptor);
}

// The system calls are shared by every variant of the file layer, ours included.
bool Install()
{
    // Nobody asks SQLite how much memory it holds, and counting takes a global lock around every allocation. It can
    // only be switched off before the library starts, which finding the file layer does.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_vfs* system = sqlite3_vfs_find("unix");
    if (!system || system->iVersion < 3 || !system->xSetSystemCall || !system->xGetSystemCall)
        return false;
    g_Fcntl = reinterpret_cast<FcntlCall>(system->xGetSystemCall(system, "fcntl"));
    g_Close = reinterpret_cast<CloseCall>(system->xGetSystemCall(system, "close"));
    if (!g_Fcntl || !g_Close)
        return false;
    return system->xSetSystemCall(system, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&Fcntl)) == SQLITE_OK
           && system->xSetSystemCall(system, "close", reinterpret_cast<sqlite3_syscall_ptr>(&Close)) == SQLITE_OK;
}
// Before main, so that no connection of the process, the store's or any other, has a file locked the old way when the
// calls change.
const bool g_Installed = Install();
} // namespace

void RequireDescriptionLocks(const QString& databaseFile)
{
    const QFileInfo file(databaseFile);
    if (!g_Installed)
        throw StoreError(
            QStringLiteral("Не удалось подготовить блокировки базы данных \"%1\".").arg(file.absoluteFilePath()));
    // Every lock of the process is a description lock now, so opening and closing the file here drops none.
    const QByteArray path = QFile::encodeName(file.exists() ? file.absoluteFilePath() : file.absolutePath());
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return; // opening the database tells what is wrong
    struct flock probe = {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    const int rc = ::fcntl(descriptor, F_OFD_GETLK, &probe);
    const int error = errno;
    ::close(descriptor);
    if (rc != 0)
        throw StoreError(QStringLiteral("База данных \"%1\" не может быть открыта: файловая система или ядро не "
                                        "поддерживает блокировки открытых файлов (%2), а без них другая программа, "
                                        "открывшая эту базу, может потерять записанное.")
                             .arg(file.absoluteFilePath(), QString::fromLocal8Bit(std::strerror(error))));
}
