/*
 * Tests ArchiveFiles' year-end archiving against a real KeyedStore in a temporary working folder,
 * with ScriptedDialogs answering each message box and file dialog in the order the code asks for
 * them. The fixture writes Mirta.ini with three numbering counters, opens mirta.db and a cursor
 * over the message table ordered by DATA then ID, and AddMessages fills that table in one
 * transaction. Each test then checks what the dialogs showed, how many messages
 * MessageArchive::Check counts in the archive file, the working table's count and the ini
 * counters. The cases cover a finished new year, declined and failed copies, opening and closing
 * an archive, refused files, replacement, and resuming an interrupted run.
 */
#include "app/ArchiveFiles.h"
#include "FileSizeLimit.h"
#include "ReadOnlyFolder.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"
#include "common/IniFile.h"
#include "common/OwnTemporaryFile.h"
#include "store/KeyedStore.h"
#include "store/MessageArchive.h"
#include "store/MessageTables.h"
#include "store/NewYearPending.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kAskNewYear = QStringLiteral("Начинать новый год и соответственно новую нумерацию в новой базе?");
const QString kMoved = QStringLiteral("Для открытия архивного файла воспользуйтесь пунктом меню");
const QString kNotCopied = QStringLiteral("Не могу скопировать базу.");
const QString kNotEmptied = QStringLiteral("Не удалось почистить текущую базу");
const QString kCannotOpen = QStringLiteral("Не удается открыть архивную базу. Перезагрузите компьютер");

class ArchiveFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Three distinct starting values let a test tell a restart (NUMB_P becoming 1) from
        // counters that must stay as they were (9 and 4).
        work.Write("Mirta.ini", "[Prop]\nNUMB_P=58\nNUMB_POtkaz=9\nLastNum=4\n");
        store = KeyedStore::Open(work.File("mirta.db"));
        messages = std::make_unique<TableCursor>(*store, kMessageTable);
        // ProposedName reads the first and last rows of whichever order is in force, so this order
        // is what the name tests start from.
        messages->SetIndexFieldNames("DATA;ID");
    }

    // Row i gets DATA 2 Jan 2026 plus i mod 360 days and DATE_P 30 Dec 2026 minus the same, so the
    // two dates run in opposite directions: three rows give DATA 02.01, 03.01, 04.01 and DATE_P
    // 30.12, 29.12, 28.12, with NUMB_P 1 to 3.
    void AddMessages(int count)
    {
        KeyedStore::Transaction transaction(*store);
        for (int i = 0; i < count; ++i) {
            messages->Append();
            messages->Field("DATA").SetAsDate(QDate(2026, 1, 2).addDays(i % 360));
            messages->Field("DATE_P").SetAsDate(QDate(2026, 12, 30).addDays(-(i % 360)));
            messages->Field("NUMB_P").SetAsInteger(i + 1);
            messages->Field("VO").SetAsString(QStringLiteral("1001"));
            messages->Field("PRIM_1").SetAsString(QStringLiteral("Основание сообщения %1").arg(i + 1));
            messages->Post();
        }
        transaction.Commit();
    }

    int Ini(const QString& key) const { return IniFile(work.File("Mirta.ini")).ReadInteger("Prop", key, -1); }
    qint64 WorkingCount() const { return TableCursor(*store, kMessageTable, true).RecordCount(); }
    // Hidden is included so that a leftover temporary file would also show up in the comparisons.
    QStringList Files(const QString& folder) const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
    std::unique_ptr<TableCursor> messages;
};

