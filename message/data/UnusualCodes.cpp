/*
 * Holds the fixed list of unusual-operation codes and builds, once, the display entries that pair
 * each code with its wording where one is known.
 */
#include "message/data/UnusualCodes.h"

#include <QHash>

namespace {
// The wording of each sign, where the program carries it; an entry without one shows its bare code.
const QHash<QString, QString>& Wordings()
{
    // Local statics are initialised on the first call only, even when several threads call at
    // once.
    static const QHash<QString, QString> wordings{
        {QStringLiteral("1199"),
         QStringLiteral("Иные общие признаки, свидетельствующие о возможном осуществлении легализации "
                        "(отмывания)доходов, полученных преступным путем")},
        {QStringLiteral("2299"),
         QStringLiteral("Иные признаки и подозрения, свидетельствующие о возможном осуществлении операций с "
                        "денежными средствами или иным имуществом, связанных с финансированием терроризма")},
    };
    return wordings;
}
} // namespace

const QStringList& UnusualCodeList()
{
    // The list comes from splitting one space-separated string, so the order written here is the
    // order of the list. A double blank would add an empty code.
    static const QStringList codes =
        QStringLiteral(
            "1101 1102 1103 1104 1105 1106 1107 1108 1109 1110 1111 1112 1113 1114 1115 1116 1117 1118 1119 1120 1121 "
            "1122 1124 1125 1126 1127 1128 1129 1130 1131 1132 1133 1179 1182 1185 1192 1195 1199 1201 1299 1301 1302 "
            "1303 1304 1305 1390 1399 1401 1402 1403 1404 1405 1406 1407 1408 1409 1410 1411 1412 1413 1414 1415 1416 "
            "1417 1418 1419 1420 1421 1499 1501 1502 1503 1504 1505 1506 1507 1590 1591 1599 1601 1699 1701 1799 1801 "
            "1802 1803 1804 1805 1806 1807 1808 1809 1810 1811 1812 1813 1814 1815 1882 1899 1901 1902 1903 1904 1905 "
            "1906 1907 1908 1991 1999 2101 2102 2199 2201 2202 2203 2204 2205 2206 2207 2208 2209 2210 2290 2299")
            .split(u' ');
    return codes;
}

const QStringList& UnusualCodeDisplay()
{
    // The entries are built in the order of UnusualCodeList, so each display entry sits at the
    // same position as its code.
    static const QStringList entries = [] {
        QStringList list;
        for (const QString& code : UnusualCodeList()) {
            const QString wording = Wordings().value(code);
            // For example, 1199 shows as its code, " - " and its wording, while 1101 shows as
            // "1101" alone.
            list.append(wording.isEmpty() ? code : code + QStringLiteral(" - ") + wording);
        }
        return list;
    }();
    return entries;
}
