/*
 * Reads the whole file at construction into sections of lines, keeping every line that is not a
 * key as raw text so that Save writes it back unchanged. Reads search sections and keys in order
 * without regard to case, and writes change only the memory copy. Save rebuilds the text and hands
 * it to ReplaceWhole, which writes a synced temporary file and renames it over the original.
 */
#include "common/IniFile.h"

#include "common/OwnTemporaryFile.h"

#include <QFile>

IniFile::IniFile(const QString& path) : m_Path(path)
{
    // A nameless first section receives the lines before any header, so lines.back() always has a
    // section to append to.
    m_Sections.push_back(Section{});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(file.readAll());
    // A leading byte-order mark is dropped so it does not become part of the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Text ending in "\n" splits into a last empty piece; dropping it keeps a read-and-save
        // cycle from adding a blank line each time.
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the newline that ends the last line
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            // Header names are trimmed inside the brackets: "[ Main ]" gives "Main".
            m_Sections.push_back(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        // A line starting with "=" has eq == 0 and is kept raw. The value is not trimmed: "Path =
        // C:\x" gives key "Path" and value " C:\x".
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq > 0 ? line.left(eq).trimmed() : QString();
        if (key.isEmpty() || key.startsWith(u';'))
            m_Sections.back().lines.push_back(Line{{}, {}, line});
        else
            m_Sections.back().lines.push_back(Line{key, line.mid(eq + 1), {}});
    }
}

const IniFile::Section* IniFile::FindSection(const QString& name) const
{
    for (const Section& section : m_Sections) {
        // The nameless section is skipped, so it can never be found by name; among duplicate
        // sections the first wins.
        if (!section.name.isEmpty() && section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

IniFile::Section& IniFile::SectionForWrite(const QString& name)
{
    if (const Section* found = FindSection(name))
        return const_cast<Section&>(*found);
    // A missing section is appended at the end of the file.
    m_Sections.push_back(Section{name, {}});
    return m_Sections.back();
}

const IniFile::Line* IniFile::FindKey(const QString& section, const QString& key) const
{
    const Section* found = FindSection(section);
    if (!found)
        return nullptr;
    for (const Line& line : found->lines) {
        if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0)
            return &line;
    }
    return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Line* line = FindKey(section, key);
    return line ? line->value : defaultValue;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Line* line = FindKey(section, key);
    if (!line)
        return defaultValue;
    bool ok = false;
    // Surrounding blanks are ignored: " 12 " gives 12, and "abc" gives the default.
    const int value = line->value.trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any nonzero number is true, so "2" reads as on.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    return FindKey(section, key) != nullptr;
}

QStringList IniFile::Sections() const
{
    QStringList names;
    for (const Section& section : m_Sections) {
        if (!section.name.isEmpty())
            names.append(section.name);
    }
    return names;
}

QStringList IniFile::Keys(const QString& section) const
{
    QStringList keys;
    if (const Section* found = FindSection(section)) {
        for (const Line& line : found->lines) {
            if (!line.key.isEmpty())
                keys.append(line.key);
        }
    }
    return keys;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section& target = SectionForWrite(section);
    for (Line& line : target.lines) {
        // Only the first matching key is changed; later duplicates stay as they were.
        if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0) {
            line.value = value;
            return;
        }
    }
    // A new key goes after the last key of its section, before trailing blank lines.
    auto pos = target.lines.end();
    // With lines "a=1", "" and "" the position walks back over both blanks, and the new key lands
    // right after "a=1".
    while (pos != target.lines.begin() && std::prev(pos)->key.isEmpty() && std::prev(pos)->raw.trimmed().isEmpty())
        --pos;
    target.lines.insert(pos, Line{key, value, {}});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::Save() const
{
    QString text;
    for (const Section& section : m_Sections) {
        if (!section.name.isEmpty())
            text += u'[' + section.name + QLatin1String("]\n");
        for (const Line& line : section.lines)
            text += (line.key.isEmpty() ? line.raw : line.key + u'=' + line.value) + u'\n';
    }
    ReplaceWhole(m_Path, text.toUtf8());
}

void IniFile::ReplaceWhole(const QString& path, const QByteArray& bytes)
{
    // What a run killed half-way through its save left beside the file.
    OwnTemporaryFile::RemoveLeftovers(path);
    OwnTemporaryFile file(path);
    // The steps stop at the first failure; the rename happens only after a complete write and
    // sync, so the original file stays unchanged unless every step succeeds.
    if (!file.Create() || !file.WriteAll(bytes) || !file.SyncAndClose() || !file.RenameOver())
        throw IniError(file.Reason()
                       + QStringLiteral(". Проверьте права на запись и свободное место на диске; файл остался "
                                        "прежним."));
}
