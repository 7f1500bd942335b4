// The one-time import of the older program's organisations list.

#include "directories/OldListImport.h"
#include "DbfFixture.h"
#include "FixedToday.h"
#include "TempWorkDir.h"
#include "directories/OrganisationListTable.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Field layout of the older program's list file. RESRV_B2 is written as "резерв" yet comes back
// empty after the import, so not every field present in both lists carries over.
const std::vector<DbfField> kOldFields = {NumberField("ID", 6),   NumberField("TU", 2),     TextField("NAMEU", 60),
                                          NumberField("KD", 2),   TextField("RG", 20),      TextField("VD", 60),
                                          TextField("ND", 12),    TextField("GR", 10),      TextField("AMR_G", 40),
                                          TextField("EXTRA", 10), TextField("RESRV_B2", 10)};

// One old record in kOldFields order. ND and GR default to empty, and AMR_G, EXTRA and RESRV_B2
// always get the same values.
QStringList Old(const char* id,
                const char* tu,
                const char* name,
                const char* kd,
                const char* rg,
                const char* vd,
                const char* nd = "",
                const char* gr = "")
{
    return {id,
            tu,
            QString::fromUtf8(name),
            kd,
            QString::fromUtf8(rg),
            QString::fromUtf8(vd),
            nd,
            QString::fromUtf8(gr),
            QStringLiteral("Москва"),
            QStringLiteral("лишнее"),
            QStringLiteral("резерв")};
}

class OldListImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts with a new store, then adds one record whose ID, 7, is also the ID of
        // the first old record written below.
        store = KeyedStore::Open(work.File("mirta.db"));
        // A record already in the list under the ID an old record carries: the import must not collide with it.
        TableCursor list(*store, kOrganisationListTable);
        list.Append();
        list.Field("ID").SetAsInteger(7);
        list.Field("TU").SetAsInteger(1);
        list.Field("NAMEU").SetAsString("ООО УЖЕ ЕСТЬ");
        list.Post();
    }

    // The list's records other than the one set up, by name.
    std::map<QString, std::map<QString, QString>> Imported()
    {
        // Keyed by NAMEU, so two imported records with the same name would overwrite each other;
        // the tests give each record its own name.
        std::map<QString, std::map<QString, QString>> records;
        TableCursor list(*store, kOrganisationListTable);
        for (list.First(); !list.Eof(); list.Next()) {
            if (list.Field("ID").AsInteger() == 7)
                continue;
            // Every field is compared as its string form, numbers included.
            auto& record = records[list.Field("NAMEU").AsString()];
            for (const QString& field : list.FieldNames())
                record[field] = list.Field(field).AsString();
        }
        return records;
    }

    qint64 Count()
    {
        TableCursor list(*store, kOrganisationListTable);
        return list.RecordCount();
    }

    // Pins the date the code under test sees as today for the fixture's lifetime.
    FixedToday today{QDate(2026, 5, 1)};
    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
};

