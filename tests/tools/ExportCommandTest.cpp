// `mirta-tool export`: the register's export without windows, and the round trip that proves its file: exported,
// read by our reader and by Debian's dbfread, passed by the control, imported into a fresh database and exported
// again to the same bytes.

#include "tools/ExportCommand.h"
#include "ExchangeRecords.h"
#include "FileSizeLimit.h"
#include "TempWorkDir.h"
#include "ToolRun.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/OwnTemporaryFile.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "control/AccountKeyLibrary.h"
#include "exchange/ExportPending.h"
#include "exchange/ExportTemplates.h"
#include "exchange/dbf/DbfFile.h"
#include "store/KeyedStore.h"
#include "store/MessageArchive.h"
#include "store/MessageTables.h"
#include "store/NewYearPending.h"
#include "store/TableCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
using Record = std::vector<std::pair<QString, QString>>;

// Debian's interpreter, which sees Debian's python3-dbfread.
const char* const kPython = "/usr/bin/python3";
const char* const kDbfreadScript = R"(
import json, sys, datetime
from dbfread import DBF
table = DBF(sys.argv[1], char_decode_errors='strict')
def plain(value):
    return value.isoformat() if isinstance(value, datetime.date) else value
print(json.dumps({"encoding": table.encoding, "records": [[plain(v) for v in r.values()] for r in table]}))
)";

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A working folder of the control's common settings, with an export folder and the templates.
class Folder
{
public:
    Folder()
    {
        for (const char* name : {"Mirta.ini", "oper.txt", "docspers.txt", "docsstay.txt"})
            EXPECT_TRUE(QFile::copy(kCommon + QLatin1String(name), File(QLatin1String(name))));
        for (const char* name : {"okato.txt", "mirta.dbf", "otkaz.dbf"})
            EXPECT_TRUE(
                QFile::copy(QStringLiteral(MIRTA_DATA_DIR "/") + QLatin1String(name), File(QLatin1String(name))));
        QDir(Path()).mkpath(QStringLiteral("out"));
        Set(QStringLiteral("FileName"), File(QStringLiteral("out")));
    }
    QString Path() const { return m_Dir.path(); }
    QString File(const QString& name) const { return QDir(m_Dir.path()).filePath(name); }
    void Set(const QString& key, const QString& value) const
    {
        IniFile ini(File(QStringLiteral("Mirta.ini")));
        ini.WriteString(QStringLiteral("Prop"), key, value);
        ini.Save();
    }
    QString Get(const QString& key) const
    {
        return IniFile(File(QStringLiteral("Mirta.ini"))).ReadString(QStringLiteral("Prop"), key);
    }

private:
    QTemporaryDir m_Dir;
};

class ExportCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(BindCalcKey(QFileInfo(QStringLiteral(NUMTEXT_LIBRARY)).absolutePath()), QString());
        SetFixedToday(QDate(2026, 12, 10));
    }
    void TearDown() override
    {
        SetFixedToday(std::nullopt);
        const SharedValues kept = m_Shared;
        UpdateShared([&](SharedValues& s) { s = kept; });
    }

    // Messages of a folder made the way an officer gets them from a bank's file.
    void Import(const Folder& folder, const std::vector<Record>& records)
    {
        const QString file = folder.File(QStringLiteral("in.dbf"));
        WriteRecords(file, records);
        const ToolRun run = Tool({QStringLiteral("import"), file, QStringLiteral("--workdir"), folder.Path()});
        ASSERT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
    }

    ToolRun Export(const Folder& folder, const QStringList& flags)
    {
        return Tool(QStringList{QStringLiteral("export"), QStringLiteral("--workdir"), folder.Path()} + flags);
    }

    QString FileOf(const ToolRun& run)
    {
        return QJsonDocument::fromJson(run.out.toUtf8()).object().value(QStringLiteral("file")).toString();
    }

    SharedValues m_Shared = Shared();
};

