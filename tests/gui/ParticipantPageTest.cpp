#include "message/ParticipantPage.h"
#include "../message/MessageFixture.h"
#include "DbfFixture.h"
#include "ScriptedDialogs.h"
#include "Shots.h"
#include "directories/BankDirectory.h"
#include "directories/TBanksFrm.h"
#include "directories/TOkatoForm.h"
#include "directories/TOksmForm.h"
#include "message/AddressEditorWindow.h"
#include "message/DateLineEdit.h"
#include "message/DirectoryLookups.h"
#include "message/FieldBinder.h"
#include "message/FieldNames.h"
#include "message/MigrationCardWindow.h"
#include "message/StayDocWindow.h"
#include <QTableWidget>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>

namespace {

template <typename T> T* Find(const QObject& parent, const QString& name)
{
    T* child = parent.findChild<T*>(name);
    if (!child)
        throw std::runtime_error("no widget " + name.toStdString());
    return child;
}

// The caption the binder gave the field.
QLabel* CaptionOf(const QWidget& page, const QWidget* field)
{
    for (QLabel* label : page.findChildren<QLabel*>()) {
        if (label->buddy() == field)
            return label;
    }
    return nullptr;
}

// Types key by key with the character as the event's text, so that Cyrillic letters are typed too; the field is
// emptied first.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void Choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// The window in which the pages live for these tests; it counts the Esc keys it receives.
class HostWindow : public QWidget
{
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
        QWidget::keyPressEvent(event);
    }
};

// The five pages over one message, in tabs the size of the message window's page area.
struct Host
{
    explicit Host(TForm2& form) : binder(form)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        tabs = new QTabWidget(&window);
        layout->addWidget(tabs);
        for (int n = 0; n < kParticipantCount; ++n) {
            pages[static_cast<size_t>(n)] = new ParticipantPage(form, binder, n);
            tabs->addTab(pages[static_cast<size_t>(n)], QString());
            binder.BindPage(tabs, pages[static_cast<size_t>(n)], N("tsU", n));
        }
        binder.Reflect();
        window.resize(1000, 560 + tabs->tabBar()->sizeHint().height());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ParticipantPage& Page(int n) { return *pages[static_cast<size_t>(n)]; }
    void Show(int n)
    {
        tabs->setCurrentWidget(&Page(n));
        QApplication::processEvents();
    }
    template <typename T> T* Field(int n, const QString& name) { return Find<T>(Page(n), name); }

    // The binder goes first: a field that loses the focus as the window goes must not reach a binder whose other
    // widgets are already gone.
    HostWindow window;
    FieldBinder binder;
    QTabWidget* tabs = nullptr;
    std::array<ParticipantPage*, kParticipantCount> pages{};
};

const std::vector<DbfField> kBankFields = {TextField("VKEY", 8),   TextField("NNP", 25),   TextField("ADR", 30),
                                           TextField("NAMEP", 45), TextField("NEWNUM", 9), TextField("REGN", 9),
                                           TextField("KSNP", 20)};

QStringList Bank(const char* bik, const char* name, const char* account)
{
    return {"1",
            QStringLiteral("МОСКВА"),
            QStringLiteral("УЛ. ЛЕНИНА, 1"),
            QString::fromUtf8(name),
            QString::fromLatin1(bik),
            "1481",
            QString::fromLatin1(account)};
}

// Waits for the event loop to bring `done` about.
bool WaitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 3000);
}

// Runs `act` on the modal window of type T once it is shown; closes it if `act` left it open. The answer turns
// true once `act` has run.
template <typename T> std::shared_ptr<bool> OnModal(std::function<void(T&)> act)
{
    auto ran = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act, ran] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window && ++*tries < 300)
            return;
        timer->stop();
        timer->deleteLater();
        if (!window) {
            ADD_FAILURE() << "no modal window";
            return;
        }
        act(*window);
        *ran = true;
        if (window->isVisible()) {
            ADD_FAILURE() << "the modal window is still open";
            window->reject();
        }
    });
    timer->start(10);
    return ran;
}

