#pragma once

#include <QStringList>

class QTextStream;

// `purpose TEXT...`: how each text reads as a purpose of payment, one JSON line per text:
// {"number": …, "number2": …, "date": "YYYY-MM-DD" or null, "date2": …}. Exit 2 without a text.
int PurposeCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// `accounts LIST ACCOUNT...`: where each account stands with the account list, one JSON line per account:
// {"account": …, "result": 0 | -1 | the position of a faulty item}. Exit 2 without an account.
int AccountsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// `rules [--workdir DIR]`: every selection rule of the working folder's database in the order of ID, one JSON line
// per rule with all its fields ({"ID": 1, "Name": …, "Enable": 1, "EnRules": "1000…", …}). Exit 2 when the working
// folder or its database cannot be read; a folder without a database has no rules.
// `rules export FILE.json [--workdir DIR]`: the rule table as a JSON array (ID left out), one field per line.
// `rules import FILE.json [--replace] [--workdir DIR]`: adds the file's rules (replaces all rules with --replace)
// after checking the whole file; a fault is named by rule and field on stderr and nothing is written (exit 1).
int RulesCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// `day FILE.dbf [--workdir DIR]`: loads a day file as the operations window does (a day already loaded without
// identifiers gets the file's documents added again, the question answered "Нет") and processes the day with the
// enabled rules; `day --process-only YYYY-MM-DD [--workdir DIR]`: processes a loaded day again, its marks cleared
// first, as "Обработать день повторно". Prints the marks listed under the day, one JSON line each in the grid's
// order. Exit 1 when the question was answered or a record could not be copied (the file is kept), 2 when the run
// could not be done.
int DayCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

class TableCursor;
// A marked document as `day` prints it: {"id", "absid", "group", "for_date", "vo", "dop_v", "priz6001", "descr",
// "terror_in", "info", "color"}.
QString MarkJsonLine(TableCursor& marked);
