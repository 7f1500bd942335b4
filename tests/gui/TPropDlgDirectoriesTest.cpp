/*
 * Checks how the settings dialog ties its BIK field to the bank directory, and how pressing OK
 * reloads both the bank directory and the terror list. The fixture writes a one-row directory and
 * a settings file that points the directory field at it. It loads the settings and the directory,
 * then opens the dialog from them. Teardown destroys the dialog first, then applies default
 * settings and reloads both lists, so the next test does not see this test's directory.
 */
#include "app/TPropDlg.h"
#include "common/Settings.h"
#include "control/TerrorList.h"
#include "directories/BankDirectory.h"

#include "DbfFixture.h"
#include "ScriptedDialogs.h"
#include "TempWorkDir.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Column layout for every directory file these tests write: a nine-character BIK, a
// twenty-character correspondent account and a 45-character name.
const std::vector<DbfField> kBankFields = {TextField("NEWNUM", 9), TextField("KSNP", 20), TextField("NAMEP", 45)};

// A missing field is only a non-fatal failure tagged with its name; the caller still gets nullptr
// back.
QLineEdit* Edit(const QWidget& dialog, const char* name)
{
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}

class TPropDlgDirectoriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files must exist before LoadSettings and LoadBankDirectory run, because the dialog
        // is built from what those calls read.
        WriteDbf(m_Dir.File("bnkseek.dbf"), kBankFields, {{"044525225", "30101810400000000225", "ПАО СБЕРБАНК"}});
        m_Dir.Write("Mirta.ini", QStringLiteral("[Prop]\nBIC=000000000\nNameKO=Мой банк\nSprav=")
                                     + m_Dir.File("bnkseek.dbf") + QStringLiteral("\n"));
        Settings settings;
        LoadSettings(settings);
        LoadBankDirectory();
        m_Dialog = std::make_unique<TPropDlg>(settings);
        m_Dialog->show();
    }
    void TearDown() override
    {
        // The dialog goes first; the shared settings and both lists are then reset to defaults for
        // whatever test runs next.
        m_Dialog.reset();
        ApplySettings(Settings{});
        LoadBankDirectory();
        LoadTerrorList();
    }
    TempWorkDir m_Dir;
    std::unique_ptr<TPropDlg> m_Dialog;
};

// A BIK typed in full fills an empty correspondent account and an empty name from the directory, never a filled one.
TEST_F(TPropDlgDirectoriesTest, TypedBikFillsOnlyEmptyFields)
{
    QLineEdit* bic = Edit(*m_Dialog, "BIC");
    QLineEdit* ksko = Edit(*m_Dialog, "KSKO");
    QLineEdit* name = Edit(*m_Dialog, "NameKO");
    bic->clear();
    QTest::keyClicks(bic, "04452522");
    EXPECT_TRUE(ksko->text().isEmpty()); // eight digits: nothing is looked up yet
    // The ninth digit completes the BIK, so the lookup fills the empty account; the name, already
    // filled from the settings file, keeps its value.
    QTest::keyClicks(bic, "5");
    EXPECT_EQ(ksko->text(), QStringLiteral("30101810400000000225"));
    EXPECT_EQ(name->text(), QStringLiteral("Мой банк"));

    // With the directory field empty nothing is looked up.
    ksko->clear();
    // Clearing the path field stops the lookup even though the directory loaded in SetUp still
    // holds this BIK.
    Edit(*m_Dialog, "Sprav")->clear();
    bic->clear();
    QTest::keyClicks(bic, "044525225");
    EXPECT_TRUE(ksko->text().isEmpty());
}

// Saving loads both lists at once from the new paths.
TEST_F(TPropDlgDirectoriesTest, SaveReloadsBothLists)
{
    WriteDbf(m_Dir.File("banks2.dbf"), kBankFields, {{"044525593", "30101810200000000593", "АО АЛЬФА-БАНК"}});
    WriteDbf(m_Dir.File("terror.dbf"), {NumberField("NUMBER", 10), NumberField("TU", 2), TextField("NAMEU", 60)},
             {{"1", "1", "ВОЛКОВ"}});
    Edit(*m_Dialog, "Sprav")->setText(m_Dir.File("banks2.dbf"));
    // The path is wrapped in double quotes; the terror-list check below passes only if the file
    // was still read from it.
    Edit(*m_Dialog, "TerrorFile")->setText(QStringLiteral("\"") + m_Dir.File("terror.dbf") + QStringLiteral("\""));
    ScriptedDialogs dialogs; // no box
    QTest::mouseClick(m_Dialog->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
    EXPECT_EQ(m_Dialog->result(), QDialog::Accepted);
    EXPECT_EQ(FindBank(QStringLiteral("044525593")).name, QStringLiteral("АО АЛЬФА-БАНК"));
    // The first directory's bank is gone, so saving replaced the list rather than adding to it.
    EXPECT_TRUE(FindBank(QStringLiteral("044525225")).name.isEmpty());
    EXPECT_EQ(FindInTerrorList(QStringLiteral("Волков")), 0);
}
} // namespace
