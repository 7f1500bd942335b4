// The export templates: made by our own writer to the exchange layout, shipped in data/, and in step with the
// export's field mapping.

#include "exchange/ExportTemplates.h"
#include "TempWorkDir.h"
#include "exchange/ExportMapping.h"
#include "exchange/dbf/DbfFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The committed files are what the generator writes today: regenerate them with `mirta-tool templates data`.
TEST(ExportTemplatesTest, TheShippedTemplatesAreWhatTheGeneratorWrites)
{
    TempWorkDir work;
    for (const bool refusal : {false, true}) {
        const QString name = ExportTemplates::FileName(refusal);
        ExportTemplates::Write(work.File(name), refusal);
        const QByteArray written = ReadBytes(work.File(name));
        EXPECT_EQ(written.size(), ExportTemplates::ExpectedSize(refusal)) << name.toStdString();
        EXPECT_EQ(written, ReadBytes(QStringLiteral(MIRTA_DATA_DIR "/") + name)) << name.toStdString();
    }
}

TEST(ExportTemplatesTest, LayoutAsTheRegulatorsFormatNeedsIt)
{
    TempWorkDir work;
    ExportTemplates::Write(work.File("mirta.dbf"), false);
    ExportTemplates::Write(work.File("otkaz.dbf"), true);
    auto operations = DbfFile::Open({}, work.File("mirta.dbf"));
    auto refusals = DbfFile::Open({}, work.File("otkaz.dbf"));
    EXPECT_EQ(operations->FieldCount(), 244);
    EXPECT_EQ(refusals->FieldCount(), 35);
    for (DbfFile* file : {operations.get(), refusals.get()}) {
        EXPECT_EQ(file->Version(), 0x03);
        EXPECT_EQ(file->CodePage(), 866);
        EXPECT_EQ(file->StoredRecordCount(), 0);
    }
    auto field = [](DbfFile& file, const char* name) { return file.Fields()[file.RequireField(name)]; };
    EXPECT_EQ(field(*operations, "NUMB_P").type, 'N');
    EXPECT_EQ(field(*operations, "NUMB_P").length, 10);
    EXPECT_EQ(field(*operations, "SUME").decimals, 2);
    EXPECT_EQ(field(*operations, "DATE_P").type, 'C');
    EXPECT_EQ(field(*operations, "DATE_S").type, 'D');
    EXPECT_EQ(field(*operations, "NAME_IS_B3").length, 254);
    EXPECT_EQ(operations->FieldName(86), "RESRV_B02");
    EXPECT_EQ(operations->FieldName(243), "RESRV42");
    EXPECT_EQ(field(*refusals, "MK").length, 32);
    EXPECT_EQ(refusals->FieldName(34), "MK");
    // Of the two participants without a bank, the principal ends the file's fourth block.
    EXPECT_EQ(operations->FieldIndex("ACC_B4"), -1);
    EXPECT_EQ(operations->FieldIndex("VP_1"), -1);
}

// Every field of a template has its rule, in the template's order: nothing is left blank, nothing is written
// into a field that is not there.
TEST(ExportTemplatesTest, TheMappingFillsEveryTemplateFieldInOrder)
{
    for (const bool refusal : {false, true}) {
        const std::vector<DbfField> fields =
            refusal ? ExportTemplates::RefusalFields() : ExportTemplates::OperationFields();
        const std::vector<ExportMapping::Output> outputs = ExportMapping::Outputs(refusal);
        ASSERT_EQ(outputs.size(), fields.size()) << refusal;
        for (size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(outputs[i].name, fields[i].name) << i;
    }
}

// The refusal template ends right after its header: the reader takes it, and the first record brings the
// end-of-file byte.
TEST(ExportTemplatesTest, TheRefusalTemplateWithoutItsEndOfFileByteTakesRecords)
{
    TempWorkDir work;
    const QString path = work.File("otkaz.dbf");
    ExportTemplates::Write(path, true);
    ASSERT_NE(ReadBytes(path).back(), '\x1A');
    {
        auto file = DbfFile::Open({}, path, false);
        EXPECT_EQ(file->RecordCount(), 0);
        file->Append();
        file->SetString(file->RequireField("NAMEU"), QStringLiteral("Петров"));
        file->Post();
        file->Close();
    }
    const QByteArray bytes = ReadBytes(path);
    EXPECT_EQ(bytes.back(), '\x1A');
    auto file = DbfFile::Open({}, path);
    ASSERT_EQ(file->RecordCount(), 1);
    EXPECT_EQ(file->AsString("NAMEU"), QStringLiteral("Петров"));
}

} // namespace
