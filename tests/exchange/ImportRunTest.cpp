// The import writes each new record once: the message object reads the records before they are posted and its
// save is their first write. What it stores and reports must be what posting the records first, loading the message
// from them and saving it over them gives, record for record and ID for ID.

#include "exchange/ImportRun.h"
#include "DbfFixture.h"
#include "ExchangeRecords.h"
#include "FixedToday.h"
#include "TempWorkDir.h"
#include "bench/ExchangeLayout.h"
#include "control/ControlDirectories.h"
#include "directories/OrganisationListTable.h"
#include "exchange/ImportMapping.h"
#include "exchange/dbf/DbfFile.h"
#include "message/TForm2.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// What an import reported of each record: its message's ID and the errors, a line each.
using Outcomes = std::vector<std::string>;

// Formats an outcome as the ID, a colon and the errors joined by "; ", so ID 7 with errors A and B
// gives "7: A; B" and a clean record gives "7: ". Both import paths go through it, so their
// outcomes compare as plain strings.
std::string Outcome(qint64 id, const QStringList& errors)
{
    return QStringLiteral("%1: %2").arg(id).arg(errors.join(QStringLiteral("; "))).toStdString();
}

// A record as one line, for a readable difference.
std::string Line(const TableCursor::Record& record)
{
    // Dates are written in ISO form and every other value by its string conversion, so equal
    // records from the two stores give identical lines.
    QStringList values;
    for (const QVariant& value : record)
        values.append(value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString());
    return values.join(u'|').toStdString();
}

// The records posted first, the message loaded from them and saved over them, one record at a time.
Outcomes ImportPostingFirst(KeyedStore& store, const QString& path, const ImportOptions& options)
{
    Outcomes outcomes;
    TableCursor messages(store, QString::fromLatin1(kMessageTable));
    // The participant cursors of this message object serve as the mapping's five participant
    // tables. ImportRecord therefore posts into the same cursors that LoadMessage then reads.
    auto form = TForm2::CreateMessageObject(messages, false, false);
    form->SetControlOptions(options.controlOptions);
    const QFileInfo info(path);
    auto file = DbfFile::Open(info.absolutePath(), info.fileName());
    const ImportMapping mapping(*file);
    ImportMapping::Tables tables{messages, {}};
    for (int n = 0; n < 5; ++n)
        tables.participants[static_cast<size_t>(n)] = &form->ParticipantCursor(n);
    // Each record gets its own transaction. A StoreError skips the commit and is reported with ID
    // 0 and the error's message.
    for (file->First(); !file->Eof(); file->Next()) {
        KeyedStore::Transaction transaction(store);
        try {
            mapping.ImportRecord(*file, tables, options.keepNumbers, Today());
            // The order matters: the record is posted first, then the object is reset and loads
            // the message from what was just posted.
            form->ResetMessageObject();
            form->SetUseMode(1);
            form->LoadMessage();
            QStringList errors;
            // Control errors are gathered only when the options ask for the control and the check
            // fails. The message is saved whether or not it passes.
            if (options.control && !form->CheckMessage(false))
                errors = form->ControlErrors();
            form->SaveMessage();
            transaction.Commit();
            // The messages cursor's bookmark after the save is taken as the record's ID, matching
            // the ID that ImportRun reports.
            outcomes.push_back(Outcome(messages.Bookmark(), errors));
        } catch (const StoreError& error) {
            outcomes.push_back(Outcome(0, QStringList{error.Message()}));
        }
    }
    return outcomes;
}

// Every record of the tables an import writes, in their first key order.
std::vector<std::vector<TableCursor::Record>> Contents(KeyedStore& store)
{
    // Seven tables are read: the message table, the organisation list and the five participant
    // tables. The same list and read arguments apply to both stores, so the results line up table
    // by table.
    QStringList tables{QString::fromLatin1(kMessageTable), QString::fromLatin1(kOrganisationListTable)};
    for (int n = 0; n < 5; ++n)
        tables.append(ParticipantTable(n));
    std::vector<std::vector<TableCursor::Record>> contents;
    for (const QString& table : tables) {
        TableCursor cursor(store, table);
        contents.push_back(cursor.ReadRecords(0, 1000));
    }
    return contents;
}

class ImportRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Before each test, the three common text files and okato.txt are copied into the work
        // directory, so both imports run with the same directories.
        for (const char* name : {"oper.txt", "docspers.txt", "docsstay.txt"})
            ASSERT_TRUE(QFile::copy(kCommon + QLatin1String(name), work.File(QLatin1String(name))));
        work.CopyData(QStringLiteral("okato.txt"));
    }

    TempWorkDir work;
    // Pins Today() for the whole test, so ImportRecord is given the same date in the ImportRun
    // import and in the reference import.
    FixedToday today{QDate(2026, 12, 10)};
};

