// A participant's type from the editor to the regulator's file and back: every entry of every type list, chosen
// in the editor, saved, exported, imported into another database and opened again, is the same entry, and the file
// carries the code the entry begins with.

#include "FixedToday.h"
#include "MessageFixture.h"
#include "control/ControlDirectories.h"
#include "exchange/ExportRun.h"
#include "exchange/ImportRun.h"
#include "exchange/dbf/DbfFile.h"
#include "message/FieldNames.h"
#include "message/MessageLists.h"

#include <QDir>

namespace {

const QDate kToday(2026, 12, 10);

struct Case
{
    int n;          // the participant
    int clientKind; // entry of m_B_PAYER / m_B_RECIP for the payer and the recipient: 0 ours, 2 not ours
    QString entry;  // the type entry the officer chooses
};

// The officer's choice of an entry by what it reads.
void Choose(TForm2& form, int n, const QString& entry)
{
    const QString type = N("TU", n);
    const qsizetype index = form.Field(type).items.indexOf(entry);
    EXPECT_GE(index, 0) << "the list offers " << entry.toStdString();
    form.SetIndex(type, static_cast<int>(index));
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (int n = 0; n < kParticipantCount; ++n) {
        const bool bank = n == 0 || n == 3;
        for (int kind : bank ? std::vector<int>{0, 2} : std::vector<int>{0}) {
            for (const QString& entry : MessageLists::TypeEntries(kind == 2))
                cases.push_back({n, kind, entry});
        }
    }
    return cases;
}

class ParticipantTypeRoundTripTest : public MessageFixture
{
protected:
    void SetUp() override
    {
        MessageFixture::SetUp();
        work.CopyData(QStringLiteral("mirta.dbf"));
        work.Write(QStringLiteral("Mirta.ini"), QStringLiteral("[Prop]\nBIC=044525999\n"));
        ASSERT_TRUE(QDir(work.Path()).mkpath(QStringLiteral("out")));
    }

    // One message of the case: the participant has the chosen type and a name, the others none.
    qint64 Save(const Case& c)
    {
        auto form = NewMessage();
        if (c.n == 0)
            form->SetIndex("m_B_PAYER", c.clientKind);
        if (c.n == 3)
            form->SetIndex("m_B_RECIP", c.clientKind);
        Choose(*form, c.n, c.entry);
        form->SetText(N("NAMEU", c.n), QStringLiteral("Участник"));
        if (form->Field(N("RESRV", c.n, "2")).visible)
            form->SetIndex(N("RESRV", c.n, "2"), 1);
        form->SaveMessage();
        return messages->Bookmark();
    }

    QString Export(const QList<qint64>& ids)
    {
        ExportRun run(*messages);
        run.unattended = true;
        ExportSettings settings;
        settings.dirOut = work.File(QStringLiteral("out")) + u'/';
        settings.bik = QStringLiteral("044525999");
        const ExportRun::Result result = run.Run(ids, settings);
        EXPECT_EQ(result.outcome, ExportRun::Outcome::Done) << result.question.toStdString();
        return result.file;
    }