class ParticipantPageTest : public MessageFixture
{
protected:
    void SetUp() override
    {
        MessageFixture::SetUp();
        WriteDbf(work.File("bnkseek.dbf"), kBankFields,
                 {Bank("044525225", "ПАО СБЕРБАНК", "30101810400000000225"),
                  Bank("044525593", "АО \"АЛЬФА-БАНК\"", "30101810200000000593"),
                  Bank("046577674", "УРАЛЬСКИЙ БАНК ПАО СБЕРБАНК", "30101810500000000674")});
        UpdateShared([&](SharedValues& s) { s.Sprav = work.File("bnkseek.dbf"); });
        LoadBankDirectory();
        // The program's own look-ups: countries of the store, banks of the loaded directory.
        InstallMessageLookups(DirectoryLookups(*store));
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        BankDirectory::Publish(std::make_shared<const BankDirectory>());
        MessageFixture::TearDown();
    }
    // A box nobody expected fails the test.
    ScriptedDialogs dialogs;
};

TEST_F(ParticipantPageTest, TypedFieldsReachTheObjectAndTheTypeRelabelsThePage)
{
    struct Case
    {
        int type;
        const char* nameCaption;
        const char* seriesCaption;
        const char* ogrnCaption;
        const char* bornCaption;
        const char* locationCaption;
        bool document; // the identity-document fields are the participant's
        int innLimit;
    };
    const Case cases[] = {
        {1, "Наименование организации", "Код ОКПО", "ОГРН", "Дата регистрации", "Место нахождения", false, 10},
        {2, "Фамилия Имя Отчество", "Серия документа", "ОГРН/ОГРНИП", "Дата рождения", "Гражданство/Место пребывания",
         true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto form = NewMessage();
        Host host(*form);
        host.Show(0);
        ParticipantPage& page = host.Page(0);
        auto* name = host.Field<QLineEdit>(0, "NAMEU0");
        auto* series = host.Field<QLineEdit>(0, "SD0");
        auto* inn = host.Field<QLineEdit>(0, "ND0");
        auto* kind = host.Field<QComboBox>(0, "KD0");

        // Type 0: the participant's fields are off.
        EXPECT_FALSE(name->isEnabled());
        Choose(host.Field<QComboBox>(0, "TU0"), c.type);
        EXPECT_EQ(form->Field("TU0").index, c.type);
        EXPECT_TRUE(name->isEnabled());
        EXPECT_EQ(CaptionOf(page, name)->text(), QString::fromUtf8(c.nameCaption));
        EXPECT_EQ(CaptionOf(page, series)->text(), QString::fromUtf8(c.seriesCaption));
        EXPECT_EQ(CaptionOf(page, host.Field<QLineEdit>(0, "RG0"))->text(), QString::fromUtf8(c.ogrnCaption));
        EXPECT_EQ(CaptionOf(page, host.Field<QLineEdit>(0, "GR0"))->text(), QString::fromUtf8(c.bornCaption));
        EXPECT_EQ(CaptionOf(page, host.Field<QLineEdit>(0, "ADRESS0"))->text(), QString::fromUtf8(c.locationCaption));
        EXPECT_EQ(kind->isEnabled(), c.document);
        EXPECT_EQ(host.Field<QLineEdit>(0, "VD01")->isEnabled(), c.document);
        EXPECT_EQ(host.Field<QLineEdit>(0, "BP_0")->isEnabled(), c.document);
        EXPECT_EQ(host.Field<QLineEdit>(0, "RG0")->isEnabled(), !c.document); // a natural person has no OGRN
        EXPECT_EQ(inn->maxLength(), c.innLimit);

        TypeInto(name, "Иванов\tИван");
        TypeInto(series, "4510");
        TypeInto(inn, "7707083893123");
        TypeInto(host.Field<QLineEdit>(0, "GR0"), "15031980");
        EXPECT_EQ(form->Field("NAMEU0").text, "ИвановИван"); // a tab does not stay in a name
        EXPECT_EQ(name->text(), form->Field("NAMEU0").text);
        EXPECT_EQ(form->Field("SD0").text, "4510");
        EXPECT_EQ(form->Field("ND0").text, QString("7707083893123").left(c.innLimit));
        EXPECT_EQ(form->Field("GR0").date, QDate(1980, 3, 15));
        if (c.type == 1) {
            TypeInto(host.Field<QLineEdit>(0, "RG0"), "1027700132195");
            EXPECT_EQ(form->Field("RG0").text, "1027700132195");
        } else {
            // A document kind above 30 calls for the stay document and the migration card.
            auto* stay = host.Field<QLineEdit>(0, "VD0407");
            EXPECT_FALSE(stay->isEnabled());
            Choose(kind, PersonDocIndex("91"));
            EXPECT_TRUE(stay->isEnabled());
            EXPECT_TRUE(host.Field<QLineEdit>(0, "MC0")->isEnabled());
            TypeInto(host.Field<QLineEdit>(0, "VD01"), "123456");
            TypeInto(host.Field<QLineEdit>(0, "VD02"), "ОВД района Хамовники");
            TypeInto(host.Field<QLineEdit>(0, "VD03"), "01022010");
            EXPECT_EQ(form->Field("VD01").text, "123456");
            EXPECT_EQ(form->Field("VD02").text, "ОВД района Хамовники");
            EXPECT_EQ(form->Field("VD03").date, QDate(2010, 2, 1));
        }
        EXPECT_TRUE(form->Modified());
    }
}

TEST_F(ParticipantPageTest, ForeignStructureShowsItsFormBesideTheName)
{
    auto form = NewMessage();
    Host host(*form);
    host.Show(1);
    auto* organisation = host.Field<QComboBox>(1, "RESRV12");
    auto* name = host.Field<QLineEdit>(1, "NAMEU1");
    EXPECT_FALSE(organisation->isVisible());
    const int fullWidth = name->width();
    Choose(host.Field<QComboBox>(1, "TU1"), 4); // "5 - ин. структура без юр. лица" in a list without "4 - иное"
    QApplication::processEvents();
    ASSERT_TRUE(organisation->isVisible());
    EXPECT_EQ(CaptionOf(host.Page(1), organisation)->text(), "Организационная форма");
    EXPECT_LT(name->width(), fullWidth);
    EXPECT_EQ(CaptionOf(host.Page(1), host.Field<QLineEdit>(1, "ND1"))->text(), "Код/ы регистр.");
    EXPECT_FALSE(host.Field<QLineEdit>(1, "AMR1")->isEnabled());
    Choose(organisation, 1);
    EXPECT_EQ(form->Field("RESRV12").index, 1);
}

TEST_F(ParticipantPageTest, SummaryFieldsOpenTheirEditorsAndTheSummaryComesBack)
{
    auto form = NewMessage();
    Host host(*form);
    host.Show(2);
    ParticipantPage& page = host.Page(2);
    Choose(host.Field<QComboBox>(2, "TU2"), 2);
    auto* registration = host.Field<QLineEdit>(2, "AMR2");
    auto* location = host.Field<QLineEdit>(2, "ADRESS2");
    const QColor normal = registration->palette().color(QPalette::Base);

    // Entering the registration address opens its editor under it; the field is green while it is open.
    registration->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return page.findChild<AddressEditorWindow*>() != nullptr; }));
    auto* editor = page.findChild<AddressEditorWindow*>();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), "Адрес");
    EXPECT_NE(registration->palette().color(QPalette::Base), normal);
    EXPECT_GE(editor->geometry().top(), registration->mapToGlobal(QPoint(0, registration->height())).y());
    // The codes from their directories; the cursor goes on to the next part.
    auto chosen = OnModal<TOksmForm>([](TOksmForm& countries) {
        EXPECT_EQ(countries.CurrentValue("CodeNum3").toString(), "643"); // where the code already points
        countries.accept();
    });
    QTest::mouseClick(Find<QToolButton>(*editor, "btnKOD"), Qt::LeftButton);
    ASSERT_TRUE(*chosen);
    EXPECT_EQ(form->Address(2, false).PartText(TAddress::KOD), "64300");
    chosen = OnModal<TOkatoForm>([](TOkatoForm& regions) {
        regions.Grid()->setCurrentCell(regions.Grid()->findItems("45", Qt::MatchExactly).value(0)->row(), 0);
        regions.accept();
    });
    QTest::mouseClick(Find<QToolButton>(*editor, "btnS"), Qt::LeftButton);
    ASSERT_TRUE(*chosen);
    EXPECT_EQ(Find<QLineEdit>(*editor, "AMR_S2")->text(), "45");
    EXPECT_EQ(editor->focusWidget(), Find<QLineEdit>(*editor, "AMR_R2"));
    EXPECT_EQ(registration->text(), form->Address(2, false).ComposeAddress());
    TypeInto(Find<QLineEdit>(*editor, "AMR_G2"), "Москва");
    TypeInto(Find<QLineEdit>(*editor, "AMR_U2"), "Тверская");
    TypeInto(Find<QLineEdit>(*editor, "AMR_D2"), "7");
    EXPECT_EQ(registration->text(), form->Field("AMR2").text);
    EXPECT_TRUE(registration->text().endsWith("Москва, Тверская, д. 7")) << registration->text().toStdString();
    SaveShot(editor, "participant_address_editor");

    // Going on to the location closes the editor; on a new message the registration is copied into the empty
    // location, and the location's own editor opens with it. (A platform that gave the editor the focus gives it
    // back to the window first.)
    host.window.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == host.window.windowHandle(); }));
    const QPointer<AddressEditorWindow> registrationEditor = editor;
    location->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return registrationEditor.isNull(); }));
    EXPECT_EQ(registration->palette().color(QPalette::Base), normal);
    EXPECT_EQ(location->text(), registration->text());
    ASSERT_TRUE(WaitFor([&] { return page.findChild<AddressEditorWindow*>() != nullptr; }));
    editor = page.findChild<AddressEditorWindow*>();
    EXPECT_EQ(Find<QLineEdit>(*editor, "ADRESS_G2")->text(), "Москва");
    QTest::mouseClick(Find<QPushButton>(*editor, "OKBtn"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return page.findChild<AddressEditorWindow*>() == nullptr; }));
    EXPECT_EQ(location->palette().color(QPalette::Base), normal);

    // The stay document and the migration card open from their buttons.
    Choose(host.Field<QComboBox>(2, "KD2"), PersonDocIndex("91"));
    QTest::mouseClick(Find<QToolButton>(page, "btnVD2427"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return page.findChild<StayDocWindow*>() != nullptr; }));
    auto* stay = page.findChild<StayDocWindow*>();
    Choose(Find<QComboBox>(*stay, "VD04"), 1);
    TypeInto(Find<QLineEdit>(*stay, "VD05"), "AB1234");
    EXPECT_EQ(host.Field<QLineEdit>(2, "VD2427")->text(), "Вид на жительство AB1234 00.00.00-00.00.00");
    QTest::keyClick(stay, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return page.findChild<StayDocWindow*>() == nullptr; }));

    QTest::mouseClick(Find<QToolButton>(page, "btnMC2"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return page.findChild<MigrationCardWindow*>() != nullptr; }));
    auto* card = page.findChild<MigrationCardWindow*>();
    TypeInto(Find<QLineEdit>(*card, "MC_01"), "4512 0012345");
    EXPECT_EQ(host.Field<QLineEdit>(2, "MC2")->text(), "4512 0012345 00.00.00-00.00.00");
    // Emptying the summary clears the card, and the open editor shows it.
    TypeInto(host.Field<QLineEdit>(2, "MC2"), "");
    EXPECT_EQ(Find<QLineEdit>(*card, "MC_01")->text(), "");
    // Another page's turn closes the editor.
    host.Show(0);
    ASSERT_TRUE(WaitFor([&] { return page.findChild<MigrationCardWindow*>() == nullptr; }));
}

