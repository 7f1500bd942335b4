/*
 * Shows a bank directory DBF file in a read-only grid and returns the chosen bank's identifier,
 * account and name. The constructor copies six columns of every record into a QStandardItemModel
 * and then closes the file, so the grid, the search and Current all work from memory. Choose is
 * the entry point: it takes the file path from the shared settings, runs the dialog modally and
 * reads Current only when the dialog is accepted. Enter on the grid, a double click and OK accept
 * the dialog; F4 and the search button run a forward substring search in the current column.
 */
#include "directories/TBanksFrm.h"

#include "common/Dialogs.h"
#include "common/Settings.h"
#include "common/TSrch.h"
#include "exchange/dbf/DbfFile.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
struct Column
{
    const char* field;
    QString title;
    int width; // in characters; 0: as wide as the field
};

// The first three entries must stay at positions kBik, kAccount and kName, because Current and the
// first selection use those numbers as model columns.
const Column kColumns[] = {
    {"NEWNUM", QStringLiteral("БИК"), 9},
    {"KSNP", QStringLiteral("К/С"), 0},
    {"NAMEP", QStringLiteral("Наименование"), 40},
    {"ADR", QStringLiteral("Адрес"), 30},
    {"NNP", QStringLiteral("Город, район, поселок.."), 25},
    {"REGN", QStringLiteral("Рег. номер"), 9},
};
constexpr int kBik = 0;
constexpr int kAccount = 1;
constexpr int kName = 2;
} // namespace

TBanksFrm::TBanksFrm(const QString& path, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TBanksFrm"));
    setWindowTitle(QStringLiteral("Справочник банков"));

    m_Model = new QStandardItemModel(this);
    auto file = DbfFile::Open({}, path);
    std::vector<int> fields;
    QStringList titles;
    for (const Column& column : kColumns) {
        const int field = file->RequireField(QLatin1String(column.field));
        // m_FieldWidths is filled in column order, so its index matches the grid column, as the
        // width loop and OnSearch expect.
        fields.push_back(field);
        m_FieldWidths.push_back(file->Fields()[static_cast<size_t>(field)].length);
        titles.append(column.title);
    }
    m_Model->setHorizontalHeaderLabels(titles);
    // Every record is loaded before the window shows, and the item model takes ownership of each
    // item on appendRow.
    for (; !file->Eof(); file->Next()) {
        QList<QStandardItem*> row;
        for (const int field : fields) {
            auto* item = new QStandardItem(file->AsString(field));
            item->setEditable(false);
            row.append(item);
        }
        m_Model->appendRow(row);
    }
    file->Close();

    auto* layout = new QVBoxLayout(this);
    m_Grid = new QTableView(this);
    m_Grid->setObjectName(QStringLiteral("Grid"));
    m_Grid->setModel(m_Model);
    m_Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each row is one line of text high plus 6 pixels of padding.
    m_Grid->verticalHeader()->setDefaultSectionSize(m_Grid->fontMetrics().height() + 6);
    m_Grid->verticalHeader()->hide();
    int total = 0;
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        // For example, NEWNUM asks for 9 characters, so its width is the advance of "000000000"
        // plus 16, unless the title "БИК" plus 16 is wider. KSNP has width 0, so it uses its
        // field's length from the file.
        const int chars = kColumns[c].width > 0 ? kColumns[c].width : m_FieldWidths[static_cast<size_t>(c)];
        const int title = m_Grid->fontMetrics().horizontalAdvance(kColumns[c].title) + 16;
        const int width = std::max(m_Grid->fontMetrics().horizontalAdvance(QString(chars, u'0')) + 16, title);
        m_Grid->setColumnWidth(c, width);
        total += width;
    }
    // The filter sees Enter on the grid before QTableView does, so Enter accepts the dialog
    // instead of moving the current cell.
    m_Grid->installEventFilter(this);
    connect(m_Grid, &QTableView::doubleClicked, this, &QDialog::accept);
    layout->addWidget(m_Grid, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* search = buttons->addButton(QStringLiteral("Поиск (F4)"), QDialogButtonBox::ActionRole);
    search->setObjectName(QStringLiteral("SearchBtn"));
    // None of the buttons is auto-default, so Enter is not taken by whichever button has focus.
    search->setAutoDefault(false);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setAutoDefault(false);
    QPushButton* close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, &TBanksFrm::OnSearch);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The first row's name cell starts out current, so pressing OK straight away still gives a
    // bank. With no rows nothing is current, and Current returns nothing.
    if (m_Model->rowCount() > 0)
        m_Grid->setCurrentIndex(m_Model->index(0, kName));
    // The window is as wide as all the columns plus 40 pixels, capped at 1280.
    resize(std::min(total + 40, 1280), 480);
}

std::optional<BankEntry> TBanksFrm::Choose(QWidget* parent)
{
    const QString path = Shared().Sprav;
    // An empty path is refused with a warning before the form is built, so no file is opened.
    if (path.isEmpty()) {
        Ui().Warning(QStringLiteral("Проверьте настройки"),
                     QStringLiteral("Не указан путь в настройках к файлу bnkseek.dbf справочника банков."));
        return std::nullopt;
    }
    TBanksFrm form(DirectoryFilePath(path), parent);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Current();
}

std::optional<BankEntry> TBanksFrm::Current() const
{
    // Selection works by cell, so the current index can be in any column; only its row is used
    // here.
    const QModelIndex current = m_Grid->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    const int row = current.row();
    return BankEntry{m_Model->item(row, kBik)->text(), m_Model->item(row, kAccount)->text(),
                     m_Model->item(row, kName)->text()};
}

void TBanksFrm::OnSearch()
{
    const QModelIndex current = m_Grid->currentIndex();
    // The search looks in the current cell's column, or in the name column when nothing is
    // current. The input is capped at that column's field length in the file.
    const int column = current.isValid() ? current.column() : kName;
    TSrch prompt(this);
    prompt.SetText(m_LastSearch);
    // The edit is found by object name inside TSrch; if no child has that name, the length is left
    // uncapped.
    if (auto* edit = prompt.findChild<QLineEdit*>(QStringLiteral("SrchStr")))
        edit->setMaxLength(m_FieldWidths[static_cast<size_t>(column)]);
    if (prompt.exec() != QDialog::Accepted)
        return;
    m_LastSearch = prompt.Text();
    // Forward from the record after the current one, to the end; the search does not start over at the top.
    for (int row = current.isValid() ? current.row() + 1 : 0; row < m_Model->rowCount(); ++row) {
        // Matching is a case-insensitive substring test; for example, "банк" matches a name
        // containing "БАНК".
        if (m_Model->item(row, column)->text().contains(m_LastSearch, Qt::CaseInsensitive)) {
            m_Grid->setCurrentIndex(m_Model->index(row, column));
            return;
        }
    }
    // Reached only when no later row matches; the current cell stays where it was.
    Ui().Info(QStringLiteral("Поиск"), QStringLiteral("Не найдено."));
}

bool TBanksFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_Grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBanksFrm::keyPressEvent(QKeyEvent* event)
{
    // F4 arrives here when the focused child does not consume it. Other keys keep QDialog's
    // handling, such as Escape to reject.
    if (event->key() == Qt::Key_F4) {
        OnSearch();
        return;
    }
    QDialog::keyPressEvent(event);
}
