#pragma once

#include <QByteArray>
#include <QString>

// A file being made to take the place of `target`: created beside it (so that the rename is one step on one file
// system) under a name only this program makes, "<name>.~mirta.XXXXXX", and locked with flock() for as long as this
// object holds it. A run killed half-way leaves such a file unlocked, which is how the next run tells a leftover it
// may remove from a file another process is still writing. Failures give false and a reason for the officer; the
// file is removed when the object goes unless it was renamed over the target.
class OwnTemporaryFile
{
public:
    explicit OwnTemporaryFile(const QString& target);
    ~OwnTemporaryFile();
    OwnTemporaryFile(const OwnTemporaryFile&) = delete;
    OwnTemporaryFile& operator=(const OwnTemporaryFile&) = delete;

    // A fresh name of this making beside `target`, not yet taken. Lets a caller record the name before the file
    // exists.
    static QString NewName(const QString& target);
    // Whether `fileName` (a name without folder) is one NewName could have made for `target`.
    static bool IsNameFor(const QString& target, const QString& fileName);
    // Removes the files of this making beside `target` that no process holds, and the journal SQLite may have left
    // beside one. Returns how many were removed.
    static int RemoveLeftovers(const QString& target);
    // Whether the file at `path` exists and some process (this one included) holds it.
    static bool IsHeld(const QString& path);

    // Creates the file (exclusively: an existing file is never taken over) under `path`, or a NewName when `path`
    // is empty, with the permissions of the target when it exists, else those of a new file.
    bool Create(const QString& path = {});
    const QString& Path() const { return m_Path; }
    const QString& Target() const { return m_Target; }
    const QString& Reason() const { return m_Reason; }

    // Every byte, or false: short writes are continued, interrupted ones repeated.
    bool WriteAll(const QByteArray& bytes);
    // The file's bytes on the disk, then the writing descriptor closed (its error counts: some file systems report
    // a failed write only there). The lock stays until the rename or the end of the object.
    bool SyncAndClose();
    // Renames the file over the target in one step and syncs the folder's entry. Afterwards the object no longer
    // removes anything.
    bool RenameOver();
    // Gives the file up without removing it (it has been renamed by other means, or its removal is left to others).
    void Release();

private:
    bool Fail(const QString& what, int error);
    void Close();

    QString m_Target;
    QString m_Path;
    QString m_Reason;
    int m_Fd = -1;
    int m_LockFd = -1;
    bool m_Owned = false;
};
