/*
 * Builds the directory snapshot for one run of the control. Open reads the two code files first,
 * then the currency and country tables of the store, and only then attaches the bank directory and
 * the terrorist list. The one-argument Open takes these two lists from the loader, after waiting
 * for any load of them to end. The object is filled only inside Open and handed out as const. It
 * holds the lists by shared pointer, so a later publication does not swap them during a run.
 */
#include "control/ControlDirectories.h"

#include "common/Settings.h"
#include "control/TerrorList.h"
#include "directories/BankDirectory.h"
#include "directories/CodeDirectories.h"
#include "directories/CodeDirectoryTables.h"
#include "directories/DirectoryLoading.h"
#include "store/TableCursor.h"

#include <QThread>

namespace {
// The published list once no load of it runs; nullptr when its path setting is empty (never loaded, or cleared by
// a load that could not use the file).
template <typename List> std::shared_ptr<const List> LoadedList(DirectoryList which, QString SharedValues::*path)
{
    // Polls every 20 ms, with no time limit, until the loader reports the list idle.
    while (DirectoryLoading::IsLoading(which))
        QThread::msleep(20);
    // The path setting decides, not the list: an empty path gives nullptr whatever Current would
    // return.
    if ((Shared().*path).isEmpty())
        return nullptr;
    return List::Current();
}

QSet<QString> CodesOfFile(const QString& name)
{
    QSet<QString> codes;
    // Duplicate codes collapse in the set. Any exception from ReadCodeFile passes straight out to
    // Open's caller.
    for (const CodeLine& line : ReadCodeFile(name))
        codes.insert(line.code);
    return codes;
}
} // namespace

std::shared_ptr<const ControlDirectories> ControlDirectories::Open(KeyedStore& store)
{
    return Open(store, LoadedList<BankDirectory>(DirectoryList::Banks, &SharedValues::Sprav),
                LoadedList<TerrorList>(DirectoryList::Terror, &SharedValues::TerrorFile));
}

std::shared_ptr<const ControlDirectories> ControlDirectories::Open(KeyedStore& store,
                                                                   std::shared_ptr<const BankDirectory> banks,
                                                                   std::shared_ptr<const TerrorList> terror)
{
    // Plain new, because the constructor is private and make_shared could not reach it.
    std::shared_ptr<ControlDirectories> directories(new ControlDirectories);
    directories->m_Operations = CodesOfFile(QStringLiteral("oper.txt"));
    // Without the territories every region code would read as wrong: the run stops with the file's error instead.
    directories->m_Territories = CodesOfFile(QStringLiteral("okato.txt"));
    directories->ReadStore(store);
    directories->m_Banks = std::move(banks);
    directories->m_Terror = std::move(terror);
    return directories;
}

void ControlDirectories::ReadStore(KeyedStore& store)
{
    TableCursor currencies(store, QString::fromLatin1(kCurrencyTable), true);
    for (currencies.First(); !currencies.Eof(); currencies.Next()) {
        m_CurrencyNumbers.insert(currencies.Field(QStringLiteral("IntCode")).AsInteger());
        m_CurrencyLetters.insert(currencies.Field(QStringLiteral("StrCode")).AsString());
    }
    TableCursor countries(store, QString::fromLatin1(kCountryTable), true);
    // Read in ID order, so when countries share a Latin code, m_CountryByLatin2 keeps the one with
    // the lowest ID.
    countries.SetIndexFieldNames(QStringLiteral("ID"));
    for (countries.First(); !countries.Eof(); countries.Next()) {
        const QString number = countries.Field(QStringLiteral("CodeNum3")).AsString();
        m_Countries.insert(number);
        const QString latin = countries.Field(QStringLiteral("CodeLat2")).AsString();
        // The first country seen for a Latin code wins; later ones with the same code are ignored.
        if (!m_CountryByLatin2.contains(latin))
            m_CountryByLatin2.insert(latin, number);
    }
}

bool ControlDirectories::CheckCUR(const QString& code) const
{
    // Numeric codes are checked against IntCode. Letter codes are looked up as given, against
    // StrCode.
    const CurrencyCodeKey key = CurrencyKeyOf(code);
    switch (key.kind) {
    case CurrencyCodeKey::Number:
        return m_CurrencyNumbers.contains(key.number);
    case CurrencyCodeKey::Letters:
        return m_CurrencyLetters.contains(code);
    case CurrencyCodeKey::None:
        break;
    }
    // A code that CurrencyKeyOf cannot classify is no currency.
    return false;
}

bool ControlDirectories::IsValidCountryCode(const QString& code) const
{
    // Only the first three characters are looked up against CodeNum3; for example, a code
    // beginning 643 is matched by the entry 643.
    return HasCountryCodeShape(code) && m_Countries.contains(code.left(3));
}

bool ControlDirectories::SwiftCountryMatches(const QString& letters, const QString& code) const
{
    // An empty code only asks whether the letters name some country. Otherwise the code must have
    // five characters, and its first three must equal that country's CodeNum3.
    if (letters.size() != 2 || (!code.isEmpty() && code.size() != 5))
        return false;
    const auto found = m_CountryByLatin2.constFind(letters);
    if (found == m_CountryByLatin2.cend())
        return false;
    return code.isEmpty() || *found == code.left(3);
}

bool ControlDirectories::FindBank(const QString& bik, QString* corrAccount) const
{
    if (!m_Banks)
        return false;
    // corrAccount is written only on a hit, so a miss leaves the caller's text unchanged.
    const BankEntry* bank = m_Banks->Find(bik.trimmed());
    if (bank && corrAccount)
        *corrAccount = bank->KSNP;
    return bank != nullptr;
}

const QString* ControlDirectories::FindInTerrorList(const QString& text) const
{
    if (!m_Terror)
        return nullptr;
    const int found = m_Terror->Find(text);
    // A negative index from Find means no match; otherwise it indexes Entries.
    return found < 0 ? nullptr : &m_Terror->Entries()[static_cast<size_t>(found)].name;
}
