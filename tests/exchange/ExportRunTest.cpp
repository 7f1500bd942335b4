// The export of messages into an exchange file: the file's name and records, the numbering and the counters, the
// questions, and all or nothing when something fails on the way.

#include "exchange/ExportRun.h"
#include "FileSizeLimit.h"
#include "FixedToday.h"
#include "ReadOnlyFolder.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"
#include "common/Dates.h"
#include "common/IniFile.h"
#include "exchange/ExportFiles.h"
#include "exchange/ExportMapping.h"
#include "exchange/ExportPending.h"
#include "exchange/ExportRecovery.h"
#include "exchange/dbf/DbfFile.h"
#include "message/MessageLookups.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Fields = std::map<QString, QVariant>;
using Record = std::map<QString, QString>;

// The fixed date every fixture test runs on: Add gives each message this operation date, and the
// expected file names carry its day, 10, as in "25999010.011".
const QDate kToday(2026, 12, 10);

// Every field of every record as the reader gives it: the text of "C" fields, the stored characters of others.
std::vector<Record> Records(const QString& path)
{
    // One map per record, keyed by field name, collected from the first record until Eof; the
    // vector keeps file order, which the numbering checks rely on.
    std::vector<Record> records;
    auto file = DbfFile::Open({}, path);
    for (; !file->Eof(); file->Next()) {
        Record record;
        for (int i = 0; i < file->FieldCount(); ++i)
            record[file->FieldName(i)] = file->AsString(i);
        records.push_back(record);
    }
    return records;
}

// Each test gets a temporary work folder holding both record templates, an empty "out" folder, a
// settings file with the bank's BIK, an open store and a cursor on the message table; every run is
// built over that cursor.
class ExportRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mirta.dbf is the template for operation files and otkaz.dbf the one for refusal files,
        // as the "no template" and size-fault cases show.
        work.CopyData(QStringLiteral("mirta.dbf"));
        work.CopyData(QStringLiteral("otkaz.dbf"));
        ASSERT_TRUE(QDir(work.Path()).mkpath(QStringLiteral("out")));
        // The settings file starts with the BIK alone under [Prop]; SetIni rewrites it with the
        // same first line, so the BIK survives every rewrite.
        work.Write(QStringLiteral("Mirta.ini"), QStringLiteral("[Prop]\nBIC=044525999\n"));
        store = KeyedStore::Open(work.File(QStringLiteral("mirta.db")));
        messages = std::make_unique<TableCursor>(*store, QString::fromLatin1(kMessageTable));
        // The export folder is given with a trailing slash, while Out() has none; the file-name
        // cases show that both forms give a single slash.
        settings.dirOut = Out() + u'/';
        settings.bik = QStringLiteral("044525999");
    }

    QString Out() const { return work.File(QStringLiteral("out")); }
    // Empties the export folder and makes it again, so a file left by one export does not trigger
    // "file exists" or the second-sending question in the next.
    void ClearOut() const
    {
        QDir(Out()).removeRecursively();
        QDir(work.Path()).mkpath(QStringLiteral("out"));
    }
    QString OutFile(const QString& name) const { return Out() + u'/' + name; }

    // A message with its five participant records; an operation of today unless the fields say otherwise.
    qint64 Add(const Fields& message, const std::array<Fields, 5>& participants = {})
    {
        // The message and its five participant records are committed in one transaction.
        KeyedStore::Transaction transaction(*store);
        TableCursor table(*store, QString::fromLatin1(kMessageTable));
        table.Append();
        // Each of the five participant tables gets one record, empty unless participants fills it,
        // and that record's bookmark goes into the message field IDU0 to IDU4.
        for (int n = 0; n < 5; ++n) {
            TableCursor participant(*store, ParticipantTable(n));
            participant.Append();
            for (const auto& [name, value] : participants[static_cast<size_t>(n)])
                participant.Field(name).SetAsVariant(value);
            participant.Post();
            table.Field(QStringLiteral("IDU%1").arg(n)).SetAsInteger(participant.Bookmark());
        }
        // The defaults are set before the given fields, so message can override them; for example
        // VO 0000 turns the message into a refusal.
        table.Field(QStringLiteral("VO")).SetAsString(QStringLiteral("1001"));
        table.Field(QStringLiteral("DATE_P")).SetAsDate(kToday);
        for (const auto& [name, value] : message)
            table.Field(name).SetAsVariant(value);
        table.Post();
        transaction.Commit();
        // The message's bookmark is the id that Run, M and GotoBookmark take.
        return table.Bookmark();
    }

    QString M(qint64 id, const char* field)
    {
        // Opens a cursor of its own, apart from the one the run was given; EXPECT_TRUE reports an
        // unknown id without stopping the test.
        TableCursor table(*store, QString::fromLatin1(kMessageTable), true);
        EXPECT_TRUE(table.GotoBookmark(id));
        return table.Field(QString::fromLatin1(field)).AsString();
    }

    QString Ini(const char* key) const
    {
        // Reads the file again on each call, so it sees what the run saved; a key that was never
        // written reads as empty, which the tests check for counters of the other series.
        return IniFile(work.File(QStringLiteral("Mirta.ini")))
            .ReadString(QStringLiteral("Prop"), QString::fromLatin1(key));
    }

    void SetIni(const QString& text) const
    {
        // Replaces the whole file: keys from an earlier SetIni are gone, and only the BIK and text
        // remain.
        work.Write(QStringLiteral("Mirta.ini"), QStringLiteral("[Prop]\nBIC=044525999\n") + text);
    }

    // The run as the register starts it; the parameters dialog answers `chosen`, or takes the proposal.
    ExportRun::Result Export(const QList<qint64>& ids, std::optional<ExportParameters> chosen = std::nullopt)
    {
        // A fresh run each time, so nothing carries over between exports except what the store,
        // the settings file and the export folder hold.
        ExportRun run(*messages);
        Prepare(run, chosen);
        return run.Run(ids, settings);
    }

    void Prepare(ExportRun& run, std::optional<ExportParameters> chosen = std::nullopt)
    {
        // The fixture flag is read here, so a test must set archiveMode before it calls Export or
        // Prepare.
        run.archiveMode = archiveMode;
        run.askParameters = [this, chosen](const ExportParameters& offered) {
            proposed = offered;
            return std::optional<ExportParameters>(chosen ? *chosen : offered);
        };
    }

    // What an export must leave as it found when it fails: the records of the message table, the settings file
    // and the export folder, hidden files included.
    struct State
    {
        std::vector<TableCursor::Record> messages;
        QByteArray ini;
        QStringList folder;
        bool operator==(const State&) const = default;
    };
    State Snapshot()
    {
        State state;
        TableCursor table(*store, QString::fromLatin1(kMessageTable), true);
        state.messages = table.ReadRecords(0, 1000);
        QFile ini(work.File(QStringLiteral("Mirta.ini")));
        // A missing settings file leaves ini empty instead of failing, so the snapshot can still
        // be compared.
        if (ini.open(QIODevice::ReadOnly))
            state.ini = ini.readAll();
        const QDir out(Out());
        // Hidden files are listed too, because a run's copies are dot files such as
        // ".mirta-export-…"; each entry pairs the name with the MD5 of its content, so a file
        // rewritten under the same name also counts as a change, and sorting by name makes two
        // snapshots comparable.
        for (const QString& name : out.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
            QFile file(out.filePath(name));
            file.open(QIODevice::ReadOnly);
            state.folder << name + u' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
        }
        return state;
    }

    // Members are destroyed in reverse order, so the cursor and the store close before the work
    // folder that holds mirta.db goes away.
    TempWorkDir work;
    // Fixes today for the whole test; a nested FixedToday, as in the numbering test, moves it for
    // its own scope only.
    FixedToday today{kToday};
    std::unique_ptr<KeyedStore> store;
    std::unique_ptr<TableCursor> messages;
    ExportSettings settings;
    bool archiveMode = false;
    ExportParameters proposed;
};

