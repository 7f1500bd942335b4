#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The update check, once per start: fetches the published version file, keeps it as ".\curr_ver.tmp", and when the
// published version differs from ours asks "Новая версия" and opens the download address in the browser. The
// download runs asynchronously, so the register is usable at once; the question is asked on the thread that
// started the check (the user-interface thread), since a box from a worker thread is not allowed in Qt. Any
// failure (no address, no network, an error status, a file too big or too slow, no keys) ends it silently.
class NewVer : public QObject
{
    Q_OBJECT

public:
    // Opens an address with the desktop's browser; a seam for tests.
    using Opener = std::function<void(const QUrl&)>;

    struct Options
    {
        QString address; // the version file; empty: no check
        QString tempFile = QStringLiteral(".\\curr_ver.tmp");
        QString title = QStringLiteral("Mirta"); // the key in the version file
        QString ownVersion;
        int timeoutMs = 5000;        // the whole download, a slow server included
        qint64 maxBytes = 16 * 1024; // a version file is a few lines
    };

    NewVer(Options options, Opener opener, QObject* parent = nullptr);
    ~NewVer() override;

    // The address of the version file from "Mirta.ini" ([Other] UpdateURL), our own version and the defaults.
    static Options FromSettings();

    // Starts the check; Finished is emitted when it has ended, whatever the outcome (at once without an address).
    void Start();

signals:
    void Finished();

private:
    void OnReplyFinished();
    void Finish();

    Options m_Options;
    Opener m_Opener;
    QNetworkAccessManager* m_Network = nullptr;
    QNetworkReply* m_Reply = nullptr;
    bool m_TooBig = false;
};
