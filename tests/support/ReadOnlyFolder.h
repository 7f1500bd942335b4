#pragma once

#include <QFile>
#include <QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a folder one that no new file can be made in, for the life of the object: read-only by its mode and, for
// root (whom the mode does not stop), immutable. Usable() tells whether it took.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& folder) : m_Path(QFile::encodeName(folder))
    {
        ::chmod(m_Path.constData(), 0555);
        if (::geteuid() == 0)
            m_Immutable = SetImmutable(true);
        const QString probe = folder + QStringLiteral("/.probe");
        QFile file(probe);
        m_Usable = !file.open(QIODevice::WriteOnly);
        if (!m_Usable)
            QFile::remove(probe);
    }
    ~ReadOnlyFolder()
    {
        if (m_Immutable)
            SetImmutable(false);
        ::chmod(m_Path.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Usable() const { return m_Usable; }

private:
    bool SetImmutable(bool on)
    {
        const int fd = ::open(m_Path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QByteArray m_Path;
    bool m_Immutable = false;
    bool m_Usable = false;
};
