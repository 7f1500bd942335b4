#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <vector>

class DbfFile;
class TableCursor;

// The value rules of the exchange files. Text: trimmed, and "0" for an empty value, which the regulator's format
// reads as "none"; rule 9: "9" instead (the organisational form of a participant that has none).
QString PrpOnSaveStr(const QString& value);
QString PrpOnSaveStr9(const QString& value);
// A date not given (the zero date) is written as 1 January 2099.
QDate PrpOnSaveDate(const QDate& value);
// The client's identity document kind in a refusal file, which knows four kinds: "21" (the home passport) is
// "01", any other code below 31 "02" and 31 or above (foreigners' documents) "03"; "0" and empty stay.
QString RecodeRefusalKD(const QString& kd);

// How a message and its participants become a record of an exchange file. Every output field is looked up in the
// file by name, so the template fixes the layout and a field the template lacks stops the export with the
// writer's error before anything is written.
class ExportMapping
{
public:
    enum class Rule {
        Text,          // PrpOnSaveStr of the source field's text
        Text9,         // PrpOnSaveStr9
        DateRule,      // PrpOnSaveDate
        Date,          // the date as it is, the zero date included
        ShortDate,     // the date's short text, then the text rule
        Amount,        // a money amount
        Integer,       // the source's whole number
        Type,          // a participant's type code (StoredTypeCode of the source and the participant's RESRVn2)
        Number,        // the message's number after the numbering
        Constant,      // the output's fixed text
        RefusalKD,     // RecodeRefusalKD, then the text rule
        Registration,  // the composed registration address of the refusal's client
        Location,      // the composed location address
        MigrationCard, // the summary of the client's migration card
    };
    struct Output
    {
        QString name;
        Rule rule = Rule::Text;
        int table = 0; // 0 the message, 1 … 5 participants 0 … 4
        QString source;
        QString constant;
    };

    // The output fields of a format, in the order of its template, each with its source and rule.
    static std::vector<Output> Outputs(bool refusal);

    // `participants`: cursors on "u0_dbt" … "u4_dbt"; a refusal file needs the first alone. Throws DbfError naming
    // an output field that the file lacks.
    ExportMapping(DbfFile& file, bool refusal, TableCursor& message, const std::array<TableCursor*, 5>& participants);

    // Fills the record being appended from the current records of the cursors; "NUMB_P" is `number`.
    void Write(qint64 number) const;

private:
    struct Resolved
    {
        int field;
        Rule rule;
        TableCursor* cursor;
        int source;
        QString constant;
        int form = -1; // Type: the participant's organisational form
    };
    QString RefusalAddress(bool location) const;
    QString RefusalCard() const;

    DbfFile& m_File;
    TableCursor* m_Client;
    std::vector<Resolved> m_Outputs;
};
