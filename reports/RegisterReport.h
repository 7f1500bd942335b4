#pragma once

#include "reports/ReportValues.h"

#include "store/MessageTables.h"

#include <QList>
#include <QSet>
#include <QString>

class KeyedStore;

// The data sets of the register's two prints, built from the store for the selected messages in grid order. The
// templates read the rows in the section "ROWS"; every value of a row is also a field of the data set, so a
// template made for one print reads the same names as the officer sees in the list of fields.

// "Печать реестра": one row per message with the data set's fields (a field the message table lacks stays empty),
// the payer's and recipient's name, account and BIK, the settings' boss and worker texts and TotalRecords. The page
// also reads NAMEBANK, TOTALSUME (the sum of SUME) and the boss and worker texts outside the rows.
// `messageTable` is the register's message table: the working one, or an open archive's copy. With `read`, the rows
// carry only the names in it (those a template's markers read, in upper case): a register of thousands of messages
// fills the few its template shows.
ReportValues RegisterReportValues(KeyedStore& store,
                                  const QList<qint64>& ids,
                                  const QString& messageTable = QString::fromLatin1(kMessageTable),
                                  const QSet<QString>* read = nullptr);

// The register data set's fields, in its order.
QStringList RegisterFieldNames();

// "Статистика по операциям": one row per distinct VO with its Count, in the order of first appearance; BEGINDATE
// and ENDDATE the DATE_P of the first and last message ("dd.mm.yyyy"; the zero date when none is selected),
// FIOWORKER, TOTALOPERS, and NAMEBANK for the title.
ReportValues StatisticsReportValues(KeyedStore& store,
                                    const QList<qint64>& ids,
                                    const QString& messageTable = QString::fromLatin1(kMessageTable));

// The file names of the templates in the working folder.
inline QString RegisterTemplateName()
{
    return QStringLiteral("Reestr.html");
}
inline QString StatisticsTemplateName()
{
    return QStringLiteral("Stat.html");
}
inline QString MessageTemplateName()
{
    return QStringLiteral("Message.html");
}