// Worked example of the first case: the BIK 044525225 gives its last five characters 25225, then
// come the code 0, the day 05, a dot, the number in two digits 03 and a final 1, making
// 25225005.031. A folder ending in nothing, a slash, a backslash or two slashes always gives one
// slash. For "0445" the expected name shows no BIK characters before the code.
TEST(ExportFileNameTest, BikDigitsCodeDayNumberAndOne)
{
    struct Case
    {
        const char* dirOut;
        const char* bik;
        const char* code;
        QDate date;
        int number;
        const char* name;
    };
    const Case cases[] = {
        {"/srv/out/", "044525225", "0", QDate(2026, 12, 5), 3, "/srv/out/25225005.031"},
        {"/srv/out", "044525225", "5", QDate(2026, 12, 31), 12, "/srv/out/25225531.121"},
        {"/srv/out\\", "044525225", "1", QDate(2026, 1, 9), 99, "/srv/out/25225109.991"},
        {"/srv/out//", "044525974", "a", QDate(2026, 2, 28), 1, "/srv/out/25974a28.011"},
        {"out", "044525974", "b", QDate(2026, 2, 1), 7, "out/25974b01.071"},
        // A BIK short of nine characters gives what it has.
        {"/srv", "0445", "0", QDate(2026, 2, 1), 1, "/srv/001.011"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportFileName(c.dirOut, c.bik, c.code, c.date, c.number), QString::fromLatin1(c.name)) << c.name;
    }
}

// The defaults seen in written records: PrpOnSaveStr trims and turns blank into "0", PrpOnSaveStr9
// gives "9" for empty, and PrpOnSaveDate turns the zero date into 1 January 2099. RecodeRefusalKD
// trims, maps 21 to 01, 10, 30 and X to 02, 31 and 40 to 03, and passes "0" and "" unchanged.
TEST(ExportValueRulesTest, TextDateAndDocumentKindRules)
{
    EXPECT_EQ(PrpOnSaveStr(QStringLiteral("  Москва ")), QStringLiteral("Москва"));
    EXPECT_EQ(PrpOnSaveStr(QStringLiteral("   ")), QStringLiteral("0"));
    EXPECT_EQ(PrpOnSaveStr9(QString()), QStringLiteral("9"));
    EXPECT_EQ(PrpOnSaveStr9(QStringLiteral(" 2 ")), QStringLiteral("2"));
    EXPECT_EQ(PrpOnSaveDate(ZeroDate()), QDate(2099, 1, 1));
    EXPECT_EQ(PrpOnSaveDate(QDate(2026, 3, 1)), QDate(2026, 3, 1));
    const std::pair<const char*, const char*> kinds[] = {
        {"21", "01"}, {" 21 ", "01"}, {"10", "02"}, {"30", "02"}, {"31", "03"},
        {"40", "03"}, {"0", "0"},     {"", ""},     {"X", "02"},
    };
    for (const auto& [kd, recoded] : kinds)
        EXPECT_EQ(RecodeRefusalKD(QString::fromLatin1(kd)), QString::fromLatin1(recoded)) << kd;
}

// One operation: the record carries the value rules, the message is marked, the counters move.
TEST_F(ExportRunTest, AnOperationMessageBecomesOneRecordAndIsMarked)
{
    // An operation without a number (NUMB_P 0), with participant 0 an organisation and participant
    // 3 carrying RESRV32; participants 1, 2 and 4 stay empty, so their fields show the defaults.
    const qint64 id = Add({{"NUMB_P", 0},
                           {"ACTION", "1"},
                           {"SUME", 1234.5},
                           {"SUM", 20.0},
                           {"CURREN", "840"},
                           {"PRIM_1", "  Оплата по договору  "},
                           {"DATA", QDate(2026, 12, 8)},
                           {"TERROR", "0"}},
                          {Fields{{"TU0", 1}, {"NAMEU0", "ООО Ромашка"}, {"VD03", QDate(2020, 5, 6)}},
                           {},
                           {},
                           Fields{{"TU3", 2}, {"RESRV32", "1"}},
                           {}});
    // The zero date in DATA shows that DATA, unlike DATE_S, is written as it is, giving 18991230.
    const qint64 empty = Add({{"NUMB_P", 0}, {"DATA", ZeroDate()}});
    // NUMB_P=41 is the next operation number: the two messages get 41 and 42 in list order, and 43
    // is saved.
    SetIni(QStringLiteral("NUMB_P=41\n"));

    ScriptedDialogs dialogs;
    // The confirmation carries the count of selected messages; the report carries the count of
    // records and the full path.
    dialogs.ExpectMessage(QStringLiteral("Выгрузить 2 операций?"), Answer::Yes)
        .ExpectMessage(QStringLiteral("Выгружено 2 записей.\nФайл находится по адресу: ") + OutFile("25999010.011"));
    const ExportRun::Result result = Export({id, empty});
    EXPECT_EQ(result.outcome, ExportRun::Outcome::Done);
    // In the name, 25999 comes from the BIK, code 0 marks an operation file without a terrorism
    // sign, then day 10, number 01 and the final 1.
    EXPECT_EQ(result.file, OutFile("25999010.011"));
    EXPECT_EQ(result.records, 2);
    // With no LastNum saved for today, the proposal is today and number 1.
    EXPECT_EQ(proposed.date, kToday);
    EXPECT_EQ(proposed.number, 1);
    EXPECT_EQ(dialogs.Boxes().back().caption, QStringLiteral("Выгружено"));

    const std::vector<Record> records = Records(result.file);
    ASSERT_EQ(records.size(), 2u);
    const Record& first = records[0];
    EXPECT_EQ(first.at("VERSION"), "3");
    EXPECT_EQ(first.at("NUMB_P"), "41");
    // DATE_P comes back in day.month.year form, unlike the date fields below, whose stored
    // characters read year, month, day.
    EXPECT_EQ(first.at("DATE_P"), "10.12.2026");
    EXPECT_EQ(first.at("DATE_S"), "20990101"); // not given
    EXPECT_EQ(first.at("DATA"), "20261208");
    // The sum is written with two decimals: 1234.5 reads as "1234.50".
    EXPECT_EQ(first.at("SUME"), "1234.50");
    EXPECT_EQ(first.at("CURREN"), "840");
    EXPECT_EQ(first.at("PRIM_1"), "Оплата по договору");
    EXPECT_EQ(first.at("PRIM_2"), "0");
    EXPECT_EQ(first.at("RESERV612"), "0");
    EXPECT_EQ(first.at("TU0"), "1");
    EXPECT_EQ(first.at("NAMEU0"), "ООО Ромашка");
    EXPECT_EQ(first.at("VD03"), "20200506");
    EXPECT_EQ(first.at("GR0"), "20990101");
    EXPECT_EQ(first.at("RESRV02"), "9"); // not given
    EXPECT_EQ(first.at("RESRV32"), "1");
    EXPECT_EQ(first.at("RESRV_B02"), "0");
    EXPECT_EQ(first.at("ACC_B3"), "0");
    EXPECT_EQ(first.at("TU4"), "0");
    EXPECT_EQ(records[1].at("NUMB_P"), "42");
    EXPECT_EQ(records[1].at("DATA"), "18991230"); // the zero date as it is

    // Both messages, the one with the zero date too, are marked: status 1, file number 1 and the
    // file name without its folder.
    for (const qint64 message : {id, empty}) {
        EXPECT_EQ(M(message, "STATUS"), "1");
        EXPECT_EQ(M(message, "NUMFILE"), "1");
        EXPECT_EQ(M(message, "NAMEFILE"), "25999010.011");
    }
    EXPECT_EQ(Ini("NUMB_P"), "43");
    // LastNum and LastDate record today's last operation file, which the next proposal builds on;
    // the refusal keys stay empty.
    EXPECT_EQ(Ini("LastNum"), "1");
    EXPECT_EQ(Ini("LastDate"), "10.12.2026");
    EXPECT_EQ(Ini("NUMB_POtkaz"), "");
    // Only the final file is left in the folder: no hidden copy.
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden), QStringList{"25999010.011"});
    // Made as any new file, not as a private temporary one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(result.file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// A refusal file: the client's part under names without the digit, its document kind recoded, its addresses and
