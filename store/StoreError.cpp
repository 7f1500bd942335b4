/*
 * Keeps the store's message as the UTF-8 text of a std::runtime_error and returns it as a QString.
 */
#include "store/StoreError.h"

StoreError::StoreError(const QString& message, Cause cause) : std::runtime_error(message.toStdString()), m_Cause(cause)
{
}

QString StoreError::Message() const
{
    return QString::fromStdString(what());
}
