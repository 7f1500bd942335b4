#pragma once

#include "message/TVDDlg.h"

// The stay document of the payer of a refusal message: adds VD_OTKAZ ("ОГРН или рег.номер (для ИП), наименование
// документа, кем и когда выдан") and composes the refusal form of the document line, which also goes into VD02.
class TVDDlgOtkaz : public TVDDlg
{
public:
    bool IsRefusal() const override { return true; }
    QString Summary() const override { return RefusalDocSummary(); }
    QString RefusalDocSummary() const;
};
