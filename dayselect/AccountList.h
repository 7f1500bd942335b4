#pragma once

#include <QString>
#include <QStringView>

// An account list of a selection rule: items separated by ",", each a leading part of account numbers ("40702810")
// or a range of two such parts of equal length ("406-407"); a "^" anywhere in an item makes it an exclusion.
// Example: "405,406-407,40806-40807,40702810,^40817".

// Where the account stands with the list, walking the items from left to right: 0 when the first item that takes
// the account is a plain one, -1 when it is an exclusion or no item takes it, or the position (from 1) of a faulty
// item met before: the "," that ends it, its second "-", or the length of the list plus one for the last item.
// A list without items takes no account. Blanks are characters like any other: " 408" is a faulty item.
int MatchAccount(QStringView list, QStringView account);

// The list as the account-list dialog keeps it: without blanks, in upper case, without "," and "-" at its end.
QString NormaliseAccountList(const QString& list);