TEST_F(ArchiveFilesTest, NewYearArchivesEveryMessageEmptiesTheTableAndRestartsTheNumbering)
{
    AddMessages(3);
    QDir(work.Path()).mkdir("arh");
    ScriptedDialogs dialogs;
    // The save name is typed without an extension, and the last box confirms the move.
    dialogs.ExpectMessage(kAskNewYear, Answer::Yes).ExpectSaveFile(work.File("arh/2026")).ExpectMessage(kMoved);
    EXPECT_TRUE(ArchiveFiles::NewYear(*messages));
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(dialogs.Boxes().front().caption, "Happy New Year!");
    EXPECT_EQ(dialogs.Boxes().back().caption, "Перенесено.");
    ASSERT_EQ(dialogs.FileRequests().size(), 1U);
    // The proposed path ends with the DATA of the first and last rows in ddMMyy form: 2 and 4
    // January 2026 give 020126_040126.
    EXPECT_TRUE(dialogs.FileRequests()[0].folder.endsWith("/020126_040126.dbt"))
        << dialogs.FileRequests()[0].folder.toStdString();

    // A name typed without an extension gets "dbt"; nothing else is left in the folder.
    EXPECT_EQ(Files(work.File("arh")), QStringList{"2026.dbt"});
    const QString archive = work.File("arh/2026.dbt");
    EXPECT_EQ(MessageArchive::Check(archive), 3);
    // The message table alone: the participants stay in the working database.
    EXPECT_THROW(KeyedStore::OpenReadOnly(archive, {ParticipantTable(0)}), StoreError);
    auto archived = KeyedStore::OpenReadOnly(archive, {QString::fromLatin1(kMessageTable)});
    TableCursor read(*archived, kMessageTable, true);
    read.SetIndexFieldNames("NUMB_P");
    // By NUMB_P the last row is message 3, whose DATA is 2 January plus 2 days.
    read.Last();
    EXPECT_EQ(read.Field("PRIM_1").AsString(), "Основание сообщения 3");
    EXPECT_EQ(read.Field("DATA").AsDate(), QDate(2026, 1, 4));

    EXPECT_EQ(WorkingCount(), 0);
    // Only NUMB_P restarts, at 1; the other two counters keep 9 and 4.
    EXPECT_EQ(Ini("NUMB_P"), 1);
    EXPECT_EQ(Ini("NUMB_POtkaz"), 9);
    EXPECT_EQ(Ini("LastNum"), 4);
}

TEST_F(ArchiveFilesTest, ProposedNameFollowsTheCurrentOrderAndReadsTheZeroDateOnAnEmptyTable)
{
    // With no rows, both ends read the zero date, which formats as 301299.
    EXPECT_EQ(ArchiveFiles::ProposedName(*messages), "301299_301299");
    AddMessages(3);
    // DATA runs forward, DATE_P backward: the name is the DATA of the first and last row of the order in force.
    EXPECT_EQ(ArchiveFiles::ProposedName(*messages), "020126_040126");
    messages->SetIndexFieldNames("DATE_P;ID");
    // Ascending DATE_P puts the last-added row first (DATE_P 28.12, DATA 04.01) and the
    // first-added row last (DATA 02.01), so the name reverses.
    EXPECT_EQ(ArchiveFiles::ProposedName(*messages), "040126_020126");
}

TEST_F(ArchiveFilesTest, DeclinedOrCancelledNewYearChangesNothing)
{
    AddMessages(2);
    ScriptedDialogs dialogs;
    // The first call is answered No; the second is answered Yes, but its save dialog is cancelled
    // with an empty name. Both return false and change nothing.
    dialogs.ExpectMessage(kAskNewYear, Answer::No);
    dialogs.ExpectMessage(kAskNewYear, Answer::Yes).ExpectSaveFile({});
    EXPECT_FALSE(ArchiveFiles::NewYear(*messages));
    EXPECT_FALSE(ArchiveFiles::NewYear(*messages));
    EXPECT_EQ(WorkingCount(), 2);
    EXPECT_EQ(Ini("NUMB_P"), 58);
    // The question empties the register on "Да": "Нет" is what a stray Enter answers.
    EXPECT_TRUE(dialogs.Boxes()[0].buttons & BtnDefaultNo);
}

TEST_F(ArchiveFilesTest, AFailedEmptyingIsReportedAndTheNumberingStillRestarts)
{
    AddMessages(2);
    // The trigger aborts every DELETE on the message table, so emptying fails only after the
    // archive has been written.
    store->Exec("CREATE TRIGGER keep BEFORE DELETE ON mirta_dbt BEGIN SELECT RAISE(ABORT, 'захвачена'); END");
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(kAskNewYear, Answer::Yes)
        .ExpectSaveFile(work.File("2026.dbt"))
        .ExpectMessage(kNotEmptied)
        .ExpectMessage(kMoved);
    EXPECT_TRUE(ArchiveFiles::NewYear(*messages));
    // The second box is the warning about the emptying; the archive still received both messages.
    EXPECT_EQ(dialogs.Boxes()[1].caption, "Не удалось очистить текущую базу");
    EXPECT_EQ(dialogs.Boxes()[1].icon, MsgIcon::Warning);
    EXPECT_EQ(MessageArchive::Check(work.File("2026.dbt")), 2);
    EXPECT_EQ(WorkingCount(), 2); // all of them: the emptying is one transaction
    EXPECT_EQ(Ini("NUMB_P"), 1);
}

