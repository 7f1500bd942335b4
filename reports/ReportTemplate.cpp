#include "reports/ReportTemplate.h"

#include "common/Paths.h"
#include "reports/TemplateMarkerFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <ctemplate/template.h>
#include <ctemplate/template_cache.h>
#include <ctemplate/template_dictionary.h>

#include <string>

namespace {
// A value shows as text whatever it holds: a name with "<" or "&" must not become markup.
std::string PageText(const QString& value)
{
    QString text = value.toHtmlEscaped();
    text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    text.replace(u'\n', QLatin1String("<br>"));
    return text.toStdString();
}

// Comments the filler puts after the opening of "ROWS" and after its close, and takes out again once it has noted
// where they stand; a value cannot carry them, since every value is escaped.
const QLatin1StringView kRowMark("<!--mirta:row-->");
const QLatin1StringView kRowsEndMark("<!--mirta:rows-end-->");

// The section filled once per row of a data set.
const QString kRowSection = QStringLiteral("ROWS");

// The page without the marks, and where the rows stood; the spans stay empty unless the rows form one run.
QString TakeRowMarks(const QString& marked, RowSpans& rows)
{
    rows = {};
    QString html;
    html.reserve(marked.size());
    QList<qsizetype> starts;
    QList<qsizetype> ends;
    qsizetype at = 0;
    while (true) {
        const qsizetype mark = marked.indexOf(QLatin1String("<!--mirta:"), at);
        if (mark < 0)
            break;
        html += QStringView(marked).mid(at, mark - at);
        if (QStringView(marked).mid(mark).startsWith(kRowMark)) {
            starts.append(html.size());
            at = mark + kRowMark.size();
        } else if (QStringView(marked).mid(mark).startsWith(kRowsEndMark)) {
            ends.append(html.size());
            at = mark + kRowsEndMark.size();
        } else {
            html += QLatin1String("<!--mirta:");
            at = mark + 10;
        }
    }
    html += QStringView(marked).mid(at);
    if (ends.size() == 1 && !starts.isEmpty() && starts.back() <= ends.front()) {
        rows.starts = std::move(starts);
        rows.end = ends.front();
    }
    return html;
}

// Calls visit(open, close) for each "{{…}}" of the text in turn: open is the place of its "{{", close of its "}}".
template <typename Visit> void ForEachMarker(const QString& text, Visit&& visit)
{
    qsizetype at = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1String("{{"), at);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1String("}}"), open + 2);
        if (close < 0)
            break;
        visit(open, close);
        at = close + 2;
    }
}

// The names the markers of a checked template read: variables ({{NAME}}, {{NAME:modifier}}), sections and included
// templates. The check has refused other delimiters, so every marker stands between "{{" and "}}".
QSet<QString> MarkerNames(const QString& text)
{
    QSet<QString> names;
    ForEachMarker(text, [&](qsizetype open, qsizetype close) {
        QStringView inner = QStringView(text).mid(open + 2, close - open - 2);
        if (!inner.isEmpty() && QStringView(u"#/>^").contains(inner.front()))
            inner = inner.mid(1);
        const qsizetype modifier = inner.indexOf(u':');
        names.insert((modifier < 0 ? inner : inner.left(modifier)).toString());
    });
    return names;
}

// Only what a marker reads goes into the dictionary: a register's rows carry every field of the data set, and a
// template shows a handful of them.
void Fill(ctemplate::TemplateDictionary& dictionary, ReportValues& values, const QSet<QString>& read)
{
    for (auto it = values.Values().cbegin(); it != values.Values().cend(); ++it) {
        if (read.contains(it.key()))
            dictionary.SetValue(it.key().toStdString(), PageText(it.value()));
    }
    for (const QString& name : values.SectionNames()) {
        std::vector<ReportValues> sets = values.TakeSection(name);
        if (!read.contains(name))
            continue;
        const std::string section = name.toStdString();
        for (ReportValues& set : sets) {
            Fill(*dictionary.AddSectionDictionary(section), set, read);
            set = ReportValues(); // a row's values go once the dictionary holds them
        }
    }
}
} // namespace

