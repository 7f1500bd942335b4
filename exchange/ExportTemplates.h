#pragma once

#include "exchange/dbf/DbfField.h"

#include <QString>
#include <vector>

// The two empty tables the export copies to make an exchange file: "mirta.dbf" for operations, "otkaz.dbf" for
// refusals. Their field lists are the regulator's layout as we lay it out (widths follow the message tables, so
// everything the program stores fits); the export writes by field name and checks the files' sizes.
namespace ExportTemplates {

inline constexpr const char* kOperationName = "mirta.dbf";
inline constexpr const char* kRefusalName = "otkaz.dbf";
inline constexpr qint64 kOperationSize = 7842;
inline constexpr qint64 kRefusalSize = 1153;

// 244 fields: the message part, then each participant 0 … 4, the payer (0) and the recipient (3) with their banks.
std::vector<DbfField> OperationFields();
// 35 fields: the message part and the refusal's client.
std::vector<DbfField> RefusalFields();

QString FileName(bool refusal);
qint64 ExpectedSize(bool refusal);

// Writes the template: dBASE III, code page 866, no records; the refusal template ends right after its header.
// The header's date is fixed, so the same code always writes the same bytes. Throws DbfError.
void Write(const QString& path, bool refusal);

} // namespace ExportTemplates
