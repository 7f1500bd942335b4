/*
 * Carries out the POSIX side of the export file steps. It names the hidden temporary file,
 * recognises leftovers from this and older exports, flushes a file and its folder to disk, renames
 * without replacing, takes non-blocking flock locks and checks the inode behind a name. Failures
 * that must stop an export go through Failure, which throws a DbfError.
 */
#include "exchange/ExportFiles.h"

#include "exchange/dbf/DbfError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The leading dot keeps the file hidden in the export folder while it is being written.
const QString kPrefix = QStringLiteral(".mirta-export-");
} // namespace

namespace ExportFiles {

QString TemporaryPattern(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(kPrefix + name + QStringLiteral(".XXXXXX"));
}

bool IsTemporary(const QString& fileName)
{
    if (fileName.startsWith(kPrefix))
        return true;
    // Older versions wrote ".25225013.011.AbC123" beside the file.
    static const QRegularExpression legacy(QStringLiteral("^\\.[0-9A-Za-z]{8}\\.[0-9]{2}1\\.[0-9A-Za-z]{6}$"));
    return legacy.match(fileName).hasMatch();
}

QString SystemReason()
{
    // A zero errno falls back to EIO, so the reason always names an error.
    return QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
}

void Failure(const QString& path, const QString& reason)
{
    throw DbfError(DbfFault::Io, QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, reason), {});
}

void SyncToDisk(const QString& path)
{
    errno = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Failure(path, SystemReason());
    const bool synced = ::fsync(fd) == 0;
    // The reason is taken before close, because close may overwrite errno.
    const QString reason = synced ? QString() : SystemReason();
    ::close(fd);
    if (!synced)
        Failure(path, reason);
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int RenameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // With RENAME_NOREPLACE the kernel fails with EEXIST instead of replacing an existing target.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the flag or the call is unsupported here. Any other error, EEXIST
    // included, goes straight back to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a second name that cannot replace, then the first one goes.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}

bool LockDescriptor(int fd)
{
    // LOCK_NB makes a lock that is already held fail at once with EWOULDBLOCK. Only an interrupted
    // call is retried.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

int LockFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!LockDescriptor(fd)) {
        // errno is saved across close so that the caller sees the open or flock error.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool SameFile(int fd, const QString& path)
{
    struct stat open
    {
    };
    struct stat named
    {
    };
    // The same device and inode means the same file. A failed stat, for example because the name
    // is gone, gives false.
    return ::fstat(fd, &open) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace ExportFiles
