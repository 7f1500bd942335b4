/*
 * Reads and appends records of DBF tables. Open checks the header and field descriptors, then
 * stands on the first record whose deletion flag is not '*'. Reading goes through blocks of up to
 * 256 KiB loaded by LoadRecord, and the typed getters parse the current record's field bytes.
 * Writing is Append, then Set calls on one reused new-record buffer, then Post, which collects
 * records in m_WriteBuffer. Flush writes them after the last written record, adds the end-of-file
 * byte and then updates the header's date and count. LoadRecord flushes before reading, so reads
 * always see the file's bytes.
 */
#include "exchange/dbf/DbfFile.h"

#include "common/Clock.h"
#include "common/Dates.h"
#include "exchange/dbf/DbfError.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace {
constexpr char kTerminator = 0x0D;
constexpr char kEndOfFile = 0x1A;
constexpr qint64 kBlockBytes = 256 * 1024; // records read at a time, and collected before a write

bool IsLevel7(unsigned char version)
{
    // Versions whose low three bits are 4 use the wider layout: a 68-byte base header, 48-byte
    // field descriptors and a driver name at offset 32.
    return (version & 7) == 4;
}

bool IsAcceptedVersion(unsigned char version)
{
    // Any other first byte is refused in ReadHeader with BadVersion, and Create refuses it with
    // WrongUse.
    return (version & 7) == 3 || (version & 7) == 4 || version == 0x30 || version == 0xF5;
}

bool IsKnownType(char type)
{
    return type == 'C' || type == 'N' || type == 'F' || type == 'D' || type == 'L' || type == 'M';
}

bool IsBlankByte(char c)
{
    return c == ' ' || c == '\0';
}

quint16 Get16(const char* p)
{
    // Little-endian: the bytes 0x34, 0x12 give 0x1234.
    return static_cast<quint16>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}

quint32 Get32(const char* p)
{
    return static_cast<quint32>(Get16(p)) | static_cast<quint32>(Get16(p + 2)) << 16;
}

void Put16(char* p, quint32 value)
{
    p[0] = static_cast<char>(value & 0xFF);
    p[1] = static_cast<char>((value >> 8) & 0xFF);
}

void Put32(char* p, quint32 value)
{
    Put16(p, value & 0xFFFF);
    Put16(p + 2, value >> 16);
}

void PutDate(char* p, const QDate& date)
{
    // The header stores years since 1900 in one byte, so years outside 1900..2155 are clamped to
    // the nearest end.
    p[0] = static_cast<char>(std::clamp(date.year() - 1900, 0, 255));
    p[1] = static_cast<char>(date.month());
    p[2] = static_cast<char>(date.day());
}

// The field's bytes without leading and trailing blanks.
std::string_view Trimmed(const char* data, int length)
{
    int begin = 0;
    int end = length;
    // Trailing blanks are stripped first, so an all-blank field ends with begin == end and yields
    // an empty view.
    while (end > begin && IsBlankByte(data[end - 1]))
        --end;
    while (begin < end && IsBlankByte(data[begin]))
        ++begin;
    return {data + begin, static_cast<size_t>(end - begin)};
}

