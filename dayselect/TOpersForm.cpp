/*
 * Shows the loaded days in a list on the left, the selected day's operations in a grid, and the
 * current operation's fields on tabs below the grid. The grid's model reads through the cursor
 * tbOpersIt, which is ranged to the selected day, and each change of day or row refills the grid
 * and the tabs. Loading from ABS runs DayLoad, which calls ProcessDay for each day to apply the
 * rules and write the rows they pick to an Excel book; processing again and clearing act on the
 * selected day. One OpersProgress drives the bar and the busy state: while busy, every command
 * returns at once and the window refuses to close. Each handler runs its work inside RunGuarded,
 * and the grid model is detached while a long run writes, with scope guards reattaching it.
 */
#include "dayselect/TOpersForm.h"

#include "common/Dates.h"
#include "common/Dialogs.h"
#include "common/Guard.h"
#include "common/Progress.h"
#include "common/TSrch.h"
#include "common/WindowPlacement.h"
#include "dayselect/DayDocuments.h"
#include "dayselect/DayLoad.h"
#include "dayselect/DayProcessor.h"
#include "dayselect/DayTables.h"
#include "dayselect/OperationsList.h"
#include "dayselect/OpersItModel.h"
#include "dayselect/TRulesForm.h"
#include "dayselect/TSelBookForm.h"
#include "dayselect/Transfer.h"
#include "directories/CodeLists.h"
#include "directories/DirectoryLoading.h"
#include "message/TAddress.h"
#include "store/TableCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {
// Key prefix for the window placement and the grid's column state; the constructor reads both
// under it and done writes them.
const QString kPlacement = QStringLiteral("TOpersForm");
// The load button's idle caption; EndProgress puts it back after BeginProgress has shown a phase
// caption.
const QString kLoadCaption = QStringLiteral("Загрузить из АБС");

// Builds a new QSettings object on each call, in the native format and user scope, for the column
// state.
QSettings PlacementStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orsand"), QStringLiteral("Mirta"));
}

// The bar between the two buttons; the load button shows the phase, and nothing that could start another command
// can be pressed meanwhile.
class OpersProgress final : public Progress
{
public:
    // The busy callback gets true from BeginProgress and false from EndProgress; the dialog passes
    // SetBusy.
    OpersProgress(QProgressBar* bar, QPushButton* load, std::function<void(bool)> busy)
        : m_Bar(bar), m_Load(load), m_Busy(std::move(busy))
    {
    }

    void BeginProgress(const QString& caption, qint64 total) override
    {
        // A negative total is clamped to 0, and a range of 0 to 0 makes QProgressBar show its busy
        // indicator instead of a percentage.
        m_Bar->setRange(0, static_cast<int>(std::max<qint64>(0, total)));
        m_Bar->setValue(0);
        m_Bar->show();
        m_Load->setText(caption);
        m_Busy(true);
    }
    void SetPosition(qint64 position) override { m_Bar->setValue(static_cast<int>(position)); }
    void EndProgress() override
    {
        m_Bar->hide();
        m_Load->setText(kLoadCaption);
        m_Busy(false);
    }
    // Lets the event loop run so the bar repaints and the window takes input during a run; it
    // always returns false.
    bool PeekAndPump() override
    {
        QApplication::processEvents();
        return false;
    }

private:
    QProgressBar* m_Bar;
    QPushButton* m_Load;
    std::function<void(bool)> m_Busy;
};

// Indexed by the TU0 and TU3 numbers through Listed, so 2 shows "физ.лицо".
const QStringList kPersonKinds = {QStringLiteral("нет данных"), QStringLiteral("юр.лицо"), QStringLiteral("физ.лицо"),
                                  QStringLiteral("ИП"), QStringLiteral("иное")};
// Indexed by B_PAYER or B_RECIP read as an integer.
const QStringList kClientStates = {QStringLiteral("не наш клиент"), QStringLiteral("наш клиент"),
                                   QStringLiteral("наш банк")};

// An index outside the list gives an empty string, so -1 (what number() returns when nothing is
// shown) or 7 both clear the field.
QString Listed(const QStringList& list, qint64 index)
{
    return index >= 0 && index < list.size() ? list[static_cast<qsizetype>(index)] : QString();
}

// A read-only field of a page: one line, or several for the long texts.
struct PageField
{
    // The caption is UTF-8 text; name becomes the value widget's object name, which
    // ShowCurrentOperation looks up with findChild.
    const char* caption;
    const char* name;
    bool multiline = false;
};
} // namespace

