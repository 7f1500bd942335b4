#pragma once

#include "reports/ReportPages.h"

#include "store/MessageTables.h"

#include <QList>
#include <optional>

class KeyedStore;
class TableCursor;
class TForm2;

// The three printed documents of the register, each filled from its template in the working folder, which is read
// anew every time. nullopt, with the officer's message in `error`, when the template cannot be used: nothing is
// then to be printed.
std::optional<ReportPages> RegisterReport(KeyedStore& store,
                                          const QList<qint64>& ids,
                                          QString& error,
                                          const QString& messageTable = QString::fromLatin1(kMessageTable));
std::optional<ReportPages> StatisticsReport(KeyedStore& store,
                                            const QList<qint64>& ids,
                                            QString& error,
                                            const QString& messageTable = QString::fromLatin1(kMessageTable));
// The message form of the message the object holds.
std::optional<QString> MessageFormPage(TForm2& form, QString& error);
// One message form per message, each loaded into one message object in turn; a message not found is passed over.
std::optional<ReportPages> MessageForms(TableCursor& messages, const QList<qint64>& ids, QString& error);
