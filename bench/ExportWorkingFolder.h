/*
 * Builds the working folder in two steps. First it writes Mirta.ini with the export folder path,
 * creates that folder and copies three data files. Then it opens mirta.db and fills it inside a
 * single transaction. Each message is preceded by its five participant records, which must be
 * posted first because their bookmarks go into the message's IDU0 to IDU4 fields. Every value
 * derives from the record index and kToday, so two runs with the same count give the same
 * database.
 */
#pragma once

// A working folder for the export's benchmark and kill loop: settings, templates, an export folder and a database
// of unsent operation messages, five participants each with every field filled.

#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <array>
#include <cstdlib>
#include <memory>

inline const QDate kToday(2026, 12, 10);

// Text of the field's width at most, different from record to record.
inline QString Text(const QString& base, int record, int width)
{
    // A space and the record number are appended before cutting to width. For example, base "abc",
    // record 7 and width 5 give "abc 7"; a base that already fills the width loses the number.
    return (base + u' ' + QString::number(record)).left(width);
}

// The working folder: settings, templates, export folder and the database of `count` messages.
inline void MakeWorkingFolder(const QDir& work, int count)
{
    QFile ini(work.filePath(QStringLiteral("Mirta.ini")));
    // There is no error path here: without its settings file the benchmark stops at once.
    if (!ini.open(QIODevice::WriteOnly))
        std::abort();
    ini.write(
        QStringLiteral("[Prop]\nBIC=044525999\nFileName=%1\n").arg(work.filePath(QStringLiteral("out"))).toUtf8());
    ini.close();
    work.mkpath(QStringLiteral("out"));
    // Copied from the source data folder; QFile::copy does not replace a file that already exists
    // at the target.
    for (const char* name : {"mirta.dbf", "otkaz.dbf", "okato.txt"})
        QFile::copy(QStringLiteral(MIRTA_DATA_DIR "/") + QLatin1String(name), work.filePath(QLatin1String(name)));

    auto store = KeyedStore::Open(work.filePath(QStringLiteral("mirta.db")));
    KeyedStore::Transaction transaction(*store);
    TableCursor messages(*store, QString::fromLatin1(kMessageTable));
    std::array<std::unique_ptr<TableCursor>, 5> participants;
    for (int n = 0; n < 5; ++n)
        participants[static_cast<size_t>(n)] = std::make_unique<TableCursor>(*store, ParticipantTable(n));
    const QString name = QStringLiteral("Общество с ограниченной ответственностью «Торговый дом Северное сияние»");
    const QString ground = QStringLiteral("Оплата по договору поставки оборудования № 17/2026-П от 12.03.2026, "
                                          "счет на оплату 448, в том числе НДС 20 %");
    for (int r = 0; r < count; ++r) {
        std::array<qint64, 5> ids{};
        for (int n = 0; n < 5; ++n) {
            TableCursor& u = *participants[static_cast<size_t>(n)];
            const QString d = QString::number(n);
            u.Append();
            auto text = [&](const QString& field, const QString& value) {
                // Cuts each value to the field's declared size, so a value longer than its column
                // is stored truncated.
                u.Field(field).SetAsString(value.left(u.Field(field).Size()));
            };
            // The type cycles through 1..3 by record and participant; for example, record 0 gives
            // participant 2 type 3.
            u.Field(QStringLiteral("TU") + d).SetAsInteger(1 + (r + n) % 3);
            text(QStringLiteral("NAMEU") + d, Text(name, r, 254));
            text(QStringLiteral("KODCR") + d, QStringLiteral("64300"));
            text(QStringLiteral("KODCN") + d, QStringLiteral("64300"));
            for (const char* part : {"AMR_", "ADRESS_"}) {
                const QString prefix = QString::fromLatin1(part);
                text(prefix + u'S' + d, QStringLiteral("45"));
                text(prefix + u'G' + d, QStringLiteral("Москва"));
                text(prefix + u'U' + d, QStringLiteral("Тверская"));
                text(prefix + u'D' + d, QString::number(r % 200 + 1));
            }
            // Six zero-padded digits of the record make the identifier differ per record; for
            // example, record 42 gives "7707000042".
            text(QStringLiteral("ND") + d, QStringLiteral("7707%1").arg(r, 6, 10, QLatin1Char('0')));
            text(QStringLiteral("RG") + d, QStringLiteral("1027700%1").arg(r, 6, 10, QLatin1Char('0')));
            u.Field(QStringLiteral("GR") + d).SetAsDate(QDate(1990, 1, 1).addDays(r % 9000));
            text(QStringLiteral("BP_") + d, Text(ground, r, 254));
            // Only participants 0 and 3 get bank details.
            if (n == 0 || n == 3) {
                text(QStringLiteral("ACC_B") + d, QStringLiteral("40702810%1").arg(r, 12, 10, QLatin1Char('0')));
                text(QStringLiteral("NAME_B") + d, QStringLiteral("ПАО СБЕРБАНК"));
                text(QStringLiteral("BIK_B") + d, QStringLiteral("044525225"));
                text(QStringLiteral("ACC_COR_B") + d, QStringLiteral("30101810400000000225"));
                text(QStringLiteral("KODCN_B") + d, QStringLiteral("64300"));
            }
            u.Post();
            ids[static_cast<size_t>(n)] = u.Bookmark();
        }
        messages.Append();
        messages.Field(QStringLiteral("VO")).SetAsString(QStringLiteral("1001"));
        // Operation dates spread over the five days up to kToday, while DATE_P is always kToday.
        messages.Field(QStringLiteral("DATA")).SetAsDate(kToday.addDays(-(r % 5)));
        messages.Field(QStringLiteral("DATE_P")).SetAsDate(kToday);
        messages.Field(QStringLiteral("CURREN")).SetAsString(QStringLiteral("643"));
        // Amounts differ per record; for example, record 2 gives 600026.74.
        messages.Field(QStringLiteral("SUME")).SetAsFloat(600000 + r * 13.37);
        messages.Field(QStringLiteral("SUM")).SetAsFloat(600000 + r * 13.37);
        messages.Field(QStringLiteral("PRIM_1")).SetAsString(Text(ground, r, 254));
        messages.Field(QStringLiteral("DESCR_1")).SetAsString(Text(name, r, 254));
        messages.Field(QStringLiteral("BIK_S")).SetAsString(QStringLiteral("044525999"));
        messages.Field(QStringLiteral("REGN")).SetAsString(QStringLiteral("1481"));
        for (int n = 0; n < 5; ++n)
            messages.Field(QStringLiteral("IDU%1").arg(n)).SetAsInteger(ids[static_cast<size_t>(n)]);
        messages.Post();
    }
    transaction.Commit();
}
