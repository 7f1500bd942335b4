/*
 * Produces one exchange file from the selected messages and marks those messages as exported. Run
 * first lets ExportRecovery finish any export a kill interrupted, then checks the settings and the
 * selection and reads the series' counters from "Mirta.ini". Along the way it asks the officer
 * about number clashes, a resend and an existing signing archive, and when unattended it refuses
 * with the question instead of asking. Its decisions go into a Plan, which WriteAndCommit carries
 * out. WriteAndCommit fills a locked temporary copy of the template and commits the marks together
 * with an ExportPending record, then saves the counters and renames the copy into place. A failure
 * after the commit is undone in reverse order, or left in a state that ExportRecovery completes
 * later.
 */
#include "exchange/ExportRun.h"

#include "common/Clock.h"
#include "common/Dates.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/Settings.h"
#include "exchange/ExportFiles.h"
#include "exchange/ExportMapping.h"
#include "exchange/ExportPending.h"
#include "exchange/ExportRecovery.h"
#include "exchange/ExportTemplates.h"
#include "exchange/dbf/DbfFile.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Section of "Mirta.ini" that holds the series' counters.
const QString kProp = QStringLiteral("Prop");
// VO value of a refusal message; every other value counts as an operation.
const QString kRefusalVo = QStringLiteral("0000");
// Field of a message's number, and the key of the operations series' next number.
const QString kNumber = QStringLiteral("NUMB_P");

// Strips trailing separators of either kind but keeps a lone one: "/out//" becomes "/out", while
// "/" stays "/".
QString WithoutTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

// Declared [[noreturn]] so that the checks calling it need no code after the failure.
[[noreturn]] void FileFailure(const QString& path, const QString& reason)
{
    ExportFiles::Failure(path, reason);
}

// A file's bytes as they were, to be put back whole.
class FileSnapshot
{
public:
    // A file that cannot be opened counts as absent. The bytes are read at construction, so the
    // snapshot must be taken before the file is changed.
    explicit FileSnapshot(const QString& path) : m_Path(path)
    {
        QFile file(path);
        m_Existed = file.open(QIODevice::ReadOnly);
        if (m_Existed)
            m_Bytes = file.readAll();
    }
    // false when the old bytes could not be put back whole; the file then stays as it was before the call.
    bool Restore() const
    {
        // For a file that did not exist, restoring means removing whatever was created since; this
        // returns true once no file stands at the path.
        if (!m_Existed)
            return !QFile::exists(m_Path) || QFile::remove(m_Path);
        try {
            // Only IniError is turned into false; any other exception passes on to the caller.
            IniFile::ReplaceWhole(m_Path, m_Bytes);
        } catch (const IniError&) {
            return false;
        }
        return true;
    }

private:
    QString m_Path;
    QByteArray m_Bytes;
    bool m_Existed = false;
};

// The exchange file's copy while it is written: a new file of the template's bytes under a hidden name of ours in
// the export folder, locked for as long as the run lives so that no recovery takes it for a killed run's. Removed
// at the end unless kept.
class TemporaryExchangeFile
{
public:
    TemporaryExchangeFile(const QByteArray& bytes, const QString& folder, const QString& name)
        : m_File(ExportFiles::TemporaryPattern(folder, name))
    {
        // Without this, the QTemporaryFile would delete the file when m_File is destroyed, even
        // after the file was renamed into place or handed to a pending record. Removal is decided
        // by m_Keep in the destructor instead.
        m_File.setAutoRemove(false);
        const QString target = QDir(folder).filePath(name);
        if (!m_File.open())
            FileFailure(target, m_File.errorString());
        // A recovery may have taken the new file for a leftover before the lock: then it is not ours any more.
        if (!ExportFiles::LockDescriptor(m_File.handle()) || !ExportFiles::SameFile(m_File.handle(), m_File.fileName()))
            FileFailure(target, QStringLiteral("временный файл занят другой программой"));
        // m_Path is set only after the file is locked and known to be ours, so the destructor
        // never removes a file that another process took over.
        m_Path = m_File.fileName();
        // A temporary file is the owner's alone; the exchange file is made as any other new file is.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_File.handle(), 0666 & ~mask);
        if (m_File.write(bytes) != bytes.size() || !m_File.flush()) {
            const QString reason = m_File.errorString();
            // The constructor throws here, so the destructor will not run; that is why the file is
            // removed by hand.
            QFile::remove(m_Path);
            FileFailure(target, reason);
        }
    }
    ~TemporaryExchangeFile()
    {
        if (!m_Keep && !m_Path.isEmpty())
            QFile::remove(m_Path);
    }
    TemporaryExchangeFile(const TemporaryExchangeFile&) = delete;
    TemporaryExchangeFile& operator=(const TemporaryExchangeFile&) = delete;