// The order matters: the cursor exists before BuildWindow because the model wraps *tbOpersIt, and
// the progress is made after it because it needs m_Bar and m_LoadButton. Saved column state is
// restored after BuildWindow has set default widths, so the saved widths win. RefreshDays(QDate())
// matches no day and therefore selects the last one.
TOpersForm::TOpersForm(KeyedStore& store,
                       TableCursor& messages,
                       const std::array<TableCursor*, 5>& participants,
                       QWidget* parent)
    : QDialog(parent), m_Store(store), m_Messages(messages), m_Participants(participants)
{
    setObjectName(QStringLiteral("TOpersForm"));
    setWindowTitle(QStringLiteral("Операции"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1100, 720);
    // The first index field is ForDate, so SetRange with one date limits the cursor to that day.
    tbOpersIt = std::make_unique<TableCursor>(m_Store, QString::fromLatin1(kOpersItTable));
    tbOpersIt->SetIndexFieldNames(QStringLiteral("ForDate;Group;VO"));
    BuildWindow();
    m_Progress = std::make_unique<OpersProgress>(m_Bar, m_LoadButton, [this](bool busy) { SetBusy(busy); });
    m_ExcelList = std::make_unique<OperationsList>();
    // The list asks the officer which book to use through TSelBookForm.
    m_ExcelList->chooseBook = [this](const QStringList& entries) { return TSelBookForm::Choose(this, entries); };
    // Without an application for the file type nothing opens; the book is in its folder all the same.
    m_ExcelList->openBook = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    // The rules' spreadsheet action: each run starts a new book, written and opened once the run is over.
    writeRow = [this](TableCursor& marked, int row) {
        // A row number of 2 is treated as the start of a run and resets the list's row counter
        // before the write.
        if (row == 2)
            m_ExcelList->ResetRowCounter();
        m_ExcelList->WriteExcelRow(marked, false);
    };
    // The row count passed in is ignored; the book is saved at the end of the run.
    showRows = [this](int) { m_ExcelList->SaveBook(); };
    RestorePlacement(*this, kPlacement);
    // An empty value means nothing has been saved yet, and the widths from BuildWindow stay.
    const QByteArray columns = PlacementStore().value(kPlacement + QStringLiteral("/GridColumns")).toByteArray();
    if (!columns.isEmpty())
        m_Grid->horizontalHeader()->restoreState(columns);
    // The latest day is the one the officer most likely works on.
    RunGuarded([this] { RefreshDays(QDate()); });
    // Rules are read here and again after OnRules closes its dialog; ProcessDay always uses this
    // copy.
    RunGuarded([this] { m_Rules = LoadRules(m_Store); });
}

TOpersForm::~TOpersForm() = default;

// Builds the dates list on the left, the grid above the tabs on the right, and a bottom row
// holding the load button, the bar and the rules button.
void TOpersForm::BuildWindow()
{
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("DaysSplitter"));

    // Each row keeps its QDate under Qt::UserRole, which SelectedDay and SelectDay read back.
    tbDates = new QTableWidget(0, 1, split);
    tbDates->setObjectName(QStringLiteral("tbDates"));
    tbDates->setHorizontalHeaderLabels({QStringLiteral("Даты")});
    tbDates->horizontalHeader()->setStretchLastSection(true);
    tbDates->verticalHeader()->hide();
    tbDates->setSelectionMode(QAbstractItemView::SingleSelection);
    tbDates->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbDates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbDates->setContextMenuPolicy(Qt::CustomContextMenu);
    tbDates->setMinimumWidth(110);
    m_DatesMenu = new QMenu(this);
    m_DatesMenu->setObjectName(QStringLiteral("DatesMenu"));
    QAction* recalc = m_DatesMenu->addAction(QStringLiteral("Обработать день повторно"));
    recalc->setObjectName(QStringLiteral("OnRecalc"));
    connect(recalc, &QAction::triggered, this, &TOpersForm::OnRecalc);
    QAction* clear = m_DatesMenu->addAction(QStringLiteral("Очистить день"));
    clear->setObjectName(QStringLiteral("OnClearDay"));
    connect(clear, &QAction::triggered, this, &TOpersForm::OnClearDay);
    connect(tbDates, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_DatesMenu->popup(tbDates->viewport()->mapToGlobal(at)); });
    // Each change of row reloads the grid for that day; RefreshDays blocks this signal while it
    // rebuilds the list and then calls the reload itself once.
    connect(tbDates, &QTableWidget::currentCellChanged, this,
            [this] { RunGuarded([this] { tbDatesShowAfterScroll(); }); });

    auto* right = new QSplitter(Qt::Vertical, split);
    m_Grid = new QTableView(right);
    m_Grid->setObjectName(QStringLiteral("OpersGrid"));
    m_Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_Grid->verticalHeader()->setDefaultSectionSize(m_Grid->fontMetrics().height() + 6);
    m_Grid->verticalHeader()->hide();
    // The model is owned by the dialog and reads its rows through tbOpersIt.
    m_Model = new OpersItModel(*tbOpersIt, this);
    m_Grid->setModel(m_Model);
    // Room for each title and for what its values usually hold.
    for (int column = 0; column < m_Model->columnCount(); ++column) {
        const QString field = m_Model->ColumnField(column);
        const QString title = m_Model->headerData(column, Qt::Horizontal).toString();
        // Title width plus 24 pixels, raised for wide fields: a 60-pixel title gives 84, and a
        // PRIM column is then raised to 260.
        int width = m_Grid->fontMetrics().horizontalAdvance(title) + 24;
        if (field.startsWith(QLatin1String("PRIM")) || field.startsWith(QLatin1String("NAMEU"))
            || field.startsWith(QLatin1String("DESCR")))
            width = std::max(width, 260);
        else if (field.startsWith(QLatin1String("ACC_B")))
            width =
                std::max(width, m_Grid->fontMetrics().horizontalAdvance(QStringLiteral("40702810900000000001")) + 16);
        else if (field.startsWith(QLatin1String("SUM")))
            width = std::max(width, m_Grid->fontMetrics().horizontalAdvance(QStringLiteral("999 999 999,99")) + 16);
        m_Grid->setColumnWidth(column, width);
    }
    // A change of current row and a model reset both refill the tabs from the current operation.
    connect(m_Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { RunGuarded([this] { ShowCurrentOperation(); }); });
    connect(m_Model, &QAbstractItemModel::modelReset, this, [this] { RunGuarded([this] { ShowCurrentOperation(); }); });
    m_GridMenu = new QMenu(this);
    m_GridMenu->setObjectName(QStringLiteral("GridMenu"));
    // The spaces push the key names into one column in the menu.
    QAction* send = m_GridMenu->addAction(QStringLiteral("На отправку           F2"));
    send->setObjectName(QStringLiteral("PopSend"));
    connect(send, &QAction::triggered, this, &TOpersForm::OnSend);
    QAction* search = m_GridMenu->addAction(QStringLiteral("Поиск                      F7"));
    search->setObjectName(QStringLiteral("PopSearch"));
    connect(search, &QAction::triggered, this, &TOpersForm::OnSearch);
    QAction* excel = m_GridMenu->addAction(QStringLiteral("Передать в Excel"));
    excel->setObjectName(QStringLiteral("PopExcel"));
    connect(excel, &QAction::triggered, this, &TOpersForm::Excel1Click);
    // F2 works wherever the focus is in the window, as the menu's text promises.
    auto* sendKey = new QShortcut(QKeySequence(Qt::Key_F2), this);
    sendKey->setObjectName(QStringLiteral("SendKey"));
    connect(sendKey, &QShortcut::activated, this, &TOpersForm::OnSend);
    auto* searchKey = new QShortcut(QKeySequence(Qt::Key_F7), this);
    searchKey->setObjectName(QStringLiteral("SearchKey"));
    connect(searchKey, &QShortcut::activated, this, &TOpersForm::OnSearch);
    connect(m_Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_GridMenu->popup(m_Grid->viewport()->mapToGlobal(at)); });
    m_Pages = new QTabWidget(right);
    m_Pages->setObjectName(QStringLiteral("Pages"));
    BuildPages();
    right->addWidget(m_Grid);
    right->addWidget(m_Pages);
    // The grid takes three parts of the height and the tabs two.
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    split->addWidget(tbDates);
    split->addWidget(right);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({130, 970});
    layout->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    m_LoadButton = new QPushButton(kLoadCaption, this);
    m_LoadButton->setObjectName(QStringLiteral("LoadFromABS"));
    // Without this, a button in a QDialog could become the default and be pressed by Enter in
    // another widget.
    m_LoadButton->setAutoDefault(false);
    // Wide enough for a caption of that length, so the button does not grow when BeginProgress
    // changes its text.
    m_LoadButton->setMinimumWidth(m_LoadButton->fontMetrics().horizontalAdvance(QStringLiteral("Обрабатываем:")) + 40);
    connect(m_LoadButton, &QPushButton::clicked, this, &TOpersForm::LoadFromABSClick);
    m_Bar = new QProgressBar(this);
    m_Bar->setObjectName(QStringLiteral("ProgressBar"));
    m_Bar->hide();
    m_RulesButton = new QPushButton(QStringLiteral("Правила"), this);
    m_RulesButton->setObjectName(QStringLiteral("OnRules"));
    m_RulesButton->setAutoDefault(false);
    connect(m_RulesButton, &QPushButton::clicked, this, &TOpersForm::OnRules);
    bottom->addWidget(m_LoadButton);
    bottom->addWidget(m_Bar, 1);
    bottom->addStretch(0);
    bottom->addWidget(m_RulesButton);
    layout->addLayout(bottom);
}