TEST_F(ParticipantPageTest, AddressKeysCopyPasteAndClearBetweenParticipants)
{
    auto form = NewMessage();
    Host host(*form);
    Choose(host.Field<QComboBox>(0, "TU0"), 2);
    Choose(host.Field<QComboBox>(3, "TU3"), 1);
    form->Address(0, false).SetData(Addr("64300", "45", "", "Москва", "Тверская", "7", "", "12"));
    form->Address(3, false).SetData(Addr("64300", "78", "", "Санкт-Петербург", "Невский", "1"));
    host.binder.Reflect();

    host.Show(0);
    auto* payer = host.Field<QLineEdit>(0, "AMR0");
    payer->setFocus(Qt::ActiveWindowFocusReason); // as the focus comes back from another window: no editor
    QTest::keyClick(payer, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "64300\t45\t\tМосква\tТверская\t7\t\t12");

    host.Show(3);
    auto* recipient = host.Field<QLineEdit>(3, "AMR3");
    recipient->setFocus(Qt::ActiveWindowFocusReason);
    QTest::keyClick(recipient, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Address(3, false).Data(), form->Address(0, false).Data());
    EXPECT_EQ(recipient->text(), form->Address(3, false).ComposeAddress()); // the line, not the clipboard text
    EXPECT_TRUE(recipient->text().endsWith("оф. 12")) << recipient->text().toStdString();

    // A clipboard of three pieces fills the first three parts and leaves the others.
    QGuiApplication::clipboard()->setText("39800\t00\tАлматинская обл.");
    QTest::keyClick(recipient, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Address(3, false).PartText(TAddress::R), "Алматинская обл.");
    EXPECT_EQ(form->Address(3, false).PartText(TAddress::G), "Москва");

    // The field's own menu copies the whole address too.
    QGuiApplication::clipboard()->clear();
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu";
            return;
        }
        menu->setActiveAction(menu->actions().value(0));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), recipient->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(recipient, &menuEvent);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), form->Address(3, false).CopyText());

    // Delete clears the whole address.
    QTest::keyClick(recipient, Qt::Key_Delete);
    EXPECT_TRUE(form->Address(3, false).Data() == AddressData{});
    EXPECT_EQ(recipient->text(), "");
    EXPECT_EQ(form->Address(0, false).PartText(TAddress::G), "Москва");

    // Delete in the document kind leaves no kind, and the stay document goes off with it.
    host.Show(0);
    auto* kind = host.Field<QComboBox>(0, "KD0");
    Choose(kind, PersonDocIndex("91"));
    ASSERT_TRUE(host.Field<QLineEdit>(0, "VD0407")->isEnabled());
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Delete);
    EXPECT_EQ(form->Field("KD0").index, -1);
    EXPECT_EQ(kind->currentIndex(), -1);
    EXPECT_FALSE(host.Field<QLineEdit>(0, "VD0407")->isEnabled());
}

