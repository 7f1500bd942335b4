/*
 * Checks the address and document objects of the message form. TAddress is tested for composing a
 * one-line address, returning codes from its checks, completing country codes, and copying and
 * pasting parts as tab-separated text. TVDDlg, TVDDlgOtkaz and TMCardDlg are tested for their
 * summary lines and date checks. The fixture installs MessageLookups built from small lambdas, so
 * names and territory codes come from a known table rather than the directories. Form-level cases
 * build a message with NewMessage and drive it through field names.
 */
#include "MessageFixture.h"
#include "message/TAddress.h"
#include "message/TMCardDlg.h"
#include "message/TVDDlg.h"
#include "message/TVDDlgOtkaz.h"

namespace {

class AddressDocumentTest : public MessageFixture
{
protected:
    // The base SetUp runs first so the store, code lists and shared settings exist; the base
    // TearDown resets the lookups to empty after each test.
    void SetUp() override
    {
        MessageFixture::SetUp();
        MessageLookups lookups;
        // The lookup is keyed by three characters, while addresses carry five-character codes:
        // 64300 composes as Россия, so TAddress passes only the leading three, and 99900 gets an
        // empty name and shows as its raw code.
        lookups.countryName = [](const QString& code) {
            return code == "643" ? QStringLiteral("Россия") : code == "398" ? QStringLiteral("Казахстан") : QString();
        };
        lookups.regionName = [](const QString& code) { return code == "45" ? QStringLiteral("Москва") : QString(); };
        // Both 45 and 00 pass as territory codes; the check cases treat 00 differently by check
        // type.
        lookups.isTerritoryCode = [](const QString& code) { return code == "45" || code == "00"; };
        InstallMessageLookups(lookups);
    }
};

TEST_F(AddressDocumentTest, ComposedLine)
{
    struct Case
    {
        AddressData address;
        QString line;
    };
    // Empty parts and parts equal to "0" drop out. In the Arbat case the 0 parts R, G, D and O
    // vanish, leaving the region name and "к. 2". In the Тверская case the region and the G part
    // both give Москва, D gives "д. 1" and O gives "кв. 5".
    const Case cases[] = {
        {Addr(""), ""},
        {Addr("64300"), "Россия"},
        {Addr("99900"), "99900"},
        {Addr("64300", "45", "", "Москва", "Тверская", "1", "", "5"), "Россия, Москва, Москва, Тверская, д. 1, кв. 5"},
        {Addr("64300", "45", "0", "0", "Арбат", "0", "2", "0"), "Россия, Москва, Арбат, к. 2"},
    };
    for (const Case& c : cases) {
        TAddress address(0, false);
        address.SetData(c.address);
        EXPECT_EQ(address.ComposeAddress(), c.line) << c.line.toStdString();
    }
    TAddress office(0, true);
    // The caption replaces the "кв." prefix, so the O part composes as "оф. 12"; the empty R, U, D
    // and K parts leave no trace.
    office.SetApartmentCaption("оф.");
    office.SetData({"39800", "00", "", "Алматы", "", "", "", "12"});
    EXPECT_EQ(office.ComposeAddress(), "Казахстан, Алматы, оф. 12");
    EXPECT_EQ(office.FieldName(TAddress::KOD), "KODCN0");
    EXPECT_EQ(office.FieldName(TAddress::O), "ADRESS_O0");
}

TEST_F(AddressDocumentTest, AddressCheckCodes)
{
    struct Case
    {
        AddressData address;
        int type;
        int code;
    };
    // Each case gives an address, a check type and the code CheckAddress returns, 0 meaning it
    // passes. Under type 2, an S of "4" or "77" returns 1, a one-letter R, G or U returns 2, 3 or
    // 4, and S "00" returns 5. The same 00 address passes under type 4, a 39800 address with S 45
    // returns 6 under type 1, and "0" parts pass.
    const Case cases[] = {
        {Addr("64300", "45", "", "Москва"), 0, 0},
        {Addr("", "45", "", "Москва"), 2, 0},
        {Addr("64300", "4", "", "Москва"), 2, 1},
        {Addr("64300", "77", "", "Москва"), 2, 1},
        {Addr("64300", "00", "", "Москва"), 4, 0},
        {Addr("64300", "00", "", "Москва"), 2, 5},
        {Addr("39800", "45", "", "Алматы"), 1, 6},
        {Addr("64300", "45", "Р", "Москва"), 2, 2},
        {Addr("64300", "45", "", "М"), 2, 3},
        {Addr("64300", "45", "", "Москва", "У"), 2, 4},
        {Addr("64300", "45", "0", "Москва", "0"), 2, 0},
    };
    for (const Case& c : cases) {
        TAddress address(0, false);
        address.SetData(c.address);
        // Several cases share an address, so the S part and the type are printed to tell them
        // apart.
        EXPECT_EQ(address.CheckAddress(c.type), c.code) << c.address.S.toStdString() << " " << c.type;
    }
}

TEST_F(AddressDocumentTest, CountryCodeCompletionClipboardAndEmptiness)
{
    TAddress address(2, false);
    // CompleteKod pads a three- or four-character code with zeros to five: 643 and 6430 both
    // become 64300, while a full 64301 stays and a two-character 64 is left as typed.
    for (const auto& [typed, completed] : std::vector<std::pair<QString, QString>>{
             {"643", "64300"}, {"6430", "64300"}, {"64301", "64301"}, {"64", "64"}}) {
        address.SetPart(TAddress::KOD, typed);
        address.CompleteKod();
        EXPECT_EQ(address.PartText(TAddress::KOD), completed);
    }
    address.SetData({"64300", "45", "р-н", "Москва", "Тверская", "1", "2", "3"});
    // CopyText joins all eight parts with tabs in data order, empty ones included.
    EXPECT_EQ(address.CopyText(), "64300\t45\tр-н\tМосква\tТверская\t1\t2\t3");
    // Pasting three tab-separated values replaces only the first three parts and leaves the other
    // five as they were.
    address.PasteText("39800\t00\tАлматинская");
    EXPECT_EQ(address.Data(), (AddressData{"39800", "00", "Алматинская", "Москва", "Тверская", "1", "2", "3"}));
    // After clearing, a country code alone or an O of "0" still counts as empty; only a real part
    // such as D "7" makes the address non-empty.
    address.ClearAddress();
    address.SetPart(TAddress::KOD, "64300");
    EXPECT_TRUE(address.AddressIsEmpty());
    address.SetPart(TAddress::O, "0");
    EXPECT_TRUE(address.AddressIsEmpty());
    address.SetPart(TAddress::D, "7");
    EXPECT_FALSE(address.AddressIsEmpty());
}

// On a new message, leaving the summary field AMR0 copies Address(0, false) into Address(0, true)
// only while the latter is empty. Once the latter has a street, it is kept. Blanking the summary
// text empties Address(0, false). After the message is saved and reopened, leaving the field
// copies nothing.
TEST_F(AddressDocumentTest, RegistrationIsCopiedToAnEmptyLocationOnANewMessage)
{
    auto form = NewMessage();
    form->SetIndex("TU0", 2);
    form->Address(0, false).SetData({"64300", "45", "", "Москва", "Тверская", "1", "", "5"});
    // The summary field shows the same composed line that ComposeAddress gives for these parts.
    EXPECT_EQ(form->Field("AMR0").text, "Россия, Москва, Москва, Тверская, д. 1, кв. 5");
    form->LeaveField("AMR0");
    EXPECT_EQ(form->Address(0, true).Data(), form->Address(0, false).Data());
    form->Address(0, true).SetPart(TAddress::U, "Арбат");
    form->LeaveField("AMR0");
    EXPECT_EQ(form->Address(0, true).PartText(TAddress::U), "Арбат") << "a filled location stays";
    form->SetText("AMR0", "  ");
    EXPECT_EQ(form->Address(0, false).Data(), AddressData{});
    form->SaveMessage();
    auto loaded = Open(messages->Bookmark());
    // Reduced to a country code, which counts as empty, the target would qualify for copying; that
    // the G part stays empty shows the reopened message does not copy.
    loaded->Address(0, true).SetPart(TAddress::U, "");
    loaded->Address(0, true).SetData(Addr("64300"));
    loaded->Address(0, false).SetPart(TAddress::G, "Тверь");
    loaded->LeaveField("AMR0");
    EXPECT_EQ(loaded->Address(0, true).PartText(TAddress::G), "") << "only a new message copies";
}

TEST_F(AddressDocumentTest, StayDocumentSummaries)
{
    // A number alone gives an empty summary. Once a kind is set, the line is the kind's name, the
    // number and both dates as dd.MM.yy, with 00.00.00 for unset ones.
    TVDDlg doc;
    doc.SetNumber("AB 123");
    EXPECT_EQ(doc.StayDocSummary(), "") << "a number without kind and dates";
    doc.SetKind(StayDocIndex("33"));
    EXPECT_EQ(doc.StayDocSummary(), "Вид на жительство AB 123 00.00.00-00.00.00");
    doc.SetStart(QDate(2025, 3, 1));
    doc.SetEnd(QDate(2030, 3, 1));
    EXPECT_EQ(doc.StayDocSummary(), "Вид на жительство AB 123 01.03.25-01.03.30");
    doc.SetNumber("ab 12 Жк");
    // Leaving the number field upper-cases it and removes spaces: "ab 12 Жк" is stored as
    // "AB12ЖК".
    doc.LeaveNumber();
    EXPECT_EQ(doc.Data().VD05, "AB12ЖК");
    doc.ClearStayDoc();
    EXPECT_EQ(doc.Data(), StayDocData{});

    // The refusal summary opens with a number tied to the kind: kind 34, third in the fixture's
    // list, gives 2. With no kind (-1) it opens with 4, and the refusal text is appended trimmed.
    TVDDlgOtkaz refusal;
    refusal.SetKind(StayDocIndex("34"));
    EXPECT_EQ(refusal.RefusalDocSummary(), "2 0 00.00.00 00.00.00");
    refusal.SetKind(-1);
    refusal.SetRefusalText(" ОГРН 102 ");
    EXPECT_EQ(refusal.Summary(), "4 0 00.00.00 00.00.00 ОГРН 102");

    // An empty card gives an empty line and the number is trimmed. Marking it a refusal adds a
    // leading "1" and separates the two dates with a space instead of a dash.
    TMCardDlg card;
    EXPECT_EQ(card.MigrationCardSummary(), "");
    card.SetNumber(" 4512 ");
    card.SetEnd(QDate(2026, 12, 31));
    EXPECT_EQ(card.MigrationCardSummary(), "4512 00.00.00-31.12.26");
    card.SetRefusal(true);
    EXPECT_EQ(card.MigrationCardSummary(), "1 4512 00.00.00 31.12.26");
}

TEST_F(AddressDocumentTest, StayDateChecks)
{
    // Each start and end pair is checked against a message dated 1 June 2026, and TVDDlg and
    // TMCardDlg must agree. A start after the message or an end before the start fails, and so
    // does an empty start. A ZeroDate passes on either side, and an empty end passes.
    const QDate message(2026, 6, 1);
    struct Case
    {
        QDate start;
        QDate end;
        bool ok;
    };
    const Case cases[] = {
        {QDate(2026, 6, 2), QDate(2027, 1, 1), false}, // starts after the message
        {QDate(2026, 5, 1), EmptyDate(), true},        {QDate(2026, 6, 2), EmptyDate(), false},
        {QDate(2026, 5, 1), QDate(2026, 4, 1), false}, // ends before it starts
        {ZeroDate(), QDate(2026, 4, 1), true},         {EmptyDate(), QDate(2026, 4, 1), false},
        {QDate(2026, 5, 1), ZeroDate(), true},
    };
    for (const Case& c : cases) {
        TVDDlg doc;
        doc.SetStart(c.start);
        doc.SetEnd(c.end);
        EXPECT_EQ(doc.CheckStayDocDates(message), c.ok) << c.start.toString().toStdString();
        TMCardDlg card;
        card.SetStart(c.start);
        card.SetEnd(c.end);
        EXPECT_EQ(card.CheckMigrationCardDates(message), c.ok);
    }
}

// Blanking a summary field clears its editor's data. KD1 decides whether VD1417 is enabled: a
// Russian passport kind or a deleted kind disables it. Deleting ADRESS1 clears both its text and
// the address behind it.
TEST_F(AddressDocumentTest, ClearingASummaryFieldClearsItsEditor)
{
    auto form = NewMessage();
    form->SetIndex("TU1", 2);
    form->SetIndex("KD1", PersonDocIndex("10"));
    form->SetIndex("KD1", PersonDocIndex("91"));
    form->StayDoc(1).SetNumber("123");
    // As in the unit summary test, a number without a kind or dates leaves the VD1417 summary
    // empty.
    EXPECT_EQ(form->Field("VD1417").text, "");
    form->SetText("VD1417", "");
    EXPECT_EQ(form->StayDoc(1).Data().VD05, "") << "the number goes with the empty summary";
    form->MigrationCard(1).SetNumber("9");
    form->SetText("MC1", " ");
    EXPECT_EQ(form->MigrationCard(1).Data().number, "");
    form->SetIndex("KD1", PersonDocIndex("21"));
    EXPECT_FALSE(form->Field("VD1417").enabled) << "a Russian passport needs no stay documents";
    form->SetIndex("KD1", PersonDocIndex("91"));
    form->DeleteKey("KD1");
    EXPECT_EQ(form->Field("KD1").index, -1);
    EXPECT_FALSE(form->Field("VD1417").enabled) << "no kind, no stay documents";
    form->Address(1, true).SetPart(TAddress::G, "Тверь");
    form->DeleteKey("ADRESS1");
    EXPECT_EQ(form->Field("ADRESS1").text, "");
    EXPECT_EQ(form->Address(1, true).Data(), AddressData{});
}

} // namespace