    const QString& Path() const { return m_Path; }
    // The file belongs to a committed pending record (or is in place): it outlives the run.
    void Keep(bool keep) { m_Keep = keep; }

private:
    QTemporaryFile m_File;
    QString m_Path;
    bool m_Keep = false;
};

// The counters of one series in "Mirta.ini".
struct CounterKeys
{
    QString lastNum;
    QString lastDate;
    QString next;
};

// Returns the same keys that ExportPending::SaveCounters writes, so the counters read here and
// those saved after the export match.
CounterKeys KeysOf(bool refusal)
{
    if (refusal)
        return {QStringLiteral("LastNumOtkaz"), QStringLiteral("LastDateOtkaz"), QStringLiteral("NUMB_POtkaz")};
    return {QStringLiteral("LastNum"), QStringLiteral("LastDate"), QStringLiteral("NUMB_P")};
}

QString ResendQuestion()
{
    return QStringLiteral("Если формируемый файл был ранее отправлен в Финмониторинг, но в ответ пришла отрицательная "
                          "квитанция с формулировкой, что файл не прошел структурный контроль или были проблемы при "
                          "расшифровке, то необходимо нажать \"Да\", если файл еще ни разу не отправлялся в "
                          "Финмониторинг, то нажимайте \"Нет\"");
}

QString ClashQuestion(int number)
{
    return QStringLiteral("Выгружаемой операции будет присвоен номер %1, который уже уже есть в списке выгруженных. "
                          "Все равно выгружать?")
        .arg(number);
}

QString TemplateText(const QString& name, const QString& fault)
{
    return QStringLiteral("Файл шаблона структуры выгружаемого файла ") + name + fault
           + QStringLiteral(" Переустановите программу и попробуйте снова. Все данные остануться нетронутыми.");
}
} // namespace

ExportSettings ExportSettingsOf(const Settings& settings)
{
    ExportSettings exportSettings;
    exportSettings.dirOut = settings.FileName;
    exportSettings.copyDir = settings.FileNameCopy;
    exportSettings.bik = settings.BIC;
    exportSettings.bikSS = settings.BIK_SS;
    exportSettings.filialInFile = settings.FilialInFile;
    exportSettings.signFile = settings.SignFile;
    return exportSettings;
}

// Name pattern: five BIK digits from index 4, the code, the two-digit day, a dot, the two-digit
// file number, then "1". For example, BIK "123456789" with code "0", day 7 and number 3 gives
// "56789007.031".
QString ExchangeFileName(const QString& bik, const QString& code, const QDate& date, int number)
{
    return QStringLiteral("%1%2%3.%4")
               .arg(bik.mid(4, 5), code)
               .arg(date.day(), 2, 10, QLatin1Char('0'))
               .arg(number, 2, 10, QLatin1Char('0'))
           + u'1';
}

QString ExportFileName(const QString& dirOut, const QString& bik, const QString& code, const QDate& date, int number)
{
    return WithoutTrailingSeparator(dirOut) + u'/' + ExchangeFileName(bik, code, date, number);
}

// What the steps before the writing decided.
struct ExportRun::Plan
{
    bool refusal = false;
    ExportParameters parameters;
    QString file;     // full path
    QString name;     // without the folder
    QString copyPath; // empty: no copy
    QString archive;
    bool signing = false;
    bool replaceArchive = false;
    bool splitSignAndCrypt = true;
    QByteArray templateBytes;
    int nextNumber = 1;
};

// The store is the messages cursor's own. The cursor is held by reference and repositioned by the
// run, so it must outlive the run, and its position is not kept.
ExportRun::ExportRun(TableCursor& messages) : m_Store(messages.Store()), m_Messages(messages) {}

ExportRun::~ExportRun() = default;