// Builds the three tabs; every value widget is read-only and named after its field so
// ShowCurrentOperation can find it.
void TOpersForm::BuildPages()
{
    // Lays fields out top to bottom, column after column, and returns the new page widget.
    auto page = [](std::initializer_list<PageField> fields, int columns) {
        auto* widget = new QWidget;
        auto* grid = new QGridLayout(widget);
        int row = 0;
        int column = 0;
        // Rounds up: 8 fields in 2 columns give 4 per column; 11 fields give 6, so the second
        // column holds 5.
        const int perColumn =
            static_cast<int>((fields.size() + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns));
        for (const PageField& field : fields) {
            auto* label = new QLabel(QString::fromUtf8(field.caption), widget);
            QWidget* value = nullptr;
            if (field.multiline) {
                auto* text = new QPlainTextEdit(widget);
                text->setReadOnly(true);
                text->setMaximumHeight(text->fontMetrics().height() * 3 + 12);
                value = text;
            } else {
                auto* line = new QLineEdit(widget);
                line->setReadOnly(true);
                value = line;
            }
            value->setObjectName(QLatin1String(field.name));
            label->setBuddy(value);
            // Labels take the even grid columns and values the odd ones; a multi-line label is
            // aligned with the top of its box.
            grid->addWidget(label, row, column * 2, field.multiline ? Qt::AlignTop : Qt::AlignVCenter);
            grid->addWidget(value, row, column * 2 + 1);
            if (++row == perColumn) {
                row = 0;
                ++column;
            }
        }
        // Only the value columns stretch, so labels keep their width.
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c * 2 + 1, 1);
        // An empty row below the last field takes the spare height, keeping the fields at the top.
        grid->setRowStretch(perColumn, 1);
        return widget;
    };
    auto* main = new QWidget;
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(page({{"Код ВО:", "m_VO"},
                                {"Доп. коды:", "m_DOP_V"},
                                {"Дата операции:", "m_DATA"},
                                {"Необычные коды:", "m_PRIZ6001"},
                                {"Сумма (руб.):", "m_SUME"},
                                {"Сумма (вал.):", "m_SUM"},
                                {"Валюта:", "m_CURREN"},
                                {"Метал. код:", "m_METAL"}},
                               2));
    mainLayout->addWidget(page({{"Назначение платежа:", "m_PRIM", true}, {"Доп. информация:", "m_DESCR", true}}, 1));
    auto* terror = new QHBoxLayout;
    auto* note = new QLabel(main);
    note->setObjectName(QStringLiteral("TerrorNote"));
    auto* info = new QLabel(main);
    info->setObjectName(QStringLiteral("Info"));
    info->setStyleSheet(QStringLiteral("color: blue"));
    terror->addWidget(note);
    terror->addWidget(info, 1);
    mainLayout->addLayout(terror);
    m_Pages->addTab(main, QStringLiteral("Основные"));

    // The suffixes 0 and 3 name the payer's and the recipient's fields, such as m_TU0 and m_TU3,
    // and pick the tab title.
    for (const int n : {0, 3}) {
        const auto name = [n](const char* base) { return QByteArray(base) + QByteArray::number(n); };
        // The byte arrays are held in named locals so the const char pointers in the initializer
        // list stay valid while page() runs.
        const QByteArray tu = name("m_TU"), client = name("m_Client"), nameu = name("m_NAMEU"), nd = name("m_ND"),
                         gr = name("m_GR"), kd = name("m_KD"), sd = name("m_SD"), acc = name("m_ACC_B"),
                         bik = name("m_BIK_B"), amr = name("m_AMR"), adress = name("m_ADRESS");
        QWidget* participant = page({{"Тип лица:", tu.constData()},
                                     {"Клиент:", client.constData()},
                                     {"Наименование:", nameu.constData()},
                                     {"ИНН:", nd.constData()},
                                     {"Дата регистрации:", gr.constData()},
                                     {"Документ:", kd.constData()},
                                     {"Серия и номер:", sd.constData()},
                                     {"Счет:", acc.constData()},
                                     {"БИК банка:", bik.constData()},
                                     {"Адрес регистрации:", amr.constData()},
                                     {"Адрес местонахождения:", adress.constData()}},
                                    2);
        m_Pages->addTab(participant, n == 0 ? QStringLiteral("Плательщик") : QStringLiteral("Получатель"));
    }
}

