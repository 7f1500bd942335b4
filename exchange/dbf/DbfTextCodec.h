#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

// The code page of a file from its language driver byte; 0 when the byte does not name one.
int CodePageOfLanguageDriver(unsigned char languageDriver);
// The code page named by a dBASE 7 language driver name ("DB866RU0" → 866); 0 when it names none.
int CodePageOfDriverName(const QByteArray& name);

// Converts the text of "C" fields between a file's code page and Unicode through Qt's ICU-backed converters. A
// single-byte code page is turned into a table once, so that a field costs one pass over its bytes; its bytes
// below 80h are the ASCII characters of the same number both ways, control characters included.
class DbfTextCodec
{
public:
    // An unknown code page (0) is the OEM one, 866. A code page this system cannot convert is taken as the ANSI
    // one, 1251: its bytes pass unconverted, as they always did.
    explicit DbfTextCodec(int codePage);

    int CodePage() const { return m_CodePage; }
    QString Decode(const char* data, qsizetype size) const;
    // Characters the code page lacks become "?".
    QByteArray Encode(const QString& text) const;
    // Encodes into `out` as much of the text as fits in `capacity` bytes; returns the bytes written.
    qsizetype EncodeInto(const QString& text, char* out, qsizetype capacity) const;

private:
    int m_CodePage;
    QByteArray m_IcuName;
    bool m_SingleByte = true;
    std::array<char16_t, 256> m_Table{};
    std::vector<char> m_Reverse; // by UTF-16 unit; 0 where the code page lacks the character
};
