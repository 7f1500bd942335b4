/*
 * Walks a template's markers once from left to right, splitting them the way the template library
 * does, and stops at the first fault. A stack of open sections, each holding the line it opened
 * on, checks that every closing matches and bounds the nesting. A counter of open row sections
 * refuses a row section inside another. Line numbers are counted only as markers are met, so each
 * stretch of text is scanned for newlines once.
 */
#include "reports/TemplateMarkerFault.h"

#include <QList>

namespace {
// The names the library takes for a section, a variable or an included template.
bool IsMarkerName(QStringView name)
{
    // Only ASCII letters, digits and '_' pass; an empty name passes because the loop never runs.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return false;
    }
    return true;
}

struct OpenSection
{
    // The name and the line it opened on, used both to match the closing marker and in messages.
    QString name;
    int line;
};

QString BadName(QStringView marker)
{
    // A marker broken across lines is quoted only up to its first line break.
    if (marker.contains(u'\n'))
        return QStringLiteral("метка \"{{%1…}}\" разорвана переносом строки; разметка шаблона повреждена.")
            .arg(marker.left(marker.indexOf(u'\n')).toString());
    return QStringLiteral("недопустимое имя в метке \"{{%1}}\"; разметка шаблона повреждена.").arg(marker.toString());
}
} // namespace

std::optional<TemplateMarkerFault> FindTemplateMarkerFault(const QString& text, const QString& rowSection, int maxDepth)
{
    QList<OpenSection> open;
    int rowSections = 0; // of the open sections, those of rows
    int line = 1;
    qsizetype counted = 0; // the text before this is counted in `line`
    auto lineAt = [&](qsizetype position) {
        // Counts newlines only between the last counted position and `position`. That needs
        // positions that never decrease, which holds because markers are found in text order.
        line += static_cast<int>(QStringView(text).mid(counted, position - counted).count(u'\n'));
        counted = position;
        return line;
    };
    const QStringView all(text);
    qsizetype at = 0;
    while (true) {
        qsizetype start = text.indexOf(QLatin1String("{{"), at);
        if (start < 0)
            break;
        // Of "{{{", the library takes the last two braces as the marker's start.
        while (start + 2 < text.size() && text[start + 2] == u'{')
            ++start;
        const int markerLine = lineAt(start);
        const qsizetype nameStart = start + 2;
        // The first "}}" ends the marker even when it belongs to a later one, as the library reads
        // it.
        const qsizetype end = text.indexOf(QLatin1String("}}"), nameStart);
        if (end < 0)
            return TemplateMarkerFault{markerLine, QStringLiteral("метка \"{{\" не закрыта парой \"}}\"; разметка "
                                                                  "шаблона повреждена.")};
        const QStringView marker = all.mid(nameStart, end - nameStart);
        at = end + 2;
        const QChar kind = marker.isEmpty() ? QChar() : marker.front();
        if (kind == u'!' || kind == u'%')
            continue; // a comment or a pragma: no name, and the library reads no marker inside
        if (kind == u'=')
            return TemplateMarkerFault{markerLine, QStringLiteral("смена разделителей меток (\"{{=…=}}\") в шаблонах "
                                                                  "не поддерживается.")};
        if (kind != u'#' && kind != u'/') {
            // A variable or an included template: its name ends at its first modifier.
            const QStringView name = kind == u'>' ? marker.mid(1) : marker;
            // In "NAME:h" only "NAME" must be a valid name; the modifiers after the colon are not
            // checked.
            const qsizetype colon = name.indexOf(u':');
            if (!IsMarkerName(colon < 0 ? name : name.left(colon)))
                return TemplateMarkerFault{markerLine, BadName(marker)};
            continue;
        }
        const QStringView name = marker.mid(1);
        if (!IsMarkerName(name))
            return TemplateMarkerFault{markerLine, BadName(marker)};
        if (kind == u'#') {
            // With the default of 64, the 65th section opened inside the others is the fault.
            if (open.size() >= maxDepth)
                return TemplateMarkerFault{markerLine,
                                           QStringLiteral("разделы вложены глубже %1 уровней.").arg(maxDepth)};
            // An exact match: names are expected in upper case already, as is `rowSection`.
            const bool rows = name == rowSection;
            if (rows && rowSections > 0) {
                // Searches from the outermost section, so the message gives the line of the first
                // row section still open.
                int outer = 0;
                for (const OpenSection& section : std::as_const(open)) {
                    if (section.name == rowSection) {
                        outer = section.line;
                        break;
                    }
                }
                return TemplateMarkerFault{
                    markerLine,
                    QStringLiteral("раздел строк \"{{#%1}}\" внутри раздела строк, открытого в строке %2: строки "
                                   "повторялись бы для каждой строки.")
                        .arg(rowSection)
                        .arg(outer)};
            }
            open.append({name.toString(), markerLine});
            rowSections += rows ? 1 : 0;
            continue;
        }
        // A closing marker with nothing open.
        if (open.isEmpty())
            return TemplateMarkerFault{markerLine, QStringLiteral("метка \"{{/%1}}\" закрывает раздел, который не "
                                                                  "открыт; разметка шаблона повреждена.")
                                                       .arg(name.toString())};
        // Only the innermost open section may be closed; closing an outer one first is a fault.
        if (open.back().name != name)
            return TemplateMarkerFault{
                markerLine, QStringLiteral("метка \"{{/%1}}\" закрывает раздел \"{{#%2}}\", открытый в строке %3; "
                                           "разметка шаблона повреждена.")
                                .arg(name.toString(), open.back().name)
                                .arg(open.back().line)};
        // Keeps the row-section count equal to the number of row sections on the stack.
        rowSections -= open.back().name == rowSection ? 1 : 0;
        open.removeLast();
    }
    // Of several unclosed sections, the innermost one is reported.
    if (!open.isEmpty())
        return TemplateMarkerFault{open.back().line, QStringLiteral("раздел \"{{#%1}}\" не закрыт; разметка шаблона "
                                                                    "повреждена.")
                                                         .arg(open.back().name)};
    return std::nullopt;
}
