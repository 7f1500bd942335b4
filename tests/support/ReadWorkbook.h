#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

// What openpyxl — another program than our writer — sees in the first sheet of a book, as JSON: "rows" (the values
// row by row, `columns` wide, or as wide as the sheet for 0), "widths" by column letter, "formats" (the number formats
// of row 2) and "borders" (the left, top, right and bottom lines of each cell of row 1).
inline QJsonObject ReadWorkbook(const QString& path, int columns)
{
    static const char* const script = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
out = {"rows": [], "widths": {}, "formats": [], "borders": []}
for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=int(sys.argv[2])):
    out["rows"].append([c.value for c in row])
for letter, dim in ws.column_dimensions.items():
    out["widths"][letter] = dim.width
for c in ws[2] if ws.max_row >= 2 else []:
    out["formats"].append(c.number_format)
for c in ws[1]:
    out["borders"].append([c.border.left.style, c.border.top.style, c.border.right.style, c.border.bottom.style])
print(json.dumps(out))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), path, QString::number(columns)});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
