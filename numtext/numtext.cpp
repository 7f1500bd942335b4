#include "numtext.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ctime>

// The library is built without exceptions: nothing here throws, and nothing may cross the C boundary.

static_assert(LDBL_MANT_DIG == 64 && sizeof(long double) >= 10, "amounts travel in the x87 80-bit extended format");

namespace {

constexpr int kShortStringMax = 255;

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// ---------------------------------------------------------------------------------------------------------------
// Account key

constexpr char kKeyWeights[] = "71371371371371371371371"; // bank part, then the account
constexpr unsigned char kBankPartLength = 3;
constexpr unsigned char kAccountLength = 20;
constexpr int kKeyPosition = 9;

static_assert(sizeof kKeyWeights - 1 == kBankPartLength + kAccountLength);

// ---------------------------------------------------------------------------------------------------------------
// Amounts in words

// A word of the tables in code page 1251, converted from the UTF-8 source when compiling.
struct Word
{
    unsigned char bytes[16] = {};
    int size = 0;
};

// Reached only while compiling a word: a character the conversion does not know stops the build.
void CharacterOutsideTheWordTables() {}

consteval Word Cp1251(const char* utf8)
{
    Word word;
    for (int i = 0; utf8[i] != 0; ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        unsigned char out = lead;
        if (lead >= 0x80) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            if (lead == 0xD0 && next >= 0x90 && next <= 0xBF)
                out = static_cast<unsigned char>(next + 0x30); // А … п
            else if (lead == 0xD1 && next >= 0x80 && next <= 0x8F)
                out = static_cast<unsigned char>(next + 0x70); // р … я
            else
                CharacterOutsideTheWordTables();
        }
        if (word.size == static_cast<int>(sizeof word.bytes))
            CharacterOutsideTheWordTables();
        word.bytes[word.size++] = out;
    }
    return word;
}

constexpr Word kUnits[10] = {
    Cp1251(""),     Cp1251("один"),  Cp1251("два"),  Cp1251("три"),    Cp1251("четыре"),
    Cp1251("пять"), Cp1251("шесть"), Cp1251("семь"), Cp1251("восемь"), Cp1251("девять"),
};
// Thousands are feminine: "одна тысяча", "две тысячи".
constexpr Word kFeminineUnits[3] = {Cp1251(""), Cp1251("одна"), Cp1251("две")};
constexpr Word kTeens[10] = {
    Cp1251("десять"),     Cp1251("одиннадцать"), Cp1251("двенадцать"), Cp1251("тринадцать"),   Cp1251("четырнадцать"),
    Cp1251("пятнадцать"), Cp1251("шестнадцать"), Cp1251("семнадцать"), Cp1251("восемнадцать"), Cp1251("девятнадцать"),
};
constexpr Word kTens[10] = {
    Cp1251(""),          Cp1251(""),           Cp1251("двадцать"),  Cp1251("тридцать"),    Cp1251("сорок"),
    Cp1251("пятьдесят"), Cp1251("шестьдесят"), Cp1251("семьдесят"), Cp1251("восемьдесят"), Cp1251("девяносто"),
};
constexpr Word kHundreds[10] = {
    Cp1251(""),        Cp1251("сто"),      Cp1251("двести"),  Cp1251("триста"),    Cp1251("четыреста"),
    Cp1251("пятьсот"), Cp1251("шестьсот"), Cp1251("семьсот"), Cp1251("восемьсот"), Cp1251("девятьсот"),
};
// Per group of three digits: the form after 1, after 2 to 4, after 0 and 5 to 20.
constexpr int kGroups = 5;
constexpr Word kScales[kGroups][3] = {
    {Cp1251(""), Cp1251(""), Cp1251("")},
    {Cp1251("тысяча"), Cp1251("тысячи"), Cp1251("тысяч")},
    {Cp1251("миллион"), Cp1251("миллиона"), Cp1251("миллионов")},
    {Cp1251("миллиард"), Cp1251("миллиарда"), Cp1251("миллиардов")},
    {Cp1251("триллион"), Cp1251("триллиона"), Cp1251("триллионов")},
};
constexpr long double kSpelledLimit = 1e15L; // five groups of three digits

