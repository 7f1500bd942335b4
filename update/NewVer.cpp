/*
 * Runs the update check as a chain of signal-driven steps. Start either queues Finish at once,
 * when the address is missing or is not http(s), or sends a GET with a transfer timeout and
 * watches its size. OnReplyFinished takes over the reply, saves the body to the working file and
 * reads the published version and download address from it. When the version differs from ours, it
 * asks the officer before handing the download address to the opener. Each way the check ends goes
 * through Finish.
 */
#include "update/NewVer.h"

#include "MirtaVersion.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "update/VersionFile.h"

#include <QFile>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

NewVer::NewVer(Options options, Opener opener, QObject* parent)
    : QObject(parent), m_Options(std::move(options)), m_Opener(std::move(opener))
{
}

// Disconnects before aborting, so the finished signal the abort raises does not call back into an
// object being destroyed.
NewVer::~NewVer()
{
    if (m_Reply) {
        m_Reply->disconnect(this);
        m_Reply->abort();
    }
}

NewVer::Options NewVer::FromSettings()
{
    Options options;
    // The maker's address is not ours to know: the installation names it, and without one there is no check.
    options.address = IniFile(SettingsFilePath()).ReadString(QStringLiteral("Other"), QStringLiteral("UpdateURL"));
    options.address = options.address.trimmed();
    options.ownVersion = QString::fromLatin1(kMirtaVersion);
    return options;
}

void NewVer::Start()
{
    const QUrl url(m_Options.address, QUrl::StrictMode);
    if (m_Options.address.isEmpty() || !IsDownloadAddress(url)) {
        // Queued rather than called directly, so a caller that connects to Finished after Start
        // still receives the signal.
        QMetaObject::invokeMethod(this, &NewVer::Finish, Qt::QueuedConnection);
        return;
    }
    m_Network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_Options.timeoutMs);
    QNetworkReply* reply = m_Network->get(request);
    m_Reply = reply;
    // A file bigger than a version file could be is not read to its end.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // Either the bytes received so far or the announced total going past maxBytes aborts the
        // reply. An unknown total of -1 never trips it. m_TooBig records that the error which
        // follows came from this abort.
        if (received > m_Options.maxBytes || total > m_Options.maxBytes) {
            m_TooBig = true;
            reply->abort();
        }
    });
    connect(m_Reply, &QNetworkReply::finished, this, &NewVer::OnReplyFinished);
}

void NewVer::OnReplyFinished()
{
    // m_Reply is cleared first so the destructor no longer aborts a finished reply; deleteLater
    // keeps reply readable for the rest of this method.
    QNetworkReply* reply = m_Reply;
    m_Reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError || m_TooBig) {
        Finish();
        return;
    }
    // Reads one byte past the limit, to tell a body of exactly maxBytes from a longer one: with
    // 16384, a read of 16385 bytes gives up.
    const QByteArray body = reply->read(m_Options.maxBytes + 1);
    if (body.size() > m_Options.maxBytes) {
        Finish();
        return;
    }

    const QString path = WorkingFile(m_Options.tempFile);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        Finish();
        return;
    }

    const PublishedVersion published = ReadVersionFile(path, m_Options.title);
    if (OffersNewVersion(published.version, m_Options.ownVersion)) {
        const QUrl site =
            QUrl(m_Options.address)
                .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
        if (Ui().AskYes(QStringLiteral("Новая версия"), NewVersionQuestion(published.version, site.toString()))) {
            const QUrl download(published.downloadUrl, QUrl::StrictMode);
            // The download address came from the downloaded file, so it passes the same scheme and
            // host check before the browser sees it.
            if (IsDownloadAddress(download) && m_Opener)
                m_Opener(download);
        }
    }
    Finish();
}

void NewVer::Finish()
{
    emit Finished();
}
