/*
 * Wraps the directory functions in the lambdas of a MessageLookups, turning a missing file or an
 * unknown code into an empty or negative answer instead of an exception.
 */
#include "message/DirectoryLookups.h"

#include "directories/BankDirectory.h"
#include "directories/CodeDirectories.h"
#include "directories/DirectoryLoading.h"

MessageLookups DirectoryLookups(KeyedStore& store)
{
    MessageLookups lookups;
    // The store is captured by reference; a name equal to the code asked for counts as no name, so
    // an unknown code yields an empty string.
    lookups.countryName = [&store](const QString& code) {
        const QString name = CountryName(store, code);
        return name == code ? QString() : name;
    };
    // Without "okato.txt" no code is known and no region is named; the control reports the file on its own.
    lookups.isTerritoryCode = [](const QString& code) {
        try {
            return IsTerritoryCode(code);
        } catch (const DirectoryFileError&) {
            return false;
        }
    };
    lookups.regionName = [](const QString& code) {
        try {
            // Reads okato.txt afresh on each call and returns the name of the first line whose
            // code matches; a missing file or no match gives an empty name.
            for (const CodeLine& line : ReadCodeFile(QStringLiteral("okato.txt"))) {
                if (line.code == code)
                    return line.name;
            }
        } catch (const DirectoryFileError&) {
        }
        return QString();
    };
    lookups.findBank = [](const QString& bik) -> std::optional<BankInfo> {
        const BankFound bank = FindBank(bik);
        // A bank with neither a name nor an account is treated as not found.
        if (bank.name.isEmpty() && bank.account.isEmpty())
            return std::nullopt;
        return BankInfo{bank.name, bank.account};
    };
    lookups.isBankDirectoryLoaded = [] { return IsBankDirectoryLoaded(); };
    // True while either background list, 0 or 1, is still loading.
    lookups.isDirectoryLoading = [] { return IsDirectoryLoading(0) || IsDirectoryLoading(1); };
    return lookups;
}
