#include "store/NewMessageRecords.h"

#include "store/TableCursor.h"

#include <QString>

void PostNewMessage(const MessageCursors& cursors, const std::function<void(const std::array<TableCursor*, 6>&)>& fill)
{
    std::array<TableCursor*, 6> all{&cursors.messages};
    for (size_t n = 0; n < 5; ++n)
        all[n + 1] = cursors.participants[n];
    auto cancelFrom = [&](size_t first) {
        for (size_t i = first; i < all.size(); ++i) {
            if (all[i]->GetState() != TableCursor::State::Browse)
                all[i]->Cancel();
        }
    };
    for (TableCursor* cursor : all)
        cursor->Append();
    try {
        fill(all);
    } catch (...) {
        cancelFrom(0);
        throw;
    }
    TableCursor& message = cursors.messages;
    for (size_t n = 0; n < 5; ++n) {
        TableCursor& participant = *cursors.participants[n];
        try {
            participant.Post();
        } catch (...) {
            // The participants not yet posted and the message are dropped; those posted stay.
            cancelFrom(0);
            throw;
        }
        message.Field(QStringLiteral("IDU%1").arg(n)).SetAsInteger(participant.Field(QStringLiteral("ID")).AsInteger());
    }
    try {
        message.Post();
    } catch (...) {
        message.Cancel();
        throw;
    }
}
