/*
 * Writes a replacement for a target file under a unique sibling name and holds an flock on it from
 * Create until RenameOver, Release or destruction. It also removes stale, unlocked siblings that
 * earlier runs left behind. The expected order is Create, WriteAll any number of times,
 * SyncAndClose, then RenameOver; each failing step stores a reason through Fail and returns false.
 * m_Owned decides whether the destructor unlinks the file: it becomes true as soon as open creates
 * the file and false once the file is renamed or released. The lock sits on m_LockFd, a duplicate
 * descriptor, so closing the writing descriptor does not drop it.
 */
#include "common/OwnTemporaryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Joins the target's name to the random suffix. NewName, IsNameFor and the RemoveLeftovers pattern
// all build on it, so changing it leaves files of earlier runs outside cleanup.
const QLatin1String kMark(".~mirta.");
// IsNameFor requires exactly this many suffix characters, so the two must stay in step.
constexpr int kSuffixLength = 6;

QByteArray Encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString Suffix()
{
    // The array holds 62 letters and digits plus the terminating null, which is why the bound
    // below subtracts one: the index runs 0..61.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < kSuffixLength; ++i)
        suffix += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    return suffix;
}

// The folder's entry of a renamed file. Some file systems cannot sync a folder at all, which costs only
// durability: the rename itself has been done.
void SyncFolder(const QString& folder)
{
    // O_DIRECTORY makes the open fail on anything that is not a folder; any failure here is
    // ignored.
    const int fd = ::open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

// The target is made absolute once, so a later change of the current folder does not move it.
OwnTemporaryFile::OwnTemporaryFile(const QString& target) : m_Target(QFileInfo(target).absoluteFilePath()) {}

OwnTemporaryFile::~OwnTemporaryFile()
{
    // Descriptors are closed in every case; the file is unlinked only while still owned, that is,
    // neither renamed nor released.
    Close();
    if (m_Owned)
        ::unlink(Encoded(m_Path).constData());
}

QString OwnTemporaryFile::NewName(const QString& target)
{
    const QFileInfo info(target);
    // Tries fresh suffixes until one names nothing. The check and the later creation are two
    // steps, and Create's O_EXCL catches a name taken in between.
    for (;;) {
        const QString path = info.absolutePath() + u'/' + info.fileName() + kMark + Suffix();
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool OwnTemporaryFile::IsNameFor(const QString& target, const QString& fileName)
{
    const QString prefix = QFileInfo(target).fileName() + kMark;
    // For target "a.db" the prefix is "a.db.~mirta." (12 characters), so only 18-character names
    // whose last six are letters or digits qualify.
    if (!fileName.startsWith(prefix) || fileName.size() != prefix.size() + kSuffixLength)
        return false;
    for (qsizetype i = prefix.size(); i < fileName.size(); ++i) {
        const char16_t c = fileName[i].unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

bool OwnTemporaryFile::IsHeld(const QString& path)
{
    const int fd = ::open(Encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A fresh open file description contends with any other holder, this process's own objects
    // included; only EWOULDBLOCK counts as held, and any other error counts as free. A lock won
    // here is dropped by the close.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

int OwnTemporaryFile::RemoveLeftovers(const QString& target)
{
    const QFileInfo info(target);
    const QDir folder(info.absolutePath());
    int removed = 0;
    // The wildcard only narrows the listing, and IsNameFor then rejects any name it lets through.
    // Hidden is included so that a target whose name starts with a dot is still listed.
    const QStringList names =
        folder.entryList({info.fileName() + kMark + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!IsNameFor(target, name))
            continue;
        const QString path = folder.filePath(name);
        // O_NOFOLLOW keeps a symbolic link with such a name from being opened, and so from being
        // removed.
        const int fd = ::open(Encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // Removed while locked by us, so that no run that starts meanwhile takes it for its own.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(Encoded(path).constData()) == 0) {
            ++removed;
            // The journal beside a leftover goes only when the leftover itself was removed.
            QFile::remove(path + QLatin1String("-journal"));
        }
        ::close(fd);
    }
    return removed;
}

bool OwnTemporaryFile::Create(const QString& path)
{
    // An empty path means a NewName beside the target.
    m_Path = path.isEmpty() ? NewName(m_Target) : path;
    struct stat existing
    {
    };
    // keepMode is true only when the target exists; stat reports the file a link points to.
    const bool keepMode = ::stat(Encoded(m_Target).constData(), &existing) == 0;
    // Not the private mode of a temporary file: the file becomes the officer's file like any other he saves.
    const mode_t mode = keepMode ? (existing.st_mode & 07777) : 0666;
    m_Fd = ::open(Encoded(m_Path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (m_Fd < 0)
        return Fail(QStringLiteral("Не удалось создать файл"), errno);
    // Set right after creation, so any failure below still has the destructor remove the half-made
    // file.
    m_Owned = true;
    // LOCK_NB: the call never waits; a lock that cannot be taken at once is a failure.
    if (::flock(m_Fd, LOCK_EX | LOCK_NB) != 0)
        return Fail(QStringLiteral("Не удалось создать файл"), errno);
    // A second descriptor of the same open file keeps the lock after the writing one is closed and checked.
    m_LockFd = ::fcntl(m_Fd, F_DUPFD_CLOEXEC, 0);
    if (m_LockFd < 0)
        return Fail(QStringLiteral("Не удалось создать файл"), errno);
    // The umask cut the mode of a new file; the mode of the file replaced is kept as it was.
    if (keepMode && ::fchmod(m_Fd, mode) != 0)
        return Fail(QStringLiteral("Не удалось создать файл"), errno);
    return true;
}

bool OwnTemporaryFile::WriteAll(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked; the loop advances by what it took and asks again
        // for the rest.
        const ssize_t written = ::write(m_Fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Fail(QStringLiteral("Не удалось записать файл"), errno);
        }
        if (written == 0)
            return Fail(QStringLiteral("Не удалось записать файл"), ENOSPC);
        data += written;
        left -= written;
    }
    return true;
}

bool OwnTemporaryFile::SyncAndClose()
{
    if (::fsync(m_Fd) != 0)
        return Fail(QStringLiteral("Не удалось записать файл"), errno);
    // m_Fd is cleared before the close, so Close never tries this descriptor again, whatever close
    // returns.
    const int fd = m_Fd;
    m_Fd = -1;
    // An interrupted close is not counted as a failure.
    if (::close(fd) != 0 && errno != EINTR)
        return Fail(QStringLiteral("Не удалось записать файл"), errno);
    return true;
}

bool OwnTemporaryFile::RenameOver()
{
    if (::rename(Encoded(m_Path).constData(), Encoded(m_Target).constData()) != 0)
        return Fail(QStringLiteral("Не удалось записать файл"), errno);
    // Cleared before Close: the file now is the target, and the destructor must not unlink it.
    m_Owned = false;
    Close();
    // Syncing the folder makes the renamed entry itself durable.
    SyncFolder(QFileInfo(m_Target).absolutePath());
    return true;
}

void OwnTemporaryFile::Release()
{
    // The file stays where it is, and its lock goes with the descriptors.
    m_Owned = false;
    Close();
}

void OwnTemporaryFile::Close()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    if (m_LockFd >= 0)
        ::close(m_LockFd);
    // Both descriptors are reset, so a second Close, such as RenameOver followed by the
    // destructor, does nothing.
    m_Fd = -1;
    m_LockFd = -1;
}

bool OwnTemporaryFile::Fail(const QString& what, int error)
{
    // Reason = message, the target's path with native separators, then the system's text for
    // errno. The target is named even when the failing file is the temporary one.
    m_Reason = QStringLiteral("%1 \"%2\": %3")
                   .arg(what, QDir::toNativeSeparators(m_Target), QString::fromLocal8Bit(std::strerror(error)));
    return false;
}