// its migration card composed as the editor shows them.
TEST_F(ExportRunTest, ARefusalCarriesItsClientComposed)
{
    // The lookups name only country 643 and region 45; any other code gets an empty name.
    MessageLookups lookups;
    lookups.countryName = [](const QString& code) { return code == "643" ? QStringLiteral("Россия") : QString(); };
    lookups.regionName = [](const QString& code) { return code == "45" ? QStringLiteral("г. Москва") : QString(); };
    InstallMessageLookups(lookups);
    // The guard puts empty lookups back when the test ends, even after a failing ASSERT, so later
    // tests do not see these.
    const auto restore = qScopeGuard([] { InstallMessageLookups({}); });

    // VO 0000 makes a refusal; PRIM_1 and DESCR_1 appear in its record as PRIM and DESCR, without
    // the digit.
    const Fields refusal{{"VO", "0000"}, {"PRIM_1", "Отказ"}, {"DESCR_1", "Нет документов"}};
    // The expected AMR starts with Россия, which the lookup gives only for 643, so the country
    // comes from the first three of KODCR0's five characters; street, house and office follow as
    // "Тверская, д. 7, оф. 12".
    const qint64 organisation = Add(refusal, {Fields{{"TU0", 1},
                                                     {"NAMEU0", "ООО Лютик"},
                                                     {"KD0", "0"},
                                                     {"KODCR0", "64300"},
                                                     {"AMR_S0", "45"},
                                                     {"AMR_U0", "Тверская"},
                                                     {"AMR_D0", "7"},
                                                     {"AMR_O0", "12"},
                                                     {"VD02", "1 AB 01.01.20 00.00.00 ОВД"}}});
    std::vector<qint64> people;
    // Four individuals differ only in KD0: 21, 10 and 40 are recoded to 01, 02 and 03, and the
    // empty kind is written as "0". Each has a home address with apartment 3 and a migration card.
    for (const char* kd : {"21", "10", "40", ""}) {
        people.push_back(Add(refusal, {Fields{{"TU0", 2},
                                              {"KD0", kd},
                                              {"KODCN0", "64300"},
                                              {"ADRESS_S0", "45"},
                                              {"ADRESS_O0", "3"},
                                              {"MC_01", "AB123"},
                                              {"MC_02", QDate(2026, 2, 1)},
                                              {"MC_03", QDate(2026, 3, 1)}}}));
    }

    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(QStringLiteral("Выгрузить 5 операций?"), Answer::Yes)
        .ExpectMessage(QStringLiteral("Выгружено 5"));
    const ExportRun::Result result = Export({organisation, people[0], people[1], people[2], people[3]});
    ASSERT_EQ(result.outcome, ExportRun::Outcome::Done);
    // Code a marks a refusal file.
    EXPECT_EQ(QFileInfo(result.file).fileName(), "25999a10.011");

    const std::vector<Record> records = Records(result.file);
    ASSERT_EQ(records.size(), 5u);
    // VERSION is 1 in a refusal record and 3 in an operation record.
    EXPECT_EQ(records[0].at("VERSION"), "1");
    EXPECT_EQ(records[0].at("PRIM"), "Отказ");
    EXPECT_EQ(records[0].at("DESCR"), "Нет документов");
    EXPECT_EQ(records[0].at("RESRV_S"), "0");
    EXPECT_EQ(records[0].at("TU"), "1");
    EXPECT_EQ(records[0].at("NAMEU"), "ООО Лютик");
    EXPECT_EQ(records[0].at("AMR"), "Россия, г. Москва, Тверская, д. 7, оф. 12");
    EXPECT_EQ(records[0].at("ADRESS"), "0");
    EXPECT_EQ(records[0].at("KD"), "0");
    EXPECT_EQ(records[0].at("VD"), "1 AB 01.01.20 00.00.00 ОВД");
    // The organisation has no migration card fields, so MK gets the default "0".
    EXPECT_EQ(records[0].at("MK"), "0");
    EXPECT_EQ(records[0].at("GR"), "20990101");
    EXPECT_EQ(records[1].at("ADRESS"), "Россия, г. Москва, кв. 3");
    // The card is composed as 1, its number, then both dates as day.month.two-digit year.
    EXPECT_EQ(records[1].at("MK"), "1 AB123 01.02.26 01.03.26");
    EXPECT_EQ(records[1].at("KD"), "01");
    EXPECT_EQ(records[2].at("KD"), "02");
    EXPECT_EQ(records[3].at("KD"), "03");
    EXPECT_EQ(records[4].at("KD"), "0");
}

