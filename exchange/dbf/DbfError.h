#pragma once

#include <QString>
#include <stdexcept>

// What is wrong with a file the reader refused; lets callers and tests tell the cases apart.
enum class DbfFault {
    Missing,
    Io,
    BadVersion,
    TruncatedHeader,
    NoTerminator,
    DescriptorsPastFile,
    DescriptorsPastHeader,
    TooManyFields,
    EmptyFieldName,
    UnknownFieldType,
    BadFieldLength,
    RecordSizeTooSmall,
    RecordsPastFile,
    NoSuchField,
    ValueDoesNotFit,
    WrongUse,
};

// An error of the DBF reader or writer. Message() is the text shown to the officer ("Invalid DBF file." for a
// damaged file); Detail() names the file and what was found, for the log and the headless tool.
class DbfError : public std::runtime_error
{
public:
    DbfError(DbfFault fault, const QString& message, const QString& detail);

    DbfFault Fault() const { return m_Fault; }
    const QString& Message() const { return m_Message; }
    const QString& Detail() const { return m_Detail; }

    // A damaged file: "Invalid DBF file." and the detail.
    static DbfError Invalid(DbfFault fault, const QString& fileName, const QString& what);

private:
    DbfFault m_Fault;
    QString m_Message;
    QString m_Detail;
};