// A text being built; what does not fit is cut off.
struct Text
{
    unsigned char bytes[kShortStringMax + 1] = {};
    int size = 0;

    void Append(unsigned char c)
    {
        if (size < static_cast<int>(sizeof bytes))
            bytes[size++] = c;
    }
    void Append(const Word& word)
    {
        for (int i = 0; i < word.size; ++i)
            Append(word.bytes[i]);
    }
};

// Words of one group of three digits and its scale word; each is followed by a blank, and a group of zeros still
// leaves its blank.
void SpellGroup(Text& words, unsigned group, int scale)
{
    const unsigned hundreds = group / 100;
    const unsigned tens = group / 10 % 10;
    const unsigned units = group % 10;
    bool first = true;
    const auto add = [&](const Word& word) {
        if (!first)
            words.Append(' ');
        words.Append(word);
        first = false;
    };
    if (hundreds > 0)
        add(kHundreds[hundreds]);
    if (tens >= 2)
        add(kTens[tens]);
    if (tens == 1)
        add(kTeens[units]);
    if (units > 0 && tens != 1)
        add(scale == 1 && units <= 2 ? kFeminineUnits[units] : kUnits[units]);
    words.Append(' ');
    if (scale > 0 && group > 0) {
        unsigned last = group % 100;
        if (last > 20)
            last %= 10;
        const int form = last == 1 ? 0 : (last >= 2 && last <= 4 ? 1 : 2);
        words.Append(kScales[scale][form]);
        words.Append(' ');
    }
}

// Upper case of a letter in code page 1251.
unsigned char UpperCp1251(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || c >= 0xE0)
        return static_cast<unsigned char>(c - 0x20);
    if (c == 0xB8) // ё
        return 0xA8;
    return c;
}

// Nearest integer, ties to the even one, whatever rounding mode the caller left set.
long double RoundHalfEven(long double value)
{
    const long double below = std::floor(value);
    const long double rest = value - below;
    if (rest > 0.5L || (rest == 0.5L && std::fmod(below, 2.0L) != 0.0L))
        return below + 1.0L;
    return below;
}

// ---------------------------------------------------------------------------------------------------------------
// Random numbers

// splitmix64; the state is seeded from the clock on first use and shared by every thread.
std::atomic<std::uint64_t> g_RandomState{0};

