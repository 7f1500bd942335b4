#include "directories/TBanksFrm.h"
#include "common/Settings.h"
#include "common/TSrch.h"

#include "DbfFixture.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {
const std::vector<DbfField> kBankFields = {TextField("VKEY", 8),   TextField("NNP", 25),   TextField("ADR", 30),
                                           TextField("NAMEP", 45), TextField("NEWNUM", 9), TextField("REGN", 9),
                                           TextField("KSNP", 20)};

QStringList Bank(const char* bik, const char* name, const char* city)
{
    return {"1",
            QString::fromUtf8(city),
            QStringLiteral("УЛ. ЛЕНИНА, 1"),
            QString::fromUtf8(name),
            QString::fromLatin1(bik),
            "1481",
            QStringLiteral("301018104000000") + QString::fromLatin1(bik).right(5)};
}

// Answers the search prompt once it is shown: types the text and presses "Поиск"; `seen` gets what it showed.
void AnswerSearch(const QString& text, QString* seen = nullptr, int* limit = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto* prompt = qobject_cast<TSrch*>(QApplication::activeModalWidget());
        if (!prompt) {
            ADD_FAILURE() << "no search prompt";
            return;
        }
        auto* edit = prompt->findChild<QLineEdit*>(QStringLiteral("SrchStr"));
        if (seen)
            *seen = edit->selectedText();
        if (limit)
            *limit = edit->maxLength();
        edit->setText(text);
        QTest::mouseClick(prompt->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
    });
}

// Runs `act` on the bank window once it is shown modally; a window still open after that is closed, so that a
// failing test does not hang.
void OnBankWindow(std::function<void(TBanksFrm&)> act)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        auto* form = qobject_cast<TBanksFrm*>(QApplication::activeModalWidget());
        if (!form && ++*tries < 300)
            return;
        timer->stop();
        timer->deleteLater();
        if (!form) {
            ADD_FAILURE() << "no bank window";
            return;
        }
        act(*form);
        if (form->isVisible()) {
            ADD_FAILURE() << "the bank window is still open";
            form->reject();
        }
    });
    timer->start(10);
}

class TBanksFrmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteDbf(m_Dir.File("bnkseek.dbf"), kBankFields,
                 {Bank("044525225", "ПАО СБЕРБАНК", "МОСКВА"), Bank("044525593", "АО \"АЛЬФА-БАНК\"", "МОСКВА"),
                  Bank("044030653", "СЕВЕРО-ЗАПАДНЫЙ БАНК ПАО СБЕРБАНК", "САНКТ-ПЕТЕРБУРГ"),
                  Bank("046577674", "УРАЛЬСКИЙ БАНК ПАО СБЕРБАНК", "ЕКАТЕРИНБУРГ")});
    }
    void TearDown() override { ApplySettings(Settings{}); }
    TempWorkDir m_Dir;
};

TEST_F(TBanksFrmTest, SixColumnsAndSearchForwardWithoutWrapping)
{
    TBanksFrm form(m_Dir.File("bnkseek.dbf"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTableView* grid = form.Grid();
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles.append(grid->model()->headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(titles, (QStringList{"БИК", "К/С", "Наименование", "Адрес", "Город, район, поселок..", "Рег. номер"}));
    EXPECT_EQ(grid->model()->rowCount(), 4);
    SaveShot(&form, QStringLiteral("TBanksFrm"));

    // In the name column (current at opening) a word in lower case finds it in capitals.
    ScriptedDialogs dialogs;
    int limit = 0;
    AnswerSearch(QStringLiteral("сбербанк"), nullptr, &limit);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("SearchBtn")), Qt::LeftButton);
    EXPECT_EQ(grid->currentIndex().row(), 2); // from the record after the current one
    EXPECT_EQ(limit, 45);                     // the width of NAMEP

    // F4 again: the previous text is offered selected, and the search goes on after the row found.
    QString offered;
    AnswerSearch(QStringLiteral("сбербанк"), &offered);
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(offered, QStringLiteral("сбербанк"));
    EXPECT_EQ(grid->currentIndex().row(), 3);

    // Nothing further down: the row stays and the officer is told.
    dialogs.ExpectMessage(QStringLiteral("Не найдено."));
    AnswerSearch(QStringLiteral("сбербанк"));
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(grid->currentIndex().row(), 3);

    // The search is in the current column.
    grid->setCurrentIndex(grid->model()->index(0, 4));
    AnswerSearch(QStringLiteral("петер"));
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_TRUE(dialogs.Done());

    // Enter chooses the current row.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const auto chosen = form.Current();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->NEWNUM, QStringLiteral("044030653"));
    EXPECT_EQ(chosen->NAMEP, QStringLiteral("СЕВЕРО-ЗАПАДНЫЙ БАНК ПАО СБЕРБАНК"));
    EXPECT_EQ(chosen->KSNP, QStringLiteral("30101810400000030653"));
}

TEST_F(TBanksFrmTest, ChooserRefusesWithoutAPathAndChoosesByDoubleClick)
{
    ScriptedDialogs dialogs;
    ApplySettings(Settings{});
    dialogs.ExpectMessage(QStringLiteral("Не указан путь в настройках к файлу bnkseek.dbf справочника банков."));
    EXPECT_FALSE(TBanksFrm::Choose(nullptr).has_value());
    ASSERT_EQ(dialogs.Boxes().size(), 1u);
    EXPECT_EQ(dialogs.Boxes()[0].caption, QStringLiteral("Проверьте настройки"));
    EXPECT_EQ(dialogs.Boxes()[0].icon, MsgIcon::Warning);

    Settings settings;
    settings.Sprav = QStringLiteral("\"") + m_Dir.File("bnkseek.dbf") + QStringLiteral("\"");
    ApplySettings(settings);
    OnBankWindow([](TBanksFrm& form) {
        QTableView* grid = form.Grid();
        const QRect cell = grid->visualRect(grid->model()->index(1, 2));
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    });
    const auto chosen = TBanksFrm::Choose(nullptr);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->NEWNUM, QStringLiteral("044525593"));

    // Escape leaves without a choice.
    OnBankWindow([](TBanksFrm& form) { QTest::keyClick(&form, Qt::Key_Escape); });
    EXPECT_FALSE(TBanksFrm::Choose(nullptr).has_value());
}
} // namespace