// A labelled way to write one import file: the label goes into the failure trace, and the writer
// creates the file at the given path.
struct FileCase
{
    const char* what;
    std::function<void(const QString& path)> write;
};

TEST_F(ImportRunTest, MessagesWrittenOnceAreThoseOfRecordsPostedFirst)
{
    // The cases are six operation records that pass or fail the control, a file with every field
    // filled, and two refusal records.
    const std::vector<FileCase> files{
        {"operations the control passes and fails",
         [](const QString& path) {
             WriteExchangeRecords(path,
                                  {BaseRecord(), BaseRecordWith({{"ACC_B0", "40702810000000001234"}}),
                                   // A sum that is a negative zero: the store keeps it as a plain zero.
                                   BaseRecordWith({{"SUME", "-0"}, {"SUM", "-0"}}),
                                   BaseRecordWith({{"NAMEU0", "  ООО Ромашка  "}, {"TU0", "7"}, {"KODCR0", ""}}),
                                   BaseRecordWith({{"VO", "6001"}, {"B_RECIP", "2"}, {"ND3", ""}, {"ACC_B3", "0"}}),
                                   BaseRecord()});
         }},
        {"operations with every field filled", [](const QString& path) { WriteExchangeFile(path, 4); }},
        {"a refusal file",
         [](const QString& path) {
             WriteRecords(path, {{{"DATA", "2026-12-08"},
                                  {"TU", "2"},
                                  {"NAMEU", "Иванов Иван Иванович"},
                                  {"KD", "21"},
                                  {"SD", "4501"},
                                  {"MK", "123456"},
                                  {"KODCR", "64300"},
                                  {"AMR_G", "Москва"}},
                                 {{"DATA", "2026-12-09"},
                                  {"TU", "1"},
                                  {"NAMEU", "ООО Лютик"},
                                  {"KD", ""},
                                  {"SD", ""},
                                  {"MK", ""},
                                  {"KODCR", "64300"},
                                  {"AMR_G", "Тула"}}});
         }},
    };
    for (const FileCase& file : files) {
        // Each file is imported with the control and without it, giving six runs in all.
        for (const bool control : {true, false}) {
            SCOPED_TRACE(std::string(file.what) + (control ? ", with the control" : ", without the control"));
            const QString path = work.File(QStringLiteral("records.dbf"));
            file.write(path);
            ImportOptions options;
            options.control = control;
            // The file must stay in place, because the reference import reads the same path
            // afterwards.
            options.deleteFiles = false;

            const QString written = work.File(QStringLiteral("once.db"));
            const QString posted = work.File(QStringLiteral("posted.db"));
            // Both stores start empty in every run. Otherwise IDs and records from earlier runs
            // would differ between the stores.
            QFile::remove(written);
            QFile::remove(posted);
            Outcomes once;
            auto onceStore = KeyedStore::Open(written);
            {
                TableCursor messages(*onceStore, QString::fromLatin1(kMessageTable));
                ImportRun run(messages, options, ControlDirectories::Open(*onceStore));
                run.onRecord = [&](const ImportedRecord& record, TForm2&) {
                    once.push_back(Outcome(record.id, record.errors));
                };
                ASSERT_EQ(run.ImportFile(path).state, ImportRun::FileState::Done);
            }
            auto postedStore = KeyedStore::Open(posted);
            // The reference goes into a separate store, built from the same file and options by
            // posting first.
            const Outcomes reference = ImportPostingFirst(*postedStore, path, options);

            EXPECT_EQ(once, reference);
            const auto onceContents = Contents(*onceStore);
            const auto referenceContents = Contents(*postedStore);
            ASSERT_EQ(onceContents.size(), referenceContents.size());
            for (size_t t = 0; t < onceContents.size(); ++t) {
                ASSERT_EQ(onceContents[t].size(), referenceContents[t].size()) << "table " << t;
                // Table 0 is the message table. A run where nothing was stored would make the
                // comparisons below pass vacuously.
                EXPECT_FALSE(t == 0 && onceContents[t].empty()) << "no message was stored";
                for (size_t r = 0; r < onceContents[t].size(); ++r)
                    EXPECT_EQ(Line(onceContents[t][r]), Line(referenceContents[t][r])) << "table " << t;
            }
        }
    }
}
} // namespace
