/*
 * Entry point of the command-line tool. RunMirtaTool matches the first word, or the first two for
 * `dbf dump`, and hands the remaining arguments with `out` and `err` to that command's function,
 * returning its exit code. A few commands live here: DbfDump prints a DBF file's records as JSON
 * or CSV, TemplatesCommand writes both export templates, and ToolSigning builds the ExportSigning
 * that `export` receives. Any command line that matches nothing prints kUsage and exits 2.
 */
#include "tools/MirtaTool.h"

#include "common/Paths.h"
#include "exchange/ExportTemplates.h"
#include "exchange/dbf/DbfFile.h"
#include "tools/ArchiveCommand.h"
#include "tools/CheckCommand.h"
#include "tools/DaySelectCommands.h"
#include "tools/DbfDump.h"
#include "tools/ExportCommand.h"
#include "tools/ImportCommand.h"
#include "tools/InputFile.h"
#include "tools/ListCommands.h"
#include "tools/OrgsCommand.h"
#include "tools/XlsxCommand.h"

#include <QDir>
#include <QTextStream>

namespace {
// Shared by DbfDump, TemplatesCommand and the dispatcher's fallback, each of which prints it whole
// on a command line it cannot take.
const char* const kUsage = "Usage: mirta-tool dbf dump [--csv] FILE\n"
                           "  Prints the live records of a DBF file as JSON (or CSV with a header line).\n"
                           "       mirta-tool keywords [--whole-word] EXPR TEXT...\n"
                           "  Prints 1 or 0 per text: whether the keyword expression matches it.\n"
                           "       mirta-tool keywords --check EXPR\n"
                           "  Prints the messages of the syntax check; exit 1 when there are any.\n"
                           "       mirta-tool screen LIST.dbf [FILE]\n"
                           "  Screens each line of FILE (or standard input) against the terrorist list: the index of\n"
                           "  the first matching entry and its name, separated by a tab, or -1. A line longer than\n"
                           "  508 characters (the longest text screened: the ground of an operation) is screened as\n"
                           "  its first 508.\n"
                           "       mirta-tool check FILE.dbf [--workdir DIR] [--today YYYY-MM-DD]\n"
                           "  Puts each record of an exchange file through the control of the working folder's\n"
                           "  settings: one JSON line per record with its errors; exit 1 when any record fails.\n"
                           "       mirta-tool import FILE.dbf... [--workdir DIR] [--no-control]\n"
                           "  Imports each record of exchange files into the working folder's database as a message,\n"
                           "  controlled and saved as it stands: one JSON line per record; exit 1 when any fails.\n"
                           "       mirta-tool export (--unsent | --ids ID,...) [--workdir DIR] [--date YYYY-MM-DD]\n"
                           "                         [--number N] [--sign]\n"
                           "  Exports messages into one exchange file as the register's F2 does: --unsent takes\n"
                           "  the messages not exported yet (STATUS 0) by DATE_P and ID, --ids those named, in\n"
                           "  the order given; the file's date is today and its number the day's next unless\n"
                           "  given. Prints the file and its record count as JSON; exit 1 where the register\n"
                           "  would ask a question.\n"
                           "       mirta-tool xlsx --ids ID,... [--workdir DIR] OUT.xlsx\n"
                           "  Writes the messages named, in the order given, into a new workbook as the register's\n"
                           "  \"Передать в Excel\" does, with the columns chosen in the settings. Prints the file and\n"
                           "  its row count as JSON.\n"
                           "       mirta-tool templates [DIR]\n"
                           "  Writes the export templates mirta.dbf and otkaz.dbf into DIR (the current folder).\n"
                           "       mirta-tool orgs find [TEXT] [--inn INN] [--type 0-4] [--workdir DIR]\n"
                           "  Prints the organisations list's records whose name contains TEXT (any letter case), of\n"
                           "  the INN and the type filter entry, one JSON line per record.\n"
                           "       mirta-tool archive new-year OUT.dbt [--workdir DIR]\n"
                           "  Writes the messages to an archive file, empties the message table and starts the\n"
                           "  numbering at 1 again; exit 1 when the table could not be emptied.\n"
                           "       mirta-tool archive check FILE.dbt\n"
                           "  Whether the file is an archive the register opens; exit 1 when it is not.\n"
                           "       mirta-tool orgs import FILE [--workdir DIR]\n"
                           "  Adds the older program's list (list1.dbt as a DBF table) to the list, all or nothing.\n"
                           "       mirta-tool purpose TEXT...\n"
                           "  Reads each text as a purpose of payment: one JSON line per text with the document\n"
                           "  numbers and dates found, {\"number\", \"number2\", \"date\", \"date2\"}.\n"
                           "       mirta-tool accounts LIST ACCOUNT...\n"
                           "  Tests each account against an account list (\"405,406-407,^40817\"): one JSON line per\n"
                           "  account, result 0 (in the list), -1 (not) or the position of the faulty item.\n"
                           "       mirta-tool rules [--workdir DIR]\n"
                           "  Lists the selection rules of the working folder's database: one JSON line per rule\n"
                           "  with all its fields, in the order the rules are applied.\n"
                           "       mirta-tool rules export FILE.json [--workdir DIR]\n"
                           "       mirta-tool rules import FILE.json [--replace] [--workdir DIR]\n"
                           "  Writes the rules as a JSON array keyed by the rule table's field names, or adds a\n"
                           "  file's rules (--replace: instead of the rules there) after checking every field and\n"
                           "  account list; a fault names the rule and field, writes nothing and exits 1.\n"
                           "       mirta-tool day FILE.dbf [--workdir DIR]\n"
                           "       mirta-tool day --process-only YYYY-MM-DD [--workdir DIR]\n"
                           "  Loads a day file of the accounting system as the operations window does (a day\n"
                           "  already loaded without identifiers: the question answered \"Нет\") and processes\n"
                           "  the day with the enabled rules, or processes a loaded day again with its marks\n"
                           "  cleared first. Prints the day's marked documents in the grid's order, one JSON line\n"
                           "  each; exit 1 when a question was answered or a record could not be copied.\n"
                           "       mirta-tool print (reestr|stat|message) --ids ID,... [--workdir DIR] --pdf OUT.pdf\n"
                           "  Writes the register, the statistics by kind of operation or the message forms of the\n"
                           "  messages named, filled from the working folder's templates, as one PDF file.\n";

// Takes exactly one file name plus an optional --csv in any position. A second name or any other
// word starting with a dash prints the usage and exits 2; for example `--csv a.dbf b.dbf` gives 2.
int DbfDump(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    bool csv = false;
    QString fileName;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--csv")) {
            csv = true;
        } else if (argument.startsWith(u'-') || !fileName.isEmpty()) {
            err << kUsage;
            return 2;
        } else {
            fileName = argument;
        }
    }
    if (fileName.isEmpty()) {
        err << kUsage;
        return 2;
    }
    // Directories and devices are refused here. A missing file is left to DbfFile::Open, whose
    // DbfError is reported below.
    if (!RegularFileOrMissing(fileName, err))
        return 2;
    try {
        auto file = DbfFile::Open({}, fileName);
        if (csv)
            DumpDbfCsv(*file, out);
        else
            DumpDbfJson(*file, out);
        out.flush();
    } catch (const DbfError& error) {
        // Whatever was already printed is flushed before the error, so partial output comes first.
        out.flush();
        err << error.Message() << '\n';
        if (!error.Detail().isEmpty())
            err << error.Detail() << '\n';
        return 2;
    }
    return 0;
}
// Takes at most one argument, the folder, which defaults to "."; a word starting with a dash
// prints the usage and exits 1. A DbfError while writing exits 2.
int TemplatesCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() > 1 || (!arguments.isEmpty() && arguments[0].startsWith(u'-'))) {
        err << kUsage;
        return 1;
    }
    const QDir folder(arguments.isEmpty() ? QStringLiteral(".") : arguments[0]);
    try {
        // The template with refusal false is written first, then the one with true. Each path is
        // printed only after its file is written, so a failure on the second leaves only the first
        // path on `out`.
        for (const bool refusal : {false, true}) {
            const QString path = folder.filePath(ExportTemplates::FileName(refusal));
            ExportTemplates::Write(path, refusal);
            out << path << '\n';
        }
    } catch (const DbfError& error) {
        out.flush();
        err << error.Message() << '\n';
        return 2;
    }
    return 0;
}

