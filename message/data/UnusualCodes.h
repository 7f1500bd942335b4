#pragma once

#include <QStringList>

// The codes of unusual operations and deals behind m_PRIZ6001, in the order of the list.
const QStringList& UnusualCodeList();
// The entries the list shows: the code, " - " and the wording of the sign.
const QStringList& UnusualCodeDisplay();
