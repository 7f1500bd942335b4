// The message form: the variables the template asks for, the bands by participant type, the printed page.

#include "reports/MessageForm.h"
#include "ReportFixture.h"
#include "reports/PrintedReports.h"

namespace {
class MessageFormTest : public ReportFixture
{
protected:
    // The fixture's setup runs before the settings are loaded.
    void SetUp() override
    {
        ReportFixture::SetUp();
        // The shared values the form reads are those of the settings in force.
        Settings settings;
        LoadSettings(settings);
    }
};

TEST_F(MessageFormTest, JuridicalPayerAndSoleTraderRecipientShowTheirBandsOnly)
{
    auto form = NewMessage();
    form->SetText("m_VO", "6001");
    // Index 1 of TU0 is a legal entity; index 3 of TU3 is a sole trader.
    form->SetIndex("TU0", 1);
    form->SetText("NAMEU0", "ООО \"Ромашка\"");
    form->SetText("ND0", "7701234567");
    form->SetIndex("TU3", 3);
    form->SetText("NAMEU3", "ИП Кактусов К.К.");
    const MessageForm report(*form);
    const ReportValues values = report.Values();
    // Only the participants given a type get a band between the title and the summary.
    EXPECT_EQ(values.SectionNames(), (QStringList{"TITLE", "U0UR", "U3FIS", "SUMMARY"}));
    EXPECT_EQ(report.frMessageGetValue("TU0"), "ЮР.ЛИЦО");
    // Names are looked up regardless of case, so "tu3" reads as TU3.
    EXPECT_EQ(report.frMessageGetValue("tu3"), "ИП");
    // A participant with no type reads as an empty string, not as a missing name.
    EXPECT_EQ(report.frMessageGetValue("TU1"), "");

    REQUIRE_PDFTOTEXT();
    QString error;
    const auto page = MessageFormPage(*form, error);
    ASSERT_TRUE(page) << error.toStdString();
    const QString text = PrintedText(ReportPages({*page}));
    EXPECT_TRUE(text.contains(QStringLiteral("Плательщик — юридическое лицо"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Получатель — ИП"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("7701234567")));
    EXPECT_TRUE(text.contains(QStringLiteral("ИП Кактусов К.К.")));
    // Bands of participants without a type, and the other side's legal-entity band, are not
    // printed.
    for (const char* absent :
         {"Представитель плательщика", "Представитель получателя", "Доверитель", "Получатель — юридическое"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 1 из 1")));
}

TEST_F(MessageFormTest, TypeReadsAsTheChosenEntryWhicheverListItCameFrom)
{
    auto form = NewMessage();
    // The type list depends on the payer's client field, so index 4 means a different entry in
    // each list.
    form->SetIndex("m_B_PAYER", 2); // not our client: the list has "4 - иное"
    form->SetIndex("TU0", 4);
    form->SetIndex("m_B_RECIP", 0); // our client: the list has not
    form->SetIndex("TU3", 4);
    ASSERT_EQ(form->Field("TU0").items[4], "4 - иное");
    ASSERT_EQ(form->Field("TU3").items[4], "5 - ин. структура без юр. лица");
    const MessageForm report(*form);
    EXPECT_EQ(report.frMessageGetValue("TU0"), "ИНОЕ");
    // Index 4 of the recipient's list reads as empty, unlike the payer's "иное".
    EXPECT_EQ(report.frMessageGetValue("TU3"), "");
}

TEST_F(MessageFormTest, PassportIsTheDocumentKindWithoutItsCodeThenItsParticulars)
{
    // The document kinds are replaced by two entries, so KD index 1 is "21 - паспорт гражданина
    // РФ".
    PersonDocs() =
        CodeList{{QStringLiteral("10 - Паспорт иностранного гражданина"), QStringLiteral("21 - паспорт гражданина РФ")},
                 {QStringLiteral("10"), QStringLiteral("21")},
                 true};
    auto form = NewMessage();
    form->SetIndex("TU0", 2);
    form->SetText("NAMEU0", "Петров Петр Петрович");
    form->SetIndex("KD0", 1);
    form->SetText("SD0", "4510");
    form->SetText("VD01", "123456");
    form->SetText("VD02", "ОВД Тверского р-на");
    form->SetDate("VD03", QDate(2010, 2, 1));
    // Participant 4 has a document kind but no type: no passport line.
    form->SetIndex("KD4", 1);
    const MessageForm report(*form);
    // The code and " - " are dropped from the kind. Series, number, issuer and the issue date
    // (formatted dd.MM.yyyy) follow.
    EXPECT_EQ(report.frMessageGetValue("PASSPORT0"),
              "паспорт гражданина РФ, сер. 4510, № 123456, выдан ОВД Тверского р-на 01.02.2010");
    // A document kind without a type gives no passport line.
    EXPECT_EQ(report.frMessageGetValue("passport4"), "");
    EXPECT_EQ(report.frMessageGetValue("PASSPORT3"), "") << "a type but no document kind";
    // Only participant 0 has a type, so a single band is shown.
    EXPECT_EQ(report.Values().SectionNames(), (QStringList{"TITLE", "U0FIS", "SUMMARY"}));
}

TEST_F(MessageFormTest, BankTextsByTheSideOfEachClient)
{
    auto form = NewMessage();
    // The payer is not the bank's client: its banks as the message gives them.
    form->SetIndex("m_B_PAYER", 2);
    form->SetIndex("TU0", 1);
    form->SetText("NAME_B0", "Банк Плательщика");
    form->SetText("BIK_B0", "044525111");
    form->SetText("KODCN_B0", "64300");
    // A bank region of "0" reads as empty.
    form->SetText("NAME_R0", "0");
    form->SetText("NAME_IS_B0", "Эмитент");
    form->SetText("BIK_IS_B0", "044525222");
    // The recipient is: the reporting bank from the settings.
    form->SetIndex("m_B_RECIP", 0);
    form->SetIndex("TU3", 1);
    form->SetText("ACC_B3", "40702.810.0.00000000002");
    const MessageForm report(*form);
    // The payer's banks come from the message. The recipient's bank, being the client's, comes
    // from the settings.
    const std::pair<const char*, const char*> cases[] = {
        {"NAME_B0", "Российская Федерация, БИК 044525111, Банк Плательщика"},
        {"NAME_R0", ""},
        {"NAME_IS_B0", "БИК 044525222, Эмитент"},
        {"NAME_B3", "Российская Федерация, БИК 044525999, АО \"Банк Тест\""},
        {"NAME_R3", ""},
        {"NAME_IS_B3", ""},
        {"NAMEBANK", "АО \"Банк Тест\""},
        {"BIC", "044525999"},
    };
    for (const auto& [name, value] : cases)
        EXPECT_EQ(report.frMessageGetValue(QString::fromLatin1(name)), QString::fromUtf8(value)) << name;
    // Dots are removed from the account when it is printed.
    EXPECT_FALSE(report.frMessageGetValue("ACC_B3")->contains(u'.'));
}

TEST_F(MessageFormTest, DealSignAndDetectionDateAndUnknownNames)
{
    auto form = NewMessage();
    form->SetText("m_VO", "1001");
    form->SetDate("m_DATE_S", QDate(2026, 3, 1));
    {
        const MessageForm report(*form);
        // An unticked deal sign prints "X"; once ticked, it has no value at all.
        EXPECT_EQ(report.frMessageGetValue("PRIZ_SD"), "X") << "not ticked";
        EXPECT_EQ(report.frMessageGetValue("DATE_S"), "") << "the field is not in use for 1001";
        // A name the form does not know gives no value, unlike an empty one.
        EXPECT_EQ(report.frMessageGetValue("NO_SUCH_NAME"), std::nullopt);
    }
    form->SetChecked("PRIZ_SD", true);
    form->SetText("m_VO", "6001");
    form->SetDate("m_DATE_S", QDate(2026, 3, 1));
    const MessageForm report(*form);
    EXPECT_EQ(report.frMessageGetValue("PRIZ_SD"), std::nullopt) << "ticked: no value";
    // The detection date is shown for 6001 and is empty for 1001.
    EXPECT_EQ(report.frMessageGetValue("date_s"), "01.03.2026");
}

TEST_F(MessageFormTest, CurrencyIsTheMetalCodeOfAPreciousMetalOperation)
{
    struct Case
    {
        const char* code;   // typed into the first code field
        const char* beside; // the currency beside a metal code
        const char* expected;
    };
    // The Cyrillic "а" typed into the code is read as a Latin "A" and upper-cased. A plain
    // currency code passes through unchanged.
    for (const Case& c : {Case{"840", "", "840"}, Case{"а98", "643", "A98"}, Case{"B99", "840", "B99"}}) {
        SCOPED_TRACE(c.code);
        auto form = NewMessage();
        form->SetText("m_CodeVal", QString::fromUtf8(c.code));
        form->SetText("m_MetalCode", QString::fromLatin1(c.beside));
        EXPECT_EQ(MessageForm(*form).frMessageGetValue("CURREN"), QString::fromLatin1(c.expected));
    }

    // A stored metal operation keeps the metal in METAL and its currency in CURREN.
    const qint64 id = Stored("6001", QDate(2026, 3, 2));
    {
        TableCursor record(*store, kMessageTable);
        ASSERT_TRUE(record.GotoBookmark(id));
        record.Edit();
        record.Field("METAL").SetAsString("A98");
        record.Field("CURREN").SetAsString("643");
        record.Post();
    }
    auto loaded = Open(id);
    // A loaded metal operation reads its currency from METAL, not from CURREN.
    EXPECT_EQ(MessageForm(*loaded).frMessageGetValue("CURREN"), "A98");
}

TEST_F(MessageFormTest, FormsOfSeveralMessagesAreNumberedEachOnItsOwn)
{
    const qint64 a = Stored("6001", QDate(2026, 3, 2), "Первый плательщик");
    const qint64 b = Stored("5003", QDate(2026, 3, 3), "Второй плательщик");
    REQUIRE_PDFTOTEXT();
    QString error;
    // The forms follow the order of the given ids, so b is printed before a.
    const auto pages = MessageForms(*messages, {b, a}, error);
    ASSERT_TRUE(pages) << error.toStdString();
    ASSERT_EQ(pages->Documents().size(), 2);
    const QString text = PrintedText(*pages);
    // Pages are separated by form feeds in the extracted text.
    const QStringList sheets = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages->PageCount(), 2);
    EXPECT_TRUE(sheets[0].contains(QStringLiteral("Второй плательщик")));
    EXPECT_TRUE(sheets[1].contains(QStringLiteral("Первый плательщик")));
    // Each form counts its own pages, so both read "Страница 1 из 1".
    for (const QString& sheet : sheets.mid(0, 2))
        EXPECT_TRUE(sheet.contains(QStringLiteral("Страница 1 из 1")));
}
} // namespace
