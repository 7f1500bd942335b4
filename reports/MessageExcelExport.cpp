/*
 * Writes a chosen set of messages to an .xlsx workbook, one row per message, with the enabled
 * export columns and a closing file-name column. Write first plans every column against the
 * message and participant tables, so a column naming a missing field throws StoreError before the
 * stream starts. It then fixes widths and formats, starts the book's stream, writes titles on row
 * 1 and data from row 2, following each message's IDU links to the participants that some column
 * reads. OnToExcel wraps this in confirmation, file choice, error report and opening of the book.
 */
#include "reports/MessageExcelExport.h"

#include "common/Clock.h"
#include "common/Dates.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/Progress.h"
#include "common/Settings.h"
#include "common/Text.h"
#include "common/XlsxBook.h"
#include "exchange/ExportMapping.h"
#include "exchange/ExportRun.h"
#include "message/TAddress.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <memory>

namespace {
const QString kCaption = QStringLiteral("В Excel");
// Spreadsheet number format codes: "@" keeps a column's cells as text, kAmount shows two decimals.
const QString kText = QStringLiteral("@");
const QString kAmount = QStringLiteral("# ##0.00");
constexpr double kDefaultWidth = 30;
constexpr double kFileNameWidth = 12;
// The bar moves and input is let through once per this many rows: often enough to stay alive, rarely enough not
// to cost the run its speed.
constexpr int kPumpEvery = 64;

// How a column's value is read, settled once for the run.
enum class Source { MessageField, WholeText, Address, ParticipantField };

// Resolved once per column before any row, so the row loop only indexes fields and never looks
// names up.
struct PlannedColumn
{
    Source source = Source::MessageField;
    int field = -1;  // the field's index in its table
    int second = -1; // WholeText: the second half
    int participant = -1;
    QString addressPrefix; // "AMR" or "ADRESS"
    int typeField = 0;
    bool numeric = false; // the field is a number in the store
};

bool IsNumeric(FieldType type)
{
    return type == FieldType::Int16 || type == FieldType::Int32 || type == FieldType::Float
           || type == FieldType::Currency;
}

// A source field the tables lack is a fault of the column table that the officer can mend only by hand; the
// run stops before writing anything and names it.
int RequireField(TableCursor& table, const QString& name)
{
    const int index = table.Def().FieldIndex(name);
    if (index < 0)
        throw StoreError(QStringLiteral("Колонка \"%1\" таблицы %2: в таблице \"%3\" нет такого поля.")
                             .arg(name, QString::fromLatin1(kExcelColumnsTable), table.TableName()));
    return index;
}

PlannedColumn Plan(const ExcelColumn& column, TableCursor& message, std::array<TableCursor*, 5> participants)
{
    PlannedColumn planned;
    planned.typeField = column.typeField;
    const QString field = column.field.toUpper();
    // blockU from 1 to kParticipantCount selects participant blockU-1; any other value, 0
    // included, reads the message.
    if (column.blockU >= 1 && column.blockU <= kParticipantCount) {
        planned.participant = column.blockU - 1;
        // The match is on the upper-cased name containing the prefix anywhere, so "amr_s" or
        // "XAMR" both give an AMR address; no field is checked for an address column.
        if (field.contains(QLatin1String("AMR"))) {
            planned.source = Source::Address;
            planned.addressPrefix = QStringLiteral("AMR");
        } else if (field.contains(QLatin1String("ADRESS"))) {
            planned.source = Source::Address;
            planned.addressPrefix = QStringLiteral("ADRESS");
        } else {
            TableCursor& table = *participants[static_cast<size_t>(planned.participant)];
            planned.source = Source::ParticipantField;
            planned.field = RequireField(table, column.field);
            planned.numeric = IsNumeric(table.Def().fields[static_cast<size_t>(planned.field)].type);
        }
        return planned;
    }
    // Whole texts are stored in two halves: "descr" in any case reads DESCR_1 and DESCR_2, and
    // both must exist.
    if (field == QLatin1String("PRIM") || field == QLatin1String("DESCR")) {
        planned.source = Source::WholeText;
        planned.field = RequireField(message, field + QStringLiteral("_1"));
        planned.second = RequireField(message, field + QStringLiteral("_2"));
        return planned;
    }
    planned.field = RequireField(message, column.field);
    planned.numeric = IsNumeric(message.Def().fields[static_cast<size_t>(planned.field)].type);
    return planned;
}

// Writes one field's value: an amount as the number of its two-decimal text, so the cell sums as the message
// does; a date not given as an empty cell; a number in a column that is not text as a number, as the spreadsheet
// would take it; anything else as text.
void WriteValue(XlsxBook& book, int row, int column, FieldRef field, const PlannedColumn& planned)
{
    // For amounts, a stored number is taken as is and a text is parsed after trimming; a text that
    // fails to parse falls through to the rules below. Rounding through two-decimal text turns
    // 0.30000000000000004 into 0.3.
    if (planned.typeField == 2) {
        bool ok = true;
        const double value = planned.numeric ? field.AsFloat() : field.AsString().trimmed().toDouble(&ok);
        if (ok) {
            book.SetNumber(row, column, QString::number(value, 'f', 2).toDouble());
            return;
        }
    }
    if (field.Type() == FieldType::Date) {
        // A zero or invalid date leaves the cell empty; any other date is written as short date
        // text, not as a spreadsheet date.
        if (field.AsDate() == ZeroDate() || !field.AsDate().isValid())
            return;
        book.SetText(row, column, ShortDateText(field.AsDate()));
        return;
    }
    // A number in a text column (typeField 0) goes on below and is written as text; in any other
    // column it is a number.
    if (planned.numeric && planned.typeField != 0) {
        book.SetNumber(row, column, field.AsFloat());
        return;
    }
    const QString text = field.AsString();
    // A date column holding the zero date as text stays empty, and an empty text writes no cell.
    if (planned.typeField == 3 && text.trimmed() == ShortDateText(ZeroDate()))
        return;
    if (!text.isEmpty())
        book.SetText(row, column, text);
}
} // namespace

