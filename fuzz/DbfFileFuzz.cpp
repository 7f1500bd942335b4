// Any bytes given to the DBF reader must end in a DbfError or in a full read, never in a crash or a read outside
// the file; writing into whatever header was accepted must stay inside the record too.
#include "FuzzTarget.h"
#include "exchange/dbf/DbfFile.h"

namespace {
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

MIRTA_FUZZ_TARGET(dbf)
{
    const QString path = FuzzScratchFile(data, size);
    try {
        auto file = DbfFile::Open({}, path, (size & 1) == 0);
        ReadEverything(*file);
        if (!file->Fields().empty() && (size & 1) == 1) {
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
