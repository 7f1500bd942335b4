#pragma once

#include <QDate>
#include <QString>
#include <functional>

class KeyedStore;
class Progress;

// Loading the documents of one operational day from the accounting system's DBF file into "opers_dbt", with the
// purpose keys of each new document in "keywords_dbt". Documents the database already knows by their identifier
// are skipped. The documents are committed in batches, each document whole with its keys, so a load that fails
// midway keeps what it loaded. Questions and messages go through the dialogs service; no window is needed.
class DayLoad
{
public:
    enum class State {
        NotChosen,  // no file chosen, or the terrorist list is still loading
        NotDbf,     // the first byte is no DBF version
        Unreadable, // the reader refused the file, or it has no DATA; nothing loaded
        Cancelled,  // the officer cancelled the question about the day's documents
        Loaded,     // every record gone through
        Failed,     // stopped by an error midway; what was committed before stays
    };

    struct Result
    {
        State state = State::NotChosen;
        QDate day;               // the day of the file: the DATA of its first record
        qint64 read = 0;         // records read, known and new
        qint64 added = 0;        // new documents
        bool copyFailed = false; // a record had a value its field does not take; the file is kept
        bool fileDeleted = false;
    };

    explicit DayLoad(KeyedStore& store);

    // Documents committed together: a crash or a full disk loses at most the batch in progress, which a rerun loads
    // again; each commit writes the index pages the batch's keys changed, wherever they lie, so few large batches
    // write far less than many small ones.
    int batchSize = 10000;

    // Processes the loaded day by the rules (its documents read from the file as the bar's length), once the
    // documents are in and before the closing message. Not called when the load stopped on an error.
    std::function<void(const QDate& day, qint64 count)> processDay;
    // What the processing has to tell the officer (where the rules' workbook went); added to the closing message.
    std::function<QString()> processNote;
    // Called once a file is read, after the progress display ends and before the closing message: the window shows
    // the loaded day then.
    std::function<void(const QDate& day)> onDayLoaded;

    // The officer's command: waits for nothing (refuses while the terrorist list loads), asks for the file in the
    // folder of the last one ("LastProp"/"ABSDir"), remembers its folder, and loads it.
    Result LoadFromABSClick(Progress& progress);
    // Loads the file: its checks, the question about a day already loaded, the documents, the closing message, and
    // the deletion of the file when every record could be copied.
    Result LoadFile(const QString& path, Progress& progress);

private:
    KeyedStore& m_Store;
};
