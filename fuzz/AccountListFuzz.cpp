// Account lists of the selection rules come from the officer and from rule files. The first line of the input is
// the account, the rest the list. The match keeps to its answers, and the list as the dialog keeps it is stable.
#include "FuzzTarget.h"
#include "dayselect/AccountList.h"

MIRTA_FUZZ_TARGET(account_list)
{
    const QString text = FuzzText(data, size);
    const qsizetype newline = text.indexOf(u'\n');
    const QString account = newline < 0 ? QString() : text.left(newline);
    const QString list = newline < 0 ? text : text.mid(newline + 1);

    const int match = MatchAccount(list, account);
    FUZZ_CHECK(match >= -1 && match <= list.size() + 1,
               QStringLiteral("%1 for \"%2\" in \"%3\"").arg(match).arg(account, list));

    const QString normal = NormaliseAccountList(list);
    FUZZ_CHECK(NormaliseAccountList(normal) == normal, normal);
    FUZZ_CHECK(!normal.contains(u' ') && !normal.endsWith(u',') && !normal.endsWith(u'-') && normal == normal.toUpper(),
               normal);
    const int normalMatch = MatchAccount(normal, account);
    FUZZ_CHECK(normalMatch >= -1 && normalMatch <= normal.size() + 1, QString::number(normalMatch));
    return 0;
}
