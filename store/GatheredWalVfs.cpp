#include "store/GatheredWalVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

// The log's layout (SQLite's file format): a 32-byte header whose bytes 8-11 give the page size, then frames of a
// 24-byte header and a page each; bytes 4-7 of a frame's header are not zero in the frame that commits. SQLite
// appends each frame as two writes, and after a commit may rewrite the headers of frames of the same transaction.
//
// Only appended frames are gathered: a run of writes that begins with a frame's header and goes on where the last
// one ended. The run goes to the file as soon as it holds a whole commit frame, so the commit's own write reports a
// failure; anything else (a read, a sync, a write elsewhere, the size, closing) writes it first. A run is left over
// only by a transaction rolled back after it spilled (frames that then do not count) or when SQLite writes in a way
// not foreseen here; the database's shared-memory calls, which come before other connections can see a commit,
// write it then, and a failure there fails the log's next operation.

namespace {
constexpr int kLogHeaderSize = 32;
constexpr int kFrameHeaderSize = 24;
// A transaction that writes more than this (a big one spilling pages before its commit) goes out in pieces.
constexpr size_t kMostGathered = 8u << 20;
// The system's file layer takes at most 128 KB less a byte in one write (it masks the length, so more is lost).
constexpr size_t kMostInOneWrite = 64u << 10;

sqlite3_vfs* g_System = nullptr;

std::uint32_t BigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
}

struct File
{
    sqlite3_file base; // first: SQLite sees this
    sqlite3_file* system = nullptr;
    bool log = false;
    File* database = nullptr; // of a log: the database it belongs to
    File* openLog = nullptr;  // of a database: its log, while open

    // A log's gathered run: bytes from runStart on, not yet in the file.
    std::vector<char> run;
    sqlite3_int64 runStart = 0;
    sqlite3_int64 commitEnd = 0; // where the commit frame in the run ends; 0 when the run holds none
    int pageSize = 0;            // from the log's header; 0 until known
    int deferredError = SQLITE_OK;

    sqlite3_int64 RunEnd() const { return runStart + static_cast<sqlite3_int64>(run.size()); }

    int WriteRun()
    {
        int rc = SQLITE_OK;
        for (size_t done = 0; done < run.size() && rc == SQLITE_OK; done += kMostInOneWrite) {
            const size_t part = std::min(kMostInOneWrite, run.size() - done);
            rc = system->pMethods->xWrite(system, run.data() + done, static_cast<int>(part),
                                          runStart + static_cast<sqlite3_int64>(done));
        }
        run.clear();
        commitEnd = 0;
        return rc;
    }

    // For the shared-memory calls, which cannot fail because of the log.
    void WriteRunLater()
    {
        if (const int rc = WriteRun(); rc != SQLITE_OK && deferredError == SQLITE_OK)
            deferredError = rc;
    }

    // Writes the run, and returns the first failure not yet reported.
    int Settle()
    {
        const int rc = WriteRun();
        if (deferredError != SQLITE_OK) {
            const int deferred = deferredError;
            deferredError = SQLITE_OK;
            return deferred;
        }
        return rc;
    }

    int LearnPageSize()
    {
        char header[kLogHeaderSize];
        const int rc = system->pMethods->xRead(system, header, kLogHeaderSize, 0);
        if (rc == SQLITE_OK)
            pageSize = static_cast<int>(BigEndian32(header + 8));
        return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_OK : rc;
    }

    bool AtFrameStart(sqlite3_int64 offset) const
    {
        return pageSize > 0 && offset >= kLogHeaderSize
               && (offset - kLogHeaderSize) % (kFrameHeaderSize + pageSize) == 0;
    }

