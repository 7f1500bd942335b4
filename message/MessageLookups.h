#pragma once

#include <QString>
#include <functional>
#include <optional>

// A bank of the bank directory, as the message rules need it.
struct BankInfo
{
    QString name;
    QString corrAccount;
};

// The directories the message object consults. Each is empty until the program installs its directory; an empty
// look-up means "no directory", which is not the same as "not found": the rules then leave the fields alone.
struct MessageLookups
{
    // The country's name by the first three characters of a country code; empty when unknown.
    std::function<QString(const QString& code)> countryName;
    // The region (subject of the federation) of a two-character territory code; empty when unknown.
    std::function<QString(const QString& code)> regionName;
    std::function<bool(const QString& code)> isTerritoryCode;
    // The bank of a BIK; nullopt when the directory does not hold it.
    std::function<std::optional<BankInfo>(const QString& bik)> findBank;
    // False while no bank directory is in force (none set, or none loaded yet): a BIK that findBank cannot find
    // then says nothing about the bank, and what the officer typed stays. Unset counts as in force.
    std::function<bool()> isBankDirectoryLoaded;
    // True (after showing its wait message) while the bank directory or the terrorist list is still loading.
    std::function<bool()> isDirectoryLoading;
};

// The look-ups in force; the program installs them as its directories come up, tests install fakes.
const MessageLookups& CurrentMessageLookups();
// Replaces the look-ups and returns the previous ones.
MessageLookups InstallMessageLookups(MessageLookups lookups);
