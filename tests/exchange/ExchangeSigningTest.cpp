// The signing, encryption and archiving of a written exchange file: a stand-in signing program written here, the
// system's real arj.

#include "exchange/ExchangeSigning.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {
// Records how it was called (its folder, how many backups "fzz…" lay there, its arguments) and acts on the file
// as the file "behaviour" beside it says: by default it appends a mark of its command to the file it is given, as
// a real one replaces the file by its signed form. Its own PATH, so that a test may point the program's away.
const QByteArray kStandIn = R"sh(#!/bin/sh
PATH=/usr/bin:/bin
here=$(dirname "$0")
behaviour=$(cat "$here/behaviour" 2>/dev/null)
backups=$(ls "$here" | grep -c '^fzz')
printf '%s|' "$(pwd -P)" "$backups" "$@" >> "$here/calls"
echo >> "$here/calls"
case "$1:$behaviour" in
    t:lose) rm -f "$2"; exit 0 ;;
    t:folder) rm -f "$2"; mkdir "$2"; exit 1 ;;
esac
printf 'SIGNED-%s\n' "$1" >> "$2"
case "$1:$behaviour" in
    t:fail|s:fail-archive) exit 1 ;;
esac
exit 0
)sh";

// The explicit length of 23 keeps the bytes after the embedded zero byte, which a plain C-string
// constructor would cut off. The test later checks that these bytes come back unchanged after
// signing, archiving and restoring.
const QByteArray kPlain = QByteArray("plain exchange file\x00\x1a\xff", 23);

// A missing or unreadable file reads as empty, so comparing it with kPlain fails instead of
// aborting.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate replaces earlier content, for example when a behaviour is written again. An ASSERT
// failure here returns only from this helper, and the caller goes on.
void WriteFile(const QString& path, const QByteArray& data, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(data);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

// Every file below a folder with its content.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    // Folders are included and Hidden lists dot files too, so any new entry shows up in the map.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the folder, so two snapshots of the same tree compare equal. A
        // folder stores a fixed marker, so a folder left where a file stood changes the map.
        files[QDir(folder).relativeFilePath(path)] = it.fileInfo().isDir() ? QByteArray("<folder>") : ReadAll(path);
    }
    return files;
}

QString ArjProgram()
{
    // Searches the current PATH and returns empty when arj is not found, which the tests check
    // before relying on it.
    return QStandardPaths::findExecutable(QStringLiteral("arj"));
}

// Runs arj to completion with no time limit and returns its standard output. Stdin is the null
// device, so arj cannot block waiting for typed input. An empty folder keeps the test's own
// working directory.
QString Arj(const QStringList& arguments, const QString& folder = {})
{
    QProcess arj;
    arj.setWorkingDirectory(folder);
    arj.setStandardInputFile(QProcess::nullDevice());
    arj.start(ArjProgram(), arguments);
    arj.waitForFinished(-1);
    return QString::fromLocal8Bit(arj.readAllStandardOutput());
}

