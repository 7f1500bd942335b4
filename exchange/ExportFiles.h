#pragma once

#include <QString>

// The file steps an export and its recovery share. An exchange file is written under a hidden name of ours in the
// export folder and takes its name by a rename that never replaces; the writer holds a lock on it for as long as
// it runs, so that a recovery in another process tells a live writer's file from a killed one's.
namespace ExportFiles {

// "XXXXXX" stands for the unique part, as QTemporaryFile takes it.
QString TemporaryPattern(const QString& folder, const QString& name);
// A file name of the export folder that only an export makes (this version's, and the copies older versions left).
bool IsTemporary(const QString& fileName);

// The file's data on the disk, not only in the system's cache. Throws DbfError naming the file.
void SyncToDisk(const QString& path);
// The folder's entries after a rename; some file systems cannot sync a folder, which costs only durability.
void SyncFolder(const QString& folder);
// Moves `from` to `to` unless `to` exists; 0 when done, or the errno (EEXIST when `to` came first).
int RenameNoReplace(const QString& from, const QString& to);
// Opens the file and takes its exclusive lock without waiting: the descriptor, or -1 with errno EWOULDBLOCK when a
// live writer holds it, or another errno when it cannot be opened (ENOENT: gone).
int LockFile(const QString& path);
// Takes the lock on an open descriptor; false when a live writer holds it.
bool LockDescriptor(int fd);
// true while `path` names the file open as `fd` (a file can be removed and replaced under its name).
bool SameFile(int fd, const QString& path);

QString SystemReason();
[[noreturn]] void Failure(const QString& path, const QString& reason);

} // namespace ExportFiles