TEST_F(OldListImportTest, TurnsOldDocumentsIntoPresentFieldsAndCopiesTheRestByName)
{
    const QString path = work.File("list1.dbt");
    WriteDbf(path, kOldFields,
             {Old("7", "2", "ИВАНОВ ИВАН", "0", "4509 123456", "ОВД ТВЕРСКОЙ", "770100000001", "15.01.1980"),
              Old("8", "3", "SMITH JOHN", "2", "", "1 AB123456 01.02.20 00.00.00"),
              Old("9", "2", "ПЕТРОВА АННА", "2", "", "2 X1 31.12.25 15.06.27"),
              Old("10", "1", "ООО ЛУЧ", "5", "1027700000000", "текст, что не читается", "7701000001", "когда-то"),
              Old("11", "2", "СИДОРОВ", "1", "II-АБ 123", "ЗАГС")});
    // Packs each progress call into one number, done times ten plus total: with total 5 the calls
    // (1,5) to (5,5) give 15, 25, 35, 45, 55. This only reads back while both values stay below
    // ten.
    std::vector<qint64> steps;
    const OldListImportResult result =
        ImportOldList(*store, path, [&](qint64 done, qint64 total) { steps.push_back(done * 10 + total); });
    ASSERT_FALSE(result.refused) << result.reason.toStdString();
    EXPECT_EQ(result.imported, 5);
    EXPECT_EQ(steps, (std::vector<qint64>{15, 25, 35, 45, 55}));
    // Five imported records plus the one SetUp added.
    EXPECT_EQ(Count(), 6);

    auto records = Imported();
    ASSERT_EQ(records.size(), 5u);
    auto& ivanov = records["ИВАНОВ ИВАН"];
    // The old ID 7 is already taken, so the imported record gets another ID.
    EXPECT_NE(ivanov["ID"], "7");
    // KD 0 becomes 21. The document text in RG is copied both into VD1 and into RG itself, and the
    // issuer from VD goes into VD2.
    EXPECT_EQ(ivanov["KD"], "21");
    EXPECT_EQ(ivanov["VD1"], "4509 123456");
    EXPECT_EQ(ivanov["VD2"], "ОВД ТВЕРСКОЙ");
    EXPECT_EQ(ivanov["RG"], "4509 123456");
    EXPECT_EQ(ivanov["ND"], "770100000001");
    EXPECT_EQ(ivanov["GR"], "15.01.1980");
    EXPECT_EQ(ivanov["AMR_G"], "Москва");
    EXPECT_EQ(ivanov["RESRV_B2"], "");

    auto& smith = records["SMITH JOHN"];
    // Old KD 2 becomes 32. The document text "1 AB123456 01.02.20 00.00.00" splits by blanks: the
    // leading 1 gives VD4 33, the number goes to VD5, and the two-digit year 20 gives 2020 in VD6.
    EXPECT_EQ(smith["KD"], "32");
    EXPECT_EQ(smith["VD4"], "33");
    EXPECT_EQ(smith["VD5"], "AB123456");
    EXPECT_EQ(smith["VD6"], "01.02.2020");
    EXPECT_EQ(smith["VD7"], ""); // "00.00.00" is no date
    EXPECT_EQ(smith["VD1"], "");

    auto& petrova = records["ПЕТРОВА АННА"];
    // A leading 2 gives VD4 34, and the two-digit years 25 and 27 become 2025 and 2027.
    EXPECT_EQ(petrova["VD4"], "34");
    EXPECT_EQ(petrova["VD5"], "X1");
    EXPECT_EQ(petrova["VD6"], "31.12.2025");
    EXPECT_EQ(petrova["VD7"], "15.06.2027");

    // A juridical person: its document text is not read; a date that cannot be stored stays out, the rest comes.
    auto& luch = records["ООО ЛУЧ"];
    EXPECT_EQ(luch["KD"], "0");
    EXPECT_EQ(luch["VD1"], "");
    EXPECT_EQ(luch["VD2"], "");
    EXPECT_EQ(luch["GR"], "");
    EXPECT_EQ(luch["RG"], "1027700000000");
    EXPECT_EQ(luch["ND"], "7701000001");

    // Old KD 1 becomes 28, with the RG text in VD1 as for KD 0.
    EXPECT_EQ(records["СИДОРОВ"]["KD"], "28");
    EXPECT_EQ(records["СИДОРОВ"]["VD1"], "II-АБ 123");

    // The import does not look for duplicates.
    EXPECT_FALSE(ImportOldList(*store, path).refused);
    // Six before, plus the same five again.
    EXPECT_EQ(Count(), 11);
}

TEST_F(OldListImportTest, AFileThatIsNotAnOldListAddsNothing)
{
    const QString good = work.File("good.dbt");
    WriteDbf(good, kOldFields,
             {Old("1", "2", "А", "0", "", ""), Old("2", "2", "Б", "1", "", ""), Old("3", "2", "В", "2", "", "")});
    // The whole valid file is read so that a copy short of its last 60 bytes can be written.
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    work.Write("truncated.dbt", {});
    QFile truncated(work.File("truncated.dbt"));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write(bytes.left(bytes.size() - 60)); // the last record breaks off
    truncated.close();

    // The first record carries KD 5 under TU 2, and the whole file is refused even though its
    // second record is ordinary.
    WriteDbf(work.File("kd5.dbt"), kOldFields, {Old("1", "2", "А", "5", "", ""), Old("2", "2", "Б", "0", "", "")});
    // KD is present but blank in the first record.
    WriteDbf(work.File("kdblank.dbt"), kOldFields, {Old("1", "2", "А", "", "", "")});
    // KD exists but as a text field holding letters.
    WriteDbf(work.File("kdtext.dbt"), {TextField("NAMEU", 10), TextField("KD", 3)}, {{"А", "abc"}});
    // A file with no KD field at all.
    WriteDbf(work.File("nokd.dbt"), {TextField("NAMEU", 10), TextField("NEWNUM", 9)}, {{"БАНК", "044525225"}});
    // Correct fields but no records.
    WriteDbf(work.File("empty.dbt"), kOldFields, {});
    // Not a table at all; none.dbt below does not exist.
    work.Write("text.dbt", "это не таблица\n");

    for (const char* name :
         {"truncated.dbt", "kd5.dbt", "kdblank.dbt", "kdtext.dbt", "nokd.dbt", "empty.dbt", "text.dbt", "none.dbt"}) {
        const OldListImportResult result = ImportOldList(*store, work.File(name));
        EXPECT_TRUE(result.refused) << name;
        EXPECT_FALSE(result.reason.isEmpty()) << name;
        EXPECT_EQ(result.imported, 0) << name;
        // Still only the SetUp record, so each refusal comes before anything is written, even for
        // the truncated file whose first two records are whole.
        EXPECT_EQ(Count(), 1) << name;
    }

    // The first record decides; -1 is an old "no document".
    WriteDbf(work.File("kdminus.dbt"), kOldFields, {Old("1", "2", "А", "-1", "", "")});
    const OldListImportResult minus = ImportOldList(*store, work.File("kdminus.dbt"));
    EXPECT_FALSE(minus.refused);
    // KD -1 in the first record is accepted and stored as 0.
    EXPECT_EQ(Imported()["А"]["KD"], "0");
}

} // namespace
