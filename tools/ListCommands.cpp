/*
 * Provides two commands that need no working folder. `keywords` evaluates or syntax-checks a
 * keyword expression with KeyWordEvaluator. `screen` loads a terrorist list from a DBF file into
 * TerrorList and checks each input line against it. ReadText feeds ScreenCommand one bounded line
 * at a time, so every line is already cut to kLongestText characters before it reaches
 * TerrorList::Find.
 */
#include "tools/ListCommands.h"

#include "control/TerrorList.h"
#include "dayselect/keywords/KeyWordEvaluator.h"
#include "exchange/dbf/DbfFile.h"
#include "tools/InputFile.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {
const char* const kKeywordsUsage = "Usage: mirta-tool keywords [--whole-word] EXPR TEXT...\n"
                                   "       mirta-tool keywords --check EXPR\n";
const char* const kScreenUsage = "Usage: mirta-tool screen LIST.dbf [FILE]\n"
                                 "  A line longer than 508 characters is screened as its first 508.\n";

// The longest text the program screens: the ground of an operation, PRIM_1 and PRIM_2 of 254 characters each.
constexpr qsizetype kLongestText = 508;
// UTF-8 enough for kLongestText characters of any kind.
constexpr qsizetype kLongestTextBytes = 4 * kLongestText;

// The next line of the input without its end of line, cut to kLongestText characters; false at the end of the
// input. The line is read in pieces and what lies past the cut is dropped as it comes, so that a line without end
// costs no memory. `cut` tells whether characters were dropped.
bool ReadText(QIODevice& input, QString& text, bool& cut)
{
    QByteArray kept;
    cut = false;
    bool any = false;
    char piece[4096];
    for (;;) {
        const qint64 read = input.readLine(piece, sizeof piece);
        // Zero or less means end of input or a read error; either one ends the line.
        if (read <= 0)
            break;
        any = true;
        const bool endOfLine = piece[read - 1] == '\n';
        const qsizetype length = endOfLine ? read - 1 : read;
        // Once `kept` holds kLongestTextBytes (2032) bytes, room is 0 and later pieces add nothing
        // but still set `cut`. For a 5000-byte line, the first piece of 4095 bytes yields 2032
        // kept bytes.
        const qsizetype room = kLongestTextBytes - kept.size();
        kept.append(piece, std::min(length, room));
        cut = cut || length > room;
        if (endOfLine)
            break;
    }
    // An empty line still reads its "\n", so `any` stays false only at the true end of the input.
    if (!any)
        return false;
    // A CRLF's '\r' is dropped only when nothing was cut, because after a cut the last kept byte
    // is not the end of the line.
    if (!cut && kept.endsWith('\r'))
        kept.chop(1);
    text = QString::fromUtf8(kept);
    // The size counts QString's UTF-16 units. A 600-character ASCII line passes the byte limit
    // (600 < 2032) but is cut here to 508, with `cut` set.
    cut = cut || text.size() > kLongestText;
    text.truncate(kLongestText);
    return true;
}
} // namespace

// The flags may stand anywhere. The first remaining word is EXPR and any further words are texts;
// "--check" with two words, or a match with no text, prints the usage and exits 2.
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
        return 2;
    }
    if (check) {
        const QStringList messages = KeyWordEvaluator::CheckSyntax(rest.first());
        for (const QString& message : messages)
            out << message << '\n';
        return messages.isEmpty() ? 0 : 1;
    }
    KeyWordEvaluator evaluator;
    evaluator.SetWholeWord(wholeWord);
    // MatchKeyWords takes the text first and the expression second.
    for (qsizetype i = 1; i < rest.size(); ++i)
        out << (evaluator.MatchKeyWords(rest[i], rest.first()) ? "1" : "0") << '\n';
    return 0;
}

int ScreenCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    // One or two arguments; the list's name may not start with a dash.
    if (arguments.isEmpty() || arguments.size() > 2 || arguments.first().startsWith(u'-')) {
        err << kScreenUsage;
        return 2;
    }
    for (const QString& path : arguments) {
        // Both the list and the input file are checked before anything is read.
        if (!RegularFileOrMissing(path, err))
            return 2;
    }
    std::vector<TerrorEntry> entries;
    try {
        auto file = DbfFile::Open({}, arguments.first());
        // A list with no records is refused before ReadEntries runs.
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
    // The comma operator sets the name before opening the file; with one argument, standard input
    // is read.
    const bool opened = arguments.size() == 2 ? (input.setFileName(arguments[1]), input.open(QIODevice::ReadOnly))
                                              : input.open(stdin, QIODevice::ReadOnly);
    if (!opened) {
        err << "Cannot read " << (arguments.size() == 2 ? arguments[1] : QStringLiteral("standard input")) << '\n';
        return 2;
    }
    QString line;
    bool cut = false;
    // When the input starts with these three bytes, they are skipped, so the first line is
    // screened without them.
    if (input.peek(3) == QByteArrayLiteral("\xEF\xBB\xBF"))
        input.skip(3);
    // `number` counts lines from 1 and is used only in the cut warning.
    for (qint64 number = 1; ReadText(input, line, cut); ++number) {
        if (cut)
            err << "Line " << number << " is longer than " << kLongestText << " characters: screened as its first "
                << kLongestText << ".\n";
        const int found = list.Find(line);
        if (found < 0)
            out << "-1\n";
        else
            out << found << '\t' << list.Entries()[static_cast<size_t>(found)].name << '\n';
    }
    return 0;
}