ReportTemplate ReportTemplate::InWorkingFolder(const QString& fileName)
{
    return ReportTemplate(QFileInfo(WorkingFile(QStringLiteral(".\\") + fileName)).absoluteFilePath());
}

QString ReportTemplate::ErrorCaption()
{
    return QStringLiteral("Шаблон отчета");
}

QString NormaliseMarkerNames(const QString& text)
{
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0; // the text before this is in the result
    ForEachMarker(text, [&](qsizetype open, qsizetype close) {
        result += QStringView(text).mid(copied, open + 2 - copied);
        QString inner = text.mid(open + 2, close - open - 2);
        // Comments ({{!…}}), pragmas ({{%…}}) and delimiter changes ({{=…=}}) carry no name.
        if (!inner.isEmpty() && !QStringLiteral("!%=").contains(inner.front())) {
            const qsizetype start = QStringLiteral("#/>^").contains(inner.front()) ? 1 : 0;
            qsizetype end = inner.indexOf(u':', start);
            if (end < 0)
                end = inner.size();
            inner = inner.left(start) + inner.mid(start, end - start).toUpper() + inner.mid(end);
        }
        result += inner;
        result += QLatin1String("}}");
        copied = close + 2;
    });
    result += QStringView(text).mid(copied);
    return result;
}

bool ReportTemplate::Read(QString& normalised, QString& error) const
{
    const QString name = QDir::toNativeSeparators(m_Path);
    QFile file(m_Path);
    if (!QFileInfo(m_Path).isFile()) {
        error = QStringLiteral("Не найден шаблон отчета %1. Печать невозможна.").arg(name);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Не удалось прочитать шаблон отчета %1: %2").arg(name, file.errorString());
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError()) {
        error = QStringLiteral("Шаблон отчета %1 поврежден: текст не в кодировке UTF-8.").arg(name);
        return false;
    }
    normalised = NormaliseMarkerNames(text);
    if (const auto fault = FindTemplateMarkerFault(normalised, kRowSection)) {
        error = QStringLiteral("Шаблон отчета %1, строка %2: %3 Печать невозможна.")
                    .arg(name)
                    .arg(fault->line)
                    .arg(fault->text);
        return false;
    }
    return true;
}

std::optional<QSet<QString>> ReportTemplate::ReadNames() const
{
    QString normalised;
    QString error;
    if (!Read(normalised, error))
        return std::nullopt;
    return MarkerNames(normalised);
}

bool ReportTemplate::Expand(ReportValues values, QString& html, QString& error, RowSpans* rows) const
{
    QString normalised;
    if (!Read(normalised, error))
        return false;
    const QString name = QDir::toNativeSeparators(m_Path);
    if (rows) {
        normalised.replace(QLatin1String("{{#ROWS}}"), QLatin1String("{{#ROWS}}") + kRowMark);
        normalised.replace(QLatin1String("{{/ROWS}}"), QLatin1String("{{/ROWS}}") + kRowsEndMark);
    }
    const std::string content = normalised.toStdString();

    // A cache of our own: the shared one would keep every version of the file the officer ever printed.
    ctemplate::TemplateCache cache;
    const std::string key = m_Path.toStdString();
    if (!cache.StringToTemplateCache(key, content, ctemplate::DO_NOT_STRIP)) {
        error = QStringLiteral("Шаблон отчета %1 поврежден: не удалось разобрать его разметку "
                               "(проверьте парные метки {{#РАЗДЕЛ}} … {{/РАЗДЕЛ}}).")
                    .arg(name);
        return false;
    }
    ctemplate::TemplateDictionary dictionary("report");
    Fill(dictionary, values, MarkerNames(normalised));
    std::string output;
    if (!cache.ExpandWithData(key, ctemplate::DO_NOT_STRIP, &dictionary, nullptr, &output)) {
        error = QStringLiteral("Шаблон отчета %1 поврежден: не удалось заполнить его.").arg(name);
        return false;
    }
    html = QString::fromStdString(output);
    if (rows)
        html = TakeRowMarks(html, *rows);
    if (html.trimmed().isEmpty()) {
        error = QStringLiteral("Шаблон отчета %1 пуст. Печать невозможна.").arg(name);
        return false;
    }
    return true;
}
