#pragma once

#include "message/data/MigrationCardData.h"

#include <QString>
#include <functional>

// A participant's migration card as the "Данные карты" tool window edits it, with the summary line. The payer's
// card of a refusal message composes the refusal form of the line.
class TMCardDlg
{
public:
    const MigrationCardData& Data() const { return m_Data; }
    void SetData(const MigrationCardData& data);
    void SetNumber(const QString& text);
    void SetStart(const QDate& date);
    void SetEnd(const QDate& date);

    bool Refusal() const { return m_Refusal; }
    void SetRefusal(bool refusal);

    QString MigrationCardSummary() const;
    void ClearMigrationCard();
    bool CheckMigrationCardDates(const QDate& reference) const;

    std::function<void()> onChanged;

private:
    void Changed();
    MigrationCardData m_Data;
    bool m_Refusal = false;
};