    FixedToday today{kToday};
};

TEST_F(ParticipantTypeRoundTripTest, EveryTypeEntryComesBackAsTheOfficerChoseIt)
{
    const std::vector<Case> cases = Cases();
    QList<qint64> ids;
    for (const Case& c : cases)
        ids.append(Save(c));
    const QString file = Export(ids);
    ASSERT_FALSE(file.isEmpty());

    {
        auto dbf = DbfFile::Open({}, file);
        for (const Case& c : cases) {
            ASSERT_FALSE(dbf->Eof());
            EXPECT_EQ(dbf->Value(dbf->RequireField(N("TU", c.n))).toInt(), c.entry.left(1).toInt())
                << c.n << ' ' << c.entry.toStdString();
            dbf->Next();
        }
    }

    // Into another database, as the import takes a file from another workstation.
    auto second = KeyedStore::Open(work.File(QStringLiteral("second.db")));
    TableCursor imported(*second, kMessageTable);
    ImportOptions options;
    options.control = false;
    options.deleteFiles = false;
    QList<qint64> importedIds;
    {
        ImportRun run(imported, options, ControlDirectories::Open(*second));
        run.onRecord = [&](const ImportedRecord& record, TForm2&) { importedIds.append(record.id); };
        ASSERT_EQ(run.ImportFile(file).state, ImportRun::FileState::Done);
    }
    ASSERT_EQ(importedIds.size(), static_cast<qsizetype>(cases.size()));

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(
            QStringLiteral("participant %1, client kind %2, %3").arg(c.n).arg(c.clientKind).arg(c.entry).toStdString());
        ASSERT_TRUE(imported.GotoBookmark(importedIds[static_cast<qsizetype>(i)]));
        auto form = TForm2::CreateMessageObject(imported, false, false);
        form->LoadMessage();
        const FieldState& type = form->Field(N("TU", c.n));
        ASSERT_GE(type.index, 0);
        EXPECT_EQ(type.items[type.index], c.entry);
        EXPECT_EQ(form->Data().participants[static_cast<size_t>(c.n)].IsForeignStructure(), c.entry.startsWith(u'5'));
    }
}

// Records written when the type was kept as the entry's position: a foreign structure chosen from a list without
// "4 - иное" holds 4 and its organisational form; a 4 without a form is "иное", as a day or a file brings it.
TEST_F(ParticipantTypeRoundTripTest, RecordsThatHoldTheFormerPositionKeepTheirMeaning)
{
    qint64 id = 0;
    {
        auto form = NewMessage();
        form->SetIndex("m_B_RECIP", 0);
        Choose(*form, 1, QStringLiteral("5 - ин. структура без юр. лица"));
        form->SetIndex("RESRV12", 2);
        Choose(*form, 3, QStringLiteral("1 - юр.лицо"));
        Choose(*form, 4, QStringLiteral("2 - физ.лицо"));
        for (int n : {1, 3, 4})
            form->SetText(N("NAMEU", n), QStringLiteral("Участник"));
        form->SaveMessage();
        id = messages->Bookmark();
    }
    for (int n : {1, 3, 4}) {
        TableCursor participant(*store, ParticipantTable(n));
        ASSERT_TRUE(participant.GotoBookmark(M(id, QStringLiteral("IDU%1").arg(n)).toLongLong()));
        participant.Edit();
        participant.Field(N("TU", n)).SetAsInteger(4);
        participant.Post();
    }
    ASSERT_EQ(U(id, 1, "RESRV12"), "2");
    ASSERT_EQ(U(id, 3, "RESRV32"), "9");

    // The file gets what the officer chose, without the message being opened first.
    {
        auto dbf = DbfFile::Open({}, Export({id}));
        EXPECT_EQ(dbf->Value(dbf->RequireField("TU1")).toInt(), 5);
        EXPECT_EQ(dbf->Value(dbf->RequireField("TU3")).toInt(), 4);
        EXPECT_EQ(dbf->Value(dbf->RequireField("TU4")).toInt(), 4);
    }

    auto form = Open(id);
    auto chosen = [&](int n) { return form->Field(N("TU", n)).items.value(form->Field(N("TU", n)).index); };
    EXPECT_EQ(chosen(1), "5 - ин. структура без юр. лица");
    EXPECT_EQ(form->Field("RESRV12").index, 2);
    EXPECT_EQ(chosen(3), "4 - иное") << "shown as it is held, though the bank's own client is no \"иное\"";
    EXPECT_EQ(chosen(4), "4 - иное");
    form->SaveMessage();
    EXPECT_EQ(U(id, 1, "TU1"), "5");
    EXPECT_EQ(U(id, 1, "RESRV12"), "2");
    EXPECT_EQ(U(id, 3, "TU3"), "4");
    EXPECT_EQ(U(id, 4, "TU4"), "4");
}

} // namespace
