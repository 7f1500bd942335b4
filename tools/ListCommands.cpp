#include "tools/ListCommands.h"

#include "control/TerrorList.h"
#include "dayselect/KeyWordEvaluator.h"
#include "exchange/dbf/DbfFile.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {
const char* const kKeywordsUsage = "Usage: mirta-tool keywords [--whole-word] EXPR TEXT...\n"
                                   "       mirta-tool keywords --check EXPR\n";
const char* const kScreenUsage = "Usage: mirta-tool screen LIST.dbf [FILE]\n";
} // namespace

int KeywordsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    bool wholeWord = false;
    bool check = false;
    QStringList rest;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--whole-word"))
            wholeWord = true;
        else if (argument == QLatin1String("--check"))
            check = true;
        else
            rest.append(argument);
    }
    if (rest.isEmpty() || (check && rest.size() != 1) || (!check && rest.size() < 2)) {
        err << kKeywordsUsage;
        return 1;
    }
    if (check) {
        const QStringList messages = KeyWordEvaluator::CheckSyntax(rest.first());
        for (const QString& message : messages)
            out << message << '\n';
        return messages.isEmpty() ? 0 : 1;
    }
    KeyWordEvaluator evaluator;
    evaluator.SetWholeWord(wholeWord);
    for (qsizetype i = 1; i < rest.size(); ++i)
        out << (evaluator.MatchKeyWords(rest[i], rest.first()) ? "1" : "0") << '\n';
    return 0;
}

int ScreenCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.isEmpty() || arguments.size() > 2 || arguments.first().startsWith(u'-')) {
        err << kScreenUsage;
        return 1;
    }
    std::vector<TerrorEntry> entries;
    try {
        auto file = DbfFile::Open({}, arguments.first());
        if (file->Eof()) {
            err << "The list holds no records: " << arguments.first() << '\n';
            return 2;
        }
        entries = TerrorList::ReadEntries(*file);
    } catch (const DbfError& error) {
        err << error.Message() << '\n';
        if (!error.Detail().isEmpty())
            err << error.Detail() << '\n';
        return 2;
    }
    const TerrorList list(std::move(entries));

    QFile input;
    const bool opened = arguments.size() == 2 ? (input.setFileName(arguments[1]), input.open(QIODevice::ReadOnly))
                                              : input.open(stdin, QIODevice::ReadOnly);
    if (!opened) {
        err << "Cannot read " << (arguments.size() == 2 ? arguments[1] : QStringLiteral("standard input")) << '\n';
        return 2;
    }
    QTextStream lines(&input);
    lines.setEncoding(QStringConverter::Utf8);
    QString line;
    while (lines.readLineInto(&line)) {
        const int found = list.Find(line);
        if (found < 0)
            out << "-1\n";
        else
            out << found << '\t' << list.Entries()[static_cast<size_t>(found)].name << '\n';
    }
    return 0;
}