QDate TOpersForm::SelectedDay() const
{
    // With no current row the result is an invalid QDate, which every caller checks.
    const QTableWidgetItem* item = tbDates->currentItem();
    return item ? item->data(Qt::UserRole).toDate() : QDate();
}

// A day that is not in the list leaves the current row as it was.
void TOpersForm::SelectDay(const QDate& day)
{
    for (int row = 0; row < tbDates->rowCount(); ++row) {
        if (tbDates->item(row, 0)->data(Qt::UserRole).toDate() == day) {
            tbDates->setCurrentCell(row, 0);
            return;
        }
    }
}

void TOpersForm::RefreshDays(const QDate& select)
{
    // The list is rebuilt in full from the store on every call.
    const QList<LoadedDay> days = LoadedDays(m_Store);
    {
        // Blocks currentCellChanged so rebuilding and choosing the row do not reload the grid at
        // each step; the reload comes once, after the block ends.
        const QSignalBlocker block(tbDates);
        tbDates->setRowCount(static_cast<int>(days.size()));
        for (int row = 0; row < days.size(); ++row) {
            auto* item = new QTableWidgetItem(DayText(days[row].date));
            item->setData(Qt::UserRole, days[row].date);
            if (!days[row].complete) {
                // A load stopped midway: the day's marks would miss documents until its file is loaded again.
                // The column is narrow: the date stays whole on its line, the word under it, the reason in the tip.
                item->setText(DayText(days[row].date) + QStringLiteral("\n(неполный)"));
                item->setForeground(QColor(Qt::darkRed));
                item->setToolTip(QStringLiteral("День %1 %2: загрузка его файла прервалась. Загрузите файл этого дня "
                                                "снова.")
                                     .arg(DayText(days[row].date), IncompleteDayText()));
            }
            tbDates->setItem(row, 0, item);
        }
        // Defaults to the last row; with no days this is -1, no row is current and SelectedDay
        // turns invalid. When the requested day appears, its row is used instead.
        int current = static_cast<int>(days.size()) - 1;
        for (int row = 0; row < days.size(); ++row) {
            if (days[row].date == select)
                current = row;
        }
        tbDates->setCurrentCell(current, 0);
    }
    tbDatesShowAfterScroll();
}

