#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class KeyedStore;
class TableCursor;

// A reference table of the store in a grid, in one key order. The code tables are a few hundred rows, so the rows
// are read once and again after each change; edits are posted to the table at once, as the grid posts them, and an
// error of the store is shown in the standard box and leaves the row as the table has it.
class DirectoryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString field;
        QString title;
        bool flag = false; // a 0/1 field shown as a check box
    };

    DirectoryTableModel(KeyedStore& store,
                        const QString& table,
                        const QString& keyOrder,
                        std::vector<Column> columns,
                        QObject* parent = nullptr);
    ~DirectoryTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void SetEditable(bool editable) { m_Editable = editable; }
    bool Editable() const { return m_Editable; }
    // The value of a field of the row (any field of the table, shown or not).
    QVariant Value(int row, const QString& field) const;
    // The first row whose field equals the value; -1 when none does.
    int FindRow(const QString& field, const QVariant& value) const;
    // A new blank record; its row, or -1 when the store refused it.
    int AddRecord();
    bool DeleteRecord(int row);

private:
    void Reload();
    QVariantList ReadCurrent() const;

    std::unique_ptr<TableCursor> m_Cursor;
    std::vector<Column> m_Columns;
    QStringList m_FieldNames;
    std::vector<qint64> m_Ids;
    std::vector<QVariantList> m_Rows;
    bool m_Editable = false;
};