QString MessageExchangeFileName(TableCursor& message)
{
    auto text = [&message](const char* name) { return message.Field(QLatin1String(name)).AsString(); };
    // TERROR compares as text: a value at or above "1" gives "5", anything else "0"; with VO
    // "0000" these become "b" and "a". Example: TERROR "" and VO "0000" give "a".
    QString code = text("TERROR").compare(QLatin1String("1")) >= 0 ? QStringLiteral("5") : QStringLiteral("0");
    if (text("VO") == QLatin1String("0000"))
        code = code == QLatin1String("0") ? QStringLiteral("a") : QStringLiteral("b");
    return ExchangeFileName(text("BIK_S"), code, message.Field(QStringLiteral("DATE_P")).AsDate(),
                            static_cast<int>(message.Field(QStringLiteral("NUMFILE")).AsInteger()));
}

QString ComposeParticipantAddress(TableCursor& participant, const QString& prefix, int number)
{
    const QString digit = QString::number(number);
    // Field names are the prefix, an underscore, a letter and the number: prefix "AMR" with number
    // 2 reads AMR_S2, AMR_R2 and so on to AMR_O2.
    auto part = [&](char letter) { return participant.Field(prefix + u'_' + QLatin1Char(letter) + digit).AsString(); };
    TAddress address(number, prefix == QLatin1String("ADRESS"));
    address.SetData(
        AddressData{QString(), part('S'), part('R'), part('G'), part('U'), part('D'), part('K'), part('O')});
    return PrpOnSaveStr(address.ComposeAddress());
}

MessageExcelExport::MessageExcelExport(KeyedStore& store) : m_Store(store) {}

