#pragma once

#include <QList>

class Progress;
class TableCursor;

// "На отправку": each selected marked operation becomes a new message of the register. The fields of the
// operation go by name into the message, the payer's or the recipient's record; the bank's own fields come from
// the settings; then the message object loads the message, applies the rules of its window and saves it, as the
// editor would. Each message commits with its participants alone, so a failure keeps the messages made before it.
//
// `messages` is the register's cursor on "mirta_dbt" (it stays on the last new message); `operations` a cursor on
// "opersit_dbt"; `selected` the IDs of the selected rows in grid order. Shows "Нет выделенных документов" when
// nothing is selected and the closing message after the run. Returns the number of messages made; throws the
// store's error that stopped the run.
int OnSend(TableCursor& messages, TableCursor& operations, const QList<qint64>& selected, Progress& progress);
