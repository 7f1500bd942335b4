#pragma once

#include "reports/ExcelColumns.h"
#include "store/MessageTables.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

class KeyedStore;
class Progress;
class TableCursor;

// The name of the exchange file a message went into, made from the message alone as the export makes it:
// characters 5 to 9 of BIK_S, the code ("0", "5" for TERROR "1" and above; "a"/"b" in their place for a refusal),
// the day of DATE_P, ".", NUMFILE and "1".
QString MessageExchangeFileName(TableCursor& message);

// A participant's registration ("AMR") or location ("ADRESS") address as the address editor composes it from the
// parts S to O of the participant's record (no country), by the exchange files' text rule: "0" when empty.
QString ComposeParticipantAddress(TableCursor& participant, const QString& prefix, int number);

// The register's "Передать в Excel": the selected messages into a new workbook, one row per message under a row of
// titles, in the columns of "excelexp_dbt" and a last column with the exchange file's name. The book is streamed
// to a partial file and takes its name only when complete.
class MessageExcelExport
{
public:
    enum class Outcome {
        Done,       // the book is written (and handed to openBook)
        Declined,   // the officer said no or chose no file
        Stopped,    // the officer stopped the run; no file was written
        NotWritten, // the file could not be written there (the officer was told)
    };

    explicit MessageExcelExport(KeyedStore& store);

    // The register's message table: the working one, or an open archive's copy.
    QString messageTable = QString::fromLatin1(kMessageTable);

    // Opens the written book with the desktop's application; false when there is none (the officer is told where
    // the book is). Nothing is opened while this is empty.
    std::function<bool(const QString& path)> openBook;
    // Brings the program's window back in front of the application.
    std::function<void()> bringToFront;

    // The command: the question, the file chooser, the book, then openBook and bringToFront. `ids` are the
    // selected messages in grid order. Errors of the store are thrown.
    Outcome OnToExcel(const QList<qint64>& ids, Progress& progress);

    // The book of the messages at `path`, without asking. False when it could not be written (the reason in
    // `error`) or the run was stopped (Stopped() tells). Throws StoreError when a message is gone.
    bool Write(const QList<qint64>& ids, const QString& path, Progress& progress, QString* error = nullptr);
    bool Stopped() const { return m_Stopped; }
    // Rows of messages written by the last Write.
    int Rows() const { return m_Rows; }

private:
    KeyedStore& m_Store;
    bool m_Stopped = false;
    int m_Rows = 0;
};
