#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

class IniError : public std::runtime_error
{
public:
    explicit IniError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// An INI file as officers edit it by hand: sections and keys stay in the order written, values exactly as typed
// (everything after the first "=", blanks included; no quoting or escaping), and lines the class does not
// understand are kept as they are. Names of sections and keys match without regard to case; of duplicate keys the
// first one counts. A missing file reads as empty. Writes change the memory copy; Save() puts it on disk at once
// and whole, so a failed write (a full disk) leaves the old file intact.
class IniFile
{
public:
    explicit IniFile(const QString& path);

    const QString& Path() const { return m_Path; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // A value that is not a whole number gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // Any whole number other than 0 is on; a value that is not a number gives the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    bool HasKey(const QString& section, const QString& key) const;
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // Throws IniError with a message naming the file when it cannot be written; the file on disk is then as it was.
    void Save() const;
    // Puts `bytes` in the place of the file at `path` the way Save does: a complete, synced copy renamed over it,
    // with the file's permissions, or an IniError and the old file untouched.
    static void ReplaceWhole(const QString& path, const QByteArray& bytes);

private:
    struct Line
    {
        QString key; // empty for a line that is not a key (comment, blank, garbage)
        QString value;
        QString raw; // the line as read, for lines that are not keys
    };
    struct Section
    {
        QString name; // empty for lines before the first section header
        std::vector<Line> lines;
    };

    const Section* FindSection(const QString& name) const;
    Section& SectionForWrite(const QString& name);
    const Line* FindKey(const QString& section, const QString& key) const;

    QString m_Path;
    std::vector<Section> m_Sections;
};
