#include "control/CheckDigits.h"
#include "control/AccountKeyLibrary.h"

#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Every value with one digit replaced by another digit.
QStringList OneDigitMutations(const QString& value)
{
    QStringList mutations;
    for (qsizetype i = 0; i < value.size(); ++i) {
        for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
            if (value[i] != QChar(digit)) {
                QString mutation = value;
                mutation[i] = QChar(digit);
                mutations.append(mutation);
            }
        }
    }
    return mutations;
}

// Real identifiers of well-known organisations, whose check digits are not zero, so that no one-digit change can
// keep them valid.
TEST(CheckDigits, RealIdentifiersPassAndEveryOneDigitChangeFails)
{
    struct Case
    {
        const char* kind;
        bool (*check)(const QString&);
        const char* value;
    };
    const Case cases[] = {
        {"INN", CheckInnDigits, "7707083893"},          {"INN", CheckInnDigits, "7736050003"},
        {"INN", CheckInnDigits, "7736207543"},          {"INN", CheckInnDigits, "7702070139"},
        {"INN", CheckInnDigits, "7728168971"},          {"INN", CheckInnDigits, "7710140679"},
        {"INN", CheckInnDigits, "500100732259"},        {"OKPO", CheckOkpoDigits, "00040778"},
        {"OGRN", CheckOgrnDigits, "1027700132195"},     {"OGRN", CheckOgrnDigits, "1027700070518"},
        {"OGRN", CheckOgrnDigits, "1027700229193"},     {"OGRN", CheckOgrnDigits, "1027739609391"},
        {"OGRN", CheckOgrnDigits, "1027700067328"},     {"OGRN", CheckOgrnDigits, "1027739642281"},
        {"OGRNIP", CheckOgrnDigits, "304500116000157"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.check(c.value)) << c.kind << " " << c.value;
        for (const QString& mutation : OneDigitMutations(c.value))
            EXPECT_FALSE(c.check(mutation)) << c.kind << " " << c.value << " changed to " << qPrintable(mutation);
    }
}

TEST(CheckDigits, InnDigits)
{
    const std::pair<const char*, bool> cases[] = {
        {"7707083090", true},    // remainder 10 gives the check digit 0
        {"500100730004", true},  // the same for the eleventh digit
        {"500100730014", false}, //
        {"12345", true},         // five characters: the code of a foreign organisation, not tested
        {"00000000000", true},   // other lengths pass only when they read as zero
        {"0000", true},
        {"0001", false},
        {"", false},
        {"77070838930", false},
        // A letter is no digit even where the sums would not notice it: O for 0 in position 5, and a letter in the
        // eleventh position, whose weight a ten-digit INN does not use.
        {"7707O83893", false},
        {"7707083893 ", false},
        {"50010073225A", false},
    };
    for (const auto& [inn, expected] : cases)
        EXPECT_EQ(CheckInnDigits(inn), expected) << inn;
}

TEST(CheckDigits, InnLength)
{
    struct Case
    {
        const char* inn;
        int type;
        bool resident;
        bool expected;
    };
    const Case cases[] = {
        {"", 1, true, true},
        {"123", 0, true, true},
        {"1234567890", 1, true, true},
        {"1234567890", 1, false, true},
        {"12345", 1, false, true},
        {"12345", 1, true, false},
        {"123456789012", 1, false, false},
        {"123456789012", 2, true, true},
        {"123456789012", 3, false, true},
        {"1234567890", 2, false, false},
        {"12345", 3, false, false},
        {"00000000000", 1, true, false},
        {"00000000000", 2, true, false},
        {"00000000000", 3, true, false},
        {"1", 4, true, true},
        {"1", 5, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckInnLength(c.inn, c.type, c.resident), c.expected) << c.inn << " type " << c.type;
}

TEST(CheckDigits, OkpoDigits)
{
    const std::pair<const char*, bool> cases[] = {
        {"00032537", true},  {"00044434", true},  {"00044428", true}, {"10000062", true}, // first remainder 10: the
                                                                                          // second row of weights gives
                                                                                          // 2
        {"10000060", false},                                                              //
        {"10000640", true},  // both remainders 10: the check digit is 0
        {"10000641", false}, //
        {"00000000", true},  {"00000001", false}, {"0003253", false}, {"000325370", false}, {"0003253A", false},
        {"A0032537", false}, {"", false},
    };
    for (const auto& [okpo, expected] : cases)
        EXPECT_EQ(CheckOkpoDigits(okpo), expected) << okpo;
}

TEST(CheckDigits, OgrnDigits)
{
    const std::pair<const char*, bool> cases[] = {
        {"1027700132240", true},   // remainder 10 must end in 0
        {"102770013224A", false},  //
        {"304500116000191", true}, // remainder 11 must end in 1
        {"304500116000202", true}, // remainder 12 must end in 2
        {"304500116000201", false},
        {"102770013219", false},
        {"10277001321950", false},
        {"1027700132195 ", false},
        {"1O27700132195", false},
        {"3045001160001570", false},
        {"", false},
    };
    for (const auto& [ogrn, expected] : cases)
        EXPECT_EQ(CheckOgrnDigits(ogrn), expected) << ogrn;
}

class AccountKey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString failure = BindCalcKey(QFileInfo(QStringLiteral(NUMTEXT_LIBRARY)).absolutePath());
        ASSERT_TRUE(failure.isEmpty()) << qPrintable(failure);
    }
};

