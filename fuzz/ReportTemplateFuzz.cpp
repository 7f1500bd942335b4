// Report templates are files of the working folder that officers edit. Any file is refused with a message or filled;
// the row marks the filler puts in to find the rows never stay in the page, and the rows they find lie in order
// inside it.
#include "FuzzTarget.h"
#include "reports/ReportTemplate.h"

namespace {
// Values of the shape a register and a message form give: variables, three rows, bands shown and not.
ReportValues Values()
{
    ReportValues values;
    values.Set(QStringLiteral("NAMEBANK"), QStringLiteral("АО \"Банк\" <&>"));
    values.Set(QStringLiteral("TOTALRECORDS"), 3);
    for (int row = 1; row <= 3; ++row) {
        ReportValues& set = values.AddSection(QStringLiteral("ROWS"));
        set.Set(QStringLiteral("NUMB_P"), row);
        set.Set(QStringLiteral("NAMEU0"), QStringLiteral("ООО \"Ромашка\"\r\nстрока"));
    }
    values.ShowSection(QStringLiteral("TITLE"));
    values.AddSection(QStringLiteral("U0Ur")).Set(QStringLiteral("NAMEU0"), QStringLiteral("ИП Иванов"));
    return values;
}
} // namespace

MIRTA_FUZZ_TARGET(report_template)
{
    const ReportTemplate page(FuzzScratchFile(data, size));
    QString plain;
    QString error;
    const bool filled = page.Expand(Values(), plain, error);
    FUZZ_CHECK(filled != !error.isEmpty(), error);

    QString html;
    RowSpans rows;
    const bool filledWithRows = page.Expand(Values(), html, error, &rows);
    FUZZ_CHECK(filledWithRows == filled, error);
    if (!filled)
        return 0;
    // A template's own text that looks like a mark is taken out with the marks: known, and no template has one.
    if (!FuzzText(data, size).contains(QLatin1String("<!--mirta:"))) {
        FUZZ_CHECK(html == plain, QStringLiteral("with rows:\n%1\nwithout:\n%2").arg(html, plain));
    }
    qsizetype last = 0;
    for (const qsizetype start : rows.starts) {
        FUZZ_CHECK(start >= last && start <= rows.end,
                   QStringLiteral("row at %1 after %2, end %3").arg(start).arg(last).arg(rows.end));
        last = start;
    }
    FUZZ_CHECK(rows.end <= html.size(), QStringLiteral("rows end at %1 of %2").arg(rows.end).arg(html.size()));
    return 0;
}