// The names stored in an archive, folders included ("arj v" shows them; "arj l" only the last part).
QStringList ArchiveNames(const QString& archive)
{
    QStringList names;
    // Matches listing lines such as "001) name" and captures everything after the numbered prefix.
    static const QRegularExpression entry(QStringLiteral("^\\d{3}\\) (.*)$"));
    for (const QString& line : Arj({QStringLiteral("v"), archive}).split(u'\n')) {
        const auto match = entry.match(line.trimmed());
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

// Sets PATH for its lifetime.
class ScopedPath
{
public:
    // Saves the current PATH, replaces it for this object's lifetime, and the destructor writes
    // the saved value back.
    explicit ScopedPath(const QString& path) : m_Old(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~ScopedPath() { qputenv("PATH", m_Old); }

private:
    QByteArray m_Old;
};

// A program folder holding the stand-in signing program and an export folder holding a freshly written exchange
// file; both paths have blanks and Cyrillic letters in them, as an officer's folders often do.
struct Folders
{
    Folders()
    {
        EXPECT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("Программа Мирта"));
        QDir(root.path()).mkpath(QStringLiteral("Выгрузка КФМ 115"));
        programDir = root.filePath(QStringLiteral("Программа Мирта"));
        outDir = root.filePath(QStringLiteral("Выгрузка КФМ 115"));
        file = outDir + QStringLiteral("/SKO115FZ_1481_20261213_001.dbf");
        archive = outDir + QStringLiteral("/fz115.arj");
        WriteFile(program(QStringLiteral("Tamvel.exe")), kStandIn, true);
        WriteFile(file, kPlain);
    }

    QString program(const QString& name) const { return programDir + u'/' + name; }
    void Behave(const char* behaviour) const { WriteFile(program(QStringLiteral("behaviour")), behaviour); }

    // The stand-in's calls, each "folder|backups|arguments…".
    QStringList Calls() const
    {
        // Each call ends with a newline, so split leaves an empty last entry, which removeAll
        // drops. A missing calls file gives no calls.
        QStringList calls = QString::fromUtf8(ReadAll(program(QStringLiteral("calls")))).split(u'\n');
        calls.removeAll(QString());
        return calls;
    }
    QString Call(const char* command, const QString& path) const
    {
        return QStringLiteral("%1|1|%2|%3|%3|-c|")
            .arg(QFileInfo(programDir).canonicalFilePath(), QLatin1String(command), path);
    }

    QStringList Backups() const { return QDir(programDir).entryList({QStringLiteral("fzz*")}, QDir::AllEntries); }

    SigningJob Job(bool split = true) const
    {
        SigningJob job;
        job.programDir = programDir; // without a trailing separator
        job.file = file;
        job.archive = archive;
        job.splitSignAndCrypt = split;
        return job;
    }

    QTemporaryDir root;
    QString programDir;
    QString outDir;
    QString file;
    QString archive;
};

// The code under test must show these texts word for word. ScriptedDialogs answers them, and the
// captured boxes are compared against them.
const QString kFirstQuestion = QStringLiteral("Вставьте дискету для подписи и нажмите ДА для начала процедуры подписи");
const QString kSecondQuestion =
    QStringLiteral("Вставьте дискету для подписи и нажмите ДА для начала процедуры подписи fz115.arj");
const QString kSigningFailed = QStringLiteral("Ошибка при подписи/шифровании/архивировании файла. См. Tamvel.log. "
                                              "Оригинальный файл восстановлен. Попробуйте вручную, по-старинке...");
const QString kNoArchiver =
    QStringLiteral("Не удалось запустить архиватор ARJ. Положите файл arj.exe в папку с программой.");
const QString kArchivingFailed = QStringLiteral(
    "Ошибка при архивировании файла. Попробуйте вручную, по-старинке... Оригинальный файл восстановлен.");
const QString kArchiveRefused =
    QStringLiteral("Отказ от подписи архивного файла fz115.arj. Оригинальный файл восстановлен.");
const QString kArchiveSigningFailed = QStringLiteral("Ошибка при подписи архива fz115.arj. См. Tamvel.log. Попробуйте "
                                                     "вручную, по-старинке... Оригинальный файл восстановлен.");
const QString kNoBackup = QStringLiteral(
    "Ошибка создания временного файла. Файл скорее всего захвачен. Перезагрузите компьютер или если не хотите, "
    "чтобы автоматически подписывалось/шифровалось, тогда отключите в настройках эту возможность");

// Questions carry a caption, the information icon and Yes/No/Cancel buttons.
void ExpectQuestion(const ScriptedDialogs::Box& box, const QString& caption, const QString& text)
{
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.icon, MsgIcon::Information);
    EXPECT_EQ(box.buttons, unsigned{BtnYesNoCancel});
}

// Plain messages have no caption and only an OK button. Their icon is left to each test.
void ExpectMessage(const ScriptedDialogs::Box& box, const QString& text)
{
    EXPECT_EQ(box.caption, QString());
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.buttons, unsigned{BtnOk});
}
} // namespace

