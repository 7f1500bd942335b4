// libFuzzer target: any bytes given to the DBF reader must end in a DbfError or in a full read, never in a crash
// or a read outside the file.
#include "exchange/dbf/DbfFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <cstdint>
#include <unistd.h>

namespace {
QString ScratchFile()
{
    static const QString path = QStringLiteral("/dev/shm/mirta-dbf-fuzz-%1.dbf").arg(::getpid());
    return path;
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
    {
        QFile scratch(ScratchFile());
        if (!scratch.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        scratch.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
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
