// libFuzzer target: any bytes given to the DBF reader must end in a DbfError or in a full read, never in a crash
// or a read outside the file.
#include "exchange/dbf/DbfFile.h"

#include <QString>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// The input goes into an anonymous file in memory that the reader opens by its /proc path: it is never on a file
// system, so nothing is left behind however the run ends (a crash, a timeout, Ctrl-C).
int ScratchDescriptor()
{
    static const int fd = ::memfd_create("mirta-dbf-fuzz", 0);
    return fd;
}

QString ScratchFile()
{
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(ScratchDescriptor());
    return path;
}

bool WriteScratch(const uint8_t* data, size_t size)
{
    const int fd = ScratchDescriptor();
    if (fd < 0 || ::ftruncate(fd, 0) != 0)
        return false;
    for (size_t done = 0; done < size;) {
        const ssize_t written = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

void ReadEverything(DbfFile& file)
{
    file.RecordCount();
    for (file.First(); !file.Eof(); file.Next()) {
        for (int i = 0; i < file.FieldCount(); ++i) {
            file.Value(i);
            file.AsString(i);
            file.AsInteger(i);
            file.AsFloat(i);
            file.AsDate(i);
            file.AsBoolean(i);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteScratch(data, size))
        return 0;
    try {
        auto file = DbfFile::Open({}, ScratchFile(), (size & 1) == 0);
        ReadEverything(*file);
        if (!file->Fields().empty() && (size & 1) == 1) {
            // Writing into whatever header was accepted must stay inside the record too.
            file->Append();
            for (int i = 0; i < file->FieldCount(); ++i) {
                try {
                    file->SetFloat(i, 12345.678);
                } catch (const DbfError&) {
                }
                file->SetString(i, QStringLiteral("Проверка"));
            }
            file->Post();
            ReadEverything(*file);
        }
    } catch (const DbfError&) {
    }
    return 0;
}
