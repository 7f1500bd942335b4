#pragma once

#include <QString>
#include <stdexcept>

// Any failure of the table store; the text is the store's message, ready to be shown to the officer.
class StoreError : public std::runtime_error
{
public:
    // Whether the failure is the record's own (a value no field takes, a duplicate key, a record gone) or the
    // database's (locked by another program, a full disk, a read-only or damaged file): after the latter, the next
    // record would fail the same way, so a run over many records stops instead of trying each.
    enum class Cause { Record, Database };

    explicit StoreError(const QString& message, Cause cause = Cause::Record);
    QString Message() const;
    bool AboutDatabase() const { return m_Cause == Cause::Database; }

private:
    Cause m_Cause;
};
