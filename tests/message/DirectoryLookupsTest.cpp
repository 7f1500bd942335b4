/*
 * Installs DirectoryLookups over the fixture's store, with the okato file and a one-entry
 * BankDirectory published. It then checks that address names, address checks and the payer bank's
 * name resolve through them. TearDown publishes an empty BankDirectory before the fixture's own
 * TearDown, so later tests do not see this bank.
 */
#include "message/DirectoryLookups.h"
#include "MessageFixture.h"
#include "directories/BankDirectory.h"

namespace {

class DirectoryLookupsTest : public MessageFixture
{
protected:
    void TearDown() override
    {
        BankDirectory::Publish(std::make_shared<const BankDirectory>());
        MessageFixture::TearDown();
    }
};

TEST_F(DirectoryLookupsTest, AddressesAndBanksUseTheProgramsDirectories)
{
    work.CopyData("okato.txt");
    BankDirectory::Publish(std::make_shared<const BankDirectory>(
        std::vector<BankEntry>{{"044525225", "30101810400000000225", "ПАО СБЕРБАНК"}}));
    InstallMessageLookups(DirectoryLookups(*store));

    TAddress address(0, false);
    address.SetData(Addr("64300", "45", "", "Зеленоград"));
    // The home country and region 45 are named from the directory; as with the test lambdas, an S
    // of "4" returns code 1, and the unknown 99900 shows as its code.
    EXPECT_TRUE(address.ComposeAddress().startsWith(address.CountryNameText() + ", "));
    EXPECT_NE(address.CountryNameText(), "64300") << "the country table knows the home country";
    EXPECT_FALSE(address.RegionNameText().isEmpty());
    EXPECT_EQ(address.CheckAddress(2), 0);
    address.SetPart(TAddress::S, "4");
    EXPECT_EQ(address.CheckAddress(2), 1);
    address.SetPart(TAddress::KOD, "99900");
    EXPECT_EQ(address.CountryNameText(), "99900");

    auto form = NewMessage();
    form->SetIndex("m_B_PAYER", 2);
    form->SetIndex("TU0", 1);
    // A known BIK fills NAME_B0 from the published directory, and an unknown one clears it again.
    form->SetText("BIK_B0", "044525225");
    EXPECT_EQ(form->Field("NAME_B0").text, "ПАО СБЕРБАНК");
    form->SetText("BIK_B0", "044525226");
    EXPECT_EQ(form->Field("NAME_B0").text, "");
}

} // namespace
