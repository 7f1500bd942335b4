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
int RulesCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);