TEST_F(ExportCommandTest, RoundTripThroughReadersControlAndImport)
{
    Folder first;
    const Record payerBank =
        BaseRecordWith({{"PRIM_1", "Оплата по счету 7"}, {"SUME", "1234567.89"}, {"SUM", "1234567.89"}});
    Import(first, {BaseRecord(), payerBank, BaseRecordWith({{"TERROR", "0"}})});

    const ToolRun exported = Export(first, {QStringLiteral("--unsent")});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    const QString file = FileOf(exported);
    EXPECT_EQ(exported.out, QStringLiteral("{\"file\": \"%1\", \"records\": 3, \"selected\": 3}\n").arg(file));
    EXPECT_EQ(file, first.File(QStringLiteral("out/25999010.011")));
    EXPECT_EQ(first.Get(QStringLiteral("NUMB_P")), "4");

    // Our reader.
    std::vector<std::vector<QVariant>> ours;
    {
        auto dbf = DbfFile::Open({}, file);
        EXPECT_EQ(dbf->FieldCount(), 244);
        for (; !dbf->Eof(); dbf->Next()) {
            std::vector<QVariant> record;
            for (int i = 0; i < dbf->FieldCount(); ++i)
                record.push_back(dbf->Value(i));
            ours.push_back(record);
        }
        ASSERT_EQ(ours.size(), 3u);
        dbf->First();
        EXPECT_EQ(dbf->Value("NUMB_P").toLongLong(), 1);
        EXPECT_EQ(dbf->AsString("NAMEU0"), QStringLiteral("ООО Ромашка"));
        EXPECT_EQ(dbf->AsString("DATE_P"), QStringLiteral("10.12.2026"));
        dbf->Next();
        EXPECT_EQ(dbf->AsString("PRIM_1"), QStringLiteral("Оплата по счету 7"));
        EXPECT_DOUBLE_EQ(dbf->AsFloat(dbf->RequireField("SUME")), 1234567.89);
    }

    // Debian's dbfread, value for value.
    QProcess python;
    python.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QString::fromLatin1(kDbfreadScript), file});
    ASSERT_TRUE(python.waitForFinished(30000));
    if (python.exitCode() != 0 && python.readAllStandardError().contains("No module named 'dbfread'")) {
        GTEST_SKIP() << "python3-dbfread is not installed (scripts/packages.sh installs it)";
    } else {
        ASSERT_EQ(python.exitCode(), 0);
        const QJsonObject theirs = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        EXPECT_EQ(theirs["encoding"].toString(), "cp866");
        const QJsonArray records = theirs["records"].toArray();
        ASSERT_EQ(records.size(), 3);
        for (int r = 0; r < 3; ++r) {
            const QJsonArray values = records[r].toArray();
            ASSERT_EQ(values.size(), 244);
            for (int i = 0; i < 244; ++i) {
                const QVariant& mine = ours[static_cast<size_t>(r)][static_cast<size_t>(i)];
                const QJsonValue their = values[i];
                if (mine.typeId() == QMetaType::QDate)
                    EXPECT_EQ(their.toString(), mine.toDate().toString(Qt::ISODate)) << r << ' ' << i;
                else if (mine.typeId() == QMetaType::QString)
                    EXPECT_EQ(their.toString(), mine.toString()) << r << ' ' << i;
                else
                    EXPECT_DOUBLE_EQ(their.toDouble(), mine.toDouble()) << r << ' ' << i;
            }
        }
    }

    // The control passes what passed it before the export.
    const ToolRun checked = Tool({QStringLiteral("check"), file, QStringLiteral("--workdir"), first.Path(),
                                  QStringLiteral("--today"), QStringLiteral("2026-12-10")});
    EXPECT_EQ(checked.code, 0) << checked.out.toStdString() << checked.err.toStdString();
    EXPECT_EQ(checked.out.count(QStringLiteral("\"errors\": []")), 3) << checked.out.toStdString();
    SetFixedToday(QDate(2026, 12, 10)); // the check's --today gives the system's date back when it ends

    // Into a fresh database with the file's numbers kept, and out again: the same file.
    Folder second;
    second.Set(QStringLiteral("NotNullNUMB_P"), QStringLiteral("1"));
    second.Set(QStringLiteral("DelImportFile"), QStringLiteral("0"));
    const ToolRun imported = Tool({QStringLiteral("import"), file, QStringLiteral("--workdir"), second.Path()});
    ASSERT_EQ(imported.code, 0) << imported.out.toStdString() << imported.err.toStdString();
    const ToolRun again = Export(second, {QStringLiteral("--unsent")});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(QFileInfo(FileOf(again)).fileName(), QStringLiteral("25999010.011"));
    EXPECT_EQ(Bytes(FileOf(again)), Bytes(file));
    EXPECT_EQ(second.Get(QStringLiteral("NUMB_P")), "1"); // nothing needed a number
}

