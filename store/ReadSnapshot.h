#pragma once

class KeyedStore;

// One read transaction around a run of reads: every record is read from the same state of the database, and a run
// of thousands of look-ups (a register's print) takes the database's read lock once instead of once per look-up.
// Inside a transaction already open on the connection it does nothing, and that one goes on as it was. Nothing may
// be written through the connection while it is held.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(KeyedStore& store);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    // Whether this one opened the transaction (false inside another).
    bool Opened() const { return m_Opened; }

private:
    KeyedStore& m_Store;
    bool m_Opened = false;
};
