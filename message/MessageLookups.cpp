/*
 * Keeps one process-wide MessageLookups in a function-local static; installing swaps it and
 * returns the previous set.
 */
#include "message/MessageLookups.h"

#include <utility>

namespace {
MessageLookups& Installed()
{
    static MessageLookups lookups;
    return lookups;
}
} // namespace

const MessageLookups& CurrentMessageLookups()
{
    return Installed();
}

MessageLookups InstallMessageLookups(MessageLookups lookups)
{
    return std::exchange(Installed(), std::move(lookups));
}