// A full disk that stops the counters: the export fails, "Mirta.ini" is as it was and no file is put in place.
TEST_F(ExportCommandTest, AFullDiskForTheCountersFailsTheExportAndKeepsTheSettings)
{
    Folder folder;
    Import(folder, {BaseRecord(), BaseRecord()});
    qint64 largest = 0;
    for (const QFileInfo& info : QDir(folder.Path()).entryInfoList(QDir::Files | QDir::Hidden))
        largest = std::max(largest, info.size());
    // Larger than anything else the export writes, so that the lowered limit stops the settings alone.
    const qint64 room = largest + 256 * 1024;
    QFile file(folder.File(QStringLiteral("Mirta.ini")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    for (qint64 size = file.size(); size < room + 64 * 1024; size = file.size())
        file.write("; notes of the officer, kept as they are\n");
    file.close();
    const QByteArray before = Bytes(folder.File(QStringLiteral("Mirta.ini")));

    ToolRun run{};
    {
        FileSizeLimit limit(room);
        ASSERT_TRUE(limit.Lowered());
        run = Export(folder, {QStringLiteral("--unsent")});
    }
    EXPECT_NE(run.code, 0) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Mirta.ini"))) << run.err.toStdString();
    EXPECT_TRUE(Bytes(folder.File(QStringLiteral("Mirta.ini"))) == before);
    EXPECT_EQ(QDir(folder.File(QStringLiteral("out"))).entryList(QDir::Files), QStringList());
    // Nothing was marked: the next export, with room, sends both under the first number.
    const ToolRun again = Export(folder, {QStringLiteral("--unsent")});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("\"records\": 2"))) << again.out.toStdString();
    EXPECT_EQ(folder.Get(QStringLiteral("NUMB_P")), "3");
}

// Where the register would ask, the command refuses with the question; what it cannot run on is exit 2.
// A new year killed once its archive was in place resets the numbering when it is finished: the export finishes it
// first, so that the year's messages are not sent again and the new ones keep the numbers they get.
TEST_F(ExportCommandTest, AnInterruptedNewYearIsFinishedBeforeTheExportNumbers)
{
    Folder folder;
    Import(folder, {BaseRecord(), BaseRecord()});
    folder.Set(QStringLiteral("NUMB_P"), QStringLiteral("40"));
    const QString archive = folder.File(QStringLiteral("2026.dbt"));
    {
        auto store = KeyedStore::Open(folder.File(QStringLiteral("mirta.db")));
        OwnTemporaryFile file(archive);
        ASSERT_TRUE(file.Create());
        const qint64 id = NewYearPending::Begin(*store, archive, file.Path());
        const MessageArchive::Written written = MessageArchive::WriteInto(*store, file);
        ASSERT_TRUE(NewYearPending::Written(*store, id, written.messages, written.lastId));
        ASSERT_TRUE(file.RenameOver());
        // Killed here: the archive in place, the table not yet emptied, the numbering not yet reset.
    }
    Import(folder, {BaseRecord()});

    const ToolRun exported = Export(folder, {QStringLiteral("--unsent")});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.err.contains(QStringLiteral("Завершен прерванный перенос"))) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.contains(QStringLiteral("\"records\": 1,"))) << exported.out.toStdString();
    EXPECT_EQ(folder.Get(QStringLiteral("NUMB_P")), "2");
    EXPECT_EQ(MessageArchive::Check(archive), 2);
    auto store = KeyedStore::Open(folder.File(QStringLiteral("mirta.db")));
    TableCursor messages(*store, kMessageTable);
    EXPECT_EQ(messages.RecordCount(), 1);
    EXPECT_FALSE(NewYearPending::Find(*store).has_value());
}