// Two refusals without numbers, next refusal number 7: 7 and 8 in list order, the refusal series moves on, the
// operation series stays; a replaced message keeps its status; a second file of the day is proposed number 2,
// and the next day starts from 1 again.
TEST_F(ExportRunTest, NumbersAndFileCountersFollowTheirSeriesAndTheDay)
{
    // NUMB_POtkaz=7 is the next refusal number; the last refusal file is number 4 dated the 9th,
    // the day before today, so the proposal starts again at 1. NUMB_P=100 belongs to the operation
    // series and must not move.
    SetIni(QStringLiteral("NUMB_P=100\nNUMB_POtkaz=7\nLastNumOtkaz=4\nLastDateOtkaz=09.12.2026\n"));
    // second is added before first, so its bookmark is lower; the numbers 7 and 8 follow the list
    // passed to Export, not the store order. Its STATUS 3 must survive the marking.
    const qint64 second = Add({{"VO", "0000"}, {"STATUS", 3}});
    const qint64 first = Add({{"VO", "0000"}});
    // third already has number 3 and is kept for the second export.
    const qint64 third = Add({{"VO", "0000"}, {"NUMB_P", 3}});

    ScriptedDialogs dialogs;
    dialogs.ExpectMessage(QStringLiteral("Выгрузить 2 операций?"), Answer::Yes)
        .ExpectMessage(QStringLiteral("Выгружено"));
    ASSERT_EQ(Export({first, second}).outcome, ExportRun::Outcome::Done);
    EXPECT_EQ(proposed.number, 1); // the last refusal file was of another day
    EXPECT_EQ(M(first, "NUMB_P"), "7");
    EXPECT_EQ(M(second, "NUMB_P"), "8");
    EXPECT_EQ(M(first, "STATUS"), "1");
    EXPECT_EQ(M(second, "STATUS"), "3");
    EXPECT_EQ(Ini("NUMB_POtkaz"), "9");
    EXPECT_EQ(Ini("LastNumOtkaz"), "1");
    EXPECT_EQ(Ini("LastDateOtkaz"), "10.12.2026");
    EXPECT_EQ(Ini("NUMB_P"), "100");
    EXPECT_EQ(Ini("LastNum"), "");

    // The same day again, with a number the officer chose: the proposal is the last file plus one, the message
    // that has its number keeps it, and the counter stays.
    dialogs.ExpectMessage(QStringLiteral("Выгрузить 1 операций?"), Answer::Yes)
        .ExpectMessage(QStringLiteral("Выгружено"));
    // The dialog answers the 11th and number 5 instead of the proposal; the name takes day 11 and
    // number 05, and LastNumOtkaz becomes 5.
    const ExportRun::Result again = Export({third}, ExportParameters{QDate(2026, 12, 11), 5});
    ASSERT_EQ(again.outcome, ExportRun::Outcome::Done);
    // The proposal is the day's last refusal file, 1, plus one.
    EXPECT_EQ(proposed.number, 2);
    EXPECT_EQ(QFileInfo(again.file).fileName(), "25999a11.051"); // the dialog's date gives the day
    EXPECT_EQ(Records(again.file).at(0).at("NUMB_P"), "3");
    EXPECT_EQ(M(third, "NUMFILE"), "5");
    EXPECT_EQ(Ini("NUMB_POtkaz"), "9");
    EXPECT_EQ(Ini("LastNumOtkaz"), "5");
    EXPECT_EQ(Ini("LastDateOtkaz"), "10.12.2026"); // today, whatever the file's date

    // Tomorrow, the saved LastDateOtkaz is a day behind, so the proposal falls back to 1, and
    // fourth takes 9, the number the first export saved.
    FixedToday tomorrow(kToday.addDays(1));
    const qint64 fourth = Add({{"VO", "0000"}});
    dialogs.ExpectMessage(QStringLiteral("Выгрузить 1 операций?"), Answer::Yes)
        .ExpectMessage(QStringLiteral("Выгружено"));
    ASSERT_EQ(Export({fourth}).outcome, ExportRun::Outcome::Done);
    EXPECT_EQ(proposed.number, 1);
    EXPECT_EQ(M(fourth, "NUMB_P"), "9");
}

// An archive file open: unnumbered messages go with number 0, and no counter moves; the messages are marked.
TEST_F(ExportRunTest, ArchiveModeNeitherNumbersNorCounts)
{
    // A counter is set, so any movement would show as a changed settings file.
    SetIni(QStringLiteral("NUMB_P=5\n"));
    const QByteArray iniBefore = Snapshot().ini;
    const qint64 id = Add({});
    archiveMode = true;
    ScriptedDialogs dialogs;
    // The archive notice comes between the confirmation and the report.
    dialogs.ExpectMessage(QStringLiteral("Выгрузить 1 операций?"), Answer::Yes)
        .ExpectMessage(QStringLiteral("При выгрузке из архива номера автоматически не присваиваются."))
        .ExpectMessage(QStringLiteral("Выгружено 1 записей."));
    const ExportRun::Result result = Export({id});
    ASSERT_EQ(result.outcome, ExportRun::Outcome::Done);
    EXPECT_EQ(Records(result.file).at(0).at("NUMB_P"), "0");
    EXPECT_EQ(M(id, "NUMB_P"), "0");
    EXPECT_EQ(M(id, "STATUS"), "1");
    // The settings file is byte for byte as before.
    EXPECT_EQ(Snapshot().ini, iniBefore);
}

// The same messages as the same file once more: the question of a file sent again; Yes codes the file "1" (a
// refusal file "b"), No leaves "0" (or "5" with a terrorism sign).
TEST_F(ExportRunTest, TheSameFileAgainAsksWhetherItIsSentAgain)
{
    // Each round exports two numbered messages as file number number, clears the folder and
    // exports them again with the same parameters; the second run recognises the same file and
    // asks. Yes gives code 1 (b for a refusal); No gives 0, 5 with TERROR 2, or a.
    struct Case
    {
        const char* vo;
        const char* terror;
        Answer answer;
        const char* code;
    };
    const Case cases[] = {
        {"1001", "0", Answer::Yes, "1"}, {"1001", "0", Answer::No, "0"}, {"1001", "2", Answer::No, "5"},
        {"1001", "2", Answer::Yes, "1"}, {"0000", "", Answer::Yes, "b"}, {"0000", "", Answer::No, "a"},
    };
    int number = 1;
    for (const Case& c : cases) {
        // 900 + number and 950 + number give each message of every round a number no other message
        // has.
        const qint64 a = Add({{"VO", c.vo}, {"TERROR", c.terror}, {"NUMB_P", 900 + number}});
        const qint64 b = Add({{"VO", c.vo}, {"TERROR", c.terror}, {"NUMB_P", 950 + number}});
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Выгрузить 2", Answer::Yes).ExpectMessage("Выгружено");
        ASSERT_EQ(Export({a, b}, ExportParameters{kToday, number}).outcome, ExportRun::Outcome::Done);
        // Without clearing, the second export would stop on the existing file name.
        ClearOut();

        dialogs.ExpectMessage("Выгрузить 2", Answer::Yes)
            .ExpectMessage(QStringLiteral("то необходимо нажать \"Да\", если файл еще ни разу не отправлялся в "
                                          "Финмониторинг, то нажимайте \"Нет\""),
                           c.answer)
            .ExpectMessage("Выгружено");
        const ExportRun::Result again = Export({a, b}, ExportParameters{kToday, number});
        ASSERT_EQ(again.outcome, ExportRun::Outcome::Done) << c.code;
        // For round 3 with code 5 this reads 25999510.031.
        EXPECT_EQ(QFileInfo(again.file).fileName(), QStringLiteral("25999") + QLatin1String(c.code)
                                                        + QStringLiteral("10.%1").arg(number, 2, 10, QLatin1Char('0'))
                                                        + u'1');
        // The question is the box before the report: its caption and Yes/No buttons are checked.
        EXPECT_EQ(dialogs.Boxes()[dialogs.Boxes().size() - 2].caption, QStringLiteral("Повторная передача"));
        EXPECT_EQ(dialogs.Boxes()[dialogs.Boxes().size() - 2].buttons, unsigned(BtnYes | BtnNo));
        ++number;
    }

    // One message of the file left out: not the same file, no question.
    const qint64 a = Add({{"NUMB_P", 1}});
    // a and b go out as file 40, then a alone as file 41: only the confirmation and report are
    // scripted for the second run.
    const qint64 b = Add({{"NUMB_P", 2}});
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Выгрузить 2", Answer::Yes).ExpectMessage("Выгружено");
    ASSERT_EQ(Export({a, b}, ExportParameters{kToday, 40}).outcome, ExportRun::Outcome::Done);
    dialogs.ExpectMessage("Выгрузить 1", Answer::Yes).ExpectMessage("Выгружено");
    EXPECT_EQ(Export({a}, ExportParameters{kToday, 41}).outcome, ExportRun::Outcome::Done);
}

