#pragma once

#include "message/data/StayDocData.h"

#include <QString>
#include <functional>

// The document confirming a foreigner's right to stay, as the "Данные о документе" tool window edits it, with the
// one-line summary of the participant page. The payer of a refusal message has the refusal variant (TVDDlgOtkaz).
class TVDDlg
{
public:
    TVDDlg() = default;
    virtual ~TVDDlg() = default;
    TVDDlg(const TVDDlg&) = delete;
    TVDDlg& operator=(const TVDDlg&) = delete;

    virtual bool IsRefusal() const { return false; }

    const StayDocData& Data() const { return m_Data; }
    void SetData(const StayDocData& data);
    // The kind's entry of ".\docsstay.txt", -1 for none (also the Delete key in VD04).
    void SetKind(int index);
    void SetNumber(const QString& text);
    void SetStart(const QDate& date);
    void SetEnd(const QDate& date);
    void SetRefusalText(const QString& text);
    // Leaving VD05: one upper-case word.
    void LeaveNumber();

    // The line of the summary field.
    virtual QString Summary() const;
    QString StayDocSummary() const;
    void ClearStayDoc();
    bool CheckStayDocDates(const QDate& reference) const;

    // Called after every change, so that the summary field follows at once.
    std::function<void()> onChanged;

protected:
    void Changed();
    StayDocData m_Data;
};