    int WriteLog(const void* data, int amount, sqlite3_int64 offset)
    {
        const char* bytes = static_cast<const char*>(data);
        if (offset < kLogHeaderSize) {
            // The log's header, written when the log starts over; nothing gathered comes before it.
            if (const int rc = Settle(); rc != SQLITE_OK)
                return rc;
            if (offset == 0 && amount >= kLogHeaderSize)
                pageSize = static_cast<int>(BigEndian32(bytes + 8));
            return system->pMethods->xWrite(system, data, amount, offset);
        }
        if (pageSize == 0) {
            if (const int rc = Settle(); rc != SQLITE_OK)
                return rc;
            if (const int rc = LearnPageSize(); rc != SQLITE_OK)
                return rc;
        }
        const bool frameHeader = AtFrameStart(offset) && amount >= kFrameHeaderSize;
        const bool commitFrame = frameHeader && BigEndian32(bytes + 4) != 0;
        if (!run.empty() && offset == RunEnd() && run.size() + static_cast<size_t>(amount) <= kMostGathered) {
            run.insert(run.end(), bytes, bytes + amount);
        } else {
            if (const int rc = Settle(); rc != SQLITE_OK)
                return rc;
            // A run starts with the header of a frame that does not commit; a commit frame on its own or a page
            // written again in place gains nothing from waiting.
            if (!frameHeader || commitFrame)
                return system->pMethods->xWrite(system, data, amount, offset);
            runStart = offset;
            run.assign(bytes, bytes + amount);
        }
        if (commitFrame)
            commitEnd = offset + kFrameHeaderSize + pageSize;
        if (commitEnd > 0 && RunEnd() >= commitEnd)
            return Settle();
        return SQLITE_OK;
    }
};

File* Of(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file);
}

sqlite3_file* System(sqlite3_file* file)
{
    return Of(file)->system;
}

// The database's shared memory: before another connection can see a commit, the log must hold it.
void WriteLogRun(sqlite3_file* database)
{
    if (File* log = Of(database)->openLog)
        log->WriteRunLater();
}

int Close(sqlite3_file* file)
{
    File* f = Of(file);
    int rc = SQLITE_OK;
    if (f->log) {
        rc = f->Settle();
        if (f->database)
            f->database->openLog = nullptr;
    } else if (f->openLog) {
        f->openLog->WriteRunLater();
        f->openLog->database = nullptr;
    }
    const int closed = f->system->pMethods->xClose(f->system);
    f->~File();
    return rc != SQLITE_OK ? rc : closed;
}

int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
{
    File* f = Of(file);
    if (f->log && !f->run.empty() && offset < f->RunEnd() && offset + amount > f->runStart) {
        if (const int rc = f->Settle(); rc != SQLITE_OK)
            return rc;
    }
    return f->system->pMethods->xRead(f->system, data, amount, offset);
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    File* f = Of(file);
    if (f->log)
        return f->WriteLog(data, amount, offset);
    return f->system->pMethods->xWrite(f->system, data, amount, offset);
}

// What looks at or changes the file as a whole sees the run written first.
int SettleLog(sqlite3_file* file)
{
    File* f = Of(file);
    return f->log ? f->Settle() : SQLITE_OK;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    if (const int rc = SettleLog(file); rc != SQLITE_OK)
        return rc;
    return System(file)->pMethods->xTruncate(System(file), size);
}

int Sync(sqlite3_file* file, int flags)
{
    if (const int rc = SettleLog(file); rc != SQLITE_OK)
        return rc;
    return System(file)->pMethods->xSync(System(file), flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size)
{
    if (const int rc = SettleLog(file); rc != SQLITE_OK)
        return rc;
    return System(file)->pMethods->xFileSize(System(file), size);
}

int Lock(sqlite3_file* file, int level)
{
    return System(file)->pMethods->xLock(System(file), level);
}

int Unlock(sqlite3_file* file, int level)
{
    return System(file)->pMethods->xUnlock(System(file), level);
}

int CheckReservedLock(sqlite3_file* file, int* reserved)
{
    return System(file)->pMethods->xCheckReservedLock(System(file), reserved);
}

int FileControl(sqlite3_file* file, int operation, void* argument)
{
    if (const int rc = SettleLog(file); rc != SQLITE_OK)
        return rc;
    return System(file)->pMethods->xFileControl(System(file), operation, argument);
}

int SectorSize(sqlite3_file* file)
{
    return System(file)->pMethods->xSectorSize(System(file));
}

int DeviceCharacteristics(sqlite3_file* file)
{
    return System(file)->pMethods->xDeviceCharacteristics(System(file));
}

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory)
{
    return System(file)->pMethods->xShmMap(System(file), region, size, extend, memory);
}

int ShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    WriteLogRun(file);
    return System(file)->pMethods->xShmLock(System(file), offset, count, flags);
}

void ShmBarrier(sqlite3_file* file)
{
    WriteLogRun(file);
    System(file)->pMethods->xShmBarrier(System(file));
}

int ShmUnmap(sqlite3_file* file, int deleteFlag)
{
    WriteLogRun(file);
    return System(file)->pMethods->xShmUnmap(System(file), deleteFlag);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer)
{
    return System(file)->pMethods->xFetch(System(file), offset, amount, pointer);
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer)
{
    return System(file)->pMethods->xUnfetch(System(file), offset, pointer);
}

// One table per version of the system's files: SQLite asks for shared memory and mapping only where they exist.
constexpr sqlite3_io_methods Methods(int version)
{
    return {version,
            Close,
            Read,
            Write,
            Truncate,
            Sync,
            FileSize,
            Lock,
            Unlock,
            CheckReservedLock,
            FileControl,
            SectorSize,
            DeviceCharacteristics,
            ShmMap,
            ShmLock,
            ShmBarrier,
            ShmUnmap,
            Fetch,
            Unfetch};
}
const sqlite3_io_methods kMethods[] = {Methods(1), Methods(2), Methods(3)};

bool IsOurs(const sqlite3_file* file)
{
    return file->pMethods >= kMethods && file->pMethods < kMethods + 3;
}

// Our part of a file comes first; the system's follows, aligned as SQLite aligns its own.
constexpr int kOwnSize = static_cast<int>((sizeof(File) + 7) & ~size_t(7));

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* f = new (file) File;
    f->base.pMethods = nullptr;
    f->system = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kOwnSize);
    const int rc = g_System->xOpen(g_System, name, f->system, flags, outFlags);
    if (rc != SQLITE_OK || !f->system->pMethods) {
        f->~File();
        file->pMethods = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    if ((flags & SQLITE_OPEN_WAL) && name) {
        sqlite3_file* database = sqlite3_database_file_object(name);
        if (database && IsOurs(database)) {
            f->log = true;
            f->database = Of(database);
            Of(database)->openLog = f;
        }
    }
    const int version = f->system->pMethods->iVersion;
    file->pMethods = &kMethods[(version < 1 ? 1 : version > 3 ? 3 : version) - 1];
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir)
{
    return g_System->xDelete(g_System, name, syncDir);
}

int Access(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return g_System->xAccess(g_System, name, flags, result);
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_System->xFullPathname(g_System, name, size, out);
}

void* DlOpen(sqlite3_vfs*, const char* name)
{
    return g_System->xDlOpen(g_System, name);
}

void DlError(sqlite3_vfs*, int size, char* out)
{
    g_System->xDlError(g_System, size, out);
}

void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return g_System->xDlSym(g_System, handle, symbol);
}

void DlClose(sqlite3_vfs*, void* handle)
{
    g_System->xDlClose(g_System, handle);
}

int Randomness(sqlite3_vfs*, int size, char* out)
{
    return g_System->xRandomness(g_System, size, out);
}

int Sleep(sqlite3_vfs*, int microseconds)
{
    return g_System->xSleep(g_System, microseconds);
}

int CurrentTime(sqlite3_vfs*, double* now)
{
    return g_System->xCurrentTime(g_System, now);
}

int GetLastError(sqlite3_vfs*, int size, char* out)
{
    return g_System->xGetLastError(g_System, size, out);
}

int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return g_System->xCurrentTimeInt64(g_System, now);
}

const char* Register()
{
    static sqlite3_vfs vfs;
    g_System = sqlite3_vfs_find(nullptr);
    if (!g_System || g_System->iVersion < 2)
        return nullptr;
    vfs.iVersion = 2;
    vfs.szOsFile = kOwnSize + g_System->szOsFile;
    vfs.mxPathname = g_System->mxPathname;
    vfs.zName = "mirta-gathered-wal";
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
}
} // namespace

const char* GatheredWalVfs()
{
    static const char* const name = Register();
    return name;
}
