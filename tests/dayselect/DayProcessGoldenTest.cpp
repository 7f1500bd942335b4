// The processing of loaded days against golden folders: tests/data/dayselect/cases/<case>/ holds load1.txt,
// load2.txt … (day files loaded in that order, each processed as the operations window does after a load: a header
// line of field names joined by "|", then one document per line, fields not named taking the values of
// common/document.txt), rules.json (the rules as `mirta-tool rules export` writes them), optionally terror.txt (one
// listed name per line, "3|NAME" for a person), optionally stored.txt (rule fields written behind the import's
// checks, "Name|Field=value", as an older version may have stored them), and expected.txt: every marked document after
// the last load, in the grid's order (day, group, code), as `mirta-tool day` prints them.

#include "DbfFixture.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"
#include "common/Progress.h"
#include "control/TerrorExpression.h"
#include "control/TerrorList.h"
#include "dayselect/DayLoad.h"
#include "dayselect/DayProcessor.h"
#include "dayselect/DayTables.h"
#include "dayselect/RuleList.h"
#include "dayselect/RuleTransfer.h"
#include "store/KeyedStore.h"
#include "store/TableCursor.h"
#include "tools/DaySelectCommands.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
const QString kRoot = QStringLiteral(MIRTA_TEST_DATA_DIR "/dayselect");

QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

bool IsDateField(const QString& name)
{
    return name == QLatin1String("DATA") || name == QLatin1String("GR0") || name == QLatin1String("GR3");
}

// A day file of the accounting system: the fields of common/document.txt, in its order, each document over them.
void WriteLoad(const QString& source, const QString& target)
{
    std::vector<std::pair<QString, QString>> defaults;
    for (const QString& line : Lines(kRoot + QStringLiteral("/common/document.txt")))
        defaults.emplace_back(line.section(u'=', 0, 0), line.section(u'=', 1));
    std::vector<DbfField> fields;
    for (const auto& [name, value] : defaults) {
        const QByteArray latin = name.toLatin1();
        if (IsDateField(name))
            fields.push_back(DbfFieldOf(latin.constData(), 'D', 8));
        else if (name == QLatin1String("SUME"))
            fields.push_back(DbfFieldOf("SUME", 'N', 17, 2));
        else
            fields.push_back(TextField(latin.constData(), 254));
    }
    DbfFile::Create(target, fields);
    auto file = DbfFile::Open({}, target, false);
    const QStringList lines = Lines(source);
    ASSERT_FALSE(lines.isEmpty()) << source.toStdString();
    const QStringList header = lines.first().split(u'|');
    for (qsizetype row = 1; row < lines.size(); ++row) {
        const QStringList values = lines[row].split(u'|');
        ASSERT_EQ(values.size(), header.size()) << lines[row].toStdString();
        file->Append();
        for (int i = 0; i < static_cast<int>(defaults.size()); ++i) {
            const QString& name = defaults[static_cast<size_t>(i)].first;
            const qsizetype given = header.indexOf(name);
            const QString value = given >= 0 ? values[given] : defaults[static_cast<size_t>(i)].second;
            if (IsDateField(name)) {
                if (!value.isEmpty())
                    file->SetDate(i, QDate::fromString(value, Qt::ISODate));
            } else {
                file->SetString(i, value);
            }
        }
        file->Post();
    }
    file->Close();
}

std::shared_ptr<const TerrorList> Terror(const QString& caseDir)
{
    std::vector<TerrorEntry> entries;
    for (const QString& line : Lines(caseDir + QStringLiteral("/terror.txt"))) {
        const bool typed = line.contains(u'|');
        const QString name = typed ? line.section(u'|', 1) : line;
        entries.push_back({static_cast<int>(entries.size()),
                           MakeTerrorExpression(name, typed ? line.section(u'|', 0, 0).toInt() : 1), name});
    }
    return std::make_shared<const TerrorList>(std::move(entries));
}

std::vector<std::string> Cases()
{
    std::vector<std::string> cases;
    for (const QString& name :
         QDir(kRoot + QStringLiteral("/cases")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        cases.push_back(name.toStdString());
    return cases;
}

class DayProcessGoldenTest : public ::testing::TestWithParam<std::string>
{
};

TEST_P(DayProcessGoldenTest, MarksAsExpected)
{
    const QString caseDir = kRoot + QStringLiteral("/cases/") + QString::fromStdString(GetParam());
    TempWorkDir work;
    ScriptedDialogs dialogs;
    auto store = KeyedStore::Open(work.File(QStringLiteral("mirta.db")));
    {
        QFile rules(caseDir + QStringLiteral("/rules.json"));
        ASSERT_TRUE(rules.open(QIODevice::ReadOnly));
        const RuleImportResult imported = ImportRules(*store, rules.readAll(), true);
        ASSERT_EQ(imported.error, QString());
    }
    // Values an older version stored without the checks of today: "Name|Field=value".
    for (const QString& line : Lines(caseDir + QStringLiteral("/stored.txt"))) {
        TableCursor table(*store, QStringLiteral("rules_dbt"));
        ASSERT_TRUE(table.Locate(QStringLiteral("Name"), line.section(u'|', 0, 0))) << line.toStdString();
        const QString assignment = line.section(u'|', 1);
        table.Edit();
        table.Field(assignment.section(u'=', 0, 0)).SetAsString(assignment.section(u'=', 1));
        table.Post();
    }
    const std::vector<TRule> rules = LoadRules(*store);
    const auto terror = Terror(caseDir);

    const QStringList loads =
        QDir(caseDir).entryList({QStringLiteral("load*.txt")}, QDir::Files, QDir::Name | QDir::LocaleAware);
    ASSERT_FALSE(loads.isEmpty());
    for (const QString& load : loads) {
        const QString file = work.File(QStringLiteral("day.dbf"));
        WriteLoad(caseDir + u'/' + load, file);
        dialogs.ExpectMessage(QStringLiteral("новых операций"));
        DayLoad day(*store);
        day.processDay = [&](const QDate& loaded, qint64 count) {
            DayProcessor processor(*store, rules);
            processor.UseTerrorList(terror);
            processor.ProcessDay(loaded, count, CurrentProgress());
        };
        ASSERT_EQ(day.LoadFile(file, CurrentProgress()).state, DayLoad::State::Loaded) << load.toStdString();
    }

    TableCursor marked(*store, QString::fromLatin1(kOpersItTable), true);
    marked.SetIndexFieldNames(QStringLiteral("ForDate;Group;VO"));
    QStringList got;
    for (marked.First(); !marked.Eof(); marked.Next())
        got << MarkJsonLine(marked);
    const QStringList expected = Lines(caseDir + QStringLiteral("/expected.txt"));
    EXPECT_TRUE(got == expected) << "got:\n"
                                 << got.join(u'\n').toStdString() << "\nexpected:\n"
                                 << expected.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         DayProcessGoldenTest,
                         ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
} // namespace
