#include "dayselect/AccountList.h"

#include <gtest/gtest.h>

namespace {
TEST(MatchAccount, ItemsRangesAndExclusions)
{
    const struct
    {
        const char* list;
        const char* account;
        int result;
    } cases[] = {
        {"40702810", "40702810900000001234", 0},
        {"40702810", "40702811900000001234", -1},
        {"40702810", "4070", -1},
        // A range takes the account's first digits of the bounds' length: 408 lies in 407-408.
        {"407-408", "40817810000000000001", 0},
        {"406-407", "40599810000000000001", -1},
        {"406-407", "40600810000000000001", 0},
        {"406-407", "40799810000000000001", 0},
        {"406-407", "40800810000000000001", -1},
        {"40806-40807", "40807810000000000001", 0},
        {"40806-40807", "40808810000000000001", -1},
        // The first item that takes the account decides.
        {"^40817,408", "40817810000000000001", -1},
        {"408,^40817", "40817810000000000001", 0},
        {"^40817,408", "40820810000000000001", 0},
        {"4^0817,408", "40817810000000000001", -1},
        {"^408", "40817810000000000001", -1},
        {"^408", "30101810000000000001", -1},
        {"405,406-407,40806-40807,40702810,^40817", "40501810000000000001", 0},
        {"405,406-407,40806-40807,40702810,^40817", "40702810000000000001", 0},
        {"405,406-407,40806-40807,40702810,^40817", "40806810000000000001", 0},
        {"405,406-407,40806-40807,40702810,^40817", "40808810000000000001", -1},
        {"405,406-407,40806-40807,40702810,^40817", "40817810000000000001", -1},
        {"", "40817810000000000001", -1},
        // Bounds longer than five digits are compared whole.
        {"40702810-40702899", "40702810000000000001", 0},
        {"40702810-40702899", "40702899000000000001", 0},
        {"40702810-40702899", "40702809000000000001", -1},
        {"40702810-40702899", "40702900000000000001", -1},
        {"40702810-40702899", "407028", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchAccount(QString::fromUtf8(c.list), QString::fromUtf8(c.account)), c.result)
            << c.list << " / " << c.account;
}

// A faulty item met before the deciding one gives its position: the "," that ends it, its second "-", or the
// length plus one for the last item. What follows the deciding item is not looked at.
TEST(MatchAccount, FaultyItemsGiveTheirPosition)
{
    const struct
    {
        const char* list;
        const char* account;
        int result;
    } cases[] = {
        {"408,40A,409", "40900000000000000000", 8},
        {"408,40A,409", "40817810000000000001", 0},
        {"408,4O9", "40900000000000000000", 8},
        {"408,401-402-403", "30101810000000000001", 12},
        {"40-408", "40817810000000000001", 7},
        {"408-407", "40817810000000000001", 8},
        {"408-", "40817810000000000001", 5},
        {"-408", "40817810000000000001", 5},
        {",408", "40817810000000000001", 1},
        {"408,,409", "40900000000000000000", 5},
        {"408, 409", "40900000000000000000", 9},
        {"408, 409", "40817810000000000001", 0},
        {"40702899-40702810", "40702850000000000001", 18},
        {"4070281A-40702899", "40702850000000000001", 18},
        // An account that does not begin with digits belongs to no list.
        {"408", "ABC", 4},
        {"408", "", 4},
        {"40702810", "4070A", 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchAccount(QString::fromUtf8(c.list), QString::fromUtf8(c.account)), c.result)
            << c.list << " / " << c.account;
}

TEST(NormaliseAccountList, BlanksCaseAndTrailingSeparators)
{
    EXPECT_EQ(NormaliseAccountList(QStringLiteral(" 408 , 409-, ")), QStringLiteral("408,409"));
    EXPECT_EQ(NormaliseAccountList(QStringLiteral("^40817 ,-,")), QStringLiteral("^40817"));
    EXPECT_EQ(NormaliseAccountList(QStringLiteral("40a,-407")), QStringLiteral("40A,-407"));
    EXPECT_EQ(NormaliseAccountList(QStringLiteral(" , ")), QString());
}
} // namespace