// Replays the numbering WriteAndCommit will do. Each unnumbered selected message takes the next
// candidate, starting at next, while numbered messages and missing bookmarks use up no number. A
// candidate clashes when a message of the same series, judged by VO "0000" or not, already bears
// it, and the first such number is returned. For example, with next 10 and a selection of one
// numbered and two unnumbered messages, the candidates 10 and 11 are checked.
std::optional<int> ExportRun::FindNumberClash(const QList<qint64>& selected, int next, bool refusal)
{
    TableCursor byNumber(m_Store, m_Messages.TableName(), true);
    byNumber.SetIndexFieldNames(kNumber);
    int candidate = next;
    for (const qint64 id : selected) {
        if (!m_Messages.GotoBookmark(id) || m_Messages.Field(kNumber).AsInteger() != 0)
            continue;
        // FindKey positions on the first message with the number, and the loop then walks its
        // duplicates.
        if (byNumber.FindKey({candidate})) {
            for (; !byNumber.Eof() && byNumber.Field(kNumber).AsInteger() == candidate; byNumber.Next()) {
                if ((byNumber.Field(QStringLiteral("VO")).AsString() == kRefusalVo) == refusal)
                    return candidate;
            }
        }
        ++candidate;
    }
    return std::nullopt;
}

// Returns true when there is no clash or the officer agrees to go on anyway.
bool ExportRun::CheckNumberClash(const QList<qint64>& selected, int next, bool refusal)
{
    const std::optional<int> clash = FindNumberClash(selected, next, refusal);
    return !clash || Ui().AskYes(QStringLiteral("Повтор номера"), ClashQuestion(*clash));
}