TEST_F(ArchiveFilesTest, AnArchiveThatCannotBeWrittenLeavesTableNumberingAndTargetAsTheyWere)
{
    // Enough messages that the archive outgrows the lowered file size.
    AddMessages(600);
    QDir(work.Path()).mkdir("arh");
    work.Write("arh/old.dbt", "the archive of last year");
    // Each case gives a target path and an arrange function whose returned holder keeps a
    // condition, such as a read-only folder or a file size limit, in force for as long as it is
    // held.
    struct Case
    {
        const char* what;
        QString target;
        std::function<std::shared_ptr<void>()> arrange;
    };
    const std::vector<Case> cases = {
        {"missing folder", work.File("gone/2026.dbt"), [] { return std::shared_ptr<void>(); }},
        {"the working database itself", work.File("mirta.db"), [] { return std::shared_ptr<void>(); }},
        {"read-only folder", work.File("arh/2026.dbt"),
         [this] { return std::static_pointer_cast<void>(std::make_shared<ReadOnlyFolder>(work.File("arh"))); }},
        {"disk full", work.File("arh/2026.dbt"),
         [] { return std::static_pointer_cast<void>(std::make_shared<FileSizeLimit>(64 * 1024)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage(kAskNewYear, Answer::Yes).ExpectSaveFile(c.target);
        // The working database is a file that is there: even a Yes to replacing it does not let it be written.
        if (QFileInfo::exists(c.target))
            dialogs.ExpectMessage(QStringLiteral("уже есть. Заменить"), Answer::Yes);
        dialogs.ExpectMessage(kNotCopied);
        {
            // The holder dies at the end of this block, so the limit or read-only folder is lifted
            // before the checks below read files.
            const std::shared_ptr<void> held = c.arrange();
            // GTEST_SKIP returns from the whole test body, so it also skips the remaining cases
            // and the final size check.
            if (QString::fromLatin1(c.what) == "read-only folder"
                && !std::static_pointer_cast<ReadOnlyFolder>(held)->Usable())
                GTEST_SKIP() << "the folder cannot be made read-only here";
            EXPECT_FALSE(ArchiveFiles::NewYear(*messages));
        }
        EXPECT_TRUE(dialogs.Done());
        EXPECT_EQ(dialogs.Boxes().back().caption, "Ошибка копирования");
        EXPECT_EQ(WorkingCount(), 600);
        EXPECT_EQ(Ini("NUMB_P"), 58);
        // Every failure leaves the folder holding only the earlier archive, with its content
        // unchanged: no partial archive and no temporary file.
        EXPECT_EQ(Files(work.File("arh")), QStringList{"old.dbt"});
        EXPECT_EQ(work.Read("arh/old.dbt"), "the archive of last year");
    }
    // The lowered limit stopped a real write: the whole archive is bigger.
    ArchiveFiles::MoveYear(*store, work.File("arh/whole.dbt"));
    EXPECT_GT(QFileInfo(work.File("arh/whole.dbt")).size(), 64 * 1024);
}

TEST_F(ArchiveFilesTest, AChangeToAnOpenArchiveReachesTheArchiveFileWhenItIsClosed)
{
    AddMessages(2);
    const QString archive = work.File("2025.dbt");
    // Two messages go to 2025.dbt and the working table is emptied; the third message stays in the
    // working table.
    ArchiveFiles::MoveYear(*store, archive);
    AddMessages(1); // the new year's first message

    ScriptedDialogs dialogs;
    dialogs.ExpectOpenFiles({archive});
    // Opening copies the chosen archive to mirtaarh.dbt in the working folder and attaches that
    // copy, not the archive file itself.
    ASSERT_EQ(ArchiveFiles::OpenArchive(*store), archive);
    EXPECT_TRUE(QFile::exists(work.File("mirtaarh.dbt")));
    {
        TableCursor opened(*store, MessageArchive::MessageTable());
        EXPECT_EQ(opened.RecordCount(), 2);
        opened.Edit();
        opened.Field("STATUS").SetAsInteger(1);
        opened.Post();
        // Cursors made from the register's cursor reach the same copy (the export and the deletion do so).
        TableCursor probe(*store, opened.TableName(), true);
        EXPECT_TRUE(probe.Locate("STATUS", 1));
    }
    // Nothing reaches the archive before it is closed.
    EXPECT_EQ(TableCursor(*KeyedStore::OpenReadOnly(archive, {}), kMessageTable, true).Locate("STATUS", 1), false);
    EXPECT_EQ(WorkingCount(), 1);

    // Closing writes the copy back and detaches it: the archive then has the edit, a cursor on the
    // attached table throws, and the working table still holds its one message.
    EXPECT_TRUE(ArchiveFiles::CloseArchive(*store, archive));
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(MessageArchive::Check(archive), 2);
    EXPECT_TRUE(TableCursor(*KeyedStore::OpenReadOnly(archive, {}), kMessageTable, true).Locate("STATUS", 1));
    EXPECT_THROW(TableCursor(*store, MessageArchive::MessageTable()), StoreError);
    EXPECT_EQ(WorkingCount(), 1);
}

TEST_F(ArchiveFilesTest, AnArchiveThatCannotBeWrittenBackIsReportedAndLeftWhole)
{
    AddMessages(2);
    QDir(work.Path()).mkdir("arh");
    const QString archive = work.File("arh/2025.dbt");
    ArchiveFiles::MoveYear(*store, archive);
    ScriptedDialogs dialogs;
    dialogs.ExpectOpenFiles({archive});
    ASSERT_EQ(ArchiveFiles::OpenArchive(*store), archive);
    {
        TableCursor opened(*store, MessageArchive::MessageTable());
        // The deletion is made in the copy; since the write-back below fails, the archive keeps
        // both messages.
        opened.Delete();
    }
    dialogs.ExpectMessage(QStringLiteral("Не удается сделать изменения в архивной базе. Файл ") + archive
                          + " захвачен.");
    {
        // The folder stays read-only only within this scope, which makes the write-back fail; the
        // test skips where this cannot be set up.
        ReadOnlyFolder readOnly(work.File("arh"));
        if (!readOnly.Usable())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        EXPECT_FALSE(ArchiveFiles::CloseArchive(*store, archive));
    }
    EXPECT_EQ(dialogs.Boxes().back().caption, "Не копируется файл");
    EXPECT_EQ(MessageArchive::Check(archive), 2);
    // The failed write-back leaves no temporary file beside the archive.
    EXPECT_EQ(Files(work.File("arh")), QStringList{"2025.dbt"});
}

TEST_F(ArchiveFilesTest, AFileThatIsNotAnArchiveOfOursIsRefusedAndNothingIsAttached)
{
    AddMessages(200);
    const QString good = work.File("good.dbt");
    ArchiveFiles::MoveYear(*store, good);
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QByteArray damaged = bytes;
    // Overwrites the 4096-byte block at half the file's size rounded down to a multiple of 4096;
    // for a 204800-byte file, 102400 / 4096 = 25, so the block starts at offset 102400.
    damaged.replace(damaged.size() / 2 / 4096 * 4096, 4096, QByteArray(4096, '\x5a'));
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"text", "DATA;VO\n01.01.2026;1001\n"},
        {"cut short", bytes.left(bytes.size() / 3)},
        {"a damaged page", damaged},
        {"empty", {}},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        // Each case is written to its own file, such as cut_short.dbt.
        const QString path = work.File(QString::fromLatin1(what).replace(' ', '_') + ".dbt");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        ScriptedDialogs dialogs;
        dialogs.ExpectOpenFiles({path}).ExpectMessage(kCannotOpen);
        EXPECT_TRUE(ArchiveFiles::OpenArchive(*store).isEmpty());
        EXPECT_EQ(dialogs.Boxes().back().caption, "Не копируется файл");
        EXPECT_EQ(dialogs.Boxes().back().icon, MsgIcon::Error);
        // A refused file leaves no archive table attached to the store.
        EXPECT_THROW(TableCursor(*store, MessageArchive::MessageTable()), StoreError);
    }
    // The sound archive the damaged ones were made from opens.
    ScriptedDialogs dialogs;
    dialogs.ExpectOpenFiles({good});
    EXPECT_EQ(ArchiveFiles::OpenArchive(*store), good);
    EXPECT_EQ(TableCursor(*store, MessageArchive::MessageTable()).RecordCount(), 200);
    // The sound archive attaches with all 200 messages; Detach then removes it from the store.
    MessageArchive::Detach(*store);
}

TEST_F(ArchiveFilesTest, AnExistingFileIsReplacedOnlyOnYesAndNeverByFewerMessages)
{
    AddMessages(3);
    const QString archive = work.File("2026.dbt");
    // MoveYear reports how many messages it moved; it also empties the table and restarts NUMB_P,
    // which is why NUMB_P is 1 in every case below.
    ASSERT_EQ(ArchiveFiles::MoveYear(*store, archive).messages, 3);
    AddMessages(2);
    work.Write("notes.dbt", "not an archive");
    const QString kReplace = QStringLiteral("уже есть. Заменить его новым архивом?");
    struct Case
    {
        const char* what;
        QString target;
        Answer answer;
        const char* refusal; // nullptr: declined, nothing shown after
    };
    // The archive holds 3 messages and the table 2, so Yes still refuses to replace it with fewer;
    // notes.dbt is refused because it is not an archive at all.
    const std::vector<Case> cases = {
        {"declined", archive, Answer::No, nullptr},
        {"cancelled", archive, Answer::Cancel, nullptr},
        {"fewer messages", archive, Answer::Yes, "а в новом архиве только 2"},
        {"not an archive", work.File("notes.dbt"), Answer::Yes, "не является архивом сообщений"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage(kAskNewYear, Answer::Yes).ExpectSaveFile(c.target).ExpectMessage(kReplace, c.answer);
        if (c.refusal)
            dialogs.ExpectMessage(QString::fromUtf8(c.refusal));
        EXPECT_FALSE(ArchiveFiles::NewYear(*messages));
        EXPECT_TRUE(dialogs.Done());
        // "Нет" is what a stray Enter answers.
        EXPECT_TRUE(dialogs.Boxes()[1].buttons & BtnDefaultNo);
        EXPECT_EQ(MessageArchive::Check(archive), 3);
        EXPECT_EQ(work.Read("notes.dbt"), "not an archive");
        EXPECT_EQ(WorkingCount(), 2);
        EXPECT_EQ(Ini("NUMB_P"), 1);
        // No case leaves a record of an unfinished new year behind.
        EXPECT_FALSE(NewYearPending::Find(*store).has_value());
    }
    // As many messages as the archive holds replace it on Yes.
    AddMessages(1);
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(kAskNewYear, Answer::Yes)
        .ExpectSaveFile(archive)
        .ExpectMessage(kReplace, Answer::Yes)
        .ExpectMessage(kMoved);
    EXPECT_TRUE(ArchiveFiles::NewYear(*messages));
    EXPECT_EQ(MessageArchive::Check(archive), 3);
    EXPECT_EQ(WorkingCount(), 0);
    // Only the archive remains at that name; no temporary file is left beside it.
    EXPECT_EQ(Files(work.Path()).filter("2026.dbt"), QStringList{"2026.dbt"});
}

// The states a kill leaves, made by hand: the record of the new year, its temporary file, the archive in place.
TEST_F(ArchiveFilesTest, AnInterruptedNewYearIsFinishedOrUndoneAndNeverDoneTwice)
{
    const QString archive = work.File("2026.dbt");
    struct Case
    {
        const char* what;
        bool written;   // the record knows the count (the temporary file was complete)
        bool temporary; // the temporary file is still there (not renamed)
        bool inPlace;   // the archive is at its name
        bool finished;  // what the resumption must do
    };
    // Only a count that was recorded together with an archive already at its name finishes the
    // move; every other state is undone, keeping all 5 messages and NUMB_P at 58.
    const std::vector<Case> cases = {
        {"killed before the temporary file", false, false, false, false},
        {"killed while writing it", false, true, false, false},
        {"killed before the rename", true, true, false, false},
        {"killed after the rename", true, false, true, true},
        {"the archive gone since", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table, no archive and NUMB_P 58, then adds 4 messages.
        store->Exec("DELETE FROM mirta_dbt");
        QFile::remove(archive);
        work.Write("Mirta.ini", "[Prop]\nNUMB_P=58\n");
        AddMessages(4);
        // The archive as the killed run wrote it.
        {
            // The whole archive is written into whole.dbt through a temporary file, and is then
            // placed below according to the case.
            OwnTemporaryFile file(work.File("whole.dbt"));
            ASSERT_TRUE(file.Create());
            const MessageArchive::Written written = MessageArchive::WriteInto(*store, file);
            ASSERT_TRUE(file.RenameOver());
            const QString temporary = OwnTemporaryFile::NewName(archive);
            // Begin records the target and temporary names in the store and returns the record's
            // id; Written then adds the message count and last ID.
            const qint64 id = NewYearPending::Begin(*store, archive, temporary);
            if (c.written) {
                ASSERT_TRUE(NewYearPending::Written(*store, id, written.messages, written.lastId));
            }
            if (c.temporary)
                ASSERT_TRUE(QFile::rename(work.File("whole.dbt"), temporary));
            else if (c.inPlace)
                ASSERT_TRUE(QFile::rename(work.File("whole.dbt"), archive));
            else
                QFile::remove(work.File("whole.dbt"));
        }
        // In the finished case this fifth message survives (count 1), so finishing removes only
        // what the archive took and does not empty the whole table.
        AddMessages(1); // the new year's first message, added before the resumption
        ScriptedDialogs dialogs;
        if (c.finished)
            dialogs.ExpectMessage("Прерванный перенос сообщений в архивный файл");
        ArchiveFiles::ResumeNewYearAtStart(*store);
        EXPECT_TRUE(dialogs.Done());
        EXPECT_FALSE(NewYearPending::Find(*store).has_value());
        EXPECT_EQ(WorkingCount(), c.finished ? 1 : 5);
        EXPECT_EQ(Ini("NUMB_P"), c.finished ? 1 : 58);
        if (c.inPlace) {
            EXPECT_EQ(MessageArchive::Check(archive), 4);
        }
        // Apart from a finished archive, no .dbt file is left, temporary or otherwise.
        QStringList left = Files(work.Path()).filter("dbt");
        EXPECT_EQ(left, c.inPlace ? QStringList{"2026.dbt"} : QStringList{});
        // A second start finds nothing to do, and a new year then refuses to write over the year.
        ArchiveFiles::ResumeNewYear(*store);
        EXPECT_EQ(WorkingCount(), c.finished ? 1 : 5);
        if (c.inPlace) {
            // With the archive in place, a second move to the same name is refused and the refusal
            // text is not empty.
            EXPECT_FALSE(ArchiveFiles::MoveYear(*store, archive, true).refused.isEmpty());
        }
    }
}

TEST_F(ArchiveFilesTest, AStartRemovesTemporaryFilesOfKilledCopiesButNotOthers)
{
    // Names following the temporary-file pattern, together with their journal, are removed at
    // start; the .old file does not follow the pattern and stays.
    work.Write("mirtaarh.dbt.~mirta.Ab12Cd", "half a copy");
    work.Write("mirtaarh.dbt.~mirta.Ab12Cd-journal", "its journal");
    work.Write("mirtaarh.dbt.old", "the officer's");
    // One that a live run holds stays.
    OwnTemporaryFile held(work.File("mirtaarh.dbt"));
    ASSERT_TRUE(held.Create());
    ArchiveFiles::ResumeNewYear(*store);
    QStringList left = Files(work.Path()).filter("mirtaarh");
    left.sort();
    EXPECT_EQ(left, (QStringList{"mirtaarh.dbt.old", QFileInfo(held.Path()).fileName()}));
}

TEST_F(ArchiveFilesTest, ARunThatFindsAnotherOneWritingTheArchiveLeavesItAlone)
{
    AddMessages(2);
    const QString archive = work.File("2026.dbt");
    OwnTemporaryFile other(archive);
    ASSERT_TRUE(other.Create());
    // Another run's temporary file and its pending record make MoveYear throw, even for a
    // different target, and leave that file, the record and the table untouched.
    NewYearPending::Begin(*store, archive, other.Path());
    EXPECT_THROW(ArchiveFiles::MoveYear(*store, work.File("2027.dbt")), StoreError);
    EXPECT_TRUE(QFile::exists(other.Path()));
    EXPECT_TRUE(NewYearPending::Find(*store).has_value());
    EXPECT_EQ(WorkingCount(), 2);
}

} // namespace