TEST_F(ParticipantPageTest, PayerBankByBikAndFromTheDirectories)
{
    auto form = NewMessage();
    form->SetIndex("m_B_PAYER", 2); // not the bank's client: the bank fields are the officer's
    Host host(*form);
    host.Show(0);
    Choose(host.Field<QComboBox>(0, "TU0"), 1);
    auto* bik = host.Field<QLineEdit>(0, "BIK_B0");
    auto* account = host.Field<QLineEdit>(0, "ACC_B0");
    ASSERT_TRUE(bik->isEnabled());

    // A known BIK fills the bank and the country, and the officer goes on with the account.
    TypeInto(bik, "044525593");
    EXPECT_EQ(host.Field<QLineEdit>(0, "NAME_B0")->text(), "АО \"АЛЬФА-БАНК\"");
    EXPECT_EQ(host.Field<QLineEdit>(0, "ACC_COR_B0")->text(), "30101810200000000593");
    EXPECT_EQ(host.Field<QLineEdit>(0, "KODCN_B0")->text(), "64300");
    EXPECT_TRUE(account->hasFocus());
    EXPECT_EQ(account->inputMask(), "nnnnn.nnn.n.nnnnnnnnnnn;_");
    QTest::keyClicks(account, "40702810900000001234");
    EXPECT_EQ(form->Field("ACC_B0").text, "40702.810.9.00000001234");

    // Esc in the account is the window's.
    QTest::keyClick(account, Qt::Key_Escape);
    EXPECT_EQ(host.window.escapes, 1);

    // An unknown BIK empties the bank; a SWIFT code takes the mask off the account.
    TypeInto(bik, "044525000");
    EXPECT_EQ(host.Field<QLineEdit>(0, "NAME_B0")->text(), "");
    EXPECT_TRUE(bik->hasFocus());
    TypeInto(bik, "SABRRUMM");
    EXPECT_EQ(account->inputMask(), "");

    // The respondent's bank from the bank directory window.
    auto chosen = OnModal<TBanksFrm>([](TBanksFrm& banks) {
        banks.Grid()->setCurrentIndex(banks.Grid()->model()->index(2, 0));
        QTest::keyClick(banks.Grid(), Qt::Key_Return);
    });
    QTest::mouseClick(Find<QToolButton>(host.Page(0), "btnNAME_R0"), Qt::LeftButton);
    ASSERT_TRUE(*chosen);
    EXPECT_EQ(form->Field("BIK_R0").text, "046577674");
    EXPECT_EQ(host.Field<QLineEdit>(0, "NAME_R0")->text(), "УРАЛЬСКИЙ БАНК ПАО СБЕРБАНК");

    // Its country from the country list, as a five-character code.
    chosen = OnModal<TOksmForm>([](TOksmForm& countries) {
        countries.SelectRow(countries.Model()->FindRow("CodeNum3", "398"));
        QTest::keyClick(countries.Grid(), Qt::Key_Return);
        if (countries.isVisible())
            countries.accept();
    });
    QTest::mouseClick(Find<QToolButton>(host.Page(0), "btnKODCN_R0"), Qt::LeftButton);
    ASSERT_TRUE(*chosen);
    EXPECT_EQ(host.Field<QLineEdit>(0, "KODCN_R0")->text(), "39800");

    // The serving bank from the window brings its correspondent account too.
    chosen = OnModal<TBanksFrm>([](TBanksFrm& banks) {
        banks.Grid()->setCurrentIndex(banks.Grid()->model()->index(0, 0));
        QTest::keyClick(banks.Grid(), Qt::Key_Return);
    });
    QTest::mouseClick(Find<QToolButton>(host.Page(0), "btnNAME_B0"), Qt::LeftButton);
    ASSERT_TRUE(*chosen);
    EXPECT_EQ(form->Field("BIK_B0").text, "044525225");
    EXPECT_EQ(form->Field("NAME_B0").text, "ПАО СБЕРБАНК");
    EXPECT_EQ(form->Field("ACC_COR_B0").text, "30101810400000000225");

    // Without the directory's path the window does not open.
    UpdateShared([](SharedValues& s) { s.Sprav.clear(); });
    dialogs.ExpectMessage("Не указан путь в настройках к файлу bnkseek.dbf справочника банков.");
    QTest::mouseClick(Find<QToolButton>(host.Page(0), "btnNAME_IS_B0"), Qt::LeftButton); // disabled: no card
    EXPECT_FALSE(dialogs.Done());
    Choose(host.Field<QComboBox>(0, "CARD_B0"), 1);
    QTest::mouseClick(Find<QToolButton>(host.Page(0), "btnNAME_IS_B0"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.Done());
    EXPECT_EQ(form->Field("NAME_IS_B0").text, "");
}

TEST_F(ParticipantPageTest, ABankNameTypedStaysWhenNoBankDirectoryCanBeAsked)
{
    struct Case
    {
        const char* what;
        std::function<void()> directory;
        bool emptied; // the name, once a BIK the directory does not hold is typed
    };
    const Case cases[] = {
        {"the directory loaded", [] {}, true},
        {"no directory set",
         [] {
             UpdateShared([](SharedValues& s) { s.Sprav.clear(); });
             BankDirectory::Publish(std::make_shared<const BankDirectory>());
         },
         false},
        {"its file not loaded", [] { BankDirectory::Publish(std::make_shared<const BankDirectory>()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.directory();
        auto form = NewMessage();
        form->SetIndex("m_B_PAYER", 2);
        Host host(*form);
        host.Show(0);
        Choose(host.Field<QComboBox>(0, "TU0"), 1);
        Choose(host.Field<QComboBox>(0, "CARD_B0"), 1);
        // The serving bank, the respondent and the card's issuer.
        for (const auto& [bikField, nameField] :
             {std::pair{"BIK_B0", "NAME_B0"}, std::pair{"BIK_R0", "NAME_R0"}, std::pair{"BIK_IS_B0", "NAME_IS_B0"}}) {
            SCOPED_TRACE(bikField);
            auto* name = host.Field<QLineEdit>(0, nameField);
            ASSERT_TRUE(name->isEnabled());
            TypeInto(name, "КБ Восточный");
            TypeInto(host.Field<QLineEdit>(0, bikField), "040000001");
            EXPECT_EQ(name->text(), c.emptied ? "" : "КБ Восточный");
            EXPECT_EQ(form->Field(nameField).text, name->text());
        }
        // A bank the loaded directory holds still fills the name.
        if (c.emptied) {
            TypeInto(host.Field<QLineEdit>(0, "BIK_R0"), "044525225");
            EXPECT_EQ(host.Field<QLineEdit>(0, "NAME_R0")->text(), "ПАО СБЕРБАНК");
        }
    }
}

TEST_F(ParticipantPageTest, PickButtonAsksForTheParticipantOfItsPage)
{
    auto form = NewMessage();
    Host host(*form);
    for (int n = 0; n < kParticipantCount; ++n) {
        SCOPED_TRACE(n);
        host.Show(n);
        QSignalSpy picks(&host.Page(n), &ParticipantPage::PickRequested);
        auto* pick = Find<QToolButton>(host.Page(n), N("btnPick", n));
        EXPECT_EQ(pick->toolTip(), "выбрать из списка");
        QTest::mouseClick(pick, Qt::LeftButton); // a participant without type: the name is off, and so its button
        EXPECT_EQ(picks.count(), 0);
        Choose(host.Field<QComboBox>(n, N("TU", n)), 2);
        QTest::mouseClick(pick, Qt::LeftButton);
        ASSERT_EQ(picks.count(), 1);
        EXPECT_EQ(picks.at(0).at(0).toInt(), n);
    }
}

// What an officer sees on every page: nothing to scroll, no caption cut, no field over another, and Tab going
// through the fields as they are read, row by row from left to right.
void CheckPage(ParticipantPage& page, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_LE(page.minimumSizeHint().width(), page.width());
    EXPECT_LE(page.minimumSizeHint().height(), page.height());
    std::vector<QWidget*> shown;
    for (QWidget* child : page.findChildren<QWidget*>()) {
        if (!child->isVisible() || child->objectName().isEmpty() || qobject_cast<QToolButton*>(child)
            || qobject_cast<QGroupBox*>(child) || child->window() != page.window())
            continue;
        shown.push_back(child);
        EXPECT_GE(child->x(), 0) << child->objectName().toStdString();
        const QRect inPage(child->mapTo(&page, QPoint(0, 0)), child->size());
        EXPECT_TRUE(page.rect().contains(inPage)) << child->objectName().toStdString();
        QLabel* caption = CaptionOf(page, child);
        if (caption && caption->isVisible()) {
            EXPECT_GE(caption->width(), caption->sizeHint().width()) << caption->text().toStdString() << " is cut";
        }
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const QRect a(shown[i]->mapTo(&page, QPoint(0, 0)), shown[i]->size());
            const QRect b(shown[j]->mapTo(&page, QPoint(0, 0)), shown[j]->size());
            EXPECT_FALSE(a.intersects(b))
                << shown[i]->objectName().toStdString() << " over " << shown[j]->objectName().toStdString();
        }
    }
    // The tab order among the fields that take the focus.
    std::vector<QWidget*> order;
    for (QWidget* w = page.nextInFocusChain(); w != &page && order.size() < 200; w = w->nextInFocusChain()) {
        if (std::find(shown.begin(), shown.end(), w) != shown.end() && (w->focusPolicy() & Qt::TabFocus))
            order.push_back(w);
    }
    for (size_t i = 1; i < order.size(); ++i) {
        const QPoint a = order[i - 1]->mapTo(&page, QPoint(0, 0));
        const QPoint b = order[i]->mapTo(&page, QPoint(0, 0));
        EXPECT_TRUE(b.y() > a.y() + 4 || (std::abs(b.y() - a.y()) <= 4 && b.x() > a.x()))
            << order[i - 1]->objectName().toStdString() << " then " << order[i]->objectName().toStdString();
    }
}

TEST_F(ParticipantPageTest, EveryPageFitsWithoutCutsOrOverlapsInReadingOrder)
{
    for (int type : {1, 2}) {
        auto form = NewMessage();
        form->SetIndex("m_B_PAYER", 2);
        for (int n = 0; n < kParticipantCount; ++n)
            form->SetIndex(N("TU", n), type);
        Host host(*form);
        for (int n = 0; n < kParticipantCount; ++n) {
            host.Show(n);
            const std::string what = "type " + std::to_string(type) + " page " + std::to_string(n);
            CheckPage(host.Page(n), what);
            SaveShot(&host.window, QStringLiteral("participant_type%1_U%2").arg(type).arg(n));
        }
    }
    // A foreign structure shows its organisational form.
    {
        auto form = NewMessage();
        form->SetIndex("TU4", 4);
        Host host(*form);
        host.Show(4);
        CheckPage(host.Page(4), "foreign structure");
        SaveShot(&host.window, QStringLiteral("participant_foreign_U4"));
    }
    // The client of a refusal: its bank groups, account and several document fields are hidden.
    auto refusal = TForm2::CreateMessageObject(*messages, true, true);
    refusal->InitNewMessage();
    refusal->ApplyDisplayRules();
    refusal->SetIndex("TU0", 2);
    Host host(*refusal);
    host.Show(0);
    EXPECT_FALSE(host.Field<QGroupBox>(0, "gbBankB0")->isVisible());
    EXPECT_FALSE(host.Field<QLineEdit>(0, "ACC_B0")->isVisible());
    EXPECT_EQ(CaptionOf(host.Page(0), host.Field<QLineEdit>(0, "VD02"))->text(), "Кем и когда выдан документ");
    EXPECT_EQ(CaptionOf(host.Page(0), host.Field<QLineEdit>(0, "RG0"))->text(), "Номер док-та");
    CheckPage(host.Page(0), "refusal");
    SaveShot(&host.window, QStringLiteral("participant_refusal_U0"));
}

} // namespace
