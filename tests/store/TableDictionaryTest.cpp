#include "store/TableDictionary.h"
#include "TempWorkDir.h"
#include "store/KeyedStore.h"
#include "store/StoreError.h"
#include "store/TableList.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// Takes the installed tables away for one test and puts them back after, whatever the test does.
class NoTablesInstalled
{
public:
    NoTablesInstalled() : m_Saved(AllTables()) { InstallTables({}); }
    ~NoTablesInstalled() { InstallTables(std::move(m_Saved)); }
    NoTablesInstalled(const NoTablesInstalled&) = delete;
    NoTablesInstalled& operator=(const NoTablesInstalled&) = delete;

private:
    std::vector<TableDef> m_Saved;
};

QString OpenFailure(const std::function<void()>& open)
{
    try {
        open();
    } catch (const StoreError& error) {
        return error.Message();
    }
    return {};
}

} // namespace

// A caller that forgot to hand over the tables gets a plain refusal, not an empty database made in the folder.
TEST(TableDictionaryTest, NoStoreOpensBeforeTheTablesAreInstalled)
{
    TempWorkDir work;
    const QString file = work.File("mirta.db");
    {
        // An existing database is refused as well: without the list the store cannot tell what it should hold.
        KeyedStore::Open(file);
    }
    const QString fresh = work.File("fresh.db");
    NoTablesInstalled none;

    for (const auto& [what, open] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"new file", [&] { KeyedStore::Open(fresh); }},
             {"existing file", [&] { KeyedStore::Open(file); }},
             {"read only", [&] { KeyedStore::OpenReadOnly(file, {}); }},
             {"in memory", [] { KeyedStore::OpenInMemory(); }},
         }) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(OpenFailure(open).contains(QStringLiteral("не передан список таблиц")));
    }
    EXPECT_FALSE(QFile::exists(fresh));
}
