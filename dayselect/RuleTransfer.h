#pragma once

#include <QByteArray>
#include <QString>

class KeyedStore;

// The selection rules as a JSON file, so that a bank keeps its rule sets under version control and moves them
// between branches: an array of objects, one per rule in the order of ID, keyed by the field names of "rules_dbt"
// ("Name", "Enable", "EnRules", "Days", … "ActionColor"). The ID is the database's own and is not written.

// Every rule, one field per line so that a change shows as one line.
QByteArray ExportRules(KeyedStore& store);

struct RuleImportResult
{
    QString error;    // empty when the rules were written
    int imported = 0; // rules written
};

// Checks the whole file before anything is written: the JSON itself, each field's name and type (texts within their
// width, whole numbers within range), and each account list item by item. The first fault refuses the file and is
// named by the rule (its place from 1 and its name) and the field. A field left out takes its empty value; an "ID"
// is ignored. With `replace` the rules already stored are deleted first; otherwise the file's rules are added after
// them. All in one transaction.
RuleImportResult ImportRules(KeyedStore& store, const QByteArray& json, bool replace);
