/*
 * Helpers for the update check: reading the two keys from the version file, comparing versions,
 * building the question's text and accepting only http or https addresses that have a host.
 */
#include "update/VersionFile.h"

#include "common/IniFile.h"

PublishedVersion ReadVersionFile(const QString& path, const QString& title)
{
    const IniFile ini(path);
    // The file is edited by hand on the web site: blanks around a value are not part of it.
    return {ini.ReadString(QStringLiteral("CurrentVersions"), title).trimmed(),
            ini.ReadString(QStringLiteral("DownloadURL"), title).trimmed()};
}

bool OffersNewVersion(const QString& published, const QString& own)
{
    // Plain string inequality: "1.10" against our "1.1" is offered, and so is "2.0" against
    // "2.0.0".
    return !published.isEmpty() && published != own;
}

QString NewVersionQuestion(const QString& published, const QString& siteName)
{
    return QStringLiteral("Доступна новая версия ") + published + QStringLiteral(" программы") + QLatin1Char('\n')
           + QStringLiteral("на сайте: ") + siteName + QLatin1Char('\n')
           + QStringLiteral("Вы хотите загрузить новую версию сейчас ?");
}

bool IsDownloadAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