TEST(ExchangeSigningTest, SignsEncryptsArchivesAndRestoresThePlainFile)
{
    ASSERT_FALSE(ArjProgram().isEmpty()) << "the tests need Debian's arj (scripts/packages.sh installs it)";
    // With split keys a second question comes before the archive is signed; with keys on one
    // medium it does not.
    for (const bool split : {true, false}) {
        SCOPED_TRACE(split ? "keys on different media" : "keys on one medium");
        Folders folders;
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage(kFirstQuestion, Answer::Yes);
        if (split)
            dialogs.ExpectMessage(kSecondQuestion, Answer::Yes);
        // The final message is scripted by a fragment only; its full text is checked against the
        // captured box further down.
        dialogs.ExpectMessage(QStringLiteral("успешно обработан"));
        SigningJob job = folders.Job(split);
        qsizetype callsBeforeFront = -1;
        // Counts the calls made by the moment the window is raised. Expecting 1 places the raise
        // between signing the file and signing the archive.
        job.bringToFront = [&] { callsBeforeFront = folders.Calls().size(); };

        EXPECT_TRUE(SignAndArchive(job));

        // The file is signed and encrypted in place, then the archive, each in the program's folder while the
        // plain file's backup lies there; the main window comes to the front just before the archive is signed.
        EXPECT_EQ(folders.Calls().join(u'\n').toStdString(),
                  (folders.Call("t", folders.file) + u'\n' + folders.Call("s", folders.archive)).toStdString());
        EXPECT_EQ(callsBeforeFront, 1);
        // The archive holds the signed file under its bare name, and is signed itself.
        EXPECT_EQ(ArchiveNames(folders.archive).join(u'|').toStdString(), "SKO115FZ_1481_20261213_001.dbf");
        // The short listing is checked only for a prefix of the stored name.
        EXPECT_TRUE(Arj({QStringLiteral("l"), folders.archive}).contains(QStringLiteral("SKO115FZ_1481_2026121")));
        EXPECT_TRUE(ReadAll(folders.archive).endsWith("SIGNED-s\n"));
        QTemporaryDir extracted;
        // Extracting into an empty temporary folder shows the stored file is the plain content
        // plus the "t" mark, so the signed file is what went into the archive.
        Arj({QStringLiteral("e"), folders.archive}, extracted.path());
        EXPECT_EQ(ReadAll(extracted.filePath(QStringLiteral("SKO115FZ_1481_20261213_001.dbf"))), kPlain + "SIGNED-t\n");
        // The exchange file is plain again, and the backup is gone.
        EXPECT_EQ(ReadAll(folders.file), kPlain);
        EXPECT_TRUE(folders.Backups().isEmpty());
        // Only the exchange file and the archive remain in the export folder.
        EXPECT_EQ(QDir(folders.outDir).entryList(QDir::Files).size(), 2);

        const auto& boxes = dialogs.Boxes();
        ASSERT_EQ(boxes.size(), split ? 3U : 2U);
        ExpectQuestion(boxes[0], QStringLiteral("Подпись"), kFirstQuestion);
        if (split)
            ExpectQuestion(boxes[1], QStringLiteral("Подпись архивного файла"), kSecondQuestion);
        ExpectMessage(boxes.back(), QStringLiteral("Файл ") + folders.archive + QStringLiteral(" успешно обработан."));
        EXPECT_EQ(boxes.back().icon, MsgIcon::Information);
    }
}

TEST(ExchangeSigningTest, AnythingButYesToTheFirstQuestionDoesNothing)
{
    // No and Cancel must both stop the run. The snapshot of the whole tree shows that no backup,
    // archive or calls file appeared.
    for (const Answer answer : {Answer::No, Answer::Cancel}) {
        Folders folders;
        const auto before = Snapshot(folders.root.path());
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage(kFirstQuestion, answer);

        EXPECT_FALSE(SignAndArchive(folders.Job()));

        EXPECT_EQ(dialogs.Boxes().size(), 1U);
        EXPECT_TRUE(folders.Calls().isEmpty());
        EXPECT_EQ(Snapshot(folders.root.path()), before);
    }
}

