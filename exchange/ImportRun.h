#pragma once

#include "common/ControlOptions.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ControlDirectories;
class KeyedStore;
struct Settings;
class TForm2;
class TableCursor;

// The import's settings ("Prop" of "Mirta.ini").
struct ImportOptions
{
    bool keepNumbers = false; // "NotNullNUMB_P"
    bool control = true;      // not "OffImportControl"
    bool deleteFiles = true;  // "DelImportFile"
    ControlOptions controlOptions;
};

// The import's part of the settings, the same for the officer's import and the tool's.
ImportOptions ImportOptionsOf(const Settings& settings);

// One record of a file as the import left it.
struct ImportedRecord
{
    qint64 record = 0; // its number among the file's live records, from 1
    qint64 id = 0;     // the new message's ID; 0 when the record could not be imported
    // The control's errors (the message is in the database all the same), or why the record was not imported.
    QStringList errors;
    bool imported() const { return id > 0; }
};

// The import of regulator-format files without any window: each record of a file becomes a new message with its
// five participants and is put through the message object. A record is all or nothing: the message, its
// participants and what the save writes go in together, so an interrupted run leaves only whole messages. Records
// are committed in batches of a few hundred; a record is reported (onRecord) once its batch is committed.
class ImportRun
{
public:
    enum class FileState {
        NotDbf,     // its first byte is no DBF version; nothing read
        Unreadable, // the reader refused it, or none of its fields is a message's; nothing imported
        Done,       // every record gone through (some may have failed: see HadErrors)
        Stopped,    // the officer stopped in the editor
        // The database could not be written (locked by another program, a full disk, a read-only file): stopped at
        // the first record it refused, which left nothing; the records before stay (those of the unfinished batch
        // too, unless the database took the batch back: then they are reported as not imported), the file is not
        // to be deleted.
        StoreFailed,
    };

    struct FileResult
    {
        FileState state = FileState::Done;
        QString error;          // the reader's message for an unreadable file; the store's when it failed
        QString detail;         // what the reader found, for a log
        qint64 records = 0;     // records gone through
        qint64 loaded = 0;      // of them, those that became messages
        bool hadErrors = false; // a record could not be imported
    };

    // `messages`: a cursor on "mirta_dbt" of the store written into; the new message is its current record while
    // the message object works on it. `directories`: the control's snapshot for the whole run.
    ImportRun(TableCursor& messages,
              const ImportOptions& options,
              std::shared_ptr<const ControlDirectories> directories);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // Once a record's batch is committed: its outcome. The message object holds the batch's last message.
    std::function<void(const ImportedRecord&, TForm2&)> onRecord;
    // A message that fails the control is saved as it stands, unless this is set: then it is called, after the
    // message is committed, to correct it (the editor, which may set the object's StopFlag).
    std::function<void(TForm2&)> correct;
    // After each record: false when the run is to stop (the progress bar's stop).
    std::function<bool(qint64 position, qint64 total)> progress;

    // The first-byte test, then every record of the file, up to the first the database refuses for a reason that is
    // not the record's own. Throws what the message object's control throws when its own files cannot be read
    // (DirectoryFileError); the records committed before stay.
    FileResult ImportFile(const QString& path);

    // Deletes an imported file ("DelImportFile"): never one that was stopped in, not read, or is still open.
    static bool DeleteImportedFile(const QString& path);

    // The first byte of a file a DBF may start with.
    static bool IsDbfFirstByte(unsigned char byte);

    bool StopFlag() const;
    qint64 Loaded() const { return m_Loaded; }
    int FilesDone() const { return m_Files; }

private:
    ImportedRecord ImportCurrent(class DbfFile& file, const class ImportMapping& mapping, bool& needsCorrection);

    KeyedStore& m_Store;
    TableCursor& m_Messages;
    ImportOptions m_Options;
    std::unique_ptr<TForm2> m_Form;
    qint64 m_Loaded = 0;
    int m_Files = 0;
};
