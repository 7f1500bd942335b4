#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh working folder made current for the life of the object; the previous current folder comes back after.
class TempWorkDir
{
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    QString Path() const { return m_Dir.path(); }
    QString File(const QString& name) const;
    // Writes UTF-8 text; creates folders on the way.
    void Write(const QString& name, const QString& text) const;
    QString Read(const QString& name) const;
    // Copies a file of the project's data folder into the working folder.
    void CopyData(const QString& name) const;

private:
    QTemporaryDir m_Dir;
    QString m_Previous;
};
