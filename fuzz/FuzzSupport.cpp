/*
 * Holds the helpers every fuzz target shares: a failure report that aborts, the input written into
 * one anonymous in-memory file reached through its /proc path, the input as UTF-8 text or lines,
 * and a working folder set up once per process. FuzzWorkFolder first makes sure a QCoreApplication
 * exists, with its per-user settings sent to a temporary folder. It then copies the reference
 * data, binds the account keys if they are not yet bound, and loads the settings and code lists.
 * Under libFuzzer the initializer installs the program tables and builds that folder before the
 * first input arrives.
 */
#include "FuzzTarget.h"

#include "app/ProgramTables.h"
#include "common/Settings.h"
#include "control/AccountKeyLibrary.h"
#include "directories/CodeLists.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

void FuzzFailure(const char* file, int line, const char* condition, const QString& detail)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n  %s\n", file, line, condition, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

QString FuzzScratchFile(const uint8_t* data, size_t size)
{
    // The descriptor and its path are made once per process; every call empties the file first, so
    // a short input leaves no tail of a longer one before it.
    static const int fd = ::memfd_create("mirta-fuzz", 0);
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0)
        FuzzFailure(__FILE__, __LINE__, "memfd", QStringLiteral("no file in memory for the input"));
    // pwrite may write fewer bytes than asked, so each pass goes on from the offset reached; an
    // empty input writes nothing and leaves an empty file.
    for (size_t done = 0; done < size;) {
        const ssize_t written = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (written <= 0)
            FuzzFailure(__FILE__, __LINE__, "pwrite", QStringLiteral("the input could not be written"));
        done += static_cast<size_t>(written);
    }
    return path;
}

namespace {
void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // These are static because QCoreApplication keeps references to argc and argv for as long as
    // it lives.
    static int argc = 1;
    static char name[] = "mirta-fuzz";
    static char* argv[] = {name, nullptr};
    QStandardPaths::setTestModeEnabled(true);
    // Per-user settings (the database alias, window placement) go to a folder of this process, never the user's.
    static const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    static QCoreApplication app(argc, argv);
}
} // namespace

QString FuzzWorkFolder()
{
    // The lambda runs only on the first call; later calls return the same path without copying or
    // loading again.
    static const QString folder = [] {
        EnsureApplication();
        // In memory where the system has it: targets write their files into it for every input.
        static QTemporaryDir work(QDir(QStringLiteral("/dev/shm")).exists()
                                      ? QStringLiteral("/dev/shm/mirta-fuzz-XXXXXX")
                                      : QDir::tempPath() + QStringLiteral("/mirta-fuzz-XXXXXX"));
        const QDir data(QStringLiteral(MIRTA_DATA_DIR));
        for (const QString& name : data.entryList(QDir::Files))
            QFile::copy(data.filePath(name), work.filePath(name));
        QDir::setCurrent(work.path());
        if (!BoundCalcKey()) {
            const QString failure = BindCalcKey(QStringLiteral(MIRTA_NUMTEXT_DIR));
            // A non-empty message means the keys could not be bound, and the run stops there.
            if (!failure.isEmpty())
                FuzzFailure(__FILE__, __LINE__, "BindCalcKey", failure);
        }
        Settings settings;
        LoadSettings(settings);
        LoadDocumentCodeLists();
        return work.path();
    }();
    return folder;
}

QString FuzzText(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QStringList FuzzLines(const uint8_t* data, size_t size)
{
    return FuzzText(data, size).split(u'\n');
}

#ifdef MIRTA_LIBFUZZER
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InstallTables(ProgramTables());
    FuzzWorkFolder();
    return 0;
}
#endif
