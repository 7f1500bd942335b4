/*
 * Collects selected or rule-marked documents into in-memory workbooks and writes each one whole
 * into its file. WriteExcelRow prepares a sheet when the row counter is 2, either a fresh book
 * with titles or a chosen earlier book continued after its last filled row, then fills the 13
 * columns in the order of kColumns. SaveBook picks a folder and a free file name, writes the book
 * and keeps a SHA-256 digest of the file. RefuseChangedBook compares that digest before any later
 * write, so a book edited elsewhere is dropped instead of overwritten. Excel1Click and AppendRows
 * drive the sequence: reset the counter, write the rows, save.
 */
#include "dayselect/OperationsList.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kLastProp = QStringLiteral("LastProp");
const QString kExcelDir = QStringLiteral("ExcelDir");
const QString kNewFile = QStringLiteral("Новый файл");
// "@" is the spreadsheet's text format, so codes, BIKs and account numbers keep their leading
// zeros and are not read as numbers.
const QString kText = QStringLiteral("@");
const QString kAmount = QStringLiteral("# ##0.00");
// An open book is searched this far down for its first empty row.
constexpr int kLastSearchedRow = 2000;

struct ListColumn
{
    const char* title;
    double width;
    const QString* format; // null: general
};

// The order here is the order in which WriteExcelRow fills the cells, so moving a column means
// moving its field there too.
const ListColumn kColumns[] = {
    {"Дата операции", 9, nullptr}, {"Код ВО", 4, nullptr},         {"Доп. коды", 5, &kText},
    {"Коды 6001", 4, &kText},      {"Сумма", 15, &kAmount},        {"Валюта", 3, nullptr},
    {"Плательщик", 40, nullptr},   {"БИК плательщика", 9, &kText}, {"Счет плательщика", 20, &kText},
    {"Получатель", 40, nullptr},   {"БИК получателя", 9, &kText},  {"Счет получателя", 20, &kText},
    {"Основание", 40, nullptr},
};

// Titles, widths and formats of a new book; row 1 is framed.
void PrepareNewBook(XlsxBook& book)
{
    const XlsxBook::Border frame = XlsxBook::Border::Medium;
    book.SetRowFormat(1, book.AddFormat({QString(), frame}));
    int column = 1;
    for (const ListColumn& def : kColumns) {
        const QString format = def.format ? *def.format : QString();
        // A column with no format passes -1 for none. Each title cell takes its column's format
        // together with the frame.
        book.SetColumn(column, def.width, format.isEmpty() ? -1 : book.AddFormat({format}));
        book.SetText(1, column, QString::fromUtf8(def.title), book.AddFormat({format, frame}));
        ++column;
    }
}

// The file's contents in short; empty when it cannot be read.
QByteArray Digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read that fails partway gives an empty digest, the same as a file that cannot be opened.
    if (!hash.addData(&file))
        return {};
    return hash.result();
}
} // namespace

OperationsList::OperationsList() = default;
OperationsList::~OperationsList() = default;

QString OperationsList::BookName(const Book& book)
{
    return book.path.isEmpty() ? QStringLiteral("Книга без файла") : QFileInfo(book.path).fileName();
}

bool OperationsList::PrepareExcelSheet(bool ask)
{
    if (ask) {
        QStringList entries{kNewFile};
        for (const auto& book : m_Books)
            entries.append(BookName(*book));
        // Without a chooser the answer is 0, "Новый файл". An entry k above 0 is m_Books[k-1], so
        // with two books, 2 picks the second. An index past the books falls through to a new book.
        const std::optional<int> chosen = chooseBook ? chooseBook(entries) : std::optional<int>(0);
        if (!chosen)
            return false;
        if (*chosen > 0 && *chosen <= static_cast<int>(m_Books.size())) {
            m_Current = m_Books[static_cast<size_t>(*chosen - 1)].get();
            // A book changed elsewhere is dropped here, before any row is written into it.
            if (RefuseChangedBook())
                return false;
            // m_Row is 2 here, because WriteExcelRow calls this only then, so the search starts
            // under the titles and stops at the first row whose first cell is blank.
            for (int row = m_Row; row <= kLastSearchedRow; ++row) {
                if (m_Current->book.Text(row, 1).trimmed().isEmpty()) {
                    m_Row = row;
                    break;
                }
            }
            return true;
        }
    }
    // A new book has no path until SaveBook gives it one.
    m_Books.push_back(std::make_unique<Book>());
    m_Current = m_Books.back().get();
    PrepareNewBook(m_Current->book);
    return true;
}

bool OperationsList::WriteExcelRow(TableCursor& record, bool ask)
{
    // The sheet is chosen only for the first row of a command. After that row m_Row is past 2, so
    // later rows go into the same book.
    if (m_Row == 2 && !PrepareExcelSheet(ask))
        return false;
    XlsxBook& book = m_Current->book;
    auto text = [&record](const char* field) { return record.Field(QLatin1String(field)).AsString(); };
    const int row = m_Row;
    int column = 1;
    for (const char* field : {"DATA", "VO", "DOP_V", "PRIZ6001"})
        book.SetText(row, column++, text(field));
    // The amount as the number of its two-decimal text, so the cell sums as the document does.
    book.SetNumber(row, column++, QString::number(record.Field(QStringLiteral("SUME")).AsFloat(), 'f', 2).toDouble());
    for (const char* field : {"CURREN", "NAMEU0", "BIK_B0", "ACC_B0", "NAMEU3", "BIK_B3", "ACC_B3"})
        book.SetText(row, column++, text(field));
    // The two purpose parts are joined with no separator into the last column.
    book.SetText(row, column, text("PRIM_1") + text("PRIM_2"));
    ++m_Row;
    return true;
}