// Each way the run can go wrong: its message, the programs that ran, and what is left: the exchange file is plain,
// the backup gone, and nothing else changed but an archive that the archiver had already built.
TEST(ExchangeSigningTest, FailuresAreReportedAndLeaveThePlainFile)
{
    ASSERT_FALSE(ArjProgram().isEmpty());
    struct Case
    {
        const char* name;
        std::function<void(Folders&)> prepare;
        std::vector<std::pair<QString, Answer>> boxes; // after "Yes" to the first question
        int calls;                                     // of the signing program
        bool archiveLeft;
        // When set, PATH points at the temporary root, where no arj can be found, and no arj.exe
        // lies beside the program.
        bool pathWithoutArj = false;
    };
    const std::vector<Case> cases{
        {"signing program missing",
         [](Folders& f) { QFile::remove(f.program(QStringLiteral("Tamvel.exe"))); },
         {{kSigningFailed, Answer::Ok}},
         0,
         false},
        {"signing program that cannot run",
         [](Folders& f) {
             QFile::remove(f.program(QStringLiteral("Tamvel.exe")));
             WriteFile(f.program(QStringLiteral("Tamvel.exe")), "MZ not for this system");
         },
         {{kSigningFailed, Answer::Ok}},
         0,
         false},
        {"signing program fails after changing the file",
         [](Folders& f) { f.Behave("fail"); },
         {{kSigningFailed, Answer::Ok}},
         1,
         false},
        {"no archiver anywhere", [](Folders&) {}, {{kNoArchiver, Answer::Ok}}, 1, false, true},
        {"archiver beside the program that cannot start",
         [](Folders& f) { WriteFile(f.program(QStringLiteral("arj.exe")), "#!/nonexistent/shell\n", true); },
         {{kNoArchiver, Answer::Ok}},
         1,
         false},
        {"archiver fails (the signed file has vanished)",
         [](Folders& f) { f.Behave("lose"); },
         {{kArchivingFailed, Answer::Ok}},
         1,
         false},
        {"archive signing refused",
         [](Folders&) {},
         {{kSecondQuestion, Answer::No}, {kArchiveRefused, Answer::Ok}},
         1,
         true},
        {"archive signing fails",
         [](Folders& f) { f.Behave("fail-archive"); },
         {{kSecondQuestion, Answer::Yes}, {kArchiveSigningFailed, Answer::Ok}},
         2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders folders;
        c.prepare(folders);
        // Snapshots are taken after prepare, so the prepared changes count as the starting state.
        const auto before = Snapshot(folders.outDir);
        const auto programBefore = Snapshot(folders.programDir);
        std::optional<ScopedPath> path;
        if (c.pathWithoutArj)
            path.emplace(folders.root.path());
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage(kFirstQuestion, Answer::Yes);
        for (const auto& [text, answer] : c.boxes)
            dialogs.ExpectMessage(text, answer);

        EXPECT_FALSE(SignAndArchive(folders.Job()));

        // The count is one more than the case's boxes, for the first question answered Yes.
        ASSERT_EQ(dialogs.Boxes().size(), c.boxes.size() + 1);
        const auto& last = dialogs.Boxes().back();
        ExpectMessage(last, c.boxes.back().first);
        EXPECT_EQ(folders.Calls().size(), c.calls);
        EXPECT_EQ(ReadAll(folders.file), kPlain);
        EXPECT_TRUE(folders.Backups().isEmpty());
        auto after = Snapshot(folders.outDir);
        // erase returns how many entries it removed, so this checks that the archive exists
        // exactly when the case expects it. What is left must match the starting state.
        EXPECT_EQ(after.erase(QStringLiteral("fz115.arj")), c.archiveLeft ? 1U : 0U);
        EXPECT_EQ(after, before);
        auto programAfter = Snapshot(folders.programDir);
        programAfter.erase(QStringLiteral("calls"));
        EXPECT_EQ(programAfter, programBefore);
    }
}

TEST(ExchangeSigningTest, AnArchiveLeftFromBeforeStopsEverything)
{
    Folders folders;
    WriteFile(folders.archive, "an earlier archive");
    const auto before = Snapshot(folders.root.path());
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(QStringLiteral(" уже существует!"));

    // The earlier archive is found before any question is asked, so there is a single message and
    // no call.
    EXPECT_FALSE(SignAndArchive(folders.Job()));

    ASSERT_EQ(dialogs.Boxes().size(), 1U);
    ExpectMessage(dialogs.Boxes()[0],
                  QStringLiteral("Файл ") + folders.archive
                      + QStringLiteral(" уже существует! Этот файл создается после подписи, шифрования и "
                                       "архивирования. Уберите его оттуда и повторите выгрузку или отключите в "
                                       "настройках подпись и шифрование файла."));
    EXPECT_TRUE(folders.Calls().isEmpty());
    EXPECT_EQ(Snapshot(folders.root.path()), before);
}

TEST(ExchangeSigningTest, NothingIsSignedWithoutABackup)
{
    // A file that cannot be read, and a program folder where no backup can be made.
    for (const bool noProgramDir : {false, true}) {
        Folders folders;
        if (noProgramDir)
            folders.programDir = folders.root.filePath(QStringLiteral("нет такой папки"));
        else
            QFile::remove(folders.file);
        const auto before = Snapshot(folders.root.path());
        ScriptedDialogs dialogs;
        // ExpectMessage returns the dialogs object, so the expected boxes can be chained in order.
        dialogs.ExpectMessage(kFirstQuestion, Answer::Yes).ExpectMessage(kNoBackup);

        EXPECT_FALSE(SignAndArchive(folders.Job()));

        ASSERT_EQ(dialogs.Boxes().size(), 2U);
        ExpectMessage(dialogs.Boxes()[1], kNoBackup);
        EXPECT_EQ(Snapshot(folders.root.path()), before);
    }
}

TEST(ExchangeSigningTest, ABackupThatCannotBeRestoredIsKeptAndNamed)
{
    Folders folders;
    folders.Behave("folder"); // the signing program leaves a folder where the file was
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(kFirstQuestion, Answer::Yes)
        .ExpectMessage(kSigningFailed)
        .ExpectMessage(QStringLiteral("Не удалось восстановить файл ") + folders.file);

    EXPECT_FALSE(SignAndArchive(folders.Job()));

    const QStringList backups = folders.Backups();
    ASSERT_EQ(backups.size(), 1);
    const QString backup = folders.program(backups[0]);
    EXPECT_EQ(ReadAll(backup), kPlain);
    ASSERT_EQ(dialogs.Boxes().size(), 3U);
    EXPECT_TRUE(dialogs.Boxes()[2].text.contains(backup)) << dialogs.Boxes()[2].text.toStdString();
}

TEST(ExchangeSigningTest, SplitSignAndCryptIsOnUnlessTheFileSaysOtherwise)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Tamvel.ini"));
    // A missing settings file gives true.
    EXPECT_TRUE(ReadSplitSignAndCrypt(ini));
    // Only the Prop section's key can turn splitting off. Section and key names match whatever
    // their case, and the same key under another section is ignored.
    for (const auto& [text, expected] : std::vector<std::pair<QByteArray, bool>>{
             {"[Prop]\nSplitSignAndCrypt=0\n", false},
             {"[Prop]\nSplitSignAndCrypt=1\n", true},
             {"[prop]\nsplitsignandcrypt=0\n", false},
             {"[ID]\nSplitSignAndCrypt=0\n", true},
         }) {
        WriteFile(ini, text);
        EXPECT_EQ(ReadSplitSignAndCrypt(ini), expected) << text.toStdString();
    }
}
