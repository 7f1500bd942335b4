// The control of a message against golden folders: tests/data/control/cases/<case>/ holds record.txt (the fields
// of the stored message, "FIELD=value", over common/base.txt, a message that passes), optionally settings.txt
// ("Section/Key=value" over common/Mirta.ini), banks.txt ("BIK|KSNP|NAMEP", or the word "none" for a directory
// that is not loaded), terror.txt (one listed name per line) and today.txt, and expected.txt: the error texts in
// order, none for a message that passes.

#include "FixedToday.h"
#include "TempWorkDir.h"
#include "common/IniFile.h"
#include "common/Settings.h"
#include "control/AccountKeyLibrary.h"
#include "control/ControlDirectories.h"
#include "control/TerrorExpression.h"
#include "control/TerrorList.h"
#include "directories/BankDirectory.h"
#include "directories/CodeLists.h"
#include "exchange/ImportMapping.h"
#include "message/TForm2.h"
#include "store/KeyedStore.h"
#include "store/MessageTables.h"
#include "store/TableCursor.h"
#include "store/TableDictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
const QString kRoot = QStringLiteral(MIRTA_TEST_DATA_DIR "/control");

// Non-empty lines of a UTF-8 file; a missing file gives an empty list, which callers treat as "use
// the default" or "no entries".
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

// "FIELD=value" lines in order; a later line for the same field replaces the earlier one.
std::vector<std::pair<QString, QString>> Assignments(const QStringList& lines)
{
    std::vector<std::pair<QString, QString>> result;
    for (const QString& line : lines) {
        // For a line without '=', eq is -1, so left(-1) makes the whole line the name and mid(0)
        // makes it the value as well.
        const qsizetype eq = line.indexOf(u'=');
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        // The linear search keeps first-appearance order, so a record.txt line that follows
        // base.txt overrides the base value in its original position.
        auto same = std::find_if(result.begin(), result.end(), [&](const auto& a) { return a.first == name; });
        if (same != result.end())
            same->second = value;
        else
            result.emplace_back(name, value);
    }
    return result;
}

void Assign(TableCursor& table, const QString& name, const QString& value)
{
    // FieldIndex is used unchecked, so the field must exist in this table; callers check HasField
    // first.
    const FieldDef& def = table.Def().fields[static_cast<size_t>(table.Def().FieldIndex(name))];
    // Dates come as ISO text; an empty value stores a null date.
    if (def.type == FieldType::Date)
        table.Field(name).SetAsDate(value.isEmpty() ? QDate() : QDate::fromString(value, Qt::ISODate));
    else
        table.Field(name).SetAsString(value);
}

// Checks all five participant tables, so a field found only there is not reported as unknown.
bool AnyParticipantHas(const QString& name)
{
    for (int n = 0; n < 5; ++n) {
        if (ImportMapping::HasField(*FindTable(ParticipantTable(n)), name))
            return true;
    }
    return false;
}

// The message and its participants as stored records; the cursor stays on the message.
void StoreMessage(KeyedStore& store, TableCursor& messages, const std::vector<std::pair<QString, QString>>& fields)
{
    // Participants are posted first because the message row stores their IDs in IDU0 to IDU4, each
    // read after its Post.
    std::array<qint64, 5> ids{};
    for (int n = 0; n < 5; ++n) {
        TableCursor participant(store, ParticipantTable(n));
        participant.Append();
        // A field is copied into each participant table that has it, so one line can fill the same
        // field in several participants.
        for (const auto& [name, value] : fields) {
            if (ImportMapping::HasField(participant.Def(), name))
                Assign(participant, name, value);
        }
        participant.Post();
        ids[static_cast<size_t>(n)] = participant.Field(QStringLiteral("ID")).AsInteger();
    }
    messages.Append();
    // A field that no table holds fails the test, which catches misspelt names in the case files.
    for (const auto& [name, value] : fields) {
        if (ImportMapping::HasField(messages.Def(), name))
            Assign(messages, name, value);
        else if (!AnyParticipantHas(name))
            ADD_FAILURE() << "no table has the field " << name.toStdString();
    }
    for (int n = 0; n < 5; ++n)
        messages.Field(QStringLiteral("IDU%1").arg(n)).SetAsInteger(ids[static_cast<size_t>(n)]);
    messages.Post();
}

std::shared_ptr<const BankDirectory> Banks(const QString& caseDir)
{
    const QString own = caseDir + QStringLiteral("/banks.txt");
    // A case's own banks.txt replaces the common one entirely; "none" on its own gives a null
    // directory to the control.
    const QStringList lines = Lines(QFileInfo::exists(own) ? own : kRoot + QStringLiteral("/common/banks.txt"));
    if (lines == QStringList{QStringLiteral("none")})
        return nullptr;
    std::vector<BankEntry> entries;
    for (const QString& line : lines) {
        const QStringList parts = line.split(u'|');
        // QStringList::value gives an empty string for a missing part, so short lines still make
        // an entry.
        entries.push_back({parts.value(0), parts.value(1), parts.value(2)});
    }
    return std::make_shared<const BankDirectory>(std::move(entries));
}

