/*
 * Holds a stay document's kind index, number, dates and refusal text, and notifies onChanged
 * through Changed after each edit. Refusal text is kept only while IsRefusal() holds: SetData
 * clears it otherwise, and SetRefusalText ignores it. Summary builds one line from the kind's
 * display name in StayDocs(), the number and both dates.
 */
#include "message/TVDDlg.h"

#include "directories/CodeLists.h"
#include "message/data/StayDates.h"

void TVDDlg::SetData(const StayDocData& data)
{
    m_Data = data;
    // Loaded data loses its refusal text unless the document is a refusal.
    if (!IsRefusal())
        m_Data.VD_OTKAZ.clear();
    Changed();
}

void TVDDlg::SetKind(int index)
{
    // Any negative index becomes -1, meaning no kind; the summary tests for kindIndex < 0.
    m_Data.kindIndex = index < 0 ? -1 : index;
    Changed();
}

void TVDDlg::SetNumber(const QString& text)
{
    m_Data.VD05 = text;
    Changed();
}

void TVDDlg::SetStart(const QDate& date)
{
    m_Data.VD06 = date.isValid() ? date : ZeroDate();
    Changed();
}

void TVDDlg::SetEnd(const QDate& date)
{
    m_Data.VD07 = date.isValid() ? date : ZeroDate();
    Changed();
}

void TVDDlg::SetRefusalText(const QString& text)
{
    if (!IsRefusal())
        return;
    m_Data.VD_OTKAZ = text;
    Changed();
}

// Run when the number field is left, " ab 12" becomes "AB12", which is stored through SetNumber so
// listeners are notified.
void TVDDlg::LeaveNumber()
{
    QString word = m_Data.VD05;
    word.remove(u' ');
    SetNumber(word.toUpper());
}

QString TVDDlg::Summary() const
{
    return StayDocSummary();
}

QString TVDDlg::StayDocSummary() const
{
    if (m_Data.kindIndex < 0 && m_Data.VD06 == ZeroDate() && m_Data.VD07 == ZeroDate())
        return {};
    QString name;
    // An index outside the display list leaves the name empty.
    if (m_Data.kindIndex >= 0 && m_Data.kindIndex < StayDocs().display.size()) {
        const QString code = StayDocCode(m_Data.kindIndex);
        name = StayDocs().display[m_Data.kindIndex];
        // Display "X - Name" with code "X" yields "Name"; the 3 is the length of " - ".
        if (name.startsWith(code + QStringLiteral(" - ")))
            name = name.mid(code.size() + 3);
    }
    // Trimming drops the leading spaces that an empty name or number would leave.
    return QStringLiteral("%1 %2 %3-%4")
        .arg(name, m_Data.VD05, SummaryDate(m_Data.VD06), SummaryDate(m_Data.VD07))
        .trimmed();
}

void TVDDlg::ClearStayDoc()
{
    m_Data = StayDocData{};
    Changed();
}

bool TVDDlg::CheckStayDocDates(const QDate& reference) const
{
    return CheckStayDates(m_Data.VD06, m_Data.VD07, reference);
}

void TVDDlg::Changed()
{
    if (onChanged)
        onChanged();
}