bool MessageExcelExport::Write(const QList<qint64>& ids, const QString& path, Progress& progress, QString* error)
{
    // Reset on each call, so that OnToExcel can tell a stop from a failure of this run.
    m_Stopped = false;
    m_Rows = 0;
    TableCursor message(m_Store, messageTable, true);
    std::array<std::unique_ptr<TableCursor>, kParticipantCount> participantCursors;
    std::array<TableCursor*, kParticipantCount> participants{};
    for (int n = 0; n < kParticipantCount; ++n) {
        participantCursors[static_cast<size_t>(n)] = std::make_unique<TableCursor>(m_Store, ParticipantTable(n), true);
        participants[static_cast<size_t>(n)] = participantCursors[static_cast<size_t>(n)].get();
    }

    const std::vector<ExcelColumn> columns = EnabledExcelColumns(m_Store);
    std::vector<PlannedColumn> planned;
    // Planning runs before the book exists, so a missing source field throws before the target
    // file is opened.
    for (const ExcelColumn& column : columns)
        planned.push_back(Plan(column, message, participants));

    // Columns and formats first, then the stream: the rows go to the file as they are made.
    XlsxBook book;
    const XlsxBook::Border frame = XlsxBook::Border::Medium;
    // Row 1 gets a medium-bordered row format; each title cell gets its column's number format
    // plus the same border.
    book.SetRowFormat(1, book.AddFormat({QString(), frame}));
    std::vector<std::pair<QString, int>> titles; // the text and the format of each title cell
    auto addColumn = [&](const QString& title, double width, const QString& format) {
        book.SetColumn(static_cast<int>(titles.size()) + 1, width, format.isEmpty() ? -1 : book.AddFormat({format}));
        titles.emplace_back(title, book.AddFormat({format, frame}));
    };
    for (const ExcelColumn& column : columns) {
        const QString format = column.typeField == 2 ? kAmount : column.typeField == 0 ? kText : QString();
        addColumn(column.nameField, column.width == 0 ? kDefaultWidth : column.width, format);
    }
    addColumn(QStringLiteral("Имя файла"), kFileNameWidth, kText);
    const int fileNameColumn = static_cast<int>(titles.size());
    if (!book.BeginStream(path, error))
        return false;
    for (size_t k = 0; k < titles.size(); ++k)
        book.SetText(1, static_cast<int>(k) + 1, titles[k].first, titles[k].second);

    progress.BeginProgress(QStringLiteral("Передача в Excel"), ids.size());
    // Ends the progress bar on every exit from here on: a stop, a thrown StoreError or the normal
    // end.
    struct EndProgress
    {
        Progress& progress;
        ~EndProgress() { progress.EndProgress(); }
    } endProgress{progress};

    std::array<int, kParticipantCount> links{};
    for (int n = 0; n < kParticipantCount; ++n)
        links[static_cast<size_t>(n)] = RequireField(message, QStringLiteral("IDU%1").arg(n));
    // Only the participants some column reads are looked up.
    std::array<bool, kParticipantCount> needed{};
    for (const PlannedColumn& column : planned) {
        if (column.participant >= 0)
            needed[static_cast<size_t>(column.participant)] = true;
    }
    std::array<bool, kParticipantCount> found{};
    QString lastName;
    int row = 2;
    for (const qint64 id : ids) {
        // A message id that no longer resolves stops the whole run with StoreError.
        if (!message.GotoBookmark(id))
            throw StoreError(QStringLiteral("Запись %1 таблицы \"%2\" удалена.").arg(id).arg(message.TableName()));
        for (int n = 0; n < kParticipantCount; ++n) {
            const qint64 idu = message.Field(links[static_cast<size_t>(n)]).AsInteger();
            // A participant is looked up only when some column reads it and its link is positive;
            // otherwise its columns stay empty on this row. A found cursor stays on that record
            // while the row's cells are written.
            found[static_cast<size_t>(n)] =
                needed[static_cast<size_t>(n)] && idu > 0 && participants[static_cast<size_t>(n)]->GotoBookmark(idu);
        }
        for (size_t k = 0; k < planned.size(); ++k) {
            const PlannedColumn& column = planned[k];
            const int at = static_cast<int>(k) + 1;
            switch (column.source) {
            case Source::MessageField:
                WriteValue(book, row, at, message.Field(column.field), column);
                break;
            case Source::WholeText: {
                const QString text =
                    message.Field(column.field).AsString() + ZeroToEmpty(message.Field(column.second).AsString());
                if (!text.isEmpty())
                    book.SetText(row, at, text);
                break;
            }
            case Source::Address:
                if (found[static_cast<size_t>(column.participant)])
                    book.SetText(row, at,
                                 ComposeParticipantAddress(*participants[static_cast<size_t>(column.participant)],
                                                           column.addressPrefix, column.participant));
                break;
            case Source::ParticipantField:
                if (found[static_cast<size_t>(column.participant)])
                    WriteValue(book, row, at,
                               participants[static_cast<size_t>(column.participant)]->Field(column.field), column);
                break;
            }
        }
        // A run of messages from one file shows its name once.
        const QString name = MessageExchangeFileName(message);
        // lastName starts empty, so the first row gets its name unless that name is itself empty.
        if (name != lastName)
            book.SetText(row, fileNameColumn, name);
        lastName = name;
        ++row;
        ++m_Rows;
        // Example: 130 ids pump at rows 64, 128 and 130, so the final position is always shown.
        if (m_Rows % kPumpEvery == 0 || m_Rows == ids.size()) {
            progress.SetPosition(m_Rows);
            if (progress.PeekAndPump()) {
                // FinishStream is not called on a stop; m_Stopped tells OnToExcel not to report an
                // error.
                m_Stopped = true;
                return false; // the book goes with its partial file
            }
        }
    }
    return book.FinishStream(error);
}