std::uint64_t NextRandom()
{
    constexpr std::uint64_t kStep = 0x9E3779B97F4A7C15ULL;
    std::uint64_t state = g_RandomState.load(std::memory_order_relaxed);
    if (state == 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const std::uint64_t seed =
            (static_cast<std::uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<std::uint64_t>(now.tv_nsec)) | 1;
        g_RandomState.compare_exchange_strong(state, seed, std::memory_order_relaxed);
    }
    std::uint64_t z = g_RandomState.fetch_add(kStep, std::memory_order_relaxed) + kStep;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace

void CalcKey(unsigned char result[256], const unsigned char* bankPart, const unsigned char* account)
{
    if (result == nullptr)
        return;
    if (bankPart == nullptr || account == nullptr || bankPart[0] != kBankPartLength || account[0] != kAccountLength) {
        result[0] = 0;
        return;
    }
    unsigned sum = 0;
    for (int i = 0; i < kBankPartLength + kAccountLength; ++i) {
        const unsigned char c = i < kBankPartLength ? bankPart[1 + i] : account[1 + i - kBankPartLength];
        if (!IsDigit(c)) {
            result[0] = 0;
            return;
        }
        sum += static_cast<unsigned>(kKeyWeights[i] - '0') * static_cast<unsigned>(c - '0');
    }
    const unsigned key = 3 * (sum % 10) % 10;
    // Built aside: the caller may hand the account's own buffer for the result.
    unsigned char keyed[1 + kAccountLength];
    std::memcpy(keyed, account, sizeof keyed);
    keyed[kKeyPosition] = static_cast<unsigned char>('0' + key);
    std::memcpy(result, keyed, sizeof keyed);
}

void SumSpell(unsigned char result[256], long double amount, const char* suffix)
{
    if (result == nullptr)
        return;
    result[0] = 0;
    // Negative amounts, amounts past the trillions and NaN have no words.
    if (!(amount >= 0.0L && amount < kSpelledLimit))
        return;

    long double whole = std::trunc(amount);
    unsigned kopecks = static_cast<unsigned>(RoundHalfEven((amount - whole) * 100.0L));
    if (kopecks == 100) { // 0.995 and above is the next rouble, not "100" kopecks
        whole += 1.0L;
        kopecks = 0;
    }
    if (whole >= kSpelledLimit)
        return;

    unsigned groups[kGroups] = {};
    int groupCount = 0;
    for (auto rest = static_cast<std::uint64_t>(whole); groupCount == 0 || rest > 0; rest /= 1000)
        groups[groupCount++] = static_cast<unsigned>(rest % 1000);

    Text words;
    for (int scale = groupCount - 1; scale >= 0; --scale)
        SpellGroup(words, groups[scale], scale);
    words.bytes[0] = UpperCp1251(words.bytes[0]);

    unsigned char kopeckText[2] = {};
    std::size_t kopeckSize = 0;
    if (kopecks > 0) {
        kopeckText[0] = static_cast<unsigned char>('0' + kopecks / 10);
        kopeckText[1] = static_cast<unsigned char>('0' + kopecks % 10);
        kopeckSize = 2;
    }

    // Words, suffix and kopecks are read as one text, which is trimmed of blanks and control characters at both
    // ends and then cut to the length of a short string.
    const unsigned char* suffixBytes = reinterpret_cast<const unsigned char*>(suffix != nullptr ? suffix : "");
    struct Piece
    {
        const unsigned char* bytes;
        std::size_t size;
    };
    const Piece pieces[] = {
        {words.bytes, static_cast<std::size_t>(words.size)},
        {suffixBytes, std::strlen(reinterpret_cast<const char*>(suffixBytes))},
        {kopeckText, kopeckSize},
    };
    const auto at = [&pieces](std::size_t index) -> unsigned char {
        for (const Piece& piece : pieces) {
            if (index < piece.size)
                return piece.bytes[index];
            index -= piece.size;
        }
        return 0;
    };
    const std::size_t total = pieces[0].size + pieces[1].size + pieces[2].size;
    std::size_t begin = 0;
    while (begin < total && at(begin) <= ' ')
        ++begin;
    std::size_t end = total;
    while (end > begin && at(end - 1) <= ' ')
        --end;
    const std::size_t size = end - begin < kShortStringMax ? end - begin : kShortStringMax;

    // Built aside, in case the suffix lies in the result buffer.
    unsigned char text[kShortStringMax + 1];
    text[0] = static_cast<unsigned char>(size);
    for (std::size_t i = 0; i < size; ++i)
        text[1 + i] = at(begin + i);
    std::memcpy(result, text, 1 + size);
}

void ToLMoney(long double amount, uint32_t* low, uint32_t* high, uint16_t* exponent)
{
    const long double scaled = amount * 10000.0L;
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &scaled, sizeof bytes);
    if (low != nullptr)
        std::memcpy(low, bytes, 4);
    if (high != nullptr)
        std::memcpy(high, bytes + 4, 4);
    if (exponent != nullptr)
        std::memcpy(exponent, bytes + 8, 2);
}

long double FromLMoney(uint32_t low, uint32_t high, uint16_t exponent)
{
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &low, 4);
    std::memcpy(bytes + 4, &high, 4);
    std::memcpy(bytes + 8, &exponent, 2);
    long double scaled = 0;
    std::memcpy(&scaled, bytes, sizeof scaled);
    // Division, not multiplication by 0.0001: that constant is inexact and would not give back the amount that
    // ToLMoney was handed (1234567.05 among many).
    return scaled / 10000.0L;
}

int32_t SelRandom(int32_t lower, int32_t upper)
{
    const std::int64_t between = static_cast<std::int64_t>(upper) - static_cast<std::int64_t>(lower) - 1;
    if (between <= 0)
        return lower;
    const auto count = static_cast<std::uint64_t>(between);
    // Draws at or past the last whole multiple of count would favour the small values; they are drawn again.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % count;
    std::uint64_t draw = 0;
    do {
        draw = NextRandom();
    } while (draw >= limit);
    return static_cast<int32_t>(static_cast<std::int64_t>(lower) + 1 + static_cast<std::int64_t>(draw % count));
}
