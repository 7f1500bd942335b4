/*
 * Copies the reporting bank's settings into the message object's fields by name, through TForm2's
 * setters.
 */
#include "message/OwnBank.h"

#include "common/Settings.h"
#include "message/TForm2.h"

void FillOwnBank(TForm2& form, const Settings& settings)
{
    form.SetText(QStringLiteral("m_OKATO"), settings.OKATO);
    form.SetText(QStringLiteral("m_RegNum"), settings.RegNum);
    form.SetText(QStringLiteral("TEL"), settings.TelWorker);
    form.SetText(QStringLiteral("ND_KO"), settings.INN);
    form.SetText(QStringLiteral("m_BIK_S"), settings.BIC);
    form.SetText(QStringLiteral("m_NUMBF_S"), settings.Filial);
    form.SetChecked(QStringLiteral("m_BRANCH"), settings.BRANCH);
    // The three sending-branch fields are written only when BRANCH is set; otherwise they keep
    // whatever the form already holds.
    if (settings.BRANCH) {
        form.SetText(QStringLiteral("m_BIK_SS"), settings.BIK_SS);
        form.SetText(QStringLiteral("m_KTU_SS"), settings.KTU_SS);
        form.SetText(QStringLiteral("m_NUMBF_SS"), settings.NUMBF_SS);
    }
}