MessageExcelExport::Outcome MessageExcelExport::OnToExcel(const QList<qint64>& ids, Progress& progress)
{
    // A refusal here, or an empty file name below, ends as Declined without writing.
    if (!Ui().AskYes(kCaption, QStringLiteral("Передать в Excel %1 операций?").arg(ids.size())))
        return Outcome::Declined;
    // The chooser starts where the operations lists go, when a folder was chosen for them.
    QString folder = IniFile(SettingsFilePath()).ReadString(QStringLiteral("LastProp"), QStringLiteral("ExcelDir"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString proposed =
        QDir(folder).filePath(QStringLiteral("Сообщения %1.xlsx").arg(Today().toString(QStringLiteral("dd.MM.yyyy"))));
    QString path = Ui().SaveFile(FileRequest{kCaption, proposed, QStringLiteral("Книга Excel (*.xlsx);;Все файлы (*)"),
                                             false, QStringLiteral("xlsx")});
    if (path.isEmpty())
        return Outcome::Declined;
    // A name without the xlsx suffix in any case gets it appended: "report.txt" becomes
    // "report.txt.xlsx", "report.XLSX" stays.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".xlsx");

    QString reason;
    // A StoreError thrown by Write is not caught here and passes to the caller.
    if (!Write(ids, path, progress, &reason)) {
        if (m_Stopped)
            return Outcome::Stopped;
        Ui().Error(kCaption, QStringLiteral("Не удалось записать книгу %1: %2.\nВыберите другую папку или имя файла.")
                                 .arg(QDir::toNativeSeparators(path), reason));
        return Outcome::NotWritten;
    }
    // openBook and bringToFront are optional; a book that could not be opened still ends as Done,
    // with a note of where it was written.
    if (openBook && !openBook(path))
        Ui().Info(kCaption, QStringLiteral("Книга записана в файл %1. Программа для её просмотра не найдена.")
                                .arg(QDir::toNativeSeparators(path)));
    if (bringToFront)
        bringToFront();
    return Outcome::Done;
}