void TOpersForm::tbDatesShowAfterScroll()
{
    // Sets the range and refreshes the model, then makes the last operation current and shows it.
    const QDate day = SelectedDay();
    if (day.isValid())
        tbOpersIt->SetRange({day}, {day});
    else
        tbOpersIt->SetRange({ZeroDate().addDays(-1)}, {ZeroDate().addDays(-1)});
    m_Model->Refresh();
    // An empty day leaves no current row, so the tabs are cleared.
    const int last = m_Model->rowCount() - 1;
    if (last >= 0) {
        m_Grid->selectionModel()->setCurrentIndex(m_Model->index(last, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_Grid->scrollTo(m_Model->index(last, 0));
    }
    // Called directly because setCurrentIndex emits nothing when the row number stays the same,
    // and an empty day makes no row current at all.
    ShowCurrentOperation();
}

void TOpersForm::ShowCurrentOperation()
{
    const QModelIndex current = m_Grid->currentIndex();
    // Bookmark 0 means no operation; a bookmark the cursor cannot reach also blanks every field.
    const qint64 id = current.isValid() ? m_Model->BookmarkAt(current.row()) : 0;
    const bool shown = id != 0 && tbOpersIt->GotoBookmark(id);
    auto text = [&](const QString& field) { return shown ? tbOpersIt->Field(field).AsString() : QString(); };
    // -1 when nothing is shown, which Listed turns into an empty string.
    auto number = [&](const QString& field) { return shown ? tbOpersIt->Field(field).AsInteger() : -1; };
    // Looks for a line edit first and then a text box; a name with neither widget is ignored.
    auto set = [this](const char* name, const QString& value) {
        if (auto* line = findChild<QLineEdit*>(QLatin1String(name))) {
            line->setText(value);
            line->setCursorPosition(0);
        } else if (auto* edit = findChild<QPlainTextEdit*>(QLatin1String(name))) {
            edit->setPlainText(value);
        }
    };
    for (const char* field : {"VO", "DOP_V", "DATA", "PRIZ6001", "CURREN", "METAL"})
        set(QByteArray("m_").append(field).constData(), text(QLatin1String(field)));
    // Amounts are shown in the Russian locale with two decimals: 1234.5 becomes "1 234,50", with a
    // non-breaking space between groups.
    for (const char* field : {"SUME", "SUM"}) {
        set(QByteArray("m_").append(field).constData(),
            shown ? QLocale(QLocale::Russian).toString(tbOpersIt->Field(QLatin1String(field)).AsFloat(), 'f', 2)
                  : QString());
    }
    set("m_PRIM", text(QStringLiteral("PRIM_1")) + text(QStringLiteral("PRIM_2")));
    set("m_DESCR", text(QStringLiteral("DESCR_1")) + text(QStringLiteral("DESCR_2")));
    // Indexed by TerrorIn: 0 or any value outside 1 to 3 gives no note; 1 to 3 name the purpose,
    // the payer or the recipient.
    static const QStringList notes = {QString(),
                                      QStringLiteral("Назн. платежа возможно содержит слово из списка террористов: "),
                                      QStringLiteral("Плательщик возможно содержит слово из списка террористов: "),
                                      QStringLiteral("Получатель возможно содержит слово из списка террористов: ")};
    findChild<QLabel*>(QStringLiteral("TerrorNote"))->setText(Listed(notes, number(QStringLiteral("TerrorIn"))));
    findChild<QLabel*>(QStringLiteral("Info"))->setText(text(QStringLiteral("Info")));

    for (const int n : {0, 3}) {
        const QString d = QString::number(n);
        const auto name = [&](const char* base) { return QByteArray(base).append(QByteArray::number(n)); };
        set(name("m_TU").constData(), shown ? Listed(kPersonKinds, number(QStringLiteral("TU") + d)) : QString());
        // The payer reads B_PAYER and the recipient B_RECIP; a blank value shows nothing, and text
        // that is not a number reads as 0.
        const QString client = text(n == 0 ? QStringLiteral("B_PAYER") : QStringLiteral("B_RECIP")).trimmed();
        set(name("m_Client").constData(), client.isEmpty() ? QString() : Listed(kClientStates, client.toInt()));
        set(name("m_NAMEU").constData(), text(QStringLiteral("NAMEU") + d));
        set(name("m_ND").constData(), text(QStringLiteral("ND") + d));
        set(name("m_GR").constData(), text(QStringLiteral("GR") + d));
        const QString kd = text(QStringLiteral("KD") + d).trimmed();
        // A known document code shows its display text; a negative index shows the stored code as
        // it is.
        const int kdIndex = kd.isEmpty() ? -1 : PersonDocIndex(kd);
        set(name("m_KD").constData(), kdIndex >= 0 ? PersonDocs().display.value(kdIndex) : kd);
        set(name("m_SD").constData(), text(QStringLiteral("SD") + d));
        set(name("m_ACC_B").constData(), text(QStringLiteral("ACC_B") + d));
        set(name("m_BIK_B").constData(), text(QStringLiteral("BIK_B") + d));
        // false builds the registration address from the AMR_ fields and true the location address
        // from the ADRESS_ fields, each from five parts such as AMR_G0.
        for (const bool location : {false, true}) {
            TAddress address(n, location);
            const QString prefix = location ? QStringLiteral("ADRESS_") : QStringLiteral("AMR_");
            for (const auto& [part, letter] :
                 {std::pair{TAddress::G, u'G'}, std::pair{TAddress::U, u'U'}, std::pair{TAddress::D, u'D'},
                  std::pair{TAddress::K, u'K'}, std::pair{TAddress::O, u'O'}})
                address.SetPart(part, text(prefix + letter + d));
            set(name(location ? "m_ADRESS" : "m_AMR").constData(), address.ComposeAddress());
        }
    }
}

// Only the load button, the dates list and the rules button are disabled; m_Busy is what every
// command, reject and closeEvent check.
void TOpersForm::SetBusy(bool busy)
{
    m_Busy = busy;
    m_LoadButton->setEnabled(!busy);
    tbDates->setEnabled(!busy);
    m_RulesButton->setEnabled(!busy);
}

// Returns at once while another run is busy, like every command below.
void TOpersForm::LoadFromABSClick()
{
    if (m_Busy)
        return;
    RunGuarded([this] {
        // The grid reads nothing while the documents go in; it comes back with the loaded day, or as it was.
        m_Model->SetDetached(true);
        // Runs on a normal exit or while an exception unwinds; when onDayLoaded has already
        // reattached the model, it does nothing.
        const auto reattach = qScopeGuard([this] {
            if (m_Model->Detached()) {
                m_Model->SetDetached(false);
                tbDatesShowAfterScroll();
            }
        });
        DayLoad load(m_Store);
        QString note;
        // The note made for each day is kept in this local until DayLoad asks for it through
        // processNote.
        load.processDay = [this, &note](const QDate& day, qint64 count) { note = ProcessDay(day, count); };
        load.processNote = [&note] { return note; };
        // Each day shows in the list and the grid as soon as it is loaded, not only at the end.
        load.onDayLoaded = [this](const QDate& day) {
            m_Model->SetDetached(false);
            RefreshDays(day);
        };
        load.LoadFromABSClick(*m_Progress);
    });
}

// Runs the current rules over one day with the rules' spreadsheet callbacks, and returns a line
// telling where the book went, or an empty string.
QString TOpersForm::ProcessDay(const QDate& day, qint64 count)
{
    // A new processor for each day, working with the rules as they stand now.
    DayProcessor processor(m_Store, m_Rules);
    processor.writeRow = writeRow;
    processor.showRows = showRows;
    const DayProcessor::Totals totals = processor.ProcessDay(day, count, *m_Progress);
    // A book that could not be written was reported when it failed.
    const QString book = m_ExcelList->CurrentPath();
    // No note when the rules picked nothing or when no book path is set.
    if (totals.rows == 0 || book.isEmpty())
        return {};
    return QStringLiteral("Операции, отобранные правилами для Excel (%1), записаны в книгу %2")
        .arg(totals.rows)
        .arg(QDir::toNativeSeparators(book));
}

void TOpersForm::OnRecalc()
{
    if (m_Busy)
        return;
    RunGuarded([this] {
        const QDate day = SelectedDay();
        // Also does nothing while IsDirectoryLoading(1) reports true.
        if (!day.isValid() || IsDirectoryLoading(1))
            return;
        // The document count comes from the day's LoadedDays entry, or stays 0 when the day is not
        // found there.
        qint64 count = 0;
        for (const LoadedDay& loaded : LoadedDays(m_Store)) {
            if (loaded.date == day)
                count = loaded.countDocs;
        }
        // The grid reads nothing while the marks are made again; it shows the day's new marks after, or what a
        // run that stopped has left.
        m_Model->SetDetached(true);
        // Only for the failure path: if clearing or processing throws, the grid is reattached and
        // the list rebuilt.
        auto refresh = qScopeGuard([this, day] {
            m_Model->SetDetached(false);
            RefreshDays(day);
        });
        ClearDayTotals(m_Store, day, *m_Progress);
        const QString note = ProcessDay(day, count);
        // The new marks are on screen while the officer reads where their book went.
        refresh.dismiss();
        m_Model->SetDetached(false);
        RefreshDays(day);
        if (!note.isEmpty())
            Ui().Info(QStringLiteral("Обработать день повторно"), note);
    });
}

void TOpersForm::OnClearDay()
{
    if (m_Busy)
        return;
    RunGuarded([this] {
        const QDate day = SelectedDay();
        if (!day.isValid())
            return;
        // Rebuilds the list whether ClearDay finishes or throws; the model stays attached
        // throughout.
        const auto refresh = qScopeGuard([this, day] { RefreshDays(day); });
        ClearDay(m_Store, day, *m_Progress);
    });
}

// Returns the bookmarks of the selected rows in grid order, skipping bookmark 0.
QList<qint64> TOpersForm::SelectedOperations() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_Grid->selectionModel()->selectedRows())
        rows.append(index.row());
    // Sorted so the ids follow the grid's order, not the order in which rows were clicked.
    std::sort(rows.begin(), rows.end());
    QList<qint64> ids;
    for (const int row : rows) {
        if (const qint64 id = m_Model->BookmarkAt(row))
            ids.append(id);
    }
    return ids;
}