std::shared_ptr<const TerrorList> Terror(const QString& caseDir)
{
    // Without terror.txt the list is null; each name gets its position as its id and an expression
    // made from it.
    const QStringList names = Lines(caseDir + QStringLiteral("/terror.txt"));
    if (names.isEmpty())
        return nullptr;
    std::vector<TerrorEntry> entries;
    for (const QString& name : names)
        entries.push_back({static_cast<int>(entries.size()), MakeTerrorExpression(name, 1), name});
    return std::make_shared<const TerrorList>(std::move(entries));
}

std::vector<std::string> Cases()
{
    std::vector<std::string> cases;
    // The case folders, sorted by name, are the test parameters, so a new folder adds a test
    // without any code change.
    for (const QString& name :
         QDir(kRoot + QStringLiteral("/cases")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        cases.push_back(name.toStdString());
    return cases;
}

class ControlGoldenTest : public ::testing::TestWithParam<std::string>
{
protected:
    // The key library is bound once before all cases; a failure stops the suite.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(BindCalcKey(QFileInfo(QStringLiteral(NUMTEXT_LIBRARY)).absolutePath()), QString());
    }

    void TearDown() override
    {
        // The shared values captured when the fixture was built are restored after each case,
        // since LoadSettings in the test replaces them.
        const SharedValues kept = m_Shared;
        UpdateShared([&](SharedValues& s) { s = kept; });
    }

    SharedValues m_Shared = Shared();
};

TEST_P(ControlGoldenTest, ErrorsAsExpected)
{
    const QString caseDir = kRoot + QStringLiteral("/cases/") + QString::fromStdString(GetParam());
    TempWorkDir work;
    // Each case starts from the common INI and list files, and settings.txt then edits the INI
    // before it is loaded.
    for (const char* name : {"Mirta.ini", "oper.txt", "docspers.txt", "docsstay.txt"})
        ASSERT_TRUE(
            QFile::copy(kRoot + QStringLiteral("/common/") + QLatin1String(name), work.File(QLatin1String(name))));
    work.CopyData(QStringLiteral("okato.txt"));
    {
        IniFile ini(work.File(QStringLiteral("Mirta.ini")));
        // Keys read "Section/Key"; only the first slash splits them, so everything after it is the
        // key name.
        for (const auto& [key, value] : Assignments(Lines(caseDir + QStringLiteral("/settings.txt"))))
            ini.WriteString(key.section(u'/', 0, 0), key.section(u'/', 1), value);
        ini.Save();
    }
    Settings settings;
    LoadSettings(settings);
    LoadDocumentCodeLists();
    const QStringList today = Lines(caseDir + QStringLiteral("/today.txt"));
    // Without today.txt the date is fixed at 2026-12-10, so checks that depend on the current date
    // give the same result on each run.
    const FixedToday fixed(
        QDate::fromString(today.isEmpty() ? QStringLiteral("2026-12-10") : today.first(), Qt::ISODate));

    auto store = KeyedStore::Open(work.File(QStringLiteral("mirta.db")));
    TableCursor messages(*store, QString::fromLatin1(kMessageTable));
    // The base.txt lines come first so that record.txt overrides them through Assignments.
    StoreMessage(*store, messages,
                 Assignments(Lines(kRoot + QStringLiteral("/common/base.txt"))
                             + Lines(caseDir + QStringLiteral("/record.txt"))));

    // The form reads the message at the cursor, which StoreMessage left on the new record.
    auto form = TForm2::CreateMessageObject(messages, false, false);
    form->SetControlOptions(settings.Control);
    form->UseControlDirectories(ControlDirectories::Open(*store, Banks(caseDir), Terror(caseDir)));
    form->LoadMessage();
    const QStringList expected = Lines(caseDir + QStringLiteral("/expected.txt"));
    // CheckMessage must return true exactly when no errors are expected, and the error texts must
    // match them in order.
    EXPECT_EQ(form->CheckMessage(false), expected.isEmpty());
    const QStringList& errors = form->ControlErrors();
    EXPECT_TRUE(errors == expected) << "got:\n"
                                    << errors.join(u'\n').toStdString() << "\nexpected:\n"
                                    << expected.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         ControlGoldenTest,
                         ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             // Hyphens in folder names become underscores, since gtest parameter
                             // names allow only letters, digits and underscores.
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
} // namespace
