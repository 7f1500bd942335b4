/*
 * Finds the next register message matching a FindCriteria, looking at the message fields and then
 * its five participant records. Empty text criteria, invalid dates and zero sums impose nothing.
 * Text is compared case-insensitively as a substring, while the other message fields must match
 * exactly. MessageSearch keeps its own cursors over the store, so a search never moves the
 * register's cursor; it only returns a bookmark.
 */
#include "app/MessageSearch.h"

#include "store/MessageTables.h"
#include "store/TableCursor.h"

namespace {
bool Contains(const QString& text, const QString& part)
{
    // An empty part matches any text.
    return part.isEmpty() || text.contains(part, Qt::CaseInsensitive);
}

// Concatenates seven parts of an address; for prefix "AMR_" and n 2 it reads AMR_S2, AMR_R2, up to
// AMR_O2.
QString Joined(TableCursor& cursor, const QString& prefix, int n)
{
    QString text;
    for (QChar part : {u'S', u'R', u'G', u'U', u'D', u'K', u'O'})
        text += cursor.Field(prefix + part + QString::number(n)).AsString();
    return text;
}
} // namespace

bool ParticipantCriteria::IsEmpty() const
{
    return name.isEmpty() && regAddress.isEmpty() && stayAddress.isEmpty() && series.isEmpty() && ogrn.isEmpty()
           && inn.isEmpty() && !birthDate.isValid() && document.isEmpty() && account.isEmpty() && bankBik.isEmpty()
           && bankName.isEmpty();
}

// Trims every text criterion. The currency is also folded so that Latin a, Cyrillic А and а become
// Latin A, and Latin b and Cyrillic В become Latin B: " аb " gives "AB".
void NormalizeCriteria(FindCriteria& c)
{
    c.vo = c.vo.trimmed();
    c.number = c.number.trimmed();
    c.priz6001 = c.priz6001.trimmed();
    c.dopV = c.dopV.trimmed();
    c.descr = c.descr.trimmed();
    QString currency = c.currency;
    currency.replace(u'a', u'A');
    currency = currency.trimmed();
    currency.replace(QChar(0x0410), u'A').replace(QChar(0x0430), u'A'); // Cyrillic А, а
    currency.replace(u'b', u'B').replace(QChar(0x0412), u'B');          // Latin b, Cyrillic В
    c.currency = currency;
    for (ParticipantCriteria& p : c.participants) {
        for (QString* text : {&p.name, &p.regAddress, &p.stayAddress, &p.series, &p.ogrn, &p.inn, &p.document,
                              &p.account, &p.bankBik, &p.bankName})
            *text = text->trimmed();
    }
}

bool MatchMessageFields(TableCursor& m, const FindCriteria& c)
{
    if (!c.vo.isEmpty() && m.Field(QStringLiteral("VO")).AsString() != c.vo)
        return false;
    if (!c.number.isEmpty() && m.Field(QStringLiteral("NUMB_P")).AsString() != c.number)
        return false;
    if (c.dateP.isValid() && m.Field(QStringLiteral("DATE_P")).AsDate() != c.dateP)
        return false;
    if (c.data.isValid() && m.Field(QStringLiteral("DATA")).AsDate() != c.data)
        return false;
    // The currency passes if it equals either CURREN or METAL.
    if (!c.currency.isEmpty() && m.Field(QStringLiteral("CURREN")).AsString() != c.currency
        && m.Field(QStringLiteral("METAL")).AsString() != c.currency)
        return false;
    if (c.sume != 0 && m.Field(QStringLiteral("SUME")).AsFloat() != c.sume)
        return false;
    if (c.sum != 0 && m.Field(QStringLiteral("SUM")).AsFloat() != c.sum)
        return false;
    if (!Contains(m.Field(QStringLiteral("PRIZ6001")).AsString(), c.priz6001)
        || !Contains(m.Field(QStringLiteral("DOP_V")).AsString(), c.dopV))
        return false;
    if (!c.prim.isEmpty()
        && !Contains(m.Field(QStringLiteral("PRIM_1")).AsString() + m.Field(QStringLiteral("PRIM_2")).AsString(), c.prim))
        return false;
    if (!c.descr.isEmpty()
        && !Contains(m.Field(QStringLiteral("DESCR_1")).AsString() + m.Field(QStringLiteral("DESCR_2")).AsString(),
                     c.descr))
        return false;
    return true;
}

// Empty criteria, or a participant id with no record, count as a match, so such a message is not
// excluded.
bool MatchParticipant(TableCursor& u, int n, qint64 id, const ParticipantCriteria& c)
{
    if (c.IsEmpty() || !u.GotoBookmark(id))
        return true;
    const QString d = QString::number(n);
    auto field = [&](const char* prefix, const char* suffix = "") {
        return u.Field(QLatin1String(prefix) + d + QLatin1String(suffix)).AsString();
    };
    if (!Contains(field("NAMEU"), c.name) || (!c.regAddress.isEmpty() && !Contains(Joined(u, "AMR_", n), c.regAddress))
        || (!c.stayAddress.isEmpty() && !Contains(Joined(u, "ADRESS_", n), c.stayAddress))
        || !Contains(field("SD"), c.series) || !Contains(field("RG"), c.ogrn) || !Contains(field("ND"), c.inn))
        return false;
    if (c.birthDate.isValid() && u.Field(QStringLiteral("GR") + d).AsDate() != c.birthDate)
        return false;
    // The document field carries a trailing 1: for participant 3 it is VD31.
    return Contains(field("VD", "1"), c.document) && Contains(field("ACC_B"), c.account)
           && Contains(field("BIK_B"), c.bankBik) && Contains(field("NAME_B"), c.bankName);
}

MessageSearch::MessageSearch(KeyedStore& store) : m_Store(store)
{
    AttachTable(QString::fromLatin1(kMessageTable));
}

MessageSearch::~MessageSearch() = default;

// Rebuilds every cursor on the store; participant cursors are ordered by ID.
void MessageSearch::AttachTable(const QString& tableName)
{
    m_Messages.reset();
    m_Messages = std::make_unique<TableCursor>(m_Store, tableName, true);
    for (int n = 0; n < kParticipantCount; ++n) {
        auto& cursor = m_Participants[static_cast<size_t>(n)];
        cursor = std::make_unique<TableCursor>(m_Store, ParticipantTable(n), true);
        cursor->SetIndexFieldNames(QStringLiteral("ID"));
    }
}

// Returns 0 when nothing matches or the start point was already the last message. The search
// starts at the first message when asked, when the register has no record, or when its record is
// not in the copied view; otherwise it starts just after that record.
qint64 MessageSearch::FindNext(TableCursor& registerCursor, const FindCriteria& criteria, bool fromStart)
{
    TableCursor& m = *m_Messages;
    m.CopyViewOf(registerCursor);
    if (fromStart || !registerCursor.HasRecord() || !m.GotoBookmark(registerCursor.Bookmark())) {
        m.First();
    } else {
        m.Next();
        if (m.Eof())
            return 0;
    }
    for (; !m.Eof(); m.Next()) {
        if (!MatchMessageFields(m, criteria))
            continue;
        bool match = true;
        // The loop stops at the first participant that fails.
        for (int n = 0; n < kParticipantCount && match; ++n) {
            match = MatchParticipant(*m_Participants[static_cast<size_t>(n)], n,
                                     m.Field(QStringLiteral("IDU%1").arg(n)).AsInteger(),
                                     criteria.participants[static_cast<size_t>(n)]);
        }
        if (match)
            return m.Bookmark();
    }
    return 0;
}
