#pragma once

// A working folder for the register's print: settings that name the bank and its signatures, the shipped register
// template and a database of messages, each with a juridical payer and a natural-person recipient.

#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QList>
#include <cstdlib>
#include <memory>
#include <random>

// The count of messages a run asks for in MIRTA_BENCH_MESSAGES, 10,000 when it asks for none.
inline int RegisterMessageCount()
{
    const char* value = std::getenv("MIRTA_BENCH_MESSAGES");
    return value ? std::atoi(value) : 10000;
}

// Fills the folder and returns the store with the IDs of its messages in the order they were saved.
inline std::unique_ptr<KeyedStore> MakeRegisterFolder(const QDir& work, int count, QList<qint64>& ids)
{
    QFile::remove(work.filePath(QStringLiteral("Reestr.html")));
    QFile::copy(QStringLiteral(MIRTA_DATA_DIR "/Reestr.html"), work.filePath(QStringLiteral("Reestr.html")));
    QFile ini(work.filePath(QStringLiteral("Mirta.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        std::abort();
    ini.write("[Prop]\nNameKO=АО \"Банк\"\nFIOBoss=Иванов И.И.\nFIOWorker=Петрова П.П.\n");
    ini.close();
    auto store = KeyedStore::Open(work.filePath(QStringLiteral("mirta.db")));
    std::mt19937 random(7);
    KeyedStore::Transaction transaction(*store);
    TableCursor table(*store, QString::fromLatin1(kMessageTable));
    TableCursor payers(*store, ParticipantTable(0));
    TableCursor recipients(*store, ParticipantTable(3));
    for (int i = 0; i < count; ++i) {
        payers.Append();
        payers.Field(QStringLiteral("TU0")).SetAsInteger(1);
        payers.Field(QStringLiteral("NAMEU0")).SetAsString(QStringLiteral("ООО \"Плательщик %1\"").arg(i));
        payers.Field(QStringLiteral("ACC_B0")).SetAsString(QStringLiteral("40702810%1").arg(i, 12, 10, QChar(u'0')));
        payers.Field(QStringLiteral("BIK_B0")).SetAsString(QStringLiteral("044525225"));
        payers.Post();
        recipients.Append();
        recipients.Field(QStringLiteral("TU3")).SetAsInteger(2);
        recipients.Field(QStringLiteral("NAMEU3")).SetAsString(QStringLiteral("Получатель Иван Иванович %1").arg(i));
        recipients.Field(QStringLiteral("ACC_B3"))
            .SetAsString(QStringLiteral("40817810%1").arg(i, 12, 10, QChar(u'0')));
        recipients.Field(QStringLiteral("BIK_B3")).SetAsString(QStringLiteral("044525593"));
        recipients.Post();
        table.Append();
        table.Field(QStringLiteral("VO")).SetAsString(i % 3 ? QStringLiteral("6001") : QStringLiteral("5003"));
        table.Field(QStringLiteral("DATE_P")).SetAsDate(QDate(2026, 1, 1).addDays(i / 50));
        table.Field(QStringLiteral("DATA")).SetAsDate(QDate(2026, 1, 1).addDays(i / 50));
        table.Field(QStringLiteral("NUMB_P")).SetAsInteger(i + 1);
        table.Field(QStringLiteral("SUME")).SetAsFloat(static_cast<double>(random() % 100000000) / 100.0);
        table.Field(QStringLiteral("CURREN")).SetAsString(QStringLiteral("643"));
        table.Field(QStringLiteral("IDU0")).SetAsInteger(payers.Bookmark());
        table.Field(QStringLiteral("IDU3")).SetAsInteger(recipients.Bookmark());
        table.Post();
        ids.append(table.Bookmark());
    }
    transaction.Commit();
    return store;
}