ExportRun::Result ExportRun::Run(const QList<qint64>& selected, const ExportSettings& settings)
{
    Result result;
    result.selected = selected.size();
    // Every exit records its outcome in the shared result and returns a copy of it.
    auto stop = [&](Outcome outcome) {
        result.outcome = outcome;
        return result;
    };
    // Used for unattended runs: the question that would have been asked goes back to the caller in
    // the result.
    auto refuse = [&](const QString& question) {
        result.question = question;
        return stop(Outcome::Refused);
    };

    // An export a kill interrupted is finished first: its counters come before this one's.
    ExportRecovery::Run(m_Store, settings.dirOut);

    // This check comes after the recovery, so even an empty selection still finishes a killed
    // export.
    if (selected.isEmpty()) {
        Ui().Info(QStringLiteral("Нечего выгружать"),
                  QStringLiteral("Перед выгрузкой выделите отправляемые сообщения"));
        return stop(Outcome::NothingSelected);
    }
    if (settings.dirOut.trimmed().isEmpty() || settings.bik.trimmed().isEmpty()) {
        Ui().Info(QString(), QStringLiteral("Укажите в настройках директорию для выгрузки и БИК банка"));
        return stop(Outcome::NoSettings);
    }
    if (!unattended
        && !Ui().AskYes(QStringLiteral("Выгрузка"), QStringLiteral("Выгрузить %1 операций?").arg(selected.size())))
        return stop(Outcome::Declined);
    if (archiveMode) {
        Ui().Info(QStringLiteral("Выгрузка"),
                  QStringLiteral("При выгрузке из архива номера автоматически не присваиваются. Выгрузка из архива "
                                 "используется только для экспорта в другую программу."));
    }

    // The selection's kinds, the terrorism sign, and the file of the last message.
    qsizetype refusals = 0;
    // TERROR is compared as text, so any value sorting at or after "1", such as "1" or "2", sets
    // the sign, while "0" or an empty value does not.
    bool terror = false;
    bool allNumbered = true;
    qint64 lastNumFile = 0;
    QDate lastDateP;
    for (const qint64 id : selected) {
        if (!m_Messages.GotoBookmark(id))
            continue;
        if (m_Messages.Field(QStringLiteral("VO")).AsString() == kRefusalVo)
            ++refusals;
        terror = terror || m_Messages.Field(QStringLiteral("TERROR")).AsString().compare(QLatin1String("1")) >= 0;
        allNumbered = allNumbered && m_Messages.Field(kNumber).AsInteger() != 0;
        // NUMFILE and DATE_P are overwritten on each pass, so the last selected message found
        // decides the resend check below.
        lastNumFile = m_Messages.Field(QStringLiteral("NUMFILE")).AsInteger();
        lastDateP = m_Messages.Field(QStringLiteral("DATE_P")).AsDate();
    }
    Plan plan;
    // Only a selection made entirely of refusals makes a refusal file, and a selection with no
    // refusal makes an operations file. A selection with some refusals is rejected just below.
    plan.refusal = refusals == selected.size();
    if (refusals != 0 && !plan.refusal) {
        Ui().Error(QStringLiteral("Невозможно создать файл"),
                   QStringLiteral("Отправляемые сообщения имеют разные форматы. Невозможно отправить в одном файле "
                                  "сообщение об операции и сообщение об отказе! Выделите заново."));
        return stop(Outcome::MixedFormats);
    }

    // The series' counters; a new day starts the files from 1.
    const CounterKeys keys = KeysOf(plan.refusal);
    {
        const IniFile ini(WorkingFile(QStringLiteral("Mirta.ini")));
        const int lastNum = ini.ReadInteger(kProp, keys.lastNum, 0);
        const QString lastDate = ini.ReadString(kProp, keys.lastDate, ShortDateText(EmptyDate()));
        plan.nextNumber = ini.ReadInteger(kProp, keys.next, 1);
        // File number of the day: if the stored date is today it is LastNum + 1, otherwise 1. For
        // example, LastNum 4 saved today gives 5, and saved yesterday gives 1. An absent date
        // reads as the empty date's text, so the count starts at 1.
        plan.parameters = ExportParameters{Today(), lastDate != ShortDateText(Today()) ? 1 : lastNum + 1};
    }

    // Only unnumbered messages outside archive mode receive new numbers, so a clash is possible
    // only then.
    if (!archiveMode && !allNumbered) {
        if (!unattended && !CheckNumberClash(selected, plan.nextNumber, plan.refusal))
            return stop(Outcome::Declined);
        if (unattended) {
            if (const std::optional<int> clash = FindNumberClash(selected, plan.nextNumber, plan.refusal))
                return refuse(ClashQuestion(*clash));
        }
    }

    // The hook may change the date and the number, and an empty answer means the officer
    // cancelled.
    if (askParameters) {
        const std::optional<ExportParameters> chosen = askParameters(plan.parameters);
        if (!chosen)
            return stop(Outcome::Declined);
        plan.parameters = *chosen;
    }

    // The same messages as one file sent before: a file sent again after the regulator refused it.
    QString code = terror ? QStringLiteral("5") : QStringLiteral("0");
    // A message never put into a file has NUMFILE 0, which skips the resend check.
    if (lastNumFile != 0) {
        TableCursor byFile(m_Store, m_Messages.TableName(), true);
        byFile.SetIndexFieldNames(QStringLiteral("DATE_P;NUMFILE;NUMB_P"));
        // Selects the messages of that earlier file, meaning the same day and file number. Only
        // the count is compared: when it equals the selection's size, the selection is taken to be
        // that file sent again.
        byFile.SetRange({lastDateP, lastNumFile}, {lastDateP, lastNumFile});
        if (byFile.RecordCount() == selected.size()) {
            if (unattended)
                return refuse(ResendQuestion());
            if (Ui().Message(QStringLiteral("Повторная передача"), ResendQuestion(), MsgIcon::Question, BtnYes | BtnNo)
                == Answer::Yes)
                code = QStringLiteral("1");
        }
    }
    // File code: "0" for operations, "5" for terrorism and "1" for a resend. A refusal file turns
    // "0" into "a" and either other code into "b".
    if (plan.refusal)
        code = code == QLatin1String("0") ? QStringLiteral("a") : QStringLiteral("b");

    // The branch's BIK names the file when the settings ask for the branch in the file.
    const QString bik = settings.filialInFile ? settings.bikSS : settings.bik;
    const QString pathAsNamed =
        ExportFileName(settings.dirOut.trimmed(), bik.trimmed(), code, plan.parameters.date, plan.parameters.number);
    // The path is made absolute so that it matches the paths ExportRecovery derives with
    // QFileInfo.
    plan.file = QFileInfo(pathAsNamed).absoluteFilePath();
    plan.name = QFileInfo(plan.file).fileName();
    if (!settings.copyDir.trimmed().isEmpty())
        plan.copyPath = WithoutTrailingSeparator(settings.copyDir.trimmed()) + u'/' + plan.name;
    // The signing's archive sits in the same folder as the exchange file.
    plan.archive = QFileInfo(plan.file).absolutePath() + QStringLiteral("/fz115.arj");

    // The archive of the signing: it is replaced only once the new file is in place (see WriteAndCommit).
    plan.signing = settings.signFile && !archiveMode && static_cast<bool>(sign);
    if (plan.signing) {
        if (QFileInfo::exists(plan.archive)) {
            const QString question =
                QStringLiteral("Файл ") + plan.archive + QStringLiteral(" уже существует! Перезаписать файл?");
            if (unattended)
                return refuse(question);
            if (!Ui().AskYesDefaultNo(QString(), question))
                return stop(Outcome::Declined);
            // The old archive is not removed here: it goes into the pending record and is removed
            // only once the new file stands.
            plan.replaceArchive = true;
        }
        // Without a reader, signing and encryption stay split.
        plan.splitSignAndCrypt = readSplitSignAndCrypt ? readSplitSignAndCrypt() : true;
    }

    // This check warns the officer early; the rename later still never overwrites a file that
    // appears in the meantime.
    if (QFileInfo::exists(plan.file)) {
        Ui().Message(QString(),
                     QStringLiteral("Файл с таким именем уже существует! Уберите его оттуда и повторите выгрузку. "
                                    "Файл: %1")
                         .arg(pathAsNamed),
                     MsgIcon::None, BtnOk);
        result.file = plan.file;
        return stop(Outcome::FileExists);
    }

    const QString templateName = ExportTemplates::FileName(plan.refusal);
    const QFileInfo templateInfo(WorkingFile(templateName));
    if (!templateInfo.isFile()) {
        Ui().Error(QString(), TemplateText(templateName, QStringLiteral(" отсутствует в папке программы!")));
        return stop(Outcome::NoTemplate);
    }
    // The template's size must match the expected size exactly.
    if (templateInfo.size() != ExportTemplates::ExpectedSize(plan.refusal)) {
        Ui().Error(QString(), TemplateText(templateName, QStringLiteral(" не соответствует дистрибутивному размеру!")));
        return stop(Outcome::NoTemplate);
    }
    {
        QFile file(templateInfo.filePath());
        if (!file.open(QIODevice::ReadOnly))
            throw DbfError(
                DbfFault::Io,
                QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(file.fileName(), file.errorString()), {});
        // The template's bytes become the start of the exchange file.
        plan.templateBytes = file.readAll();
    }

    // This call throws on failure, in which case nothing below it runs.
    WriteAndCommit(selected, plan, result);

    // The file and the marks stand; what follows tells the officer and hands the file on.
    if (result.records != selected.size()) {
        // Fewer records than selected messages result when a message's participant block is
        // missing or its bookmark no longer exists.
        Ui().Error(QStringLiteral("Проблемы выгрузки"),
                   QStringLiteral("Реально выгружено %1 операций, что не соответствует количеству выделенных операций "
                                  "(выделено %2 операций)! Проверьте перед отправкой сформированный файл!")
                       .arg(result.records)
                       .arg(selected.size()));
    }
    // Copying is best effort. The old copy is removed first because QFile::copy does not
    // overwrite, and a failed copy only raises a warning.
    if (!archiveMode && !plan.copyPath.isEmpty()) {
        QFile::remove(plan.copyPath);
        if (!QFile::copy(plan.file, plan.copyPath)) {
            Ui().Warning(QStringLiteral("Ошибка копирования"),
                         QStringLiteral("Не удалось скопировать файл %1 в %2.").arg(plan.file, plan.copyPath));
        }
    }
    Ui().Info(QStringLiteral("Выгружено"),
              QStringLiteral("Выгружено %1 записей.\nФайл находится по адресу: %2").arg(result.records).arg(plan.file));
    // Signing runs last, after the file and the marks stand. Its failure is reported in the result
    // and is not thrown.
    if (plan.signing)
        result.signingFailed =
            !sign(SigningJob{ProgramDir(), plan.file, plan.archive, plan.splitSignAndCrypt, bringToFront});
    return stop(Outcome::Done);
}

