#pragma once

#include <QString>

class KeyedStore;
class TableCursor;

// The new year (the messages moved into an archive file, the numbering started again) and the archive files the
// register opens in place of its message table, with the officer's questions and messages.
class ArchiveFiles
{
public:
    // ".\mirtaarh.dbt": the copy of the open archive that the register works on.
    static QString WorkingCopyPath();
    // "ddMMyy_ddMMyy" from the DATA of the first and the last message in the cursor's order and range; an empty
    // table gives the zero date's "301299_301299".
    static QString ProposedName(TableCursor& messages);

    // What the new year did with the working table.
    struct YearMoved
    {
        qint64 messages = 0;  // in the archive
        bool emptied = false; // the working message table is empty
        QString emptyError;   // why it is not; the next run or start empties it
        QString refused;      // why nothing was done: the target is there and may not be replaced
        QString target;       // the archive written
        bool resumed = false; // an interrupted new year was finished instead of a new one started
    };
    // The work of the new year without questions: the message table of `store` written to `target` as an archive,
    // then "Prop"/"NUMB_P" set to 1 (the refusal number and the file counters stay), then the table emptied of the
    // archived messages in one transaction. An existing `target` is replaced only with `replace`, and never by an
    // archive of fewer messages than it holds (`refused` says so, nothing is changed). An interrupted new year is
    // finished first, and then is the result (`resumed`). Throws StoreError when the archive cannot be written
    // (nothing is emptied or reset then), IniError when the settings cannot be saved (the next run or start
    // finishes the year).
    static YearMoved MoveYear(KeyedStore& store, const QString& target, bool replace = false);

    // What was found of a new year a killed run left unfinished.
    struct Resumed
    {
        enum class Outcome {
            None,       // nothing was pending
            Finished,   // the archive was in place: the numbering reset and the table emptied now
            Undone,     // the archive never reached its place: its temporary file removed, nothing emptied
            InProgress, // another run is writing it now
        };
        Outcome outcome = Outcome::None;
        QString target;
        qint64 messages = 0;
        bool emptied = false;
        QString emptyError;
    };
    // Finishes or undoes a new year a killed run left pending; removes temporary files of this program's making that
    // killed runs left beside the archive and the working copy. Called at start and before every new year. Throws
    // StoreError or IniError when it cannot read the record or save the numbering.
    static Resumed ResumeNewYear(KeyedStore& store);
    // The same at the program's start, with the officer told what was finished.
    static void ResumeNewYearAtStart(KeyedStore& store);

    // The command "Новый год (новый файл)" on the register's browsing cursor. True when the messages were moved,
    // so that the register reads its table again.
    static bool NewYear(TableCursor& messages);

    // Asks for an archive file, copies it to the working copy, checks it and attaches it to `store`. The path
    // chosen, or empty when nothing is opened (a failure has been shown). The register then points its cursors at
    // MessageArchive::MessageTable().
    static QString OpenArchive(KeyedStore& store);
    // Detaches the working copy (the register's cursors must be back on the working table) and writes it over the
    // archive file. False when the archive could not be written; the officer has been told.
    static bool CloseArchive(KeyedStore& store, const QString& archivePath);
};