// A number the counter would give is already a message's of the same series: asked, and only Yes goes on.
TEST_F(ExportRunTest, ANumberAlreadyGivenInTheSeriesIsAsked)
{
    // The counter gives 5, 6 and 7 to first, second and third; 6 belongs to a refusal, another
    // series, so it is not asked, while 7 already belongs to an operation.
    SetIni(QStringLiteral("NUMB_P=5\n"));
    Add({{"NUMB_P", 6}, {"VO", "0000"}}); // a refusal: another series
    Add({{"NUMB_P", 7}});
    const qint64 first = Add({});
    const qint64 second = Add({});
    const qint64 third = Add({});
    // Taken before the run, to prove a No saves neither the numbers given to first and second nor
    // anything else.
    const State before = Snapshot();

    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Выгрузить 3", Answer::Yes)
        .ExpectMessage(QStringLiteral("Выгружаемой операции будет присвоен номер 7, который уже уже есть в списке "
                                      "выгруженных. Все равно выгружать?"),
                       Answer::No);
    EXPECT_EQ(Export({first, second, third}).outcome, ExportRun::Outcome::Declined);
    EXPECT_EQ(dialogs.Boxes().back().caption, QStringLiteral("Повтор номера"));
    EXPECT_TRUE(Snapshot() == before);

    dialogs.ExpectMessage("Выгрузить 3", Answer::Yes)
        .ExpectMessage(QStringLiteral("номер 7"), Answer::Yes)
        .ExpectMessage("Выгружено 3");
    // On Yes third takes 7, though another operation already has it.
    ASSERT_EQ(Export({first, second, third}).outcome, ExportRun::Outcome::Done);
    EXPECT_EQ(M(third, "NUMB_P"), "7");

    // Unattended, the question is the answer.
    const qint64 fourth = Add({});
    // After the last run first, second and third hold 5, 6 and 7; with the counter at 6, fourth
    // would repeat second's number.
    SetIni(QStringLiteral("NUMB_P=6\n"));
    ExportRun run(*messages);
    Prepare(run);
    // Unattended, the run does not ask: it returns Refused with the question's text.
    run.unattended = true;
    const ExportRun::Result refused = run.Run({fourth}, settings);
    EXPECT_EQ(refused.outcome, ExportRun::Outcome::Refused);
    EXPECT_TRUE(refused.question.contains(QStringLiteral("номер 6, который уже уже есть")));
}

// Each stop before the writing shows its message and changes nothing.
TEST_F(ExportRunTest, StopsBeforeWritingChangeNothing)
{
    // Shared by every case; arrange changes settings or files, and the loop puts settings back and
    // clears the folder after each case.
    const qint64 operation = Add({});
    const qint64 refusal = Add({{"VO", "0000"}});
    struct Case
    {
        const char* what;
        QList<qint64> selected;
        std::function<void()> arrange;
        std::vector<std::pair<QString, Answer>> boxes;
        ExportRun::Outcome outcome;
        bool cancelParameters = false;
    };
    // The size check alone fails: one extra byte is enough.
    const QString sizeFault =
        QStringLiteral("Файл шаблона структуры выгружаемого файла mirta.dbf не соответствует дистрибутивному размеру! "
                       "Переустановите программу и попробуйте снова. Все данные остануться нетронутыми.");
    const std::vector<Case> cases = {
        {"nothing selected",
         {},
         [] {},
         {{"Перед выгрузкой выделите отправляемые сообщения", Answer::Ok}},
         ExportRun::Outcome::NothingSelected},
        {"no folder",
         {operation},
         [this] { settings.dirOut = "  "; },
         {{"Укажите в настройках директорию для выгрузки и БИК банка", Answer::Ok}},
         ExportRun::Outcome::NoSettings},
        {"no BIK",
         {operation},
         [this] { settings.bik.clear(); },
         {{"Укажите в настройках директорию для выгрузки и БИК банка", Answer::Ok}},
         ExportRun::Outcome::NoSettings},
        {"not confirmed",
         {operation},
         [] {},
         {{"Выгрузить 1 операций?", Answer::Cancel}},
         ExportRun::Outcome::Declined},
        {"mixed",
         {operation, refusal},
         [] {},
         {{"Выгрузить 2 операций?", Answer::Yes},
          {"Отправляемые сообщения имеют разные форматы. Невозможно отправить в одном файле сообщение об операции и "
           "сообщение об отказе! Выделите заново.",
           Answer::Ok}},
         ExportRun::Outcome::MixedFormats},
        {"parameters cancelled",
         {operation},
         [] {},
         {{"Выгрузить 1 операций?", Answer::Yes}},
         ExportRun::Outcome::Declined,
         true},
        {"file there",
         {operation},
         [this] { work.Write("out/25999010.011", "x"); },
         {{"Выгрузить 1 операций?", Answer::Yes},
          {"Файл с таким именем уже существует! Уберите его оттуда и повторите выгрузку. Файл: " + Out()
               + "/25999010.011",
           Answer::Ok}},
         ExportRun::Outcome::FileExists},
        {"no template",
         {refusal},
         [this] { QFile::remove(work.File("otkaz.dbf")); },
         {{"Выгрузить 1 операций?", Answer::Yes},
          {"Файл шаблона структуры выгружаемого файла otkaz.dbf отсутствует в папке программы! Переустановите "
           "программу и попробуйте снова. Все данные остануться нетронутыми.",
           Answer::Ok}},
         ExportRun::Outcome::NoTemplate},
        {"template of another size",
         {operation},
         [this] {
             QFile file(work.File("mirta.dbf"));
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("\x1A");
         },
         {{"Выгрузить 1 операций?", Answer::Yes}, {sizeFault, Answer::Ok}},
         ExportRun::Outcome::NoTemplate},
    };
    for (const Case& c : cases) {
        // Names the case in any failure reported inside the loop.
        SCOPED_TRACE(c.what);
        // Kept so that the "no folder" and "no BIK" changes do not leak into later cases.
        const ExportSettings kept = settings;
        c.arrange();
        // Taken after arrange, so an arranged file, such as the "x" under the final name, is part
        // of what must stay.
        const State before = Snapshot();
        ScriptedDialogs dialogs;
        for (const auto& [text, answer] : c.boxes)
            dialogs.ExpectMessage(text, answer);
        ExportRun run(*messages);
        Prepare(run);
        if (c.cancelParameters)
            run.askParameters = [](const ExportParameters&) { return std::optional<ExportParameters>(); };
        EXPECT_EQ(run.Run(c.selected, settings).outcome, c.outcome);
        // Done confirms that every scripted box was shown.
        EXPECT_TRUE(dialogs.Done());
        EXPECT_TRUE(Snapshot() == before);
        settings = kept;
        ClearOut();
    }
}