TEST_F(ExportCommandTest, RefusesWhereTheRegisterWouldAskAndNamesWhatIsMissing)
{
    Folder folder;
    Import(folder, {BaseRecord(), BaseRecord()});
    ToolRun run = Export(folder, {QStringLiteral("--ids"), QStringLiteral("2,1"), QStringLiteral("--number"),
                                  QStringLiteral("7"), QStringLiteral("--date"), QStringLiteral("2026-12-03")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(FileOf(run).endsWith(QStringLiteral("/25999003.071")));
    {
        auto dbf = DbfFile::Open({}, FileOf(run));
        EXPECT_EQ(dbf->AsString("NUMB_P"), "1"); // ID 2 came first
    }
    EXPECT_EQ(folder.Get(QStringLiteral("LastNum")), "7");

    // The same messages as the same file: the question of a file sent again, and nothing written.
    const QByteArray ini = Bytes(folder.File(QStringLiteral("Mirta.ini")));
    run = Export(folder,
                 {QStringLiteral("--ids"), QStringLiteral("1,2"), QStringLiteral("--number"), QStringLiteral("8")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("если файл еще ни разу не отправлялся в Финмониторинг")))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(Bytes(folder.File(QStringLiteral("Mirta.ini"))), ini);
    EXPECT_EQ(QDir(folder.File(QStringLiteral("out"))).count(), 3u); // ".", ".." and the first file

    run = Export(folder, {QStringLiteral("--unsent")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Перед выгрузкой выделите отправляемые сообщения")));

    run = Export(folder, {QStringLiteral("--ids"), QStringLiteral("5")});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("No message with ID 5")));

    Import(folder, {BaseRecord()});
    QFile::remove(folder.File(QStringLiteral("mirta.dbf")));
    run = Export(folder, {QStringLiteral("--unsent")});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Файл шаблона структуры выгружаемого файла mirta.dbf отсутствует в "
                                                "папке программы!")))
        << run.err.toStdString();

    folder.Set(QStringLiteral("FileName"), QString());
    run = Export(folder, {QStringLiteral("--unsent")});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Укажите в настройках директорию для выгрузки и БИК банка")));

    for (const QStringList& wrong :
         {QStringList{}, QStringList{"--unsent", "--ids", "1"}, QStringList{"--ids", "x"},
          QStringList{"--unsent", "--number", "100"}, QStringList{"--unsent", "--date", "10.12.2026"}}) {
        EXPECT_EQ(Export(folder, wrong).code, 2) << wrong.join(' ').toStdString();
    }
}