// A plain decimal number, an exponent allowed; no "inf", "nan" or hexadecimal, which from_chars would take.
bool ParseNumber(std::string_view text, double& value)
{
    // from_chars takes no leading '+', so it is dropped here; "+-5" thus parses as -5.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const size_t digitsAt = !text.empty() && text.front() == '-' ? 1 : 0;
    // The character after the optional minus must be a digit or '.', which keeps out "inf", "nan"
    // and empty text while still accepting "-.5".
    if (text.size() <= digitsAt || !(std::isdigit(static_cast<unsigned char>(text[digitsAt])) || text[digitsAt] == '.'))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12abc" fails rather than giving 12.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ParseInteger(std::string_view text, qint64& value)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflowing text fails here with result_out_of_range, so callers fall back to ParseNumber.
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool AllDigits(std::string_view text)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int Digits(std::string_view text)
{
    int value = 0;
    // Only called on text already checked by AllDigits and at most four characters long, so it
    // cannot overflow.
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------

std::unique_ptr<DbfFile> DbfFile::Open(const QString& folder, const QString& fileName, bool readOnly)
{
    // Not make_unique, because the constructor is not public.
    std::unique_ptr<DbfFile> file(new DbfFile);
    // An empty folder uses fileName as given, relative to the current directory.
    file->m_FileName = folder.isEmpty() ? fileName : QDir(folder).filePath(fileName);
    file->m_ReadOnly = readOnly;
    file->m_File.setFileName(file->m_FileName);
    if (!QFileInfo::exists(file->m_FileName)) {
        throw DbfError(DbfFault::Missing, QStringLiteral("Файл \"%1\" не найден.").arg(file->m_FileName), {});
    }
    // Writable files are opened unbuffered, so QFile keeps nothing in memory alongside the pwrite
    // calls in WriteAt.
    const QIODevice::OpenMode mode = readOnly ? QIODevice::ReadOnly : (QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (!file->m_File.open(mode)) {
        throw DbfError(
            DbfFault::Io,
            QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(file->m_FileName, file->m_File.errorString()), {});
    }
    file->m_FileSize = file->m_File.size();
    file->ReadHeader();
    // Everything counted in the header is already on disk, which Flush relies on to place the next
    // appended record.
    file->m_WrittenCount = file->m_StoredCount;
    // Reads the first block, so a file whose records are not all present fails here instead of
    // later.
    file->First();
    return file;
}

DbfFile::~DbfFile()
{
    try {
        // A failure here loses the collected records without notice; Close rethrows it instead.
        Flush();
    } catch (...) {
        // Nowhere to report it from here; writers that must know call Close.
    }
}

void DbfFile::Close()
{
    // Runs whether or not Flush succeeded, so the object ends closed and at end of file either
    // way.
    const auto release = [this] {
        m_File.close();
        m_Block.clear();
        m_BlockCount = 0;
        // Whatever could not be written is gone with the file.
        m_WriteBuffer = {};
        // Dropping unwritten records returns the count to what the file holds, and the cached live
        // count no longer matches, so it is recomputed on demand.
        if (m_StoredCount != m_WrittenCount) {
            m_StoredCount = m_WrittenCount;
            m_LiveCount = -1;
        }
        m_Eof = true;
        m_Appending = false;
    };
    try {
        Flush();
    } catch (const DbfError&) {
        release();
        // The records are already discarded when the caller sees the error; a second Close does
        // not retry them.
        throw;
    }
    release();
}

void DbfFile::Fail(DbfFault fault, const QString& what) const
{
    // Never returns, so the checks in ReadHeader can be written without else branches.
    throw DbfError::Invalid(fault, m_FileName, what);
}

void DbfFile::ReadHeader()
{
    char first = 0;
    if (m_FileSize < 1 || m_File.read(&first, 1) != 1)
        Fail(DbfFault::TruncatedHeader, QStringLiteral("файл пуст"));
    m_Version = static_cast<unsigned char>(first);
    if (!IsAcceptedVersion(m_Version))
        Fail(DbfFault::BadVersion, QStringLiteral("неизвестная версия 0x%1").arg(m_Version, 2, 16, QLatin1Char('0')));

    const bool level7 = IsLevel7(m_Version);
    const qint64 base = level7 ? 68 : 32;
    const qint64 descriptorSize = level7 ? 48 : 32;
    // Enough for the largest header a reader accepts; never more than the file has.
    const qint64 wanted = std::min(m_FileSize, base + (kMaxFields + 1) * descriptorSize + 1);
    m_File.seek(0);
    const QByteArray header = m_File.read(wanted);
    if (header.size() != wanted)
        Fail(DbfFault::Io, m_File.errorString());
    if (header.size() < base)
        Fail(DbfFault::TruncatedHeader, QStringLiteral("заголовок обрывается на %1 байте").arg(header.size()));

    const char* h = header.constData();
    // Taken from the header's date bytes without validation, so a zero month or day leaves an
    // invalid QDate.
    m_LastUpdate = QDate(1900 + static_cast<unsigned char>(h[1]), static_cast<unsigned char>(h[2]),
                         static_cast<unsigned char>(h[3]));
    m_StoredCount = Get32(h + 4);
    m_HeaderSize = Get16(h + 8);
    m_RecordSize = Get16(h + 10);
    m_LanguageDriver = static_cast<unsigned char>(h[29]);

    int codePage = 0;
    if (level7) {
        const QByteArray name(h + 32, static_cast<qsizetype>(::strnlen(h + 32, 32)));
        // The level-7 driver name takes precedence; a zero result falls back to the language
        // driver byte at offset 29.
        codePage = CodePageOfDriverName(name);
    }
    if (codePage == 0)
        codePage = CodePageOfLanguageDriver(m_LanguageDriver);
    m_Codec = DbfTextCodec(codePage);

    qint64 position = base;
    // Field data starts at byte 1, after the one-byte deletion flag.
    int offset = 1;
    for (;;) {
        if (position >= header.size())
            Fail(DbfFault::NoTerminator, QStringLiteral("нет конца заголовка"));
        if (h[position] == kTerminator)
            break;
        // The header size puts the terminator at m_HeaderSize - 1, so reaching that position with
        // a descriptor still there means the size and the descriptors disagree.
        if (position == m_HeaderSize - 1)
            Fail(DbfFault::NoTerminator, QStringLiteral("нет конца заголовка на месте, указанном его размером"));
        if (m_Fields.size() == kMaxFields)
            Fail(DbfFault::TooManyFields, QStringLiteral("больше %1 полей").arg(kMaxFields));
        if (position + descriptorSize > header.size())
            Fail(DbfFault::DescriptorsPastFile, QStringLiteral("описания полей выходят за конец файла"));

        const char* d = h + position;
        DbfField field;
        // The name is cut at the first NUL within its 11 or 32 bytes, then trimmed and
        // upper-cased, so lookups are case-insensitive.
        const qsizetype nameLength = static_cast<qsizetype>(::strnlen(d, level7 ? 32 : 11));
        field.name = QString::fromLatin1(d, nameLength).trimmed().toUpper();
        const int fieldNumber = static_cast<int>(m_Fields.size()) + 1;
        if (field.name.isEmpty())
            Fail(DbfFault::EmptyFieldName, QStringLiteral("у поля %1 нет имени").arg(fieldNumber));
        field.type = static_cast<char>(std::toupper(static_cast<unsigned char>(d[level7 ? 32 : 11])));
        if (!IsKnownType(field.type)) {
            Fail(DbfFault::UnknownFieldType, QStringLiteral("у поля %1 неизвестный тип 0x%2")
                                                 .arg(field.name)
                                                 .arg(static_cast<unsigned char>(field.type), 2, 16, QLatin1Char('0')));
        }
        field.length = static_cast<unsigned char>(d[level7 ? 33 : 16]);
        field.decimals = static_cast<unsigned char>(d[level7 ? 34 : 17]);
        if (field.length == 0)
            Fail(DbfFault::BadFieldLength, QStringLiteral("у поля %1 нулевая длина").arg(field.name));
        field.offset = offset;
        offset += field.length;
        // With duplicate names, lookup by name finds the first field; later ones are reachable
        // only by index.
        if (!m_FieldIndex.contains(field.name))
            m_FieldIndex.insert(field.name, static_cast<int>(m_Fields.size()));
        m_Fields.push_back(field);
        position += descriptorSize;
    }
    if (m_Fields.empty())
        Fail(DbfFault::EmptyFieldName, QStringLiteral("нет ни одного поля"));
    if (position + 1 > m_HeaderSize)
        Fail(DbfFault::DescriptorsPastHeader, QStringLiteral("описания полей выходят за размер заголовка"));
    if (m_HeaderSize > m_FileSize)
        Fail(DbfFault::TruncatedHeader, QStringLiteral("заголовок длиннее файла"));
    // offset is at least 2 here because at least one field of nonzero length exists, so passing
    // this check also keeps m_RecordSize nonzero for the divisions below and in LoadRecord.
    if (offset > m_RecordSize) {
        Fail(DbfFault::RecordSizeTooSmall,
             QStringLiteral("размер записи %1 меньше, чем нужно полям (%2)").arg(m_RecordSize).arg(offset));
    }
    // The records the header counts must fit in the file; extra bytes after them, such as the
    // end-of-file byte, are allowed.
    if (m_HeaderSize + m_StoredCount * m_RecordSize > m_FileSize) {
        Fail(DbfFault::RecordsPastFile, QStringLiteral("в заголовке %1 записей, в файле места на %2")
                                            .arg(m_StoredCount)
                                            .arg((m_FileSize - m_HeaderSize) / m_RecordSize));
    }
}

void DbfFile::NoSuchField(int index) const
{
    throw DbfError(DbfFault::NoSuchField,
                   QStringLiteral("Нет поля номер %1 в файле \"%2\".").arg(index).arg(m_FileName), {});
}

int DbfFile::FieldIndex(const QString& name) const
{
    // Returns -1 when no field has this name; RequireField turns that into an error.
    return m_FieldIndex.value(name.trimmed().toUpper(), -1);
}

int DbfFile::RequireField(const QString& name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw DbfError(DbfFault::NoSuchField, QStringLiteral("Нет поля %1 в файле \"%2\".").arg(name, m_FileName), {});
    return index;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

void DbfFile::LoadRecord(qint64 number)
{
    // The number must be below m_StoredCount; the block already covering it is reused without
    // reading.
    if (number >= m_BlockFirst && number < m_BlockFirst + m_BlockCount)
        return;
    // Appended records may still sit in m_WriteBuffer; flushing puts them in the file before it is
    // read.
    Flush(); // records still collected are read from the file like the rest
    // For example, 100-byte records give blocks of 2621 records, fewer near the end of the file.
    const qint64 count = std::min(std::max<qint64>(1, kBlockBytes / m_RecordSize), m_StoredCount - number);
    const qint64 bytes = count * m_RecordSize;
    m_Block.resize(bytes);
    if (!m_File.seek(m_HeaderSize + number * m_RecordSize) || m_File.read(m_Block.data(), bytes) != bytes) {
        // Clearing the count keeps a half-read buffer from passing as a loaded block.
        m_BlockCount = 0;
        Fail(DbfFault::Io, QStringLiteral("не удалось прочитать запись %1").arg(number + 1));
    }
    m_BlockFirst = number;
    m_BlockCount = count;
}

void DbfFile::MoveToLive(qint64 from)
{
    m_Appending = false;
    for (qint64 number = from; number < m_StoredCount; ++number) {
        LoadRecord(number);
        // The first byte of each record is its deletion flag; '*' marks a deleted record, which is
        // skipped.
        if (m_Block[(number - m_BlockFirst) * m_RecordSize] != '*') {
            m_Current = number;
            m_Eof = false;
            return;
        }
    }
    // With no live record left, m_Current points one past the last stored record.
    m_Current = m_StoredCount;
    m_Eof = true;
}

void DbfFile::First()
{
    MoveToLive(0);
}

void DbfFile::Next()
{
    // At end of file Next stays there, so a loop of Next calls stops.
    if (!m_Eof)
        MoveToLive(m_Current + 1);
}

qint64 DbfFile::RecordCount()
{
    // -1 means unknown; the count scans every stored record once and is kept until Close discards
    // records. Post adds one to a known count.
    if (m_LiveCount < 0) {
        qint64 live = 0;
        for (qint64 number = 0; number < m_StoredCount; ++number) {
            LoadRecord(number);
            if (m_Block[(number - m_BlockFirst) * m_RecordSize] != '*')
                ++live;
        }
        m_LiveCount = live;
    }
    return m_LiveCount;
}

const char* DbfFile::Record() const
{
    // While a record is being appended, the getters read the record under construction, not the
    // current one.
    if (m_Appending)
        return m_NewRecord.constData();
    // The current record must lie in the loaded block; any other case throws WrongUse.
    if (m_Eof || m_Current < m_BlockFirst || m_Current >= m_BlockFirst + m_BlockCount)
        throw DbfError(DbfFault::WrongUse, QStringLiteral("Нет текущей записи в файле \"%1\".").arg(m_FileName), {});
    return m_Block.constData() + (m_Current - m_BlockFirst) * m_RecordSize;
}

bool DbfFile::IsBlank(int field) const
{
    const DbfField& f = FieldAt(field);
    const char* data = Record() + f.offset;
    // Wide fields left blank are the most common: their spaces are compared eight at a time.
    constexpr quint64 kSpaces = 0x2020202020202020ULL;
    int i = 0;
    for (quint64 word = 0; i + 8 <= f.length; i += 8) {
        std::memcpy(&word, data + i, sizeof word);
        // On a mismatch, i still points at that word, and the loop below rechecks it byte by byte,
        // so NUL bytes also count as blank.
        if (word != kSpaces)
            break;
    }
    for (; i < f.length; ++i) {
        if (!IsBlankByte(data[i]))
            return false;
    }
    return true;
}

QString DbfFile::AsString(int field) const
{
    const DbfField& f = FieldAt(field);
    const char* data = Record() + f.offset;
    // Character fields keep leading spaces and lose only trailing blanks, then pass through the
    // table's code page; other types are trimmed on both sides and read as Latin-1.
    if (f.type == 'C') {
        int length = f.length;
        // Most of a record is blank: eight blanks at a time first.
        while (length >= 8 && std::memcmp(data + length - 8, "        ", 8) == 0)
            length -= 8;
        while (length > 0 && IsBlankByte(data[length - 1]))
            --length;
        return m_Codec.Decode(data, length);
    }
    const std::string_view text = Trimmed(data, f.length);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

qint64 DbfFile::AsInteger(int field) const
{
    const DbfField& f = FieldAt(field);
    const std::string_view text = Trimmed(Record() + f.offset, f.length);
    qint64 integer = 0;
    // Integer text is parsed exactly first; other numbers are cut toward zero, so "12.7" gives 12
    // and "-3.9" gives -3. Text that is no number, or is too large for qint64, gives 0.
    if (ParseInteger(text, integer))
        return integer;
    double number = 0;
    if (ParseNumber(text, number) && std::fabs(number) < 9.2e18)
        return static_cast<qint64>(number);
    return 0;
}

double DbfFile::AsFloat(int field) const
{
    const DbfField& f = FieldAt(field);
    double number = 0;
    // Blank or unparseable text gives 0.0, the same as a real zero.
    return ParseNumber(Trimmed(Record() + f.offset, f.length), number) ? number : 0.0;
}

QDate DbfFile::AsDate(int field) const
{
    const DbfField& f = FieldAt(field);
    const char* data = Record() + f.offset;
    const std::string_view text = Trimmed(data, f.length);
    // Anything but digits, including blank, gives ZeroDate() rather than an invalid QDate.
    if (!AllDigits(text))
        return ZeroDate();
    QDate date;
    if (text.size() == 8) {
        // Eight digits read as yyyymmdd; impossible parts such as month 13 give an invalid date,
        // which the return turns into ZeroDate().
        date = QDate(Digits(text.substr(0, 4)), Digits(text.substr(4, 2)), Digits(text.substr(6, 2)));
    } else if (text.size() == 6 && f.length == 8 && data[0] == ' ' && data[1] == ' ') {
        // A two-digit year takes the century that puts it within fifty years back, forty-nine ahead.
        const int windowStart = Today().year() - 50;
        // For example, if windowStart is 1981, "85" gives 1985 and stays, while "20" gives 1920,
        // which is below the start and becomes 2020.
        int year = Digits(text.substr(0, 2)) + windowStart - windowStart % 100;
        if (year < windowStart)
            year += 100;
        date = QDate(year, Digits(text.substr(2, 2)), Digits(text.substr(4, 2)));
    }
    return date.isValid() ? date : ZeroDate();
}

bool DbfFile::AsBoolean(int field) const
{
    const DbfField& f = FieldAt(field);
    const std::string_view text = Trimmed(Record() + f.offset, f.length);
    // Only T or t is true; any other first character, or blank, is false.
    return !text.empty() && (text.front() == 'T' || text.front() == 't');
}

QVariant DbfFile::Value(int field) const
{
    const DbfField& f = FieldAt(field);
    // Character fields always give a string, empty when blank, never a null QVariant.
    if (f.type == 'C')
        return AsString(field);
    // Memo and blank fields give a null QVariant, so callers can tell "no value" from zero.
    if (f.type == 'M' || IsBlank(field))
        return {};
    switch (f.type) {
    case 'C':
        return AsString(field);
    case 'N':
    case 'F': {
        qint64 integer = 0;
        // Numeric fields with no decimals whose text is an integer give qint64; any other numeric
        // field gives a double.
        if (f.decimals == 0 && ParseInteger(Trimmed(Record() + f.offset, f.length), integer))
            return integer;
        return AsFloat(field);
    }
    case 'D':
        return AsDate(field);
    case 'L':
        return AsBoolean(field);
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

void DbfFile::Create(const QString& path, const std::vector<DbfField>& fields, const DbfCreateOptions& options)
{
    const bool level7 = IsLevel7(options.version);
    const int base = level7 ? 68 : 32;
    const int descriptorSize = level7 ? 48 : 32;
    if (fields.empty() || fields.size() > static_cast<size_t>(kMaxFields) || !IsAcceptedVersion(options.version))
        throw DbfError(DbfFault::WrongUse, QStringLiteral("Неверное описание файла \"%1\".").arg(path), {});
    // For example, three fields in the 32-byte layout give 32 + 3 * 32 + 1 = 129 bytes; the record
    // size adds one byte for the deletion flag.
    const qint64 headerSize = base + static_cast<qint64>(fields.size()) * descriptorSize + 1;
    qint64 recordSize = 1;
    for (const DbfField& field : fields)
        recordSize += field.length;
    if (headerSize > 0xFFFF || recordSize > 0xFFFF)
        throw DbfError(DbfFault::WrongUse, QStringLiteral("Слишком много полей для файла \"%1\".").arg(path), {});

    // Zero-filled, so the record count and unused header bytes start at zero.
    QByteArray bytes(headerSize, '\0');
    char* h = bytes.data();
    h[0] = static_cast<char>(options.version);
    PutDate(h + 1, options.lastUpdate.isValid() ? options.lastUpdate : Today());
    Put16(h + 8, static_cast<quint32>(headerSize));
    Put16(h + 10, static_cast<quint32>(recordSize));
    h[29] = static_cast<char>(options.languageDriver);
    if (level7)
        std::memcpy(h + 32, options.driverName.constData(), std::min<size_t>(31, options.driverName.size()));
    char* d = h + base;
    for (const DbfField& field : fields) {
        // Names are cut to one byte less than their slot, so a NUL always ends the name inside the
        // descriptor.
        const QByteArray name = field.name.toUpper().toLatin1().left(level7 ? 31 : 10);
        // Fields are checked while the header is built, before the file is opened, so a bad field
        // leaves any existing file untouched.
        if (name.isEmpty() || !IsKnownType(field.type) || field.length < 1 || field.length > 255)
            throw DbfError(DbfFault::WrongUse, QStringLiteral("Неверное поле %1 файла \"%2\".").arg(field.name, path),
                           {});
        std::memcpy(d, name.constData(), static_cast<size_t>(name.size()));
        d[level7 ? 32 : 11] = field.type;
        d[level7 ? 33 : 16] = static_cast<char>(field.length);
        d[level7 ? 34 : 17] = static_cast<char>(field.decimals);
        d += descriptorSize;
    }
    h[headerSize - 1] = kTerminator;
    if (options.endOfFileByte)
        bytes.append(kEndOfFile);

    QFile file(path);
    // Truncate replaces any existing file with an empty table of these fields.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        throw DbfError(DbfFault::Io,
                       QStringLiteral("Не удалось записать файл \"%1\": %2").arg(path, file.errorString()), {});
    }
}

void DbfFile::Append()
{
    if (m_ReadOnly)
        throw DbfError(DbfFault::WrongUse, QStringLiteral("Файл \"%1\" открыт только для чтения.").arg(m_FileName), {});
    if (!m_File.isOpen())
        throw DbfError(DbfFault::WrongUse, QStringLiteral("Файл \"%1\" закрыт.").arg(m_FileName), {});
    // Filling with spaces also sets the deletion flag to a space, so every posted record is live;
    // fields left unset stay blank.
    m_NewRecord.fill(' ', m_RecordSize); // the same memory record after record
    m_Appending = true;
}

char* DbfFile::NewRecordField(int field, const char* operation)
{
    if (!m_Appending) {
        throw DbfError(
            DbfFault::WrongUse,
            QStringLiteral("%1: запись файла \"%2\" не добавляется.").arg(QLatin1String(operation), m_FileName), {});
    }
    // Every Set method writes through this, so each throws WrongUse unless Append came first.
    return m_NewRecord.data() + FieldAt(field).offset;
}

void DbfFile::SetBlank(int field)
{
    std::memset(NewRecordField(field, "SetBlank"), ' ', static_cast<size_t>(FieldAt(field).length));
}

void DbfFile::SetString(int field, const QString& value)
{
    char* out = NewRecordField(field, "SetString");
    const DbfField& f = FieldAt(field);
    if (f.type == 'C') {
        const qsizetype length = m_Codec.EncodeInto(value, out, f.length);
        // The encoded bytes are capped at the field length, and the rest is padded with spaces.
        std::memset(out + length, ' ', static_cast<size_t>(f.length - length));
        return;
    }
    // Numbers and the like stand at the right.
    const QByteArray bytes = value.trimmed().toLatin1();
    const int length = static_cast<int>(std::min<qsizetype>(bytes.size(), f.length));
    std::memset(out, ' ', static_cast<size_t>(f.length));
    // Right-aligned; text that is too long keeps its rightmost bytes, so "123456" in a four-byte
    // field becomes "3456".
    std::memcpy(out + f.length - length, bytes.constData() + bytes.size() - length, static_cast<size_t>(length));
}

void DbfFile::SetInteger(int field, qint64 value)
{
    const DbfField& f = FieldAt(field);
    if (f.type != 'N' && f.type != 'F') {
        SetString(field, QString::number(value));
        return;
    }
    // Fields of up to four digits with no decimals are zero-padded: 7 in three bytes gives "007",
    // -5 gives "-05", and 12345 gives "345".
    if (f.length <= 4 && f.decimals == 0) {
        // Small codes keep their leading zeros; digits that do not fit are dropped from the left.
        char* out = NewRecordField(field, "SetInteger");
        quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
        const int first = value < 0 ? 1 : 0;
        for (int i = f.length - 1; i >= first; --i) {
            out[i] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        }
        if (value < 0)
            out[0] = '-';
        return;
    }
    // Wider fields go through SetFloat, which formats the value with the field's decimals and
    // throws if it does not fit.
    SetFloat(field, static_cast<double>(value));
}

void DbfFile::SetFloat(int field, double value)
{
    const DbfField& f = FieldAt(field);
    if (f.type != 'N' && f.type != 'F') {
        // Non-numeric fields take the value as text with 15 significant digits.
        SetString(field, QString::number(value, 'g', 15));
        return;
    }
    if (!std::isfinite(value)) {
        throw DbfError(DbfFault::ValueDoesNotFit,
                       QStringLiteral("Поле %1 файла \"%2\" не может хранить такое число.").arg(f.name, m_FileName),
                       {});
    }
    if (f.length <= 4 && f.decimals == 0) {
        // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
        SetInteger(field, static_cast<qint64>(std::llround(value)));
        return;
    }
    // to_chars writes what printf's "%.*f" does, without its cost.
    char text[400];
    int length = static_cast<int>(
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, std::min(f.decimals, 50)).ptr - text);
    // For example, -0.001 with two decimals formats as "-0.00" and is stored as "0.00".
    if (text[0] == '-' && std::strspn(text + 1, "0.") == static_cast<size_t>(length - 1)) {
        std::memmove(text, text + 1, static_cast<size_t>(length)); // no "-0.00"
        --length;
    }
    // Checked before the record is touched, so a value that does not fit leaves the field as it
    // was.
    if (length > f.length) {
        throw DbfError(DbfFault::ValueDoesNotFit,
                       QStringLiteral("Число %1 не помещается в поле %2 (%3 знаков) файла \"%4\".")
                           .arg(QString::fromLatin1(text, length), f.name)
                           .arg(f.length)
                           .arg(m_FileName),
                       {});
    }
    char* out = NewRecordField(field, "SetFloat");
    std::memset(out, ' ', static_cast<size_t>(f.length - length));
    std::memcpy(out + f.length - length, text, static_cast<size_t>(length));
}

void DbfFile::SetDate(int field, const QDate& value)
{
    const DbfField& f = FieldAt(field);
    // Julian day numbers of 1 January 1 and 31 December 9999; QDate would work out a year for every comparison.
    constexpr qint64 kFirstDay = 1721426;
    constexpr qint64 kLastDay = 5373484;
    static const qint64 zeroDay = ZeroDate().toJulianDay();
    const qint64 julianDay = value.toJulianDay(); // that of an invalid date lies outside the range
    // Dates outside years 1 to 9999, invalid dates and ZeroDate() are all stored as a blank field.
    if (julianDay < kFirstDay || julianDay > kLastDay || julianDay == zeroDay) {
        SetBlank(field);
        return;
    }
    // "yyyymmdd"; the parts from the day number by Fliegel and Van Flandern.
    qint64 l = julianDay + 68569;
    const qint64 n = 4 * l / 146097;
    l -= (146097 * n + 3) / 4;
    const qint64 k = 4000 * (l + 1) / 1461001;
    l = l - 1461 * k / 4 + 31;
    const qint64 j = 80 * l / 2447;
    const int day = static_cast<int>(l - 2447 * j / 80);
    l = j / 11;
    const int month = static_cast<int>(j + 2 - 12 * l);
    int year = static_cast<int>(100 * (n - 49) + k + l);
    char text[8];
    for (int i = 3; i >= 0; --i, year /= 10)
        text[i] = static_cast<char>('0' + year % 10);
    text[4] = static_cast<char>('0' + month / 10);
    text[5] = static_cast<char>('0' + month % 10);
    text[6] = static_cast<char>('0' + day / 10);
    text[7] = static_cast<char>('0' + day % 10);
    if (f.type != 'D') {
        // Non-date fields get the same eight digits as text, through SetString's rules for that
        // field's type.
        SetString(field, QString::fromLatin1(text, sizeof text));
        return;
    }
    char* out = NewRecordField(field, "SetDate");
    std::memset(out, ' ', static_cast<size_t>(f.length));
    // Left-aligned; a date field shorter than eight bytes keeps only its leading digits.
    std::memcpy(out, text, std::min<size_t>(sizeof text, static_cast<size_t>(f.length)));
}

void DbfFile::SetBoolean(int field, bool value)
{
    char* out = NewRecordField(field, "SetBoolean");
    std::memset(out, ' ', static_cast<size_t>(FieldAt(field).length));
    // AsBoolean reads T as true and F, or anything else, as false.
    out[0] = value ? 'T' : 'F';
}

void DbfFile::WriteAt(qint64 position, const char* data, qint64 size)
{
    // Positioned writes on the descriptor: no seeking.
    const int fd = m_File.handle();
    while (size > 0) {
        errno = 0;
        // pwrite does not move the file position, so the seek-and-read in LoadRecord is
        // unaffected.
        const ssize_t written = fd < 0 ? -1 : ::pwrite(fd, data, static_cast<size_t>(size), position);
        // An interrupted call is retried, and a partial write continues from where it stopped.
        if (written < 0 && errno == EINTR)
            continue;
        // A zero-byte write is treated as an error, reported as EIO when errno is not set.
        if (written <= 0) {
            const QString reason = fd < 0 ? QStringLiteral("файл закрыт")
                                          : QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
            throw DbfError(DbfFault::Io, QStringLiteral("Не удалось записать файл \"%1\": %2").arg(m_FileName, reason),
                           {});
        }
        data += written;
        size -= written;
        position += written;
    }
}

void DbfFile::Post()
{
    if (!m_Appending)
        throw DbfError(DbfFault::WrongUse, QStringLiteral("Post: запись файла \"%1\" не добавляется.").arg(m_FileName),
                       {});
    // The header stores the count in four bytes, so no record is accepted beyond that.
    if (m_StoredCount >= 0xFFFFFFFF)
        throw DbfError(DbfFault::ValueDoesNotFit, QStringLiteral("Файл \"%1\" полон.").arg(m_FileName), {});
    // Collected records are written once one more would exceed the block size; a single record
    // larger than the block still gets its own buffer.
    if (!m_WriteBuffer.empty() && static_cast<qint64>(m_WriteBuffer.size()) + m_RecordSize > kBlockBytes)
        Flush();
    if (m_WriteBuffer.capacity() == 0)
        m_WriteBuffer.reserve(static_cast<size_t>(std::max(kBlockBytes, m_RecordSize) + 1)); // and the end-of-file byte
    m_WriteBuffer.insert(m_WriteBuffer.end(), m_NewRecord.cbegin(), m_NewRecord.cend());
    ++m_StoredCount;
    // Today() asks the system for its time zone at every call; a run of appends takes the day it started on.
    if (!m_AppendDay.isValid())
        m_AppendDay = Today();
    m_LastUpdate = m_AppendDay;
    if (m_LiveCount >= 0)
        ++m_LiveCount;
    m_Appending = false;
    // At end of file the new record is not visited; First or MoveToLive reaches it.
    if (m_Eof)
        m_Current = m_StoredCount; // Next from the end stays at the end
}

void DbfFile::Flush()
{
    if (m_WriteBuffer.empty())
        return;
    // The records with the end-of-file byte after them in one write, then the date and the count of the header.
    const qint64 position = m_HeaderSize + m_WrittenCount * m_RecordSize;
    // Seven bytes from offset 1: three date bytes, then the four-byte record count.
    char header[7];
    PutDate(header, m_LastUpdate);
    // Header date and count are written only after the records succeed, so the count never covers
    // records that are not in the file.
    Put32(header + 3, static_cast<quint32>(m_StoredCount));
    m_WriteBuffer.push_back(kEndOfFile);
    const qint64 bytes = static_cast<qint64>(m_WriteBuffer.size());
    try {
        WriteAt(position, m_WriteBuffer.data(), bytes);
        WriteAt(1, header, sizeof header);
    } catch (const DbfError&) {
        // Dropping the end-of-file byte leaves the buffer exactly as before, and the next Flush
        // adds it again.
        m_WriteBuffer.pop_back(); // kept whole for another try, which writes the same bytes at the same place
        throw;
    }
    m_WriteBuffer.clear();
    m_WrittenCount = m_StoredCount;
    // Never shrinks: the end-of-file byte is rewritten further along, and earlier bytes stay.
    m_FileSize = std::max(m_FileSize, position + bytes);
}