// A participant record that is not there: that message is left out with its message and the count check tells;
// it keeps the number it was given, the others are written and marked.
TEST_F(ExportRunTest, AMessageWithoutItsParticipantRecordIsLeftOut)
{
    // Three operations, whose middle one gets a participant bookmark that no record of its table
    // has.
    const qint64 first = Add({});
    const qint64 broken = Add({});
    const qint64 last = Add({});
    {
        TableCursor table(*store, QString::fromLatin1(kMessageTable));
        ASSERT_TRUE(table.GotoBookmark(broken));
        table.Edit();
        table.Field("IDU2").SetAsInteger(9999);
        table.Post();
    }
    ScriptedDialogs dialogs;
    // The missing block is named by its table, then the count check reports 2 written of 3
    // selected.
    dialogs.ExpectMessage("Выгрузить 3", Answer::Yes)
        .ExpectMessage("Не могу найти блок У2 в базе u2.dbt :(")
        .ExpectMessage("Реально выгружено 2 операций, что не соответствует количеству выделенных операций (выделено 3 "
                       "операций)! Проверьте перед отправкой сформированный файл!")
        .ExpectMessage("Выгружено 2 записей.");
    const ExportRun::Result result = Export({first, broken, last});
    ASSERT_EQ(result.outcome, ExportRun::Outcome::Done);
    EXPECT_EQ(result.records, 2);
    EXPECT_EQ(dialogs.Boxes()[1].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(dialogs.Boxes()[2].caption, QStringLiteral("Проблемы выгрузки"));
    const std::vector<Record> records = Records(result.file);
    ASSERT_EQ(records.size(), 2u);
    // Numbers were given in list order before writing; the broken message keeps 2, so the file
    // holds 1 and 3 and the counter goes on to 4.
    EXPECT_EQ(records[0].at("NUMB_P"), "1");
    EXPECT_EQ(records[1].at("NUMB_P"), "3");
    EXPECT_EQ(M(broken, "NUMB_P"), "2");
    // The left-out message is not marked: status 0 and no file name.
    EXPECT_EQ(M(broken, "STATUS"), "0");
    EXPECT_EQ(M(broken, "NAMEFILE"), "");
    EXPECT_EQ(M(last, "STATUS"), "1");
    EXPECT_EQ(Ini("NUMB_P"), "4");
}

// Whatever fails on the way leaves the messages, the counters and the export folder as they were, and the error
// reaches the caller with its message.
TEST_F(ExportRunTest, AFailureOnTheWayLeavesEverythingAsItWas)
{
    // LastNum 3 of today makes this file number 4, named 25999010.041, and the messages take 5, 6
    // and 7.
    SetIni(QStringLiteral("NUMB_P=5\nLastNum=3\nLastDate=10.12.2026\n"));
    std::vector<qint64> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(Add({{"PRIM_1", QString(200, u'Ж')}}));
    const QList<qint64> selected(ids.begin(), ids.end());
    const QString name = QStringLiteral("25999010.041");

    struct Case
    {
        const char* what;
        // ReadOnlyFolder or FileSizeLimit held here keeps its condition in force until the block
        // ends.
        std::function<std::shared_ptr<void>()> arrange; // what it returns lives while the export runs
        std::function<void(ExportRun::CommitStep)> onStep;
        const char* error;
    };
    auto nothing = [] { return std::shared_ptr<void>(); };
    // fail(at) builds a step hook that throws StoreError only at that step; the message carries
    // the step's number, so FileWritten is 0, MarksCommitted 1, SettingsSaved 2 and FileRenamed 3.
    auto fail = [](ExportRun::CommitStep at) {
        return [at](ExportRun::CommitStep step) {
            if (step == at)
                throw StoreError(QStringLiteral("сбой на шаге %1").arg(static_cast<int>(at)));
        };
    };
    const std::vector<Case> cases = {
        {"no export folder",
         [this] {
             // A folder that does not exist.
             settings.dirOut = work.File("gone");
             return std::shared_ptr<void>();
         },
         {},
         "Папка для выгрузки"},
        {"read-only export folder",
         [this] { return std::static_pointer_cast<void>(std::make_shared<ReadOnlyFolder>(Out())); },
         {},
         "Не удалось записать файл"},
        {"disk full",
         [] { return std::static_pointer_cast<void>(std::make_shared<FileSizeLimit>(7842 + 2000)); },
         {},
         "Не удалось записать файл"},
        {"template without a field",
         [this] {
             QFile file(work.File("mirta.dbf"));
             EXPECT_TRUE(file.open(QIODevice::ReadWrite));
             QByteArray bytes = file.readAll();
             // Renames the field TEL in the template's header bytes to TEX, so the run finds no
             // TEL field.
             bytes.replace(QByteArray("TEL\0", 4), QByteArray("TEX\0", 4));
             file.seek(0);
             file.write(bytes);
             return std::shared_ptr<void>();
         },
         {},
         "Нет поля TEL"},
        {"settings not writable",
         [this] { return std::static_pointer_cast<void>(std::make_shared<ReadOnlyFolder>(work.Path())); },
         {},
         "Mirta.ini"},
        {"the name taken meanwhile", nothing,
         [this, name](ExportRun::CommitStep step) {
             // Once the counters are saved, another file appears under the final name, so moving
             // the file into place finds the name taken.
             if (step == ExportRun::CommitStep::SettingsSaved)
                 work.Write("out/" + name, "another");
         },
         "Не удалось записать файл"},
        {"failure once the file is complete", nothing, fail(ExportRun::CommitStep::FileWritten), "сбой на шаге 0"},
        {"failure once the marks are committed", nothing, fail(ExportRun::CommitStep::MarksCommitted),
         "сбой на шаге 1"},
        {"failure after the counters", nothing, fail(ExportRun::CommitStep::SettingsSaved), "сбой на шаге 2"},
        {"failure once the file is in place", nothing, fail(ExportRun::CommitStep::FileRenamed), "сбой на шаге 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExportSettings kept = settings;
        const State before = Snapshot();
        {
            const std::shared_ptr<void> held = c.arrange();
            // Only these two cases hold a ReadOnlyFolder; where it cannot take effect, the case is
            // recorded and skipped, and continue drops the guard with the block.
            if (QString::fromLatin1(c.what).contains("writable") || QString::fromLatin1(c.what).contains("read-only")) {
                if (!std::static_pointer_cast<ReadOnlyFolder>(held)->Usable()) {
                    RecordProperty(c.what, "skipped: no folder can be made read-only here");
                    continue;
                }
            }
            ScriptedDialogs dialogs;
            dialogs.ExpectMessage("Выгрузить 3", Answer::Yes);
            ExportRun run(*messages);
            Prepare(run);
            run.onCommitStep = c.onStep;
            try {
                // The run must throw; returning at all is a failure.
                run.Run(selected, settings);
                ADD_FAILURE() << "the export did not fail";
            } catch (const std::exception& error) {
                EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(c.error))) << error.what();
            }
        }
        State after = Snapshot();
        // The intruding file must stay and be the only entry; it is then left out of the
        // comparison.
        if (QString::fromLatin1(c.what) == QLatin1String("the name taken meanwhile")) {
            // The file that came meanwhile is not ours to take away.
            EXPECT_EQ(after.folder.size(), 1);
            after.folder.clear();
        }
        EXPECT_TRUE(after.messages == before.messages);
        // No pending export record is left in the store.
        EXPECT_TRUE(ExportPending::All(*store).empty());
        EXPECT_EQ(after.ini, before.ini);
        EXPECT_EQ(after.folder, before.folder);
        // Ready for the next case.
        ClearOut();
        // A fresh template undoes the TEL edit for the later cases.
        work.CopyData("mirta.dbf");
        settings = kept;
    }

    // And afterwards the export goes through.
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Выгрузить 3", Answer::Yes).ExpectMessage("Выгружено 3");
    // The same selection then goes through as the first try would have: file 4 and number 7 for
    // the third message, so no failure moved a counter.
    const ExportRun::Result result = Export(selected);
    ASSERT_EQ(result.outcome, ExportRun::Outcome::Done);
    EXPECT_EQ(QFileInfo(result.file).fileName(), name);
    EXPECT_EQ(M(ids[2], "NUMB_P"), "7");
}