// The command's own signing: a stand-in signing program beside the program marks what it signs, the system's arj
// archives. --sign answers the requests for the key media; the exchange file stays plain.
TEST_F(ExportCommandTest, SignMakesTheSignedArchiveAndLeavesThePlainFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("arj")).isEmpty())
        GTEST_SKIP() << "arj is not installed";
    Folder folder;
    Import(folder, {BaseRecord()});
    const QString signer = folder.File(QStringLiteral("Tamvel.exe"));
    {
        QFile script(signer);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf 'SIGNED-%s\\n' \"$1\" >> \"$2\"\n");
    }
    QFile::setPermissions(signer, QFile::permissions(signer) | QFileDevice::ExeOwner);
    const QString programDir = ProgramDir();
    SetProgramDir(folder.Path());
    const auto restore = qScopeGuard([&] { SetProgramDir(programDir); });

    const ToolRun run = Export(folder, {QStringLiteral("--unsent"), QStringLiteral("--sign")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("успешно обработан"))) << run.err.toStdString();
    const QString file = FileOf(run);
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_FALSE(plain.readAll().contains("SIGNED"));
    QFile archive(folder.File(QStringLiteral("out/fz115.arj")));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    EXPECT_TRUE(archive.readAll().endsWith("SIGNED-s\n"));
}

// With --sign the command hands the written file to the signing it was given.
TEST_F(ExportCommandTest, SignHandsTheFileToTheSigning)
{
    Folder folder;
    Import(folder, {BaseRecord()});
    std::vector<SigningJob> jobs;
    ExportSigning signing;
    signing.sign = [&](const SigningJob& job) {
        jobs.push_back(job);
        return true;
    };
    signing.readSplitSignAndCrypt = [] { return false; };
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = ExportCommand(
        {QStringLiteral("--unsent"), QStringLiteral("--sign"), QStringLiteral("--workdir"), folder.Path()}, outStream,
        errStream, signing);
    outStream.flush();
    errStream.flush();
    ASSERT_EQ(code, 0) << err.toStdString();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].file, folder.File(QStringLiteral("out/25999010.011")));
    EXPECT_EQ(jobs[0].archive, folder.File(QStringLiteral("out/fz115.arj")));
    EXPECT_FALSE(jobs[0].splitSignAndCrypt);
}

} // namespace

namespace {
// A copy of a working folder (its files and an empty export folder), its export folder set to its own.
void CopyWorkingFolder(const Folder& from, const QString& to)
{
    const QDir source(from.Path());
    for (const QString& name : source.entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(source.filePath(name), QDir(to).filePath(name))) << name.toStdString();
    ASSERT_TRUE(QDir(to).mkpath(QStringLiteral("out")));
    IniFile ini(QDir(to).filePath(QStringLiteral("Mirta.ini")));
    ini.WriteString(QStringLiteral("Prop"), QStringLiteral("FileName"), QDir(to).filePath(QStringLiteral("out")));
    ini.Save();
}

// What an export must leave however it was cut and rerun: one exchange file and nothing hidden beside it, every
// message in it once under the number its mark carries, the marks naming it, the counter after the last number,
// and no pending record.
void ExpectOneFileWithItsMarks(const QString& folder, int messageCount)
{
    const QDir out(QDir(folder).filePath(QStringLiteral("out")));
    const QStringList files = out.entryList(QDir::Files | QDir::Hidden | QDir::System);
    ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
    ASSERT_FALSE(files[0].startsWith(u'.')) << files[0].toStdString();

    QList<qint64> inFile;
    {
        auto dbf = DbfFile::Open({}, out.filePath(files[0]));
        for (; !dbf->Eof(); dbf->Next())
            inFile.append(dbf->Value("NUMB_P").toLongLong());
    }
    auto store =
        KeyedStore::OpenReadOnly(QDir(folder).filePath(QStringLiteral("mirta.db")),
                                 {QString::fromLatin1(kMessageTable), QString::fromLatin1(kExportPendingTable)});
    TableCursor messages(*store, QString::fromLatin1(kMessageTable), true);
    QList<qint64> marked;
    for (messages.First(); !messages.Eof(); messages.Next()) {
        EXPECT_EQ(messages.Field(QStringLiteral("STATUS")).AsInteger(), 1);
        EXPECT_EQ(messages.Field(QStringLiteral("NAMEFILE")).AsString(), files[0]);
        marked.append(messages.Field(QStringLiteral("NUMB_P")).AsInteger());
    }
    EXPECT_EQ(marked.size(), messageCount);
    std::sort(inFile.begin(), inFile.end());
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(inFile, marked);
    ASSERT_FALSE(marked.isEmpty());
    EXPECT_EQ(marked.front(), 1);
    EXPECT_EQ(marked.back(), messageCount);
    EXPECT_EQ(IniFile(QDir(folder).filePath(QStringLiteral("Mirta.ini")))
                  .ReadInteger(QStringLiteral("Prop"), QStringLiteral("NUMB_P"), 0),
              marked.back() + 1);
    EXPECT_TRUE(TableCursor(*store, QString::fromLatin1(kExportPendingTable), true).IsEmpty());
}
} // namespace

