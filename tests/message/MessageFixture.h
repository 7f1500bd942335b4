#pragma once

#include "TempWorkDir.h"
#include "common/Settings.h"
#include "directories/CodeLists.h"
#include "message/MessageLookups.h"
#include "message/TForm2.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <gtest/gtest.h>
#include <memory>

// An address from its leading parts; the others empty.
inline AddressData Addr(const QString& kod,
                        const QString& s = {},
                        const QString& r = {},
                        const QString& g = {},
                        const QString& u = {},
                        const QString& d = {},
                        const QString& k = {},
                        const QString& o = {})
{
    return AddressData{kod, s, r, g, u, d, k, o};
}

// A store on a temporary folder, the document-kind lists, settings with a home country and a correspondent
// account, and a cursor on the message table for the objects to work on.
class MessageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = KeyedStore::Open(work.File("mirta.db"));
        work.CopyData(QStringLiteral("oper.txt"));
        work.CopyData(QStringLiteral("okato.txt"));
        LoadCodeList(QStringLiteral(MIRTA_DATA_DIR "/docspers.txt"), PersonDocs());
        StayDocs() = CodeList{{QStringLiteral("32 - Виза"), QStringLiteral("33 - Вид на жительство"),
                               QStringLiteral("34 - Разрешение на временное проживание")},
                              {QStringLiteral("32"), QStringLiteral("33"), QStringLiteral("34")},
                              true};
        savedShared = Shared();
        UpdateShared([](SharedValues& s) {
            s.OKSM = QStringLiteral("64300");
            s.KSKO = QStringLiteral("30101810000000000999");
            s.AllowEditBank = false;
            s.NotUpdateOrg = true;
            s.VO_DATE_S = QStringLiteral("6001,5003,5007,8001,9001");
        });
        messages = std::make_unique<TableCursor>(*store, kMessageTable);
    }

    void TearDown() override
    {
        const SharedValues kept = savedShared;
        UpdateShared([&](SharedValues& s) { s = kept; });
        InstallMessageLookups({});
    }

    // A new message as the register's Ins makes it, shown.
    std::unique_ptr<TForm2> NewMessage(bool refusal = false)
    {
        auto form = TForm2::CreateMessageObject(*messages, refusal, true);
        form->InitNewMessage();
        form->ApplyDisplayRules();
        return form;
    }

    // Every control group off: the save commands then pass the control (a message without a branch).
    static void ControlOff(TForm2& form)
    {
        ControlOptions off;
        off.flags.fill(false);
        form.SetControlOptions(off);
    }

    // The stored message, loaded into a fresh object.
    std::unique_ptr<TForm2> Open(qint64 id)
    {
        EXPECT_TRUE(messages->GotoBookmark(id));
        auto form = TForm2::CreateMessageObject(*messages, false, false);
        form->LoadMessage();
        return form;
    }

    // A field of the stored message record.
    QString M(qint64 id, const QString& field)
    {
        TableCursor cursor(*store, kMessageTable);
        EXPECT_TRUE(cursor.GotoBookmark(id));
        return cursor.Field(field).AsString();
    }

    // A field of participant n of the stored message.
    QString U(qint64 id, int n, const QString& field)
    {
        TableCursor participant(*store, ParticipantTable(n));
        EXPECT_TRUE(participant.GotoBookmark(M(id, QStringLiteral("IDU%1").arg(n)).toLongLong()));
        return participant.Field(field).AsString();
    }

    qint64 Count(const QString& table)
    {
        TableCursor cursor(*store, table);
        return cursor.RecordCount();
    }

    TempWorkDir work;
    std::unique_ptr<KeyedStore> store;
    std::unique_ptr<TableCursor> messages;
    SharedValues savedShared;
};
