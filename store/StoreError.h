#pragma once

#include <QString>
#include <stdexcept>

// Any failure of the table store; the text is the store's message, ready to be shown to the officer.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString& message);
    QString Message() const;
};
