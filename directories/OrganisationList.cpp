#include "directories/OrganisationList.h"

#include "directories/OrganisationListTable.h"
#include "store/KeyedStore.h"

namespace {
const QString kName = QStringLiteral("NAMEU");
} // namespace

bool NameContains(const QString& name, const QString& text)
{
    return name.contains(text, Qt::CaseInsensitive);
}

OrganisationList::OrganisationList(KeyedStore& store)
    : m_Store(store), m_List(store, QString::fromLatin1(kOrganisationListTable))
{
    m_List.SetIndexName(QStringLiteral("0"));
    m_List.First();
}

const QStringList& OrganisationList::TypeFilterEntries()
{
    static const QStringList entries{QStringLiteral("все"), QStringLiteral("юр. лица"), QStringLiteral("физ. лица"),
                                     QStringLiteral("ИПэшники"), QStringLiteral("иные")};
    return entries;
}

void OrganisationList::SetTypeFilter(int entry)
{
    m_TypeFilter = entry > 0 && entry < TypeFilterEntries().size() ? entry : 0;
    if (m_TypeFilter == 0) {
        m_List.SetFiltered(false);
        m_List.SetFilter({});
    } else {
        m_List.SetFilter(QStringLiteral("TU=%1").arg(m_TypeFilter));
        m_List.SetFiltered(true);
    }
    m_List.First();
}

bool OrganisationList::HasRecords()
{
    return !m_List.IsEmpty();
}

void OrganisationList::SearchWhileTyping(const QString& text, bool autoSearch)
{
    m_List.First();
    if (!autoSearch)
        return;
    m_List.Next();
    if (text.isEmpty() || m_List.Eof() || NameContains(m_List.Field(kName).AsString(), text))
        return;
    if (!m_List.FindContaining(kName, text))
        m_List.Last();
}

bool OrganisationList::FindNext(const QString& text)
{
    const qint64 start = m_List.Bookmark();
    m_List.Next();
    if (!m_List.Eof() && (text.isEmpty() || NameContains(m_List.Field(kName).AsString(), text)))
        return true;
    if (!m_List.Eof() && m_List.FindContaining(kName, text))
        return true;
    if (start > 0)
        m_List.GotoBookmark(start);
    return false;
}

bool OrganisationList::FindInn(const QStringList& key)
{
    if (key.isEmpty() || key.size() > 3 || key.first().isEmpty())
        return false;
    // The second index answers this at once; the record is then shown in the list's own order.
    TableCursor probe(m_Store, m_List.TableName(), true);
    probe.SetIndexFieldNames(QStringLiteral("ND;BIK_B;ACC_B"));
    probe.SetFilter(m_List.Filter());
    probe.SetFiltered(m_List.Filtered());
    QVariantList values;
    for (const QString& part : key)
        values.append(part);
    if (!probe.FindKey(values))
        return false;
    return m_List.GotoBookmark(probe.Bookmark());
}

bool OrganisationList::FindNamePrefix(const QString& text, int type)
{
    if (text.isEmpty())
        return false;
    TableCursor probe(m_Store, m_List.TableName(), true);
    probe.CopyViewOf(m_List);
    auto begins = [&] { return probe.Field(kName).AsString().startsWith(text, Qt::CaseInsensitive); };
    // Within one type the index finds the place of the name at once, as typed and in capitals (the way names are
    // mostly written).
    QList<int> types;
    if (m_TypeFilter > 0)
        types = {m_TypeFilter};
    else if (type >= 0)
        types = {type};
    else
        types = {0, 1, 2, 3, 4, 5};
    for (int t : types) {
        for (const QString& form : {text, text.toUpper()}) {
            probe.FindNearest({t, form});
            // Eof: nothing lies at or after the name, and the cursor stands on the last record.
            if (probe.HasRecord() && !probe.Eof() && probe.Field(QStringLiteral("TU")).AsInteger() == t && begins())
                return m_List.GotoBookmark(probe.Bookmark());
        }
    }
    // Otherwise the first name in the list's order that begins with the text in any letter case.
    probe.First();
    if (!probe.HasRecord())
        return false;
    if (begins())
        return m_List.GotoBookmark(probe.Bookmark());
    while (probe.FindContaining(kName, text)) {
        if (begins())
            return m_List.GotoBookmark(probe.Bookmark());
    }
    return false;
}

void OrganisationList::DeleteCurrent()
{
    if (!m_List.HasRecord())
        return;
    m_List.Delete();
}
