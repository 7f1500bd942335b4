#pragma once

#include "directories/DirectoryLoading.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// One bank of the directory, its texts as the file holds them. The BIK keeps the blanks that pad its field, so that
// an entry with a short BIK is not found by a BIK typed without them.
struct BankEntry
{
    QString NEWNUM; // BIK
    QString KSNP;   // correspondent account
    QString NAMEP;  // name
};

// The bank directory in memory: the entries in file order, never changed once built. Loads build a new one and
// publish it whole, so a reader holds either the old list or the new one.
class BankDirectory
{
public:
    BankDirectory() = default;
    explicit BankDirectory(std::vector<BankEntry> entries);

    const std::vector<BankEntry>& Entries() const { return m_Entries; }
    // The first entry in file order whose BIK equals the given one exactly; nullptr when there is none.
    const BankEntry* Find(const QString& bik) const;

    // The published list (an empty one before the first load).
    static std::shared_ptr<const BankDirectory> Current();
    static void Publish(std::shared_ptr<const BankDirectory> directory);

private:
    std::vector<BankEntry> m_Entries;
    QHash<QString, int> m_First; // BIK → its first entry
};

// Reads the file named by the shared path Sprav into a new list and publishes it. A missing file clears the shared
// path and gives the box to show; an empty path or a file without records gives an empty list and no box. Errors
// of the DBF reader are thrown (the list published is then empty).
std::optional<LoadFailure> LoadBankDirectoryQuietly();

// The load on the user-interface thread: a failure is shown at once.
void LoadBankDirectory();

struct BankFound
{
    QString name;
    QString account;
};

// The typed BIK is trimmed; both texts are empty when no entry has that BIK.
BankFound FindBank(const QString& bik);

// Whether a bank directory is in force: the published list holds banks. It is empty before the first load ends, when
// no file is set and after a file that could not be read; FindBank then finds nothing for any BIK.
bool IsBankDirectoryLoaded();
