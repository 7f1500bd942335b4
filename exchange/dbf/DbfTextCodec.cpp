#include "exchange/dbf/DbfTextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

namespace {
struct DriverCodePage
{
    unsigned char driver;
    int codePage;
};

// The dBASE language drivers, and of the Visual FoxPro code-page marks only the two Cyrillic ones: C9h (Russian
// Windows), so that a file marked as Windows text is never read as DOS text, and 65h (Russian DOS). Day and import
// files come with the other marks too (03h above all, which writers set whatever their text holds) over DOS
// Cyrillic text; taken at their word, such files would read as Western text. A byte not listed here reads as 866.
constexpr DriverCodePage kDrivers[] = {
    {0x08, 865},
    {0x17, 865},
    {0x09, 437},
    {0x0B, 437},
    {0x0D, 437},
    {0x0F, 437},
    {0x11, 437},
    {0x15, 437},
    {0x18, 437},
    {0x19, 437},
    {0x1B, 437},
    {0x5E, 437},
    {0x5F, 437},
    {0x86, 437},
    {0x0A, 850},
    {0x0C, 850},
    {0x0E, 850},
    {0x10, 850},
    {0x12, 850},
    {0x14, 850},
    {0x16, 850},
    {0x1A, 850},
    {0x1D, 850},
    {0x25, 850},
    {0x37, 850},
    {0x60, 850},
    {0x9C, 850},
    {0x13, 932},
    {0x56, 932},
    {0x1C, 863},
    {0x1F, 852},
    {0x22, 852},
    {0x23, 852},
    {0x87, 852},
    {0x20, 867},
    {0x24, 860},
    {0x26, 866},
    {0x4D, 936},
    {0x4E, 949},
    {0x4F, 950},
    {0x50, 874},
    {0x57, 1252},
    {0x58, 1252},
    {0x59, 1252},
    {0x61, 1252},
    {0x62, 1252},
    {0x69, 620},
    {0x85, 862},
    {0x88, 857},
    {0x8E, 868},
    {0x9B, 1250},
    // Visual FoxPro, Cyrillic
    {0x65, 866},
    {0xC9, 1251},
};

// Code pages a Windows system converts, by their ICU names. 620, 867, 868 and 895 are not among them (ICU's
// "ibm-867" is a different, Hebrew, code page), so their text passes unconverted.
QByteArray IcuName(int codePage)
{
    switch (codePage) {
    case 437:
    case 737:
    case 850:
    case 852:
    case 857:
    case 860:
    case 861:
    case 862:
    case 863:
    case 865:
    case 866:
        return "IBM" + QByteArray::number(codePage);
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
        return "windows-" + QByteArray::number(codePage);
    case 10000:
        return "macintosh";
    case 10006:
        return "x-mac-greek";
    case 10007:
        return "x-mac-cyrillic";
    case 10029:
        return "x-mac-ce";
    default:
        return {};
    }
}

bool IsMultiByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}
} // namespace

int CodePageOfLanguageDriver(unsigned char languageDriver)
{
    for (const DriverCodePage& entry : kDrivers) {
        if (entry.driver == languageDriver)
            return entry.codePage;
    }
    return 0;
}

int CodePageOfDriverName(const QByteArray& name)
{
    const QByteArray upper = name.toUpper();
    if (!upper.startsWith("DB"))
        return 0;
    if (upper.startsWith("DBWIN"))
        return 1252;
    qsizetype end = 2;
    while (end < upper.size() && end < 7 && upper[end] >= '0' && upper[end] <= '9')
        ++end;
    return end > 2 ? upper.mid(2, end - 2).toInt() : 0;
}

DbfTextCodec::DbfTextCodec(int codePage) : m_CodePage(codePage == 0 ? 866 : codePage)
{
    m_IcuName = IcuName(m_CodePage);
    if (m_IcuName.isEmpty() || !QStringDecoder(m_IcuName.constData()).isValid())
        m_IcuName = "windows-1251";
    if (IsMultiByte(m_CodePage) && m_IcuName != "windows-1251") {
        m_SingleByte = false;
        return;
    }
    // Bytes below 80h are the same characters in every single-byte code page we read. ICU's tables of the DOS code
    // pages rotate three control characters (1Ah reads as U+001C, 1Ch as U+007F, 7Fh as U+001A), so a field
    // holding them would come back with other bytes; these bytes pass as themselves both ways.
    m_Reverse.assign(0x10000, 0);
    for (int unit = 0; unit < 0x80; ++unit) {
        m_Table[static_cast<size_t>(unit)] = static_cast<char16_t>(unit);
        m_Reverse[static_cast<size_t>(unit)] = static_cast<char>(unit);
    }
    for (int byte = 0x80; byte < 256; ++byte) {
        QStringDecoder decoder(m_IcuName.constData());
        const char c = static_cast<char>(byte);
        const QString text = decoder(QByteArrayView(&c, 1));
        const char16_t unit = text.size() == 1 ? text[0].unicode() : char16_t(0xFFFD);
        m_Table[static_cast<size_t>(byte)] = unit;
        if (unit != 0xFFFD && m_Reverse[unit] == 0)
            m_Reverse[unit] = c;
    }
}

QString DbfTextCodec::Decode(const char* data, qsizetype size) const
{
    if (!m_SingleByte) {
        QStringDecoder decoder(m_IcuName.constData());
        return decoder(QByteArrayView(data, size));
    }
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = m_Table[in[i]];
    return text;
}

QByteArray DbfTextCodec::Encode(const QString& text) const
{
    if (!m_SingleByte) {
        QStringEncoder encoder(m_IcuName.constData(), QStringConverter::Flag::Default);
        return encoder(text);
    }
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bytes.truncate(EncodeInto(text, bytes.data(), bytes.size()));
    return bytes;
}

qsizetype DbfTextCodec::EncodeInto(const QString& text, char* out, qsizetype capacity) const
{
    if (!m_SingleByte) {
        const QByteArray bytes = Encode(text);
        const qsizetype n = std::min(bytes.size(), capacity);
        std::memcpy(out, bytes.constData(), static_cast<size_t>(n));
        return n;
    }
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    const char* reverse = m_Reverse.data();
    // The usual text has every character in the code page: one look-up per character, no other test.
    const qsizetype fits = std::min(size, capacity);
    qsizetype n = 0;
    for (; n < fits; ++n) {
        const char byte = reverse[in[n]]; // ASCII maps to itself in every single-byte table
        if (byte == 0 && in[n] != 0)
            break;
        out[n] = byte;
    }
    for (qsizetype i = n; i < size && n < capacity; ++i) {
        const char16_t unit = in[i];
        const char byte = reverse[unit];
        if (byte != 0 || unit == 0) {
            out[n++] = byte;
            continue;
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(in[i + 1]))
            ++i; // one character, one "?"
        out[n++] = '?';
    }
    return n;
}