QString OperationsList::ChooseFolder()
{
    IniFile ini(SettingsFilePath());
    // A remembered folder that still exists is used without asking.
    QString folder = ini.ReadString(kLastProp, kExcelDir);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    folder = Ui().ChooseFolder(QStringLiteral("Папка для списков операций в Excel"), QDir::homePath());
    if (folder.isEmpty())
        return {};
    if (!folder.endsWith(u'/'))
        folder += u'/';
    ini.WriteString(kLastProp, kExcelDir, folder);
    ini.Save();
    return folder;
}

QString OperationsList::NewBookPath(const QString& folder) const
{
    const QString stem = QStringLiteral("Операции %1").arg(Today().toString(QStringLiteral("dd.MM.yyyy")));
    for (int n = 1;; ++n) {
        const QString path = QDir(folder).filePath(n == 1 ? stem + QStringLiteral(".xlsx")
                                                          : QStringLiteral("%1 (%2).xlsx").arg(stem).arg(n));
        // A name counts as taken when its file exists or another book in memory already holds it,
        // so later books of the same day get " (2)", " (3)" and so on.
        bool taken = QFileInfo::exists(path);
        for (const auto& book : m_Books)
            taken = taken || book->path == path;
        if (!taken)
            return path;
    }
}

bool OperationsList::SaveBook()
{
    if (!m_Current)
        return false;
    Book& book = *m_Current;
    // The first save of a book needs a folder and a fresh name. A book that already has a path is
    // checked for changes made elsewhere instead.
    if (book.path.isEmpty()) {
        const QString folder = ChooseFolder();
        if (folder.isEmpty()) {
            Ui().Warning(QStringLiteral("Передать в Excel"),
                         QStringLiteral("Папка не выбрана: книга не записана. Строки останутся в книге до закрытия "
                                        "окна, её можно выбрать при следующей передаче в Excel."));
            return false;
        }
        book.path = NewBookPath(folder);
    } else if (RefuseChangedBook()) {
        return false;
    }
    QString reason;
    if (!book.book.Save(book.path, &reason)) {
        const QString folder = QFileInfo(book.path).absolutePath();
        // The folder is asked for again next time; the rows stay in the book, which the chooser still offers.
        IniFile ini(SettingsFilePath());
        ini.WriteString(kLastProp, kExcelDir, QString());
        ini.Save();
        book.path.clear();
        Ui().Error(QStringLiteral("Передать в Excel"),
                   QStringLiteral("Не удалось записать книгу в папку %1: в неё нельзя записать файл (%2).\n"
                                  "Строки сохранены в книге до закрытия окна; при следующей передаче в Excel "
                                  "укажите другую папку.")
                       .arg(QDir::toNativeSeparators(folder), reason));
        return false;
    }
    // The digest is taken from the file just written. RefuseChangedBook compares against it before
    // the next write.
    book.written = Digest(book.path);
    if (openBook)
        openBook(book.path);
    return true;
}

bool OperationsList::RefuseChangedBook()
{
    const Book* book = m_Current;
    // A file removed since holds no edits to lose: the book is written again whole.
    if (!book || book->path.isEmpty() || !QFileInfo::exists(book->path) || Digest(book->path) == book->written)
        return false;
    // The path is copied before the erase, because the erase destroys the Book that book points
    // to.
    const QString path = book->path;
    m_Current = nullptr;
    // Once removed from m_Books, the book is no longer listed by the chooser.
    std::erase_if(m_Books, [book](const std::unique_ptr<Book>& each) { return each.get() == book; });
    Ui().Warning(QStringLiteral("Передать в Excel"),
                 QStringLiteral("Книга %1 изменена после того, как программа её записала (например, правлена в "
                                "Excel). Дописать в неё строки можно только переписав файл целиком, и сделанные в нём "
                                "правки пропали бы. Строки в эту книгу не записаны, и для дописывания она больше не "
                                "предлагается: передайте строки снова и выберите \"Новый файл\".")
                     .arg(QDir::toNativeSeparators(path)));
    return true;
}

void OperationsList::Excel1Click(TableCursor& operations, const QList<qint64>& selected)
{
    if (selected.isEmpty()) {
        Ui().Warning(QStringLiteral("Выделите документ"), QStringLiteral("Нет выделенных документов"));
        return;
    }
    // Each click starts at row 2, so the chooser is offered once, for the first selected row.
    ResetRowCounter();
    int written = 0;
    for (const qint64 id : selected) {
        // A missing record ends the command with an exception before SaveBook. Rows written
        // earlier in this click stay only in the book in memory.
        if (!operations.GotoBookmark(id))
            throw StoreError(QStringLiteral("Запись %1 таблицы \"%2\" удалена.").arg(id).arg(operations.TableName()));
        // This can fail only on the first row, through a cancelled chooser or a refused book, so
        // nothing has been written when it returns.
        if (!WriteExcelRow(operations, true))
            return;
        ++written;
    }
    if (written > 0)
        SaveBook();
}

bool OperationsList::AppendRows(TableCursor& operations, const QList<qint64>& ids)
{
    ResetRowCounter();
    int written = 0;
    for (const qint64 id : ids) {
        // Documents no longer in the table are skipped. With ask false, every run starts a new
        // book.
        if (operations.GotoBookmark(id) && WriteExcelRow(operations, false))
            ++written;
    }
    // SaveBook is reached only when a row was written, so a run that writes nothing creates
    // neither a book nor a file.
    return written > 0 && SaveBook();
}