void TOpersForm::OnSend()
{
    if (m_Busy)
        return;
    RunGuarded([this] {
        // A separate cursor on the table, not tbOpersIt.
        TableCursor operations(m_Store, QString::fromLatin1(kOpersItTable));
        ::OnSend(m_Messages, operations, SelectedOperations(), *m_Progress);
    });
}

void TOpersForm::OnSearch()
{
    // Also refused while the model is detached, since the search moves tbOpersIt and selects in
    // the grid.
    if (m_Busy || m_Model->Detached())
        return;
    RunGuarded([this] {
        const QModelIndex current = m_Grid->currentIndex();
        // The current cell's column picks the field searched; with no current cell it is column 0.
        const int column = current.isValid() ? current.column() : 0;
        const QString field = m_Model->ColumnField(column);
        const FieldRef ref = tbOpersIt->Field(field);
        TSrch prompt(this);
        prompt.SetText(m_LastSearch);
        // Only text fields have a size; a date or a number takes what is typed.
        if (ref.Size() > 0)
            prompt.findChild<QLineEdit*>(QStringLiteral("SrchStr"))->setMaxLength(ref.Size());
        if (prompt.exec() != QDialog::Accepted)
            return;
        m_LastSearch = prompt.Text();
        QString part = m_LastSearch;
        // An amount is shown "1 234,56" but reads "1234.56": what was copied from the grid is found all the same.
        if (ref.Type() == FieldType::Float || ref.Type() == FieldType::Currency)
            part.remove(QRegularExpression(QStringLiteral("\\s"))).replace(u',', u'.');
        // From the record after the current one to the end of the day, in the grid's order; the store walks, so a
        // long day is not read into the grid to be searched.
        const qint64 id = current.isValid() ? m_Model->BookmarkAt(current.row()) : 0;
        bool found = false;
        // When the current operation is found, FindContaining starts from the record after it.
        if (id == 0 || !tbOpersIt->GotoBookmark(id)) {
            // No current operation: the first one is a candidate too.
            tbOpersIt->First();
            found = tbOpersIt->HasRecord() && tbOpersIt->Field(field).AsString().contains(part, Qt::CaseInsensitive);
        }
        if (!found && !tbOpersIt->FindContaining(field, part)) {
            Ui().Info(QStringLiteral("Поиск"), QStringLiteral("Не найдено."));
            return;
        }
        // The found record's row becomes current, which moves the grid and, through
        // currentRowChanged, refills the tabs.
        const QModelIndex target = m_Model->index(static_cast<int>(tbOpersIt->RowOf()), column);
        m_Grid->selectionModel()->setCurrentIndex(target,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_Grid->scrollTo(target);
    });
}

void TOpersForm::Excel1Click()
{
    if (m_Busy)
        return;
    RunGuarded([this] {
        TableCursor operations(m_Store, QString::fromLatin1(kOpersItTable));
        // Writes the selected operations in grid order through a separate cursor on the table.
        m_ExcelList->Excel1Click(operations, SelectedOperations());
    });
}

void TOpersForm::OnRules()
{
    if (m_Busy)
        return;
    // The rules dialog runs outside RunGuarded; the rules are read again however it closed.
    ShowRulesForm(this, m_Store);
    RunGuarded([this] { m_Rules = LoadRules(m_Store); });
}

void TOpersForm::reject()
{
    // Escape during a run that lets input through would close the window under it.
    if (!m_Busy)
        QDialog::reject();
}

void TOpersForm::closeEvent(QCloseEvent* event)
{
    if (m_Busy) {
        event->ignore();
        return;
    }
    // A close while busy is ignored, so the window stays open during a run.
    QDialog::closeEvent(event);
}

void TOpersForm::done(int result)
{
    // done runs for both accept and reject, so the column state and the placement are saved on
    // every close.
    PlacementStore().setValue(kPlacement + QStringLiteral("/GridColumns"), m_Grid->horizontalHeader()->saveState());
    SavePlacement(*this, kPlacement);
    QDialog::done(result);
}
