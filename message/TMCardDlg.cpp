/*
 * Holds one migration card's number and dates plus a refusal flag. Each setter stores its value
 * and then calls onChanged through Changed, so a listener hears of every edit. Invalid dates are
 * stored as ZeroDate(), which is the value the summary's emptiness test compares against.
 */
#include "message/TMCardDlg.h"

#include "message/data/StayDates.h"

void TMCardDlg::SetData(const MigrationCardData& data)
{
    m_Data = data;
    Changed();
}

void TMCardDlg::SetNumber(const QString& text)
{
    m_Data.number = text;
    Changed();
}

void TMCardDlg::SetStart(const QDate& date)
{
    m_Data.start = date.isValid() ? date : ZeroDate();
    Changed();
}

void TMCardDlg::SetEnd(const QDate& date)
{
    m_Data.end = date.isValid() ? date : ZeroDate();
    Changed();
}

void TMCardDlg::SetRefusal(bool refusal)
{
    // Setting the flag to its current value returns early, so no change notice is sent.
    if (m_Refusal == refusal)
        return;
    m_Refusal = refusal;
    Changed();
}

QString TMCardDlg::MigrationCardSummary() const
{
    const QString number = m_Data.number.trimmed();
    // The line is blank only when the trimmed number is empty and both dates are zero.
    if (number.isEmpty() && m_Data.start == ZeroDate() && m_Data.end == ZeroDate())
        return {};
    // With number "AB1", a refusal gives "1 AB1 <start> <end>", and otherwise "AB1 <start>-<end>".
    const QString format = m_Refusal ? QStringLiteral("1 %1 %2 %3") : QStringLiteral("%1 %2-%3");
    return format.arg(number, SummaryDate(m_Data.start), SummaryDate(m_Data.end)).trimmed();
}

void TMCardDlg::ClearMigrationCard()
{
    m_Data = MigrationCardData{};
    Changed();
}

bool TMCardDlg::CheckMigrationCardDates(const QDate& reference) const
{
    return CheckStayDates(m_Data.start, m_Data.end, reference);
}

void TMCardDlg::Changed()
{
    if (onChanged)
        onChanged();
}
