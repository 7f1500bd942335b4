#pragma once

#include <QString>
#include <memory>

class IniFile;
class KeyedStore;

// The database folder as "Mirta.ini" names it ("Bases"/"Mirta"): the value as read, or ".\" when it is blank.
QString DatabaseFolderSetting(const IniFile& ini);

// The alias record that binds the database name "Mirta" to its folder, kept per user (the place of the Windows
// registry key of the original installation). Throws StoreError when it cannot be written.
void RegisterAlias(const QString& alias, const QString& folder);
// The folder bound to the alias; empty when none is.
QString AliasFolder(const QString& alias);

// The database file inside a folder as the alias names it (".\" is the working folder).
QString DatabaseFile(const QString& folder);

// Reads "Mirta.ini", binds the alias, and opens (creating on first start) the database. Throws StoreError with a
// message for the officer when the folder is missing or unwritable or the file is not a database.
std::unique_ptr<KeyedStore> OpenDatabase();

// "Other"/"Ver" = "300" in "Mirta.ini". Throws IniError when the file cannot be written.
void WriteVersionMark();

inline constexpr const char* kDatabaseAlias = "Mirta";
