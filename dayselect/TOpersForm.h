#pragma once

#include "dayselect/RuleList.h"

#include <QDate>
#include <QDialog>
#include <array>
#include <functional>
#include <memory>

class KeyedStore;
class OpersItModel;
class OperationsList;
class Progress;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;
class QTabWidget;
class TableCursor;

// "Операции": the loaded days of the accounting system on the left, the marked operations of the selected day on
// the right with the current one in three read-only pages below, and the loading of a day file. Opened modally from
// the register, whose message tables it is given for the transfer of marked operations into messages.
class TOpersForm : public QDialog
{
    Q_OBJECT

public:
    TOpersForm(KeyedStore& store,
               TableCursor& messages,
               const std::array<TableCursor*, 5>& participants,
               QWidget* parent = nullptr);
    ~TOpersForm() override;

    // The day whose marked operations the grid shows; invalid when no day is loaded.
    QDate SelectedDay() const;
    void SelectDay(const QDate& day);
    OpersItModel* Model() const { return m_Model; }
    // The workbooks of the operations list, kept while the window is open; the rules' spreadsheet action writes
    // into the same list.
    OperationsList& ExcelList() { return *m_ExcelList; }
    QTableView* Grid() const { return m_Grid; }
    // The enabled rules in the order of their IDs, read as the window opens and after the rule list closes.
    const std::vector<TRule>& Rules() const { return m_Rules; }

    // The operations list of the rules' action 4 (see DayProcessor): a row per marked record, and the list shown
    // after a run that wrote rows. They write into ExcelList(); a test may put others in their place.
    std::function<void(TableCursor& marked, int row)> writeRow;
    std::function<void(int rows)> showRows;

public slots:
    // "Загрузить из АБС": a day file into the documents of its day, which becomes the selected day.
    void LoadFromABSClick();
    // "Обработать день повторно": the selected day's marks cleared and made again by the enabled rules.
    void OnRecalc();
    // "Очистить день": the selected day's documents, keys and marks.
    void OnClearDay();
    // "На отправку" (F2): the selected marked operations become messages of the register.
    void OnSend();
    // "Поиск" (F7): the next marked operation after the current one whose value in the grid's current column
    // contains the text asked for, ignoring case.
    void OnSearch();
    // "Передать в Excel": the selected marked operations into a workbook, a new one or one written before.
    void Excel1Click();
    // "Правила": the rule list, modal; the enabled rules are read again as it closes.
    void OnRules();
    // Escape and closing are refused while a run lets input through; the placement is kept as the window closes.
    void reject() override;
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWindow();
    void BuildPages();
    // Reads the day list again and selects the day, or the latest one when it is not listed.
    void RefreshDays(const QDate& select);
    // The grid shows the selected day's marked operations, positioned on the last one.
    void tbDatesShowAfterScroll();
    void ShowCurrentOperation();
    void SetBusy(bool busy);
    // The IDs of the selected rows, in the grid's order whatever the order of selecting.
    QList<qint64> SelectedOperations() const;
    // The rules over the day's documents, the bar as long as `count`; what the officer is to be told of the run
    // (where the rules' workbook went), empty when nothing.
    QString ProcessDay(const QDate& day, qint64 count);

    KeyedStore& m_Store;
    TableCursor& m_Messages;
    std::array<TableCursor*, 5> m_Participants;
    std::unique_ptr<TableCursor> tbOpersIt;
    std::unique_ptr<Progress> m_Progress;
    std::unique_ptr<OperationsList> m_ExcelList;
    bool m_Busy = false;
    std::vector<TRule> m_Rules;
    QString m_LastSearch;

    QTableWidget* tbDates = nullptr;
    QMenu* m_DatesMenu = nullptr;
    QTableView* m_Grid = nullptr;
    QMenu* m_GridMenu = nullptr;
    OpersItModel* m_Model = nullptr;
    QTabWidget* m_Pages = nullptr;
    QPushButton* m_LoadButton = nullptr;
    QPushButton* m_RulesButton = nullptr;
    QProgressBar* m_Bar = nullptr;
};
