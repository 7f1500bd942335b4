#pragma once

#include <QList>
#include <functional>

class KeyedStore;
class Progress;
class TableCursor;
class TForm2;

// The control of the register's selected messages, one after the other, with one message object for the whole run.
// A failing message is shown to the officer in the editor (UseMode 2), where it can be corrected, left as it is, or
// the run stopped through the error list. The window supplies the editor and the progress display; without them a
// run is headless.
class BatchControl
{
public:
    struct Outcome
    {
        int handled = 0; // messages controlled; the one at which the run was stopped is not counted
        int failed = 0;  // messages that failed, once each whatever the number of their errors
        bool stopped = false;
    };

    // Shows the editor modally on the object, which holds the failing message.
    using ShowEditor = std::function<void(TForm2&)>;
    // Called before each message is loaded, with the message's bookmark, once the cursor stands on it.
    using MessageCurrent = std::function<void(qint64)>;
    // Prints the message the object holds; false when the officer cancelled the print, which stops the run.
    using PrintMessage = std::function<bool(TForm2&)>;

    BatchControl(TableCursor& messages, ShowEditor showEditor);

    void OnMessageCurrent(MessageCurrent callback) { m_MessageCurrent = std::move(callback); }

    // The whole command: refuses an empty selection, waits for a background list that is still loading, controls
    // each message in the order given, and closes with the message of the outcome.
    Outcome ProcessSelected(const QList<qint64>& selected, Progress& progress);

    // "Печать операций": each message printed in the order given; a cancelled print sets the object's StopFlag and
    // ends the run, which then closes without a message when nothing was printed.
    Outcome PrintSelected(const QList<qint64>& selected, Progress& progress, const PrintMessage& print);

    // The closing message of a run; none when nothing was controlled and the run was not stopped.
    static void ShowClosingMessage(const Outcome& outcome);

    // Waits, with the wait shown in the progress display, until neither the bank directory nor the terrorist list
    // is loading: the control must never read a list half filled. The import waits the same way.
    static void WaitForDirectories(Progress& progress);

private:
    TableCursor& m_Messages;
    ShowEditor m_ShowEditor;
    MessageCurrent m_MessageCurrent;
};
