/*
 * Tests the numtext shared library by loading the built file at run time and binding its five
 * exports by name, not by linking against it. Texts cross the interface as length-prefixed short
 * strings, with the length in byte 0 and up to 255 bytes after it. Short, Bytes and Utf8 build and
 * read these strings, and Russian text travels in code page 1251. The cases cover account keys,
 * amounts spelled in words, amounts converted to and from the extended format scaled by 10000, and
 * bounded random draws. SetUp fails every test when any export is unbound.
 */
#include "numtext/numtext.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// The exports as the program reaches them: the built file loaded, each function bound by its name.
struct Exports
{
    decltype(&CalcKey) calcKey = nullptr;
    decltype(&SumSpell) sumSpell = nullptr;
    decltype(&ToLMoney) toLMoney = nullptr;
    decltype(&FromLMoney) fromLMoney = nullptr;
    decltype(&SelRandom) selRandom = nullptr;
};

// A failed dlopen yields null here for every name, so dlsym is never called on a null handle.
// dlsym itself gives null for a missing name.
template <class Function> Function Bind(void* library, const char* name)
{
    return library != nullptr ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

const Exports& Numtext()
{
    // The static local binds once per process. The library is never closed, so the bound pointers
    // stay valid for all tests.
    static const Exports exports = [] {
        // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here and not
        // at a first call. RTLD_LOCAL keeps the library's symbols out of the global namespace.
        void* library = dlopen(NUMTEXT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        Exports bound;
        bound.calcKey = Bind<decltype(&CalcKey)>(library, "CalcKey");
        bound.sumSpell = Bind<decltype(&SumSpell)>(library, "SumSpell");
        bound.toLMoney = Bind<decltype(&ToLMoney)>(library, "ToLMoney");
        bound.fromLMoney = Bind<decltype(&FromLMoney)>(library, "FromLMoney");
        bound.selRandom = Bind<decltype(&SelRandom)>(library, "SelRandom");
        return bound;
    }();
    return exports;
}

class NumtextLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const Exports& exports = Numtext();
        ASSERT_TRUE(exports.calcKey && exports.sumSpell && exports.toLMoney && exports.fromLMoney && exports.selRandom)
            << "cannot bind the exports of " << NUMTEXT_LIBRARY;
    }
};

using ShortString = std::array<unsigned char, 256>;