// Client accounts, and accounts at settlement centres of the Bank of Russia (BIK ending in "00x").
const std::pair<const char*, const char*> kRealAccounts[] = {
    {"40702810200000000001", "044525225"}, {"40101810800000010041", "044525000"}, {"40101810845250010102", "044525000"},
    {"40101810200000010001", "044030001"}, {"30101810400000000225", "044525000"}, {"30101810700000000187", "044525000"},
    {"30101810200000000593", "044525000"}, {"30101810145250000974", "044525000"},
};

TEST_F(AccountKey, RealAccountsPassAndEveryOneDigitChangeFails)
{
    for (const auto& [account, bik] : kRealAccounts) {
        EXPECT_TRUE(CheckAccountKey(account, bik)) << account << " " << bik;
        for (const QString& mutation : OneDigitMutations(account))
            EXPECT_FALSE(CheckAccountKey(mutation, bik)) << account << " changed to " << qPrintable(mutation);
    }
}

TEST_F(AccountKey, BankPartComesFromTheBik)
{
    // A settlement centre's BIK gives "0" and its positions 5–6, not its last three digits.
    EXPECT_TRUE(CheckAccountKey("30101810400000000225", "044525000"));
    EXPECT_FALSE(CheckAccountKey("30101810400000000225", "044525225"));
    // A bank's BIK gives its last three digits.
    EXPECT_TRUE(CheckAccountKey("40702810200000000001", "044525225"));
    EXPECT_FALSE(CheckAccountKey("40702810200000000001", "044525226"));
    EXPECT_FALSE(CheckAccountKey("40702810200000000001", "04452522A"));
}

TEST_F(AccountKey, LetterOfAMetalCodeIsKeyedAsZeroAndKept)
{
    EXPECT_TRUE(CheckAccountKey("20309A98500000000001", "044525225"));
    EXPECT_TRUE(CheckAccountKey(QString::fromUtf8("20309А98500000000001"), "044525225")); // Cyrillic А
    EXPECT_FALSE(CheckAccountKey("20309A98400000000001", "044525225"));
    EXPECT_TRUE(CheckAccountKey("20309098500000000001", "044525225")); // the same key as with the zero
    // A letter anywhere else cannot be keyed.
    EXPECT_FALSE(CheckAccountKey("403098105A0000000001", "044525225"));
}

TEST_F(AccountKey, NothingToTestWithoutTwentyAndNineCharacters)
{
    EXPECT_TRUE(CheckAccountKey("4070281020000000000", "044525225"));   // 19
    EXPECT_TRUE(CheckAccountKey("40702810900000000001", "04452522"));   // BIK of 8
    EXPECT_TRUE(CheckAccountKey("407028109000000000012", "044525225")); // 21
    EXPECT_TRUE(CheckAccountKey("", ""));
}

TEST(CheckDigits, AccountCurrency)
{
    struct Case
    {
        const char* account;
        const char* firstCode;
        std::optional<QString> metalCurrency;
        bool expected;
    };
    const Case cases[] = {
        {"40702810200000000001", "643", std::nullopt, true}, // the rouble is 810 in accounts
        {"40702810200000000001", "810", std::nullopt, true},
        {"40702643200000000001", "643", std::nullopt, false},
        {"40702840200000000001", "840", std::nullopt, true},
        {"40702840200000000001", "643", std::nullopt, false},
        {"20309A98500000000001", "A98", QString("643"), true},
        {"20309А98500000000001", "A98", QString("643"), true}, // Cyrillic А
        {"20309а98500000000001", "A98", QString("643"), true}, // Cyrillic а
        {"20309a98500000000001", "A98", std::nullopt, true},
        {"20309A99500000000001", "A98", QString("643"), false},
        {"20309A98500000000001", "643", std::nullopt, false},
        // A metal operation on an account in digits: the account carries the operation's currency.
        {"20309810500000000001", "A98", QString("643"), true},
        {"20309840500000000001", "A98", QString("643"), false},
        {"20309810500000000001", "A98", std::nullopt, false},
        {"12345АВ1", "AB1", std::nullopt, true}, // Cyrillic А and В
        {"12345ab1", "AB1", std::nullopt, true},
        {"", "643", std::nullopt, true},
        {"4070281", "810", std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckAccountCurrency(QString::fromUtf8(c.account), c.firstCode, c.metalCurrency), c.expected)
            << c.account << " " << c.firstCode;
    }
}

} // namespace
