#pragma once

#include <QFileInfo>
#include <QTextStream>

// The tool reads whole files: a FIFO or a device would keep it waiting, or reading, for ever. So anything that
// exists and is not a regular file (or a link to one) is refused by name; a missing file is left to the reader,
// which names it in its own words. False once the reason is on `err`.
inline bool RegularFileOrMissing(const QString& path, QTextStream& err)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return true;
    err << "Not a regular file: " << path << '\n';
    return false;
}