// Callers pass at most 255 bytes, as the single length byte can count no more.
ShortString Short(const std::string& bytes)
{
    ShortString text{};
    text[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(text.data() + 1, bytes.data(), bytes.size());
    return text;
}

std::string Bytes(const ShortString& text)
{
    return std::string(reinterpret_cast<const char*>(text.data() + 1), text[0]);
}

QByteArray Cp1251(const QString& text)
{
    return QStringEncoder("windows-1251").encode(text);
}

// A result of the library, which writes code page 1251, read back as UTF-8 so that a failure reads plainly.
std::string Utf8(const ShortString& text)
{
    const QByteArray bytes(reinterpret_cast<const char*>(text.data() + 1), text[0]);
    return QString(QStringDecoder("windows-1251").decode(bytes)).toStdString();
}

std::string CalcKeyOf(const std::string& bankPart, const std::string& account)
{
    // The 0xEE fill means a result the library never wrote reads as 238 bytes of 0xEE, so it
    // cannot pass as the empty text.
    ShortString result;
    result.fill(0xEE);
    const ShortString bank = Short(bankPart);
    const ShortString accountText = Short(account);
    Numtext().calcKey(result.data(), bank.data(), accountText.data());
    return Bytes(result);
}

ShortString Spell(long double amount, const QString& suffix)
{
    ShortString result;
    result.fill(0xEE);
    Numtext().sumSpell(result.data(), amount, Cp1251(suffix).constData());
    return result;
}

TEST_F(NumtextLibrary, CalcKeyWritesTheKeyOfRealAccounts)
{
    struct Case
    {
        const char* bankPart;
        const char* account; // key position "0"
        const char* keyed;
    };
    // The key is the ninth character. For example 40702810000000000001 with bank part 225 becomes
    // 40702810200000000001.
    const Case cases[] = {
        {"225", "40702810000000000001", "40702810200000000001"},
        // Accounts at settlement centres of the Bank of Russia, keyed with "0" and the region of the BIK.
        {"025", "40101810000000010041", "40101810800000010041"},
        {"025", "40101810045250010102", "40101810845250010102"},
        {"030", "40101810000000010001", "40101810200000010001"},
        {"025", "30101810000000000225", "30101810400000000225"},
        {"025", "30101810000000000187", "30101810700000000187"},
        {"025", "30101810000000000593", "30101810200000000593"},
        {"025", "30101810045250000974", "30101810145250000974"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcKeyOf(c.bankPart, c.account), c.keyed) << c.bankPart << " " << c.account;
}

TEST_F(NumtextLibrary, CalcKeyGivesTheEmptyTextForWhatIsNoBankPartAndAccount)
{
    // The cases are a letter in the bank part or the account, a trailing blank, a two-digit bank
    // part, accounts of 19 and 21 characters, and both texts empty.
    const std::pair<const char*, const char*> cases[] = {
        {"22A", "40702810000000000001"},
        {"225", "40702A10000000000001"},
        {"225", "4070281000000000000 "},
        {"22", "40702810000000000001"},
        {"225", "4070281000000000001"},
        {"225", "407028100000000000011"},
        {"", ""},
    };
    for (const auto& [bankPart, account] : cases)
        EXPECT_EQ(CalcKeyOf(bankPart, account), "") << bankPart << " " << account;
}

TEST_F(NumtextLibrary, CalcKeyMayWriteIntoTheAccountItself)
{
    ShortString account = Short("40702810000000000001");
    const ShortString bank = Short("225");
    // The account buffer serves as both input and result, and the key is still computed from the
    // unchanged account.
    Numtext().calcKey(account.data(), bank.data(), account.data());
    EXPECT_EQ(Bytes(account), "40702810200000000001");
}

TEST_F(NumtextLibrary, SumSpellWritesRussianWordsInCodePage1251)
{
    struct Case
    {
        long double amount;
        const char* suffix;
        const char* expected;
    };
    // Zero kopecks give no kopeck part, and a trailing blank of the suffix is dropped when nothing
    // follows it. Thus 12 gives "Двенадцать руб." and 0 with that suffix gives "руб.".
    const Case cases[] = {
        {1234567.05L, "руб. ", "Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь руб. 05"},
        {0.50L, "руб. ", "руб. 50"},
        {21000, "", "Двадцать одна тысяча"},
        {2000, "", "Две тысячи"},
        {11000, "", "Одиннадцать тысяч"},
        {1000000, "руб.", "Один миллион   руб."}, // the blanks of the two empty groups stay
        {21000000, "", "Двадцать один миллион"},
        {3422000, "", "Три миллиона четыреста двадцать две тысячи"},
        {1000001000, "", "Один миллиард  одна тысяча"},
        {15.10L, "руб. ", "Пятнадцать руб. 10"},
        {12, "руб. ", "Двенадцать руб."},
        {40, "", "Сорок"},
        {111111111111111.0L, "",
         "Сто одиннадцать триллионов сто одиннадцать миллиардов сто одиннадцать миллионов сто одиннадцать тысяч сто "
         "одиннадцать"},
        {999999999999999.0L, "",
         "Девятьсот девяносто девять триллионов девятьсот девяносто девять миллиардов девятьсот девяносто девять "
         "миллионов девятьсот девяносто девять тысяч девятьсот девяносто девять"},
        {0, "", ""},
        {0, "руб. ", "руб."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(Spell(c.amount, QString::fromUtf8(c.suffix))), c.expected) << static_cast<double>(c.amount);
    // The bytes themselves are code page 1251, not UTF-8.
    const ShortString forty = Spell(40, "");
    // Compares raw bytes, since Utf8 would hide a UTF-8 result decoded as 1251.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(forty.data() + 1), forty[0]), Cp1251("Сорок"));
}

// Kopecks round half to even: 0.125 is 12.5 kopecks and gives 12, while 0.375 is 37.5 and gives
// 38. At 1.999 the 199.9 kopecks round to 200 and carry into the roubles.
TEST_F(NumtextLibrary, SumSpellRoundsKopecksToEvenAndCarriesAWholeRouble)
{
    const std::pair<long double, const char*> cases[] = {
        {0.125L, "руб. 12"},   {0.375L, "руб. 38"}, {0.004L, "руб."}, {1.999L, "Два руб."}, // not "Один руб. 100"
        {99.999L, "Сто руб."},
    };
    for (const auto& [amount, expected] : cases)
        EXPECT_EQ(Utf8(Spell(amount, "руб. ")), expected) << static_cast<double>(amount);
}

TEST_F(NumtextLibrary, SumSpellCutsTheTextToAShortString)
{
    // "Пять " is 5 bytes in code page 1251, so 250 of the 300 suffix bytes fit into 255.
    const ShortString text = Spell(5, QString(300, u'x'));
    ASSERT_EQ(text[0], 255);
    EXPECT_EQ(Utf8(text), "Пять " + std::string(250, 'x'));
    EXPECT_EQ(Utf8(Spell(7, " ")), "Семь");
    ShortString unsuffixed;
    // A null suffix spells the same as a blank one.
    Numtext().sumSpell(unsuffixed.data(), 7, nullptr);
    EXPECT_EQ(Utf8(unsuffixed), "Семь");
}

// Negative amounts, 10^15 and above, amounts rounding up to 10^15, infinity and NaN all give
// length 0.
TEST_F(NumtextLibrary, SumSpellGivesTheEmptyTextForAmountsWithoutWords)
{
    const long double cases[] = {
        -1.0L,
        -0.01L,
        1e15L,
        999999999999999.996L, // its kopecks round up to 10^15
        std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN(),
    };
    for (const long double amount : cases)
        EXPECT_EQ(Spell(amount, "руб. ")[0], 0) << static_cast<double>(amount);
}

TEST_F(NumtextLibrary, LMoneyIsTheAmountTimes10000InTheExtendedFormat)
{
    // 1.5 × 10000 = 15000 = 1.831… × 2^13: biased exponent 16383 + 13, significand 0x3A98 shifted to the top.
    uint32_t low = 1;
    // The outputs start nonzero, so the test sees the low word actually being written with 0.
    uint32_t high = 1;
    uint16_t exponent = 1;
    Numtext().toLMoney(1.5L, &low, &high, &exponent);
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(high, 0xEA600000u);
    EXPECT_EQ(exponent, 0x400Cu);
    Numtext().toLMoney(-1.5L, &low, &high, &exponent);
    // The sign is the top bit of the exponent word: 0x400C with 0x8000 set is 0xC00C.
    EXPECT_EQ(exponent, 0xC00Cu);
    EXPECT_EQ(Numtext().fromLMoney(0, 0xEA600000u, 0x400C), 1.5L);
    EXPECT_EQ(Numtext().fromLMoney(0, 0xEA600000u, 0xC00C), -1.5L);
}

TEST_F(NumtextLibrary, LMoneyGivesBackTheAmountExactly)
{
    const auto roundTrip = [](long double amount) {
        uint32_t low = 0;
        uint32_t high = 0;
        uint16_t exponent = 0;
        Numtext().toLMoney(amount, &low, &high, &exponent);
        return Numtext().fromLMoney(low, high, exponent);
    };
    // Both the long double and the double form of 1234567.05 are included. They are different
    // values and each must come back unchanged, as must 1e300, far beyond any money amount.
    const long double amounts[] = {0, 0.01L, 1234567.05L, 1234567.05, 999999999999.99L, -42.17L, 0.0001L, 1e300L};
    for (const long double amount : amounts)
        EXPECT_EQ(roundTrip(amount), amount) << static_cast<double>(amount);
    // Every kopeck amount of a sweep up to ten billion roubles.
    int differ = 0;
    for (std::uint64_t i = 0; i < 200000; ++i) {
        // Multiplying by a large odd factor modulo 10^12 scatters the kopeck counts over 0 to
        // 10^12 − 1, that is up to ten billion roubles. The product stays below 2^64 for every i.
        const long double amount = static_cast<long double>(i * 4999999937ULL % 1000000000000ULL) / 100;
        differ += roundTrip(amount) != amount;
    }
    EXPECT_EQ(differ, 0);
}

// Draws must lie strictly between the bounds. Each range gets 400 draws; a range of at most 10
// values must be covered whole, and a wider one must give more than 390 distinct values.
TEST_F(NumtextLibrary, SelRandomDrawsStrictlyBetweenTheBounds)
{
    struct Case
    {
        int32_t lower;
        int32_t upper;
    };
    const Case cases[] = {{3, 6}, {-10, -7}, {-1, 1}, {0, 11}, {INT32_MIN, INT32_MAX}, {INT32_MAX - 2, INT32_MAX}};
    for (const Case& c : cases) {
        QSet<int32_t> seen;
        for (int i = 0; i < 400; ++i) {
            const int32_t value = Numtext().selRandom(c.lower, c.upper);
            ASSERT_GT(value, c.lower) << c.lower << ".." << c.upper;
            ASSERT_LT(value, c.upper) << c.lower << ".." << c.upper;
            seen.insert(value);
        }
        // A small range is covered whole; a wide one hardly repeats itself.
        const std::int64_t between = std::int64_t(c.upper) - c.lower - 1;
        if (between <= 10)
            EXPECT_EQ(seen.size(), between) << c.lower << ".." << c.upper;
        else
            EXPECT_GT(seen.size(), 390) << c.lower << ".." << c.upper;
    }
}

// Calls made back to back must still differ, so the draw cannot depend on the clock alone.
TEST_F(NumtextLibrary, SelRandomDoesNotRepeatItselfWithinOneClockTick)
{
    QSet<int32_t> seen;
    for (int i = 0; i < 100; ++i)
        seen.insert(Numtext().selRandom(0, 1000000));
    EXPECT_GT(seen.size(), 90);
}

TEST_F(NumtextLibrary, SelRandomGivesTheLowerBoundWhenNothingLiesBetween)
{
    // Adjacent, equal and reversed bounds, including both int32 extremes, all return the lower
    // bound.
    const std::pair<int32_t, int32_t> cases[] = {{5, 6}, {5, 5}, {7, 3}, {INT32_MAX, INT32_MAX}, {0, INT32_MIN}};
    for (const auto& [lower, upper] : cases)
        EXPECT_EQ(Numtext().selRandom(lower, upper), lower) << lower << ".." << upper;
}

} // namespace