// A kill at each step of the commit (the run dies in a child process, so that nothing of it unwinds), then the
// next export of what is unsent: the interrupted file is finished, or, killed before its marks, forgotten and
// written anew; never written twice, never lost, and no copy of it is left behind.
TEST_F(ExportRunTest, AKillAtEveryStepConvergesOnTheNextExport)
{
    struct Case
    {
        ExportRun::CommitStep step;
        bool finished; // the marks were committed: the next export finishes the file instead of writing it
    };
    const Case cases[] = {
        {ExportRun::CommitStep::FileWritten, false},
        {ExportRun::CommitStep::MarksCommitted, true},
        {ExportRun::CommitStep::SettingsSaved, true},
        {ExportRun::CommitStep::FileRenamed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        // Each case starts from the same counters: file 4, numbers 5 to 7, then NUMB_P 8 and
        // LastNum 4.
        SetIni(QStringLiteral("NUMB_P=5\nLastNum=3\nLastDate=10.12.2026\n"));
        std::vector<qint64> ids;
        for (int i = 0; i < 3; ++i)
            ids.push_back(Add({{"PRIM_1", QStringLiteral("платеж %1").arg(i)}}));
        const QList<qint64> selected(ids.begin(), ids.end());

        // The parent closes its store before forking and reopens it after the child ends, so the
        // store is never open in both processes.
        messages.reset();
        store.reset();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto childStore = KeyedStore::Open(work.File(QStringLiteral("mirta.db")));
            TableCursor childMessages(*childStore, QString::fromLatin1(kMessageTable));
            ExportRun run(childMessages);
            run.unattended = true;
            // _exit ends the child with status 0 at the chosen step, without unwinding or
            // destructors; reaching the end without the step gives 1.
            run.onCommitStep = [&c](ExportRun::CommitStep step) {
                if (step == c.step)
                    ::_exit(0);
            };
            try {
                run.Run(selected, settings);
            } catch (...) {
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run did not reach the step";
        store = KeyedStore::Open(work.File(QStringLiteral("mirta.db")));
        messages = std::make_unique<TableCursor>(*store, QString::fromLatin1(kMessageTable));

        QList<qint64> unsent;
        // The unsent messages keep status 0: all three when killed after FileWritten, none once
        // the marks are committed.
        for (const qint64 id : ids) {
            if (M(id, "STATUS") == QLatin1String("0"))
                unsent.append(id);
        }
        {
            ScriptedDialogs dialogs;
            // Where the marks were committed, the recovery inside Export finishes the file and
            // reports it, and the empty selection then stops at "select"; otherwise a full export
            // runs.
            if (c.finished)
                dialogs.ExpectMessage("Прерванная выгрузка завершена").ExpectMessage("Перед выгрузкой выделите");
            else
                dialogs.ExpectMessage("Выгрузить 3", Answer::Yes).ExpectMessage("Выгружено 3");
            Export(unsent);
        }

        const QStringList files = QDir(Out()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // Exactly one file under the final name, and no hidden copy.
        ASSERT_EQ(files, QStringList{QStringLiteral("25999010.041")});
        const std::vector<Record> records = Records(OutFile(files[0]));
        ASSERT_EQ(records.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(M(ids[i], "STATUS"), "1");
            EXPECT_EQ(M(ids[i], "NAMEFILE"), files[0]);
            // Numbers 5, 6 and 7 in the store and in the file, at whichever step the kill came.
            EXPECT_EQ(M(ids[i], "NUMB_P"), QString::number(5 + static_cast<int>(i)));
            EXPECT_EQ(records[i].at("NUMB_P"), M(ids[i], "NUMB_P"));
        }
        EXPECT_EQ(Ini("NUMB_P"), "8");
        EXPECT_EQ(Ini("LastNum"), "4");
        EXPECT_TRUE(ExportPending::All(*store).empty());

        // Ready for the next case.
        TableCursor(*store, QString::fromLatin1(kMessageTable)).EmptyTable();
        ClearOut();
    }
}

// What the recovery finds besides a plain pending file: copies of killed runs (removed, but not a live run's nor
// anybody else's hidden file), a file that came under the pending name (the export stops until it is taken away),
// and a pending file gone from the folder (its marks stay; the officer is told).
TEST_F(ExportRunTest, TheRecoveryRemovesLeftoversAndStopsWhereItCannotFinish)
{
    // A message already marked as sent in file 011 with number 9; its marks must outlive the
    // pending file's loss.
    const qint64 id = Add({});
    messages->GotoBookmark(id);
    messages->Edit();
    messages->Field("STATUS").SetAsInteger(1);
    messages->Field("NUMB_P").SetAsInteger(9);
    messages->Field("NAMEFILE").SetAsString("25999010.011");
    messages->Post();

    // Leftovers: ours of a killed run, one of an older version, a live run's (locked), and files that are not ours.
    work.Write("out/.mirta-export-25999010.011.AbC123", "killed");
    work.Write("out/.25999010.021.xYz789", "killed by an older version");
    work.Write("out/.mirta-export-25999010.031.LiVe00", "live");
    work.Write("out/.hidden", "the officer's");
    work.Write("out/25999010.051", "a file sent");
    // LockFile returns a descriptor, negative on failure; the guard closes it and releases the
    // lock when the test ends.
    const int live = ExportFiles::LockFile(OutFile(".mirta-export-25999010.031.LiVe00"));
    ASSERT_GE(live, 0);
    const auto unlock = qScopeGuard([&] { ::close(live); });

    // A pending file whose name another file took meanwhile.
    ExportPending pending;
    // The pending record keeps the final name, the hidden copy and the counters to save: LastNum
    // 1, LastDate and next number 10.
    pending.file = OutFile("25999010.011");
    pending.temporary = OutFile(".mirta-export-25999010.011.PeNd01");
    pending.counters = true;
    pending.lastNum = 1;
    pending.lastDate = QStringLiteral("10.12.2026");
    pending.next = 10;
    {
        KeyedStore::Transaction transaction(*store);
        pending.id = ExportPending::Add(*store, pending);
        transaction.Commit();
    }
    work.Write("out/.mirta-export-25999010.011.PeNd01", "pending");
    // Another file now holds the final name: the recovery must throw DbfError without any box,
    // overwrite nothing, save no counter and keep the pending record.
    work.Write("out/25999010.011", "came meanwhile");
    {
        ScriptedDialogs dialogs;
        try {
            ExportRecovery::Run(*store, Out());
            ADD_FAILURE() << "the recovery went over the file that came";
        } catch (const DbfError& error) {
            EXPECT_TRUE(error.Message().contains("уже есть в папке выгрузки")) << error.Message().toStdString();
        }
        EXPECT_TRUE(dialogs.Boxes().empty());
    }
    EXPECT_EQ(work.Read("out/25999010.011"), "came meanwhile");
    EXPECT_EQ(Ini("NUMB_P"), "");
    EXPECT_EQ(ExportPending::All(*store).size(), 1u);

    // The officer takes it away: the pending file goes in place, the counters follow, the leftovers go.
    ASSERT_TRUE(QFile::remove(OutFile("25999010.011")));
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Прерванная выгрузка завершена: файл " + OutFile("25999010.011"));
        ExportRecovery::Run(*store, Out());
    }
    EXPECT_EQ(work.Read("out/25999010.011"), "pending");
    EXPECT_EQ(Ini("NUMB_P"), "10");
    EXPECT_EQ(Ini("LastNum"), "1");
    EXPECT_TRUE(ExportPending::All(*store).empty());
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{".hidden", ".mirta-export-25999010.031.LiVe00", "25999010.011", "25999010.051"}));

    // A pending file that is neither under its name nor under its copy's: the marks stay, and the officer is told.
    pending.file = OutFile("25999010.061");
    pending.temporary = OutFile(".mirta-export-25999010.061.GoNe00");
    pending.next = 11;
    {
        KeyedStore::Transaction transaction(*store);
        ExportPending::Add(*store, pending);
        transaction.Commit();
    }
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectMessage("Файла " + OutFile("25999010.061") + " прерванной выгрузки нет в папке выгрузки");
        ExportRecovery::Run(*store, Out());
    }
    EXPECT_EQ(Ini("NUMB_P"), "11");
    EXPECT_TRUE(ExportPending::All(*store).empty());
    EXPECT_EQ(M(id, "NAMEFILE"), "25999010.011");
}

