/*
 * Checks and deletes register messages by bookmark together with their participant records, found
 * through the message's IDU0 to IDU4 fields.
 */
#include "app/MessageDeletion.h"

#include "store/KeyedStore.h"
#include "store/StoreError.h"
#include "store/TableCursor.h"

bool AnySentMessage(TableCursor& messages, const QList<qint64>& bookmarks)
{
    // A separate read cursor, so checking leaves the caller's position untouched.
    TableCursor probe(messages.Store(), messages.TableName(), true);
    for (qint64 bookmark : bookmarks) {
        if (probe.GotoBookmark(bookmark) && probe.Field(QStringLiteral("STATUS")).AsInteger() > 0)
            return true;
    }
    return false;
}

int DeleteMessages(TableCursor& messages,
                   const std::array<TableCursor*, 5>& participants,
                   const QList<qint64>& bookmarks,
                   bool keepSent)
{
    int deleted = 0;
    for (qint64 bookmark : bookmarks) {
        if (!messages.GotoBookmark(bookmark))
            continue;
        if (keepSent && messages.Field(QStringLiteral("STATUS")).AsInteger() > 0)
            continue;
        // Each message gets its own transaction, so earlier deletions stay committed if a later
        // message throws.
        KeyedStore::Transaction transaction(messages.Store());
        for (size_t n = 0; n < participants.size(); ++n) {
            const qint64 id = messages.Field(QStringLiteral("IDU%1").arg(n)).AsInteger();
            if (!participants[n]->GotoBookmark(id))
                continue;
            try {
                participants[n]->Delete();
            } catch (const StoreError&) {
                // Stops this message's remaining participants; the message itself is still deleted
                // and committed.
                break;
            }
        }
        messages.Delete();
        transaction.Commit();
        ++deleted;
    }
    return deleted;
}