void ExportRun::WriteAndCommit(const QList<qint64>& selected, const Plan& plan, Result& result)
{
    const QString folder = QFileInfo(plan.file).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        throw DbfError(DbfFault::Missing, QStringLiteral("Папка для выгрузки \"%1\" не найдена.").arg(folder), {});
    }
    // Made before the transaction starts, so that if anything throws before the commit, its
    // destructor removes the copy.
    TemporaryExchangeFile temporary(plan.templateBytes, folder, plan.name);

    // Only the first kParticipantCount slots are filled, and the rest stay null.
    std::array<std::unique_ptr<TableCursor>, 5> participantCursors;
    std::array<TableCursor*, 5> participants{};
    for (int n = 0; n < kParticipantCount; ++n) {
        participantCursors[static_cast<size_t>(n)] = std::make_unique<TableCursor>(m_Store, ParticipantTable(n), true);
        participants[static_cast<size_t>(n)] = participantCursors[static_cast<size_t>(n)].get();
    }
    // A refusal message needs only participant 0's block, while an operation needs every
    // participant's block.
    const int needed = plan.refusal ? 1 : kParticipantCount;

    // The marks as they were, to be put back when a step after the commit fails.
    struct Marks
    {
        qint64 id;
        QVariant number, status, numFile, nameFile;
    };
    std::vector<Marks> before;
    const QStringList markFields = {kNumber, QStringLiteral("STATUS"), QStringLiteral("NUMFILE"),
                                    QStringLiteral("NAMEFILE")};

    // The marks and the pending record go into this one transaction and become visible together at
    // Commit.
    KeyedStore::Transaction transaction(m_Store);
    int nextNumber = plan.nextNumber;
    {
        auto file = DbfFile::Open({}, temporary.Path(), false);
        const ExportMapping mapping(*file, plan.refusal, m_Messages, participants);
        for (const qint64 id : selected) {
            if (!m_Messages.GotoBookmark(id))
                continue;
            bool missing = false;
            for (int n = 0; n < needed; ++n) {
                // Each participant's block is linked from its own field: IDU0, IDU1 and so on.
                const qint64 link = m_Messages.Field(QStringLiteral("IDU%1").arg(n)).AsInteger();
                if (!participants[static_cast<size_t>(n)]->GotoBookmark(link)) {
                    Ui().Error(QStringLiteral("Ошибка"),
                               QStringLiteral("Не могу найти блок У%1 в базе u%1.dbt :(").arg(n));
                    missing = true;
                }
            }
            // The number is the message's from now on, written or not.
            qint64 number = m_Messages.Field(kNumber).AsInteger();
            // Numbering example: next is 10 and three unnumbered messages are selected, the second
            // missing a block. They get 10, 11 and 12, only the first and third are written,
            // pending.next becomes 13 and records is 2.
            const bool numbering = !archiveMode && number == 0;
            if (numbering)
                number = nextNumber++;
            if (!missing) {
                file->Append();
                mapping.Write(number);
                file->Post();
            }
            // An already numbered message with a missing block is left untouched. A message
            // numbered in this run keeps its new number even though it was not written.
            if (!numbering && missing)
                continue;
            // Captured before Edit, so that the catch block below can put all four mark fields
            // back.
            before.push_back(
                Marks{id, m_Messages.Field(markFields[0]).AsVariant(), m_Messages.Field(markFields[1]).AsVariant(),
                      m_Messages.Field(markFields[2]).AsVariant(), m_Messages.Field(markFields[3]).AsVariant()});
            m_Messages.Edit();
            if (numbering)
                m_Messages.Field(kNumber).SetAsInteger(number);
            if (!missing) {
                // Only a status of 0 is raised to 1; any higher status is kept.
                if (m_Messages.Field(QStringLiteral("STATUS")).AsInteger() == 0)
                    m_Messages.Field(QStringLiteral("STATUS")).SetAsInteger(1);
                m_Messages.Field(QStringLiteral("NUMFILE")).SetAsInteger(plan.parameters.number);
                m_Messages.Field(QStringLiteral("NAMEFILE")).SetAsString(plan.name);
            }
            m_Messages.Post();
        }
        // The file is closed before it is reopened to count its records.
        file->Close();
    }
    // What the file holds, as a reader sees it.
    result.records = DbfFile::Open({}, temporary.Path())->RecordCount();
    // The copy's bytes reach the disk before the record naming it commits, so a recovery after a
    // crash renames a complete file.
    ExportFiles::SyncToDisk(temporary.Path());
    if (onCommitStep)
        onCommitStep(CommitStep::FileWritten);

    // The marks and what is left to do commit together. From the commit on, a kill is finished by ExportRecovery
    // (the next export or the program's start); a failure here is undone step by step in reverse.
    ExportPending pending;
    pending.file = plan.file;
    pending.temporary = temporary.Path();
    // Archive exports assign no numbers and leave the counters alone.
    pending.counters = !archiveMode;
    pending.refusal = plan.refusal;
    pending.lastNum = plan.parameters.number;
    pending.lastDate = ShortDateText(Today());
    // The number after the last one used in this run, which the catch block's undo does not take
    // back in memory.
    pending.next = nextNumber;
    if (plan.replaceArchive)
        pending.archive = plan.archive;
    // Added inside the transaction that is still open, so the record exists exactly when the marks
    // do.
    pending.id = ExportPending::Add(m_Store, pending);
    transaction.Commit();
    // From here on the copy belongs to the committed record, and the destructor must not remove
    // it.
    temporary.Keep(true);

    const QString settingsPath = WorkingFile(QStringLiteral("Mirta.ini"));
    // Taken before SaveCounters changes the file, so that the catch block can put the old bytes
    // back.
    const FileSnapshot settingsBefore(settingsPath);
    bool settingsWritten = false;
    bool renamed = false;
    try {
        if (onCommitStep)
            onCommitStep(CommitStep::MarksCommitted);
        pending.SaveCounters();
        // SaveCounters writes nothing when counters is false, so there is nothing to restore in
        // that case.
        settingsWritten = pending.counters;
        if (onCommitStep)
            onCommitStep(CommitStep::SettingsSaved);
        // Never over a file that came meanwhile.
        if (const int error = ExportFiles::RenameNoReplace(temporary.Path(), plan.file); error != 0) {
            // errno carries the returned error so that SystemReason can describe it.
            errno = error;
            FileFailure(plan.file, ExportFiles::SystemReason());
        }
        renamed = true;
        // Makes the rename durable before the record is dropped.
        ExportFiles::SyncFolder(folder);
        if (onCommitStep)
            onCommitStep(CommitStep::FileRenamed);
    } catch (...) {
        // Each step back leaves a state the recovery finishes, should the next one fail too.
        if (renamed && ExportFiles::RenameNoReplace(plan.file, temporary.Path()) != 0)
            throw;
        // When the file cannot be renamed back (just above) or the settings cannot be restored,
        // the error is rethrown with the record still committed. The marks then stay, and
        // ExportRecovery later renames the file and saves the counters again.
        if (settingsWritten && !settingsBefore.Restore())
            throw;
        // Restoring the marks and dropping the record commit together, and only after that is the
        // copy left for the destructor to remove.
        try {
            KeyedStore::Transaction undo(m_Store);
            for (const Marks& marks : before) {
                if (!m_Messages.GotoBookmark(marks.id))
                    continue;
                m_Messages.Edit();
                m_Messages.Field(markFields[0]).SetAsVariant(marks.number);
                m_Messages.Field(markFields[1]).SetAsVariant(marks.status);
                m_Messages.Field(markFields[2]).SetAsVariant(marks.numFile);
                m_Messages.Field(markFields[3]).SetAsVariant(marks.nameFile);
                m_Messages.Post();
            }
            ExportPending::Drop(m_Store, pending.id);
            undo.Commit();
            temporary.Keep(false);
        } catch (...) {
        }
        // The original error reaches the caller in every case. A failed undo is swallowed and
        // leaves the committed record, with its kept copy, for the recovery to finish.
        throw;
    }
    // The file stands: the old archive of the signing goes, then the record that the recovery would finish.
    if (!pending.archive.isEmpty())
        QFile::remove(pending.archive);
    // Dropped last. A kill before this point leaves the record in place; the recovery then finds
    // the copy gone and the file present, saves the same counters again and drops the record.
    ExportPending::Drop(m_Store, pending.id);
    // The result names the file only once the export has succeeded.
    result.file = plan.file;
}
