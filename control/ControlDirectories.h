#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>

class BankDirectory;
class KeyedStore;
class TerrorList;

// The directories one run of the control consults, read once for the run: currencies and countries from the
// store, operation codes from "oper.txt" and territories from "okato.txt" of the working folder, and the bank
// directory and the terrorist list as the loader last published them. The tests answer exactly as the
// directory functions of the same names do.
class ControlDirectories
{
public:
    // Throws DirectoryFileError when "oper.txt" or "okato.txt" cannot be read: the control cannot run without them.
    // A list whose path setting is empty counts as not loaded; a list that is still loading is waited for, so that
    // a run never reads one half-filled.
    static std::shared_ptr<const ControlDirectories> Open(KeyedStore& store);
    // The lists given (for tests and tools that load them themselves); nullptr counts as not loaded.
    static std::shared_ptr<const ControlDirectories>
    Open(KeyedStore& store, std::shared_ptr<const BankDirectory> banks, std::shared_ptr<const TerrorList> terror);

    bool CheckCUR(const QString& code) const;
    bool IsValidCountryCode(const QString& code) const;
    bool SwiftCountryMatches(const QString& letters, const QString& code) const;
    bool IsOperationCode(const QString& code) const { return m_Operations.contains(code); }
    bool IsTerritoryCode(const QString& code) const { return code.size() >= 2 && m_Territories.contains(code); }

    bool BanksLoaded() const { return m_Banks != nullptr; }
    // As FindBank: the BIK is trimmed; false when the directory does not hold it or is not loaded.
    bool FindBank(const QString& bik, QString* corrAccount = nullptr) const;
    bool TerrorLoaded() const { return m_Terror != nullptr; }
    // The name of the first listed party that the text matches, or nullptr.
    const QString* FindInTerrorList(const QString& text) const;

private:
    ControlDirectories() = default;
    void ReadStore(KeyedStore& store);

    QSet<qint64> m_CurrencyNumbers;
    QSet<QString> m_CurrencyLetters;
    QSet<QString> m_Countries;                 // CodeNum3
    QHash<QString, QString> m_CountryByLatin2; // CodeLat2 → CodeNum3 of the first country with it
    QSet<QString> m_Operations;
    QSet<QString> m_Territories;
    std::shared_ptr<const BankDirectory> m_Banks;
    std::shared_ptr<const TerrorList> m_Terror;
};
