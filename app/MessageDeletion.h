#pragma once

#include <QList>
#include <array>

class TableCursor;

// True when one of the messages has been exported or carries a request (STATUS above 0).
bool AnySentMessage(TableCursor& messages, const QList<qint64>& bookmarks);

// Deletes the messages with their five participant records, each message in one transaction, in list order.
// With `keepSent` the sent ones stay. A participant record that is missing is passed over; a participant record
// that cannot be deleted ends the deletion of that message's other participants, and the message still goes.
// Returns how many messages were deleted.
int DeleteMessages(TableCursor& messages,
                   const std::array<TableCursor*, 5>& participants,
                   const QList<qint64>& bookmarks,
                   bool keepSent);
