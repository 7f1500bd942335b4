/*
 * Writes one new message through six cursors. All of them are put into append state and the
 * caller's fill writes their fields. Each participant is then posted in turn and its bookmark
 * written into the message's matching IDU field. The message is posted last, with its links in
 * place, and every failure cancels the cursors still editing and rethrows.
 */
#include "store/NewMessageRecords.h"

#include "store/TableCursor.h"

#include <QString>

namespace {
std::array<TableCursor*, 6> AllOf(const MessageCursors& cursors)
{
    // Message at index 0 and participants 0 … 4 at 1 … 5, the order fill receives.
    std::array<TableCursor*, 6> all{&cursors.messages};
    for (size_t n = 0; n < 5; ++n)
        all[n + 1] = cursors.participants[n];
    return all;
}

void CancelAll(const std::array<TableCursor*, 6>& all)
{
    for (TableCursor* cursor : all) {
        // Cursors already back in Browse, the ones posted, are left alone.
        if (cursor->GetState() != TableCursor::State::Browse)
            cursor->Cancel();
    }
}
} // namespace

void AppendNewMessage(const MessageCursors& cursors,
                      const std::function<void(const std::array<TableCursor*, 6>&)>& fill)
{
    const std::array<TableCursor*, 6> all = AllOf(cursors);
    for (TableCursor* cursor : all)
        cursor->Append();
    try {
        fill(all);
    } catch (...) {
        CancelAll(all);
        throw;
    }
}

void PostAppendedMessage(const MessageCursors& cursors)
{
    static const std::array<QString, 5> kLinks{QStringLiteral("IDU0"), QStringLiteral("IDU1"), QStringLiteral("IDU2"),
                                               QStringLiteral("IDU3"), QStringLiteral("IDU4")};
    TableCursor& message = cursors.messages;
    for (size_t n = 0; n < 5; ++n) {
        TableCursor& participant = *cursors.participants[n];
        try {
            participant.Post();
        } catch (...) {
            // The participants not yet posted and the message are dropped; those posted stay.
            CancelAll(AllOf(cursors));
            throw;
        }
        // The bookmark is read after the post, once the participant record exists.
        message.Field(kLinks[n]).SetAsInteger(participant.Bookmark());
    }
    try {
        message.Post();
    } catch (...) {
        message.Cancel();
        throw;
    }
}

void PostNewMessage(const MessageCursors& cursors, const std::function<void(const std::array<TableCursor*, 6>&)>& fill)
{
    AppendNewMessage(cursors, fill);
    PostAppendedMessage(cursors);
}
