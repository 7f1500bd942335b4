/*
 * Tests the code directories held in the keyed store and in working-folder text files. It covers
 * the currency and country tables filled from shipped TSV data, the lookups CheckCUR,
 * IsValidCountryCode, SwiftCountryMatches and CountryName, and the territory and operation checks
 * with LoadOperationKinds. Each test opens a fresh store file in its own temporary work directory.
 * Closing and reopening the same file stands for the next program start. The territory and
 * operation checks read files copied or written into the work folder and throw DirectoryFileError
 * while those files are absent.
 */
#include "directories/CodeDirectories.h"
#include "TempWorkDir.h"
#include "directories/CodeDirectoryTables.h"
#include "directories/OperationKinds.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Counts the non-blank lines of a shipped data file, which the tests take as its record count. A
// line of only whitespace counts zero. If the file cannot be opened, the EXPECT records a failure
// and the count is 0.
int DataLines(const QString& name)
{
    QFile file(QStringLiteral(MIRTA_DATA_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    int lines = 0;
    while (!file.atEnd())
        lines += file.readLine().trimmed().isEmpty() ? 0 : 1;
    return lines;
}

class CodeDirectoriesTest : public ::testing::Test
{
protected:
    // The store file lives inside the work directory, so every test starts from a database the
    // program has never opened.
    void SetUp() override { store = KeyedStore::Open(work.File("mirta.db")); }

    // Declared before store, so it is built first and destroyed last: the store is closed before
    // its directory goes away.
    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
};

TEST_F(CodeDirectoriesTest, ANewDatabaseGetsTheShippedTablesOnce)
{
    TableCursor currencies(*store, kCurrencyTable);
    TableCursor countries(*store, kCountryTable);
    // One table record for each non-empty data line, so the data files carry no header line.
    EXPECT_EQ(currencies.RecordCount(), DataLines("currencies.tsv"));
    EXPECT_EQ(countries.RecordCount(), DataLines("oksm.tsv"));
    currencies.SetIndexFieldNames("StrCode");
    // Each pair is looked up through the StrCode index, and the streamed code names the pair that
    // failed.
    for (const auto& [letters, name] : std::vector<std::pair<const char*, const char*>>{
             {"GEL", "Лари"}, {"USN", "Доллар США (следующий день)"}, {"CHE", "Евро WIR"}}) {
        ASSERT_TRUE(currencies.FindKey({letters})) << letters;
        EXPECT_EQ(currencies.Field("Name").AsString(), QString::fromUtf8(name)) << letters;
    }

    // The officer's edits survive the next start: the tables are not filled again.
    currencies.SetIndexFieldNames("StrCode");
    ASSERT_TRUE(currencies.FindKey({"A98"}));
    currencies.Edit();
    currencies.Field("Name").SetAsString("Золото в граммах");
    currencies.Post();
    countries.First();
    countries.Delete();
    // Resetting closes the store so the second Open starts from what was posted. If opening filled
    // the tables again, the count at 57 would still match but the edited name and the deleted
    // country would come back.
    store.reset();
    store = KeyedStore::Open(work.File("mirta.db"));
    TableCursor again(*store, kCurrencyTable);
    EXPECT_EQ(again.RecordCount(), DataLines("currencies.tsv"));
    again.SetIndexFieldNames("StrCode");
    ASSERT_TRUE(again.FindKey({"A98"}));
    EXPECT_EQ(again.Field("Name").AsString(), "Золото в граммах");
    // One country fewer than the data file proves the deleted record was not restored.
    EXPECT_EQ(TableCursor(*store, kCountryTable).RecordCount(), DataLines("oksm.tsv") - 1);

    // A database from before these tables existed gets them filled when they are added.
    store->Exec("DROP TABLE cur_dbt");
    store.reset();
    store = KeyedStore::Open(work.File("mirta.db"));
    EXPECT_EQ(TableCursor(*store, kCurrencyTable).RecordCount(), DataLines("currencies.tsv"));
}

TEST_F(CodeDirectoriesTest, CurrencyCodes)
{
    // Only exact three-character codes known to the table pass. Lower case, two or four
    // characters, a leading blank, unknown codes and the empty string all fail.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"036", true},  {"A98", true},  {"643", true},  {"810", true}, {"a98", false}, {"36", false}, {"0036", false},
        {" 36", false}, {"XYZ", false}, {"B99", false}, {"A9", false}, {"998", false}, {"", false},
    };
    for (const auto& [code, known] : cases)
        EXPECT_EQ(CheckCUR(*store, code), known) << code;

    // NotUse plays no part.
    TableCursor currencies(*store, kCurrencyTable);
    // 36 is the integer form of "036", so the record edited is the one the check at 86 finds.
    currencies.SetIndexFieldNames("IntCode");
    ASSERT_TRUE(currencies.FindKey({36}));
    currencies.Edit();
    currencies.Field("NotUse").SetAsInteger(1);
    currencies.Post();
    EXPECT_TRUE(CheckCUR(*store, "036"));
}

TEST_F(CodeDirectoriesTest, CountryCodes)
{
    // Only five-digit codes pass, and only the known ones: 64300 to 64302 pass while 64303 does
    // not. Three- and six-digit forms fail.
    const std::vector<std::pair<const char*, bool>> valid = {
        {"643", false},  {"64303", false}, {"64300", true},   {"64301", true},
        {"64302", true}, {"99900", false}, {"643000", false}, {"", false},
    };
    for (const auto& [code, ok] : valid)
        EXPECT_EQ(IsValidCountryCode(*store, code), ok) << code;

    struct Swift
    {
        const char* letters;
        const char* code;
        bool matches;
    };
    // An empty code passes when the two letters are known. A known pair of letters with another
    // country's code, three letters, lower case, unknown letters, or a three-digit code all fail.
    for (const Swift& c : std::vector<Swift>{{"RU", "64300", true},
                                             {"RU", "84000", false},
                                             {"US", "84000", true},
                                             {"RU", "", true},
                                             {"ZZ", "", false},
                                             {"RUS", "", false},
                                             {"RU", "643", false},
                                             {"ru", "", false}})
        EXPECT_EQ(SwiftCountryMatches(*store, c.letters, c.code), c.matches) << c.letters << " " << c.code;

    // Both the five-digit and the three-digit form give the name. An unknown or too short code
    // comes back unchanged instead of empty.
    EXPECT_EQ(CountryName(*store, "64300"), "Российская Федерация");
    EXPECT_EQ(CountryName(*store, "643"), "Российская Федерация");
    EXPECT_EQ(CountryName(*store, "99900"), "99900");
    EXPECT_EQ(CountryName(*store, "64"), "64");
}

TEST_F(CodeDirectoriesTest, TerritoryAndOperationCodesComeFromTheWorkingFolder)
{
    // Neither okato.txt nor oper.txt is in the work folder yet.
    EXPECT_THROW(IsTerritoryCode("45"), DirectoryFileError);
    EXPECT_THROW(IsOperationCode("6001"), DirectoryFileError);
    EXPECT_FALSE(IsTerritoryCode("4")); // too short to need the file

    work.CopyData("okato.txt");
    work.CopyData("oper.txt");
    // Only two-character codes listed in okato.txt pass; a trailing blank is not trimmed away.
    for (const auto& [code, known] : std::vector<std::pair<const char*, bool>>{
             {"45", true}, {"00", true}, {"4", false}, {"02", false}, {"45 ", false}, {"", false}})
        EXPECT_EQ(IsTerritoryCode(code), known) << code;
    // Operation codes are four characters; three or five fail.
    for (const auto& [code, known] : std::vector<std::pair<const char*, bool>>{
             {"6001", true},
             {"1001", true},
             // Every code the control's own rules name must be in the shipped list, or such a message never passes.
             {"5003", true},
             {"5005", true},
             {"5007", true},
             {"8001", true},
             {"9001", true},
             {"600", false},
             {"60011", false},
             {"", false}})
        EXPECT_EQ(IsOperationCode(code), known) << code;
}

TEST_F(CodeDirectoriesTest, OperationRowsIndentAndShortenTheWording)
{
    // Tab-separated code and wording, with one CRLF line and one blank line. Three kinds come
    // back, so the blank line is skipped and the carriage return is not kept.
    work.Write("oper.txt", "1000\tОперации с наличными\n"
                           "1001\tПокупка физическим лицом\r\n"
                           "\n"
                           "2011\tСделка юридического лица, зарегистрированном в государстве, физическое лицо\n");
    const std::vector<OperationKind> kinds = LoadOperationKinds();
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds[0].code, "1000");
    EXPECT_EQ(kinds[0].shown, "Операции с наличными");
    // 1000 is shown unindented while 1001 and 2011 get five leading blanks. The wording is
    // shortened, for example "физическим лицом" becomes "физ. лицом".
    EXPECT_EQ(kinds[1].shown, "     Покупка физ. лицом");
    EXPECT_EQ(kinds[2].shown, "     Сделка юридического лица, зарег. в гос-ве, физ. лицо");
    // IsOperationCode reads the same file, so a code written only here passes.
    EXPECT_TRUE(IsOperationCode("2011"));
}

} // namespace
