#pragma once

#include "dayselect/keywords/KeyWordIndex.h"
#include "directories/DirectoryLoading.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class DbfFile;

// One listed party.
struct TerrorEntry
{
    int row = 0;        // 0-based number of the record that completed the entry
    QString expression; // MakeTerrorExpression of the name
    QString name;       // as assembled from the records; shown to the officer
};

// The terrorist list in memory, in file order, with its expressions compiled for screening. Never changed once
// built: a load builds a new one and publishes it whole.
class TerrorList
{
public:
    TerrorList() = default;
    explicit TerrorList(std::vector<TerrorEntry> entries);

    const std::vector<TerrorEntry>& Entries() const { return m_Entries; }
    // The first entry whose expression matches the text in whole-word mode, or -1. Through the compiled index.
    int Find(const QString& text) const;
    // The same answer by evaluating every expression in turn (for comparison).
    int FindByEvaluation(const QString& text) const;

    // The entries of a list file (fields Number, Tu, Nameu): consecutive records with one Number belong to one
    // party, continuation records (Tu 0) adding their text to its name; the type is the last non-zero Tu met.
    static std::vector<TerrorEntry> ReadEntries(DbfFile& file);

    static std::shared_ptr<const TerrorList> Current();
    static void Publish(std::shared_ptr<const TerrorList> list);

private:
    std::vector<TerrorEntry> m_Entries;
    KeyWordIndex m_Index;
};

// Reads the file named by the shared path TerrorFile into a new list and publishes it. A missing file, or one that
// cannot be read or holds no records, clears the shared path, leaves the list empty and gives the box to show.
std::optional<LoadFailure> LoadTerrorListQuietly();

// The load on the user-interface thread: a failure is shown at once.
void LoadTerrorList();

// The position of the first entry of the published list that matches the text, or -1.
int FindInTerrorList(const QString& text);
