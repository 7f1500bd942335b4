#include "exchange/ExchangeSigning.h"

#include "common/Dialogs.h"
#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
// What a wait gives when the program never ran or its exit code is unknown: never a success.
constexpr int kNoExitCode = 99988999;

const QString kArchiveName = QStringLiteral("fz115.arj");

QString WithSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

// Blocks until the program ends; the officer's input waits meanwhile, as it must while the files are in flux.
int WaitForProcess(QProcess& process)
{
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return kNoExitCode;
    return process.exitCode();
}

// Each path is its own argument, so folders with blanks pass whole. The programs get an empty input, so that a
// question of theirs ends them instead of waiting for an answer nobody gives.
// `started` tells a program that could not be started from one that ran and failed.
int Run(const QString& program,
        const QStringList& arguments,
        const QString& workingFolder = {},
        bool* started = nullptr)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    const bool running = process.waitForStarted(-1);
    if (started)
        *started = running;
    return running ? WaitForProcess(process) : kNoExitCode;
}

// The signing program's command ("t" signs and encrypts a file, "s" signs one), replacing the file in place.
bool Sign(const QString& programDir, const QString& command, const QString& file)
{
    const QString path = QDir::toNativeSeparators(file);
    return Run(programDir + QStringLiteral("Tamvel.exe"), {command, path, path, QStringLiteral("-c")}, programDir) == 0;
}

// The archiver shipped beside the program, else the system's.
QString Archiver(const QString& programDir)
{
    const QFileInfo beside(programDir + QStringLiteral("arj.exe"));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("arj"));
}

// Copies the content only: the target keeps its own permissions, and an open temporary file stays ours.
bool CopyContent(QFile& from, QFile& to)
{
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = from.read(buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            return to.flush();
        if (to.write(buffer, got) != got)
            return false;
    }
}

bool BackUp(const QString& file, QTemporaryFile& backup)
{
    QFile plain(file);
    return backup.isOpen() && plain.open(QIODevice::ReadOnly) && CopyContent(plain, backup);
}

bool Restore(QTemporaryFile& backup, const QString& file)
{
    QFile plain(file);
    return backup.seek(0) && plain.open(QIODevice::WriteOnly | QIODevice::Truncate) && CopyContent(backup, plain)
           && plain.size() == backup.size();
}

void Show(const QString& text, MsgIcon icon = MsgIcon::Error)
{
    Ui().Message(QString(), text, icon, BtnOk);
}

// Signs and encrypts the file, archives it, signs the archive; each failure is shown with its own message.
bool SignEncryptArchive(const SigningJob& job, const QString& programDir)
{
    if (!Sign(programDir, QStringLiteral("t"), job.file)) {
        Show(QStringLiteral("Ошибка при подписи/шифровании/архивировании файла. См. Tamvel.log. Оригинальный файл "
                            "восстановлен. Попробуйте вручную, по-старинке..."));
        return false;
    }

    const QString archiver = Archiver(programDir);
    bool started = false;
    const int archived = archiver.isEmpty()
                             ? kNoExitCode
                             : Run(archiver,
                                   {QStringLiteral("a"), QStringLiteral("-e"), QDir::toNativeSeparators(job.archive),
                                    QDir::toNativeSeparators(job.file)},
                                   {}, &started);
    if (!started) {
        Show(QStringLiteral("Не удалось запустить архиватор ARJ. Положите файл arj.exe в папку с программой."));
        return false;
    }
    if (archived != 0) {
        Show(QStringLiteral(
            "Ошибка при архивировании файла. Попробуйте вручную, по-старинке... Оригинальный файл восстановлен."));
        return false;
    }

    if (job.splitSignAndCrypt
        && !Ui().AskYes(QStringLiteral("Подпись архивного файла"),
                        QStringLiteral("Вставьте дискету для подписи и нажмите ДА для начала процедуры подписи ")
                            + kArchiveName,
                        MsgIcon::Information)) {
        Show(QStringLiteral("Отказ от подписи архивного файла fz115.arj. Оригинальный файл восстановлен."),
             MsgIcon::Information);
        return false;
    }

    if (job.bringToFront)
        job.bringToFront();
    if (!Sign(programDir, QStringLiteral("s"), job.archive)) {
        Show(QStringLiteral("Ошибка при подписи архива fz115.arj. См. Tamvel.log. Попробуйте вручную, по-старинке... "
                            "Оригинальный файл восстановлен."));
        return false;
    }
    return true;
}
} // namespace

bool ReadSplitSignAndCrypt(const QString& tamvelIni)
{
    return IniFile(tamvelIni).ReadBool(QStringLiteral("Prop"), QStringLiteral("SplitSignAndCrypt"), true);
}

bool SignAndArchive(const SigningJob& job)
{
    const QString programDir = WithSeparator(job.programDir);
    // The plain file's backup; removed when this ends, unless it is all that is left of the plain file.
    QTemporaryFile backup(programDir + QStringLiteral("fzzXXXXXX"));
    // Asking for its name gives the file one (Qt may create it unnamed), so that a crash while the exchange file is
    // encrypted leaves the plain copy on disk.
    if (backup.open())
        backup.fileName();

    const QString archive = QDir::toNativeSeparators(job.archive);
    if (QFileInfo::exists(job.archive)) {
        Show(QStringLiteral("Файл ") + archive
                 + QStringLiteral(" уже существует! Этот файл создается после подписи, шифрования и архивирования. "
                                  "Уберите его оттуда и повторите выгрузку или отключите в настройках подпись и "
                                  "шифрование файла."),
             MsgIcon::Warning);
        return false;
    }
    if (!Ui().AskYes(QStringLiteral("Подпись"),
                     QStringLiteral("Вставьте дискету для подписи и нажмите ДА для начала процедуры подписи"),
                     MsgIcon::Information))
        return false;

    // Without a backup the signing would leave the exchange file encrypted for good: nothing is started then.
    if (!BackUp(job.file, backup)) {
        Show(QStringLiteral("Ошибка создания временного файла. Файл скорее всего захвачен. Перезагрузите компьютер "
                            "или если не хотите, чтобы автоматически подписывалось/шифровалось, тогда отключите в "
                            "настройках эту возможность"));
        return false;
    }

    const bool done = SignEncryptArchive(job, programDir);

    if (!Restore(backup, job.file)) {
        backup.setAutoRemove(false);
        Show(QStringLiteral("Не удалось восстановить файл %1 из временной копии %2. Скопируйте её на место файла "
                            "вручную.")
                 .arg(QDir::toNativeSeparators(job.file), QDir::toNativeSeparators(backup.fileName())));
        return false;
    }
    if (done)
        Show(QStringLiteral("Файл ") + archive + QStringLiteral(" успешно обработан."), MsgIcon::Information);
    return done;
}