// The signing `export --sign` hands its file to: the program's own.
ExportSigning ToolSigning()
{
    // `sign` is SignAndArchive. The second member reads the ini file that WorkingFile resolves,
    // but only when `export` calls it, so no reading happens for other commands.
    return {SignAndArchive, [] { return ReadSplitSignAndCrypt(WorkingFile(QStringLiteral(".\\Tamvel.ini"))); }};
}
} // namespace

// The checks run in order and compare whole words only. Only `dbf dump` needs two words, so `dbf`
// alone or `dbf list` falls through to the usage. Each command receives the words after its own;
// for example ["keywords", "--check", "a"] calls KeywordsCommand(["--check", "a"]).
int RunMirtaTool(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() >= 2 && arguments[0] == QLatin1String("dbf") && arguments[1] == QLatin1String("dump"))
        return DbfDump(arguments.mid(2), out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("keywords"))
        return KeywordsCommand(arguments.mid(1), out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("check"))
        return CheckCommand(arguments.mid(1), out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("import"))
        return ImportCommand(arguments.mid(1), out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("archive"))
        return ArchiveCommand(arguments.mid(1), out, err);
    // Only export takes a fourth argument, and its signing is built anew on each call.
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("export"))
        return ExportCommand(arguments.mid(1), out, err, ToolSigning());
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("xlsx"))
        return XlsxCommand(arguments.mid(1), out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("templates"))
        return TemplatesCommand(arguments.mid(1), out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("orgs"))
        return OrgsCommand(arguments.mid(1), out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("screen"))
        return ScreenCommand(arguments.mid(1), out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("purpose"))
        return PurposeCommand(arguments.mid(1), out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("accounts"))
        return AccountsCommand(arguments.mid(1), out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("rules"))
        return RulesCommand(arguments.mid(1), out, err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("day"))
        return DayCommand(arguments.mid(1), out, err);
    // An empty command line or an unknown word ends here with exit 2.
    err << kUsage;
    return 2;
}
