/*
 * Tests the update check NewVer against a small HTTP server on the loopback address, with scripted
 * message boxes. Run starts the check and runs an event loop until Finished is emitted or ten
 * seconds pass. Addresses the check would open are only collected in `opened`, so the tests can
 * see what a Yes answer leads to. LocalServer counts the requests it answered and keeps every byte
 * it received, so a server that never answers can still show that it was reached.
 */
#include "update/NewVer.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A web server of one address on 127.0.0.1: it answers every request with the status and body it was given, or
// with nothing at all when told to be silent.
class LocalServer
{
public:
    // Listens on a free port of 127.0.0.1. All connections append to one shared request buffer,
    // and a request only counts once a blank line ends its headers.
    LocalServer(int status, QByteArray body, bool silent = false)
    {
        EXPECT_TRUE(m_Server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_Server, &QTcpServer::newConnection, [this, status, body, silent] {
            while (QTcpSocket* socket = m_Server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, status, body, silent] {
                    m_Request += socket->readAll();
                    // The request may arrive in pieces, so nothing is sent until the header end
                    // has been seen. A silent server stops here for good, so its Requests stays 0
                    // while Contacted turns true.
                    if (!m_Request.contains("\r\n\r\n") || silent)
                        return;
                    ++m_Requests;
                    // Content-Length and "Connection: close" let the client know where the body
                    // ends; the socket is then closed from this side.
                    socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/plain\r\n"
                                  + "Connection: close\r\nContent-Length: " + QByteArray::number(body.size())
                                  + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QString Address() const { return QStringLiteral("http://127.0.0.1:%1/mirtaver.txt").arg(m_Server.serverPort()); }
    int Requests() const { return m_Requests; }
    bool Contacted() const { return !m_Request.isEmpty(); }

private:
    QTcpServer m_Server;
    QByteArray m_Request;
    int m_Requests = 0;
};

// The version file as published, with CRLF line ends: the version and the download address of
// "Mirta".
QByteArray VersionFile(const QByteArray& version, const QByteArray& download)
{
    return "[CurrentVersions]\r\nMirta=" + version + "\r\n[DownloadURL]\r\nMirta=" + download + "\r\n";
}

class NewVerTest : public ::testing::Test
{
protected:
    // Runs the check to its end; the addresses it opened are kept in `opened`.
    void Run(NewVer::Options options)
    {
        // Without an explicit own version the check runs as 3.0.0, the version the version files
        // below compare against.
        if (options.ownVersion.isEmpty())
            options.ownVersion = "3.0.0";
        // The callback stands in for opening a web address and only records it.
        NewVer check(options, [this](const QUrl& url) { opened.append(url); });
        QEventLoop loop;
        bool finished = false;
        QObject::connect(&check, &NewVer::Finished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        // Ten seconds at most, so a check that never emits Finished fails the test rather than
        // hanging it.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        check.Start();
        // Finished may already have come during Start; entering the loop then would wait for the
        // timer instead.
        if (!finished)
            loop.exec();
        EXPECT_TRUE(finished) << "the check never ended";
    }

    NewVer::Options At(const QString& address, int timeoutMs = 5000)
    {
        NewVer::Options options;
        options.address = address;
        options.timeoutMs = timeoutMs;
        return options;
    }

    TempWorkDir work;
    QList<QUrl> opened;
};

TEST_F(NewVerTest, AnotherVersionIsOfferedAndYesOpensTheDownloadAddress)
{
    LocalServer server(200, VersionFile("3.1.0", "https://example.test/mirta-3.1.0.zip"));
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Доступна новая версия 3.1.0 программы", Answer::Yes);
    Run(At(server.Address()));

    EXPECT_EQ(server.Requests(), 1);
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    const ScriptedDialogs::Box& box = dialogs.Boxes().front();
    EXPECT_EQ(box.caption, "Новая версия");
    // The text names the host and port of the version-file address, not the download address.
    EXPECT_EQ(box.text, QStringLiteral("Доступна новая версия 3.1.0 программы\nна сайте: http://127.0.0.1:%1\n"
                                       "Вы хотите загрузить новую версию сейчас ?")
                            .arg(QUrl(server.Address()).port()));
    EXPECT_EQ(box.icon, MsgIcon::Question);
    EXPECT_EQ(box.buttons, unsigned(BtnYesNoCancel));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.test/mirta-3.1.0.zip")});
    // The downloaded version file is kept as curr_ver.tmp, byte for byte as it was served.
    EXPECT_EQ(work.Read("curr_ver.tmp").toUtf8(), VersionFile("3.1.0", "https://example.test/mirta-3.1.0.zip"));
}

TEST_F(NewVerTest, NoOrCancelOpensNothing)
{
    for (Answer answer : {Answer::No, Answer::Cancel}) {
        LocalServer server(200, VersionFile("3.1.0", "https://example.test/mirta.zip"));
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Доступна новая версия", answer);
        Run(At(server.Address()));
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(NewVerTest, AnAddressThatIsNotWebIsNeverOpened)
{
    // A local file, a share and a relative name: the box is still answered Yes, yet nothing is
    // opened.
    for (const char* download : {"file:///home/officer/setup.sh", "smb://server/share/setup.exe", "mirta.zip"}) {
        LocalServer server(200, VersionFile("3.1.0", download));
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Доступна новая версия", Answer::Yes);
        Run(At(server.Address()));
    }
    EXPECT_TRUE(opened.isEmpty());
}

// Nothing is shown, whatever went wrong: the scripted dialogs fail the test on any box.
TEST_F(NewVerTest, NothingShownWhenTheVersionIsOursOrTheDownloadFails)
{
    ScriptedDialogs dialogs;
    {
        LocalServer same(200, VersionFile("3.0.0", "https://example.test/m.zip"));
        Run(At(same.Address()));
        EXPECT_EQ(same.Requests(), 1);
    }
    {
        LocalServer missing(404, VersionFile("3.1.0", "https://example.test/m.zip"));
        Run(At(missing.Address()));
        EXPECT_EQ(missing.Requests(), 1);
    }
    {
        // Bigger than any version file: not read to its end, not offered.
        LocalServer huge(200, VersionFile("3.1.0", "https://example.test/m.zip") + QByteArray(100000, ';'));
        // Requests is 1 here: the server sent its whole answer, and the check still showed
        // nothing.
        Run(At(huge.Address()));
        EXPECT_EQ(huge.Requests(), 1);
    }
    {
        // A server that takes the request and never answers: the check gives up.
        LocalServer slow(200, {}, true);
        // A 300 ms timeout against a server that never answers, so the check has to give up on its
        // own.
        Run(At(slow.Address(), 300));
        EXPECT_TRUE(slow.Contacted());
    }
    QString unreachable;
    {
        // The server goes away at the end of this block, so its port is closed by the time the
        // check connects.
        LocalServer gone(200, {});
        unreachable = gone.Address();
    }
    Run(At(unreachable));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(NewVerTest, TheAddressComesFromTheSettingsAndWithoutOneNothingIsAsked)
{
    LocalServer server(200, VersionFile("3.1.0", "https://example.test/m.zip"));
    ScriptedDialogs dialogs;
    // An empty settings file, no UpdateURL key, an empty one, and a file address: none of them
    // reaches the server.
    for (const QString& ini :
         {QString(), QStringLiteral("[Other]\r\nVer=300\r\n"), QStringLiteral("[Other]\r\nUpdateURL=\r\n"),
          QStringLiteral("[Other]\r\nUpdateURL=file:///tmp/mirtaver.txt\r\n")}) {
        work.Write("Mirta.ini", ini);
        Run(NewVer::FromSettings());
    }
    EXPECT_EQ(server.Requests(), 0);

    work.Write("Mirta.ini", "[Other]\r\nUpdateURL=" + server.Address() + "\r\n");
    const NewVer::Options options = NewVer::FromSettings();
    // The own version comes out as 3.0.0; the "Ver" key written in the loop above plays no part in
    // it.
    EXPECT_EQ(options.ownVersion, "3.0.0");
    dialogs.ExpectMessage("Доступна новая версия 3.1.0", Answer::No);
    Run(options);
    EXPECT_EQ(server.Requests(), 1);
}

} // namespace