// With "SignFile" the written file goes to the signing, with the archive beside it; an archive already there is
// replaced only on Yes, and only once the new file stands.
TEST_F(ExportRunTest, SigningGetsTheFileAndTheArchive)
{
    // Signing on, with an archive fz115.arj already in the folder.
    settings.signFile = true;
    const QString archive = OutFile("fz115.arj");
    work.Write("out/fz115.arj", "old archive");
    std::vector<SigningJob> jobs;
    // The signing hook checks that the old archive is gone before signing and records the job; the
    // split setting reads false.
    auto prepare = [&](ExportRun& run) {
        Prepare(run);
        run.sign = [&](const SigningJob& job) {
            EXPECT_FALSE(QFileInfo::exists(job.archive)) << "the old archive is gone before the signing";
            jobs.push_back(job);
            return true;
        };
        run.readSplitSignAndCrypt = [] { return false; };
    };
    const qint64 id = Add({});

    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Выгрузить 1", Answer::Yes)
        .ExpectMessage(QStringLiteral("Файл ") + archive + QStringLiteral(" уже существует! Перезаписать файл?"),
                       Answer::No);
    ExportRun declined(*messages);
    prepare(declined);
    // No to overwriting declines the export; the question has no caption, and the archive stays.
    EXPECT_EQ(declined.Run({id}, settings).outcome, ExportRun::Outcome::Declined);
    EXPECT_EQ(dialogs.Boxes().back().caption, QString());
    EXPECT_TRUE(QFileInfo::exists(archive));

    // Yes, and then a failure before the commit: the old archive is still there.
    dialogs.ExpectMessage("Выгрузить 1", Answer::Yes).ExpectMessage("уже существует! Перезаписать файл?", Answer::Yes);
    ExportRun failing(*messages);
    prepare(failing);
    // Yes, then a failure at the last commit step: the old archive keeps its content and the
    // folder holds nothing else.
    failing.onCommitStep = [](ExportRun::CommitStep step) {
        if (step == ExportRun::CommitStep::FileRenamed)
            throw StoreError(QStringLiteral("сбой"));
    };
    EXPECT_THROW(failing.Run({id}, settings), StoreError);
    EXPECT_EQ(work.Read("out/fz115.arj"), "old archive");
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden), QStringList{"fz115.arj"});

    dialogs.ExpectMessage("Выгрузить 1", Answer::Yes)
        .ExpectMessage("уже существует! Перезаписать файл?", Answer::Yes)
        .ExpectMessage("Выгружено 1");
    ExportRun signing(*messages);
    prepare(signing);
    // One job naming the written file and the archive path; since the stub writes no archive, the
    // folder ends with the new file alone.
    const ExportRun::Result result = signing.Run({id}, settings);
    ASSERT_EQ(result.outcome, ExportRun::Outcome::Done);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].file, result.file);
    EXPECT_EQ(jobs[0].archive, archive);
    EXPECT_FALSE(jobs[0].splitSignAndCrypt);
    EXPECT_EQ(QDir(Out()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(result.file).fileName()});

    // An archive file open: no signing.
    archiveMode = true;
    dialogs.ExpectMessage("Выгрузить 1", Answer::Yes)
        .ExpectMessage("При выгрузке из архива")
        .ExpectMessage("то нажимайте \"Нет\"", Answer::No)
        .ExpectMessage("Выгружено 1");
    ExportRun archived(*messages);
    prepare(archived);
    ASSERT_EQ(archived.Run({id}, settings).outcome, ExportRun::Outcome::Done);
    EXPECT_EQ(jobs.size(), 1u);
}

// An unencrypted copy goes to the copy folder, replacing one of the same name.
TEST_F(ExportRunTest, TheCopyFolderGetsACopy)
{
    // The copy folder, given with a trailing slash, already holds an older file of the same name.
    ASSERT_TRUE(QDir(work.Path()).mkpath("copy"));
    settings.copyDir = work.File("copy") + u'/';
    work.Write("copy/25999010.011", "older");
    const qint64 id = Add({});
    ScriptedDialogs dialogs;
    dialogs.ExpectMessage("Выгрузить 1", Answer::Yes).ExpectMessage("Выгружено 1");
    const ExportRun::Result result = Export({id});
    ASSERT_EQ(result.outcome, ExportRun::Outcome::Done);
    QFile original(result.file);
    QFile copy(work.File("copy/25999010.011"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    // The copy matches the exported file byte for byte, so the older content was replaced.
    EXPECT_EQ(copy.readAll(), original.readAll());
}

} // namespace
