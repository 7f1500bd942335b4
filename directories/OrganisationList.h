#pragma once

#include "store/TableCursor.h"

#include <QString>
#include <QStringList>

class KeyedStore;

// The organisations list as its window browses it: one cursor on "listorg_dbt" in the order of the table's first
// index (type, name), the type filter, the search by name and by INN, and deletion. The window and the headless
// tool both drive it; every step asks the database for the records it needs, so a list of any length opens and
// searches without being read whole.
class OrganisationList
{
public:
    explicit OrganisationList(KeyedStore& store);

    TableCursor& Cursor() { return m_List; }
    KeyedStore& Store() const { return m_Store; }

    // "все", "юр. лица", "физ. лица", "ИПэшники", "иные": entry k from 1 to 4 shows the records of type k; entry 0
    // (and any position outside the list) shows every record.
    static const QStringList& TypeFilterEntries();
    // Applies the entry and stands on the first record it shows.
    void SetTypeFilter(int entry);
    int TypeFilter() const { return m_TypeFilter; }
    bool HasRecords();

    // Typing in the search field: the first record; with automatic search, the record after it and on from there
    // to the first whose name contains the text, ignoring case; the last record when none does.
    void SearchWhileTyping(const QString& text, bool autoSearch);
    // "Найти": from the record after the current one to the next whose name contains the text. At the end of the
    // list the cursor goes back to where it stood and the result is false.
    bool FindNext(const QString& text);
    // The first record shown with this key of the second index: the INN, then the BIK and the account when
    // given. False leaves the cursor.
    bool FindInn(const QStringList& key);
    // The first record shown whose name begins with the text, ignoring case. False leaves the cursor.
    bool FindNamePrefix(const QString& text, int type = -1);

    // Deletes the current record; the cursor moves to its neighbour.
    void DeleteCurrent();

private:
    KeyedStore& m_Store;
    TableCursor m_List;
    int m_TypeFilter = 0;
};

// Whether a name contains the search text, as the list's search compares.
bool NameContains(const QString& name, const QString& text);
