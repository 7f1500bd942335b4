#pragma once

#include <QDialog>
#include <memory>

class KeyedStore;
class OrganisationList;
class OrganisationListModel;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

// The window "Список участников": the organisations list in a grid with its search, type filter, deletion and the
// import of the older program's list. The participant pick opens it with a type filter and takes the record the
// officer chooses (OK, Enter while automatic search is on, or a double click).
class TListOrg : public QDialog
{
    Q_OBJECT

public:
    explicit TListOrg(KeyedStore& store, QWidget* parent = nullptr);
    ~TListOrg() override;

    OrganisationList& List() { return *m_List; }
    QTableView* Grid() const { return m_Grid; }
    // Chooses an entry of the type filter, as the pick does before showing the window.
    void SetFilterEntry(int entry);
    // Makes the list cursor's current record the grid's current row.
    void ShowCurrent();

public slots:
    void OnChangeSearch();
    void OnFind();
    void OnChangeFilter();
    void OnInsert();
    void OnDel();
    void Button1Click();

private:
    void OnActivate();
    void UpdateButtons();
    void GridRowChanged(int row);

    std::unique_ptr<OrganisationList> m_List;
    OrganisationListModel* m_Model = nullptr;
    QLineEdit* m_Search = nullptr;
    QPushButton* m_FindBut = nullptr;
    QComboBox* m_FilterTU = nullptr;
    QTableView* m_Grid = nullptr;
    QPushButton* m_DelBtn = nullptr;
    QPushButton* m_OKBtn = nullptr;
    QPushButton* m_CancelBtn = nullptr;
    QPushButton* m_Button1 = nullptr;
    QProgressBar* m_Progress = nullptr;
    bool m_AutoSearch = true;
    bool m_Showing = false; // the grid is being moved to the cursor, not by the officer
};
