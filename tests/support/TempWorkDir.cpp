/*
 * Wraps a QTemporaryDir that becomes the process's current folder. The old current path is read
 * before the switch and restored in the destructor body. That body runs before m_Dir is destroyed
 * and removes the folder. Write and CopyData throw on failure, whereas Read returns an empty
 * string for a file it cannot open.
 */
#include "TempWorkDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

TempWorkDir::TempWorkDir() : m_Previous(QDir::currentPath())
{
    if (!m_Dir.isValid() || !QDir::setCurrent(m_Dir.path()))
        throw std::runtime_error("cannot make a temporary working folder");
}

TempWorkDir::~TempWorkDir()
{
    QDir::setCurrent(m_Previous);
}

QString TempWorkDir::File(const QString& name) const
{
    return QDir(m_Dir.path()).filePath(name);
}

void TempWorkDir::Write(const QString& name, const QString& text) const
{
    const QString path = File(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString TempWorkDir::Read(const QString& name) const
{
    QFile file(File(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void TempWorkDir::CopyData(const QString& name) const
{
    const QString source = QStringLiteral(MIRTA_DATA_DIR "/") + name;
    // The old copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(File(name));
    if (!QFile::copy(source, File(name)))
        throw std::runtime_error("cannot copy " + source.toStdString());
}
