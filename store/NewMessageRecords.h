#pragma once

#include <array>
#include <functional>

class TableCursor;

// The cursors a new message is written through: the message table and the five participant tables.
struct MessageCursors
{
    TableCursor& messages;
    std::array<TableCursor*, 5> participants;
};

// Writes a new message as raw records, before the message object normalises it: a new record in each participant
// table and in the message table, `fill` writes their fields (index 0 the message, 1 … 5 participants 0 … 4), the
// participants are posted and linked by IDU0 … IDU4, then the message is posted; the message cursor stays on it.
// A value that does not fit its field, or a failed post, is thrown (StoreError); nothing is left in edit state,
// and the caller's transaction drops the records posted before the failure.
void PostNewMessage(const MessageCursors& cursors, const std::function<void(const std::array<TableCursor*, 6>&)>& fill);

// The two halves of PostNewMessage, for a caller that reads the new records before they are written: the first
// leaves each cursor on its new record, filled and not yet posted (a failed fill cancels them all and is thrown);
// the second posts and links them as PostNewMessage does.
void AppendNewMessage(const MessageCursors& cursors,
                      const std::function<void(const std::array<TableCursor*, 6>&)>& fill);
void PostAppendedMessage(const MessageCursors& cursors);
