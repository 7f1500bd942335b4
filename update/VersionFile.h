#pragma once

#include <QString>
#include <QUrl>

// What the published version file says about one program.
struct PublishedVersion
{
    QString version;     // section "CurrentVersions"
    QString downloadUrl; // section "DownloadURL"
};

// Reads the version file (INI text) for the program named `title`; missing keys read as empty.
PublishedVersion ReadVersionFile(const QString& path, const QString& title);

// The newer version is offered whenever the published one is given and differs from ours as a string: an older
// published version is offered too.
bool OffersNewVersion(const QString& published, const QString& own);

// The question's text, line by line as the officer reads it.
QString NewVersionQuestion(const QString& published, const QString& siteName);

// Only web addresses are handed to the browser: a downloaded file must not make us open a local file or start a
// program through some other scheme's handler.
bool IsDownloadAddress(const QUrl& url);
