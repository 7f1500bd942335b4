#include "store/StoreError.h"

StoreError::StoreError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString StoreError::Message() const
{
    return QString::fromStdString(what());
}