// The command killed at its N-th call of a system call (strace's fault injection), for every N of the calls that
// sync and rename and a sample of those that write, then run again as it is: every cut converges to the same end.
TEST_F(ExportCommandTest, AKillAtAnySystemCallConvergesOnTheRerun)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/packages.sh installs it)";
    {
        QProcess probe;
        probe.start(strace, {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("/bin/true")});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            GTEST_SKIP() << "strace cannot trace here: " << probe.readAllStandardError().toStdString();
    }

    constexpr int kMessages = 200;
    Folder pristine;
    std::vector<Record> records;
    for (int i = 0; i < kMessages; ++i)
        records.push_back(BaseRecordWith({{"PRIM_1", QStringLiteral("Оплата по счету %1").arg(i)}}));
    Import(pristine, records);

    struct Target
    {
        const char* syscalls;
        bool sampled; // many calls: every N up to 4, then half as many more each time
    };
    const Target targets[] = {
        {"fsync", false},  {"fdatasync", false}, {"rename", false},  {"renameat2", false},
        {"unlink", false}, {"write", true},      {"pwrite64", true},
    };
    for (const Target& target : targets) {
        int kills = 0;
        const QString set = QString::fromLatin1(target.syscalls);
        for (int n = 1;; n = target.sampled && n >= 4 ? n + n / 2 : n + 1) {
            SCOPED_TRACE(QStringLiteral("%1 #%2").arg(set).arg(n).toStdString());
            ASSERT_LT(n, 100000) << "the run never completed";
            QTemporaryDir work;
            CopyWorkingFolder(pristine, work.path());
            QProcess killed;
            killed.start(strace,
                         {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                          QStringLiteral("/dev/null"), QStringLiteral("-e"), QStringLiteral("trace=") + set,
                          QStringLiteral("-e"), QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(set).arg(n),
                          QStringLiteral(MIRTA_TOOL), QStringLiteral("export"), QStringLiteral("--unsent"),
                          QStringLiteral("--workdir"), work.path()});
            ASSERT_TRUE(killed.waitForFinished(120000));
            const bool completed = killed.exitStatus() == QProcess::NormalExit && killed.exitCode() == 0;
            if (!completed) {
                ASSERT_TRUE(killed.exitStatus() == QProcess::CrashExit) << killed.readAllStandardError().toStdString();
                ++kills;
            }

            QProcess rerun;
            rerun.start(QStringLiteral(MIRTA_TOOL), {QStringLiteral("export"), QStringLiteral("--unsent"),
                                                     QStringLiteral("--workdir"), work.path()});
            ASSERT_TRUE(rerun.waitForFinished(120000));
            const QString err = QString::fromUtf8(rerun.readAllStandardError());
            EXPECT_TRUE(rerun.exitCode() == 0
                        || (rerun.exitCode() == 1 && err.contains(QStringLiteral("Перед выгрузкой выделите"))))
                << rerun.exitCode() << ' ' << err.toStdString();
            ExpectOneFileWithItsMarks(work.path(), kMessages);
            if (HasFailure() || completed)
                break;
        }
        RecordProperty(target.syscalls, kills);
        EXPECT_GT(kills, 0) << target.syscalls << ": no call was cut";
        if (HasFailure())
            break;
    }
}
