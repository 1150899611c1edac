// The login manager's reply parsers, flags and menu edit, and the master data manager's start
// without data files. No server: replies are built here and handed to the parsers.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QMenu>
#include <QMenuBar>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

// Builds account and preset replies as mapped messages, which the tests hand straight to the login
// manager's parsers before checking what the manager then holds. Both managers are reached through
// global accessors and keep their state between calls, so later steps in a test build on earlier
// ones, and the fixture destroys the managers after each test. Without addresses the mail list
// field is left out altogether; with them, each row carries just the address, so the row's other
// fields count as absent.
MessagePtr AccountInfoReply(const std::vector<std::pair<std::string, std::string>>& fields,
                            const std::vector<std::string>& mailAddresses = {}) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    for (const auto& [name, value] : fields)
        m->setFieldValue(name, value);
    if (!mailAddresses.empty()) {
        kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl());
        for (const std::string& address : mailAddresses) {
            kxl::RefCountedPtr<kxl::MappedRecordData> row(new kxl::MappedRecordData());
            row->setFieldValue("mailAddress", address);
            list->addElement(row.get());
        }
        list->addElement(nullptr);  // null elements are skipped
        m->setFieldValue("mailAddressList", list);
    }
    return MessagePtr(m.get());
}

// Points the application folder at a temporary directory, so files are looked for and folders made
// there, and routes message boxes to a scripted runner that records them. boxScope_ is declared
// after boxes_ because it refers to it and must be destroyed first.
class LoginInfoManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        // Has to come before a test first asks for a manager: the master data manager looks for
        // its data files as it is created.
        platform::SetAppPathForTesting(app_.path());
    }
    void TearDown() override {
        // The menu bar is a local of the test body and already gone at this point, so the pointer
        // is cleared before the managers go and before another test could meet it.
        CLoginInfoManager::SetMainMenu(nullptr);
        DestroyLoginInfoManager();
        DestroyMasterManager();
    }
    kxtest::TempDir app_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner boxScope_{boxes_};
};

TEST_F(LoginInfoManagerTest, AccountReplyFieldsAndMailAddresses) {
    CLoginInfoManager* login = LoginInfoManager();
    CAccountInfo given;
    given.loginId = "tr01";
    given.password = "secret";
    given.KokyakuCD = "K1";
    given.customerId = "not copied";
    login->SetAccountInfo(given);
    // SetAccountInfo does not take customerId over from its argument; the field stays empty until
    // an account reply supplies it.
    EXPECT_EQ("", login->GetAccountInfo()->customerId);

    login->onReplyAccountInfo(
        AccountInfoReply({{"customerId", "C1"}, {"comCustNameKanji", "試験 太郎"}, {"isFifo", "1"}},
                         {"a@example.invalid", "b@example.invalid"}));
    EXPECT_EQ("C1", login->GetAccountInfo()->customerId);
    EXPECT_EQ("-", login->GetAccountInfo()->marginGroupId);  // absent field
    ASSERT_EQ(2u, login->GetAccountInfo()->mailAddressList.size());
    EXPECT_EQ("-", login->GetAccountInfo()->mailAddressList[0].mailAddressId);
    // A second reply replaces the list.
    login->onReplyAccountInfo(AccountInfoReply({{"customerId", "C1"}}, {"c@example.invalid"}));
    ASSERT_EQ(1u, login->GetAccountInfo()->mailAddressList.size());
    EXPECT_EQ("c@example.invalid", login->GetAccountInfo()->mailAddressList[0].mailAddress);

    // Logging in again keeps what the account reply gave.
    given.password = "other";
    login->SetAccountInfo(given);
    EXPECT_EQ("C1", login->GetAccountInfo()->customerId);
    EXPECT_EQ("other", login->GetPassword());
    EXPECT_EQ("", login->GetFillCancelSoundFile());
    struct stat info {};
    // Setting the account also made the log folder, named after the login id "tr01", below the
    // application folder.
    EXPECT_EQ(0, ::stat(app_.file("User/tr01/Log").c_str(), &info));

    // A login id that is no folder name makes no folder anywhere.
    CAccountInfo unsafe;
    unsafe.loginId = "../escaped";
    login->SetAccountInfo(unsafe);
    // Seen from the User folder, "../escaped" would land beside it, directly in the application
    // folder. Both spellings of that place are checked.
    EXPECT_NE(0, ::stat(app_.file("escaped").c_str(), &info));
    EXPECT_NE(0, ::stat(app_.file("User/../escaped").c_str(), &info));

    // The text must be exactly "1" to turn netting on: "1 " with a trailing blank is off, and so
    // is "-", the value an absent field gets. GetAccountInfo returns the manager's own record, so
    // writing to it changes the next answer.
    for (const auto& [fifo, netting] : std::vector<std::pair<std::string, bool>>{
             {"1", true}, {"0", false}, {"-", false}, {"", false}, {"1 ", false}}) {
        login->GetAccountInfo()->isFifo = fifo;
        EXPECT_EQ(netting, login->IsOrderAutoNetting()) << "'" << fifo << "'";
    }
}

TEST_F(LoginInfoManagerTest, PresetQuantityIsCappedAndMissingFieldsStay) {
    CLoginInfoManager* login = LoginInfoManager();
    struct Case {
        const char* quantity;
        const char* stored;
    } const cases[] = {
        {"150000", "99999"}, {"99999", "99999"}, {"abc", "abc"}, {"100000", "99999"}};
    // Quantities above 99999 are stored as 99999, so 150000 and 100000 both end there while 99999
    // itself passes unchanged. Text that is no number, such as "abc", is stored as it came.
    for (const Case& c : cases) {
        login->onReplyPreSetInfo(AccountInfoReply(
            {{"ShohinCD", "USD/JPY"}, {"PresetNUM", c.quantity}, {"PresetYukoKigenKBN", "0"}}));
        EXPECT_EQ(c.stored, login->GetPreSetInfo()->PresetNUM) << c.quantity;
    }
    // Set by hand because no reply in this test carries a price. The next reply lacks both price
    // and quantity, and both must survive it: the quantity is still 99999 from the last case,
    // 100000. An account reply differs here, turning an absent field into "-".
    login->GetPreSetInfo()->PresetKakakuKIN = "150.000";
    login->onReplyPreSetInfo(
        AccountInfoReply({{"ShohinCD", "EUR/JPY"}, {"PresetYukoKigenKBN", "1"}}));
    EXPECT_EQ("EUR/JPY", login->GetPreSetInfo()->ShohinCD);
    EXPECT_EQ("150.000", login->GetPreSetInfo()->PresetKakakuKIN);
    EXPECT_EQ("99999", login->GetPreSetInfo()->PresetNUM);
}

TEST_F(LoginInfoManagerTest, MarginGroup01RemovesTheLossCutAlertItem) {
    QMenuBar bar;
    bar.addMenu("ファイル");
    QMenu* settings = bar.addMenu("設定");
    settings->addAction("環境設定");
    settings->addAction("ロスカットアラート基準選択");
    // The menu must be known before the reply is parsed, since the parser itself removes the item
    // from it.
    CLoginInfoManager::SetMainMenu(&bar);
    CLoginInfoManager* login = LoginInfoManager();
    // The result is a zero-based position in the bar, so the second menu gives 1; a title that is
    // not there gives -1.
    EXPECT_EQ(1, CLoginInfoManager::FindMenuItem(&bar, "設定"));
    EXPECT_EQ(-1, CLoginInfoManager::FindMenuItem(&bar, "なし"));

    // Another margin group leaves both items in place, which shows that the removal below depends
    // on the group and not on the mere arrival of a reply.
    login->onReplyAccountInfo(AccountInfoReply({{"marginGroupId", "MARGIN25"}}));
    EXPECT_EQ(2, settings->actions().size());
    login->onReplyAccountInfo(AccountInfoReply({{"marginGroupId", "MARGIN01"}}));
    ASSERT_EQ(1, settings->actions().size());
    EXPECT_EQ("環境設定", settings->actions()[0]->text().toStdString());
    login->onReplyAccountInfo(
        AccountInfoReply({{"marginGroupId", "MARGIN01"}}));  // nothing left to remove
    EXPECT_EQ(1, settings->actions().size());
}

// Without data files the manager says which file it could not open and carries on empty.
TEST_F(LoginInfoManagerTest, MasterWithoutDataFiles) {
    // Creating the manager triggers the loading, so the boxes are already recorded when the next
    // lines collect them. The comparison fixes their order and number as well as their texts.
    CMasterManager* master = MasterManager();
    std::vector<std::string> texts;
    for (const auto& shown : boxes_.shown())
        texts.push_back(shown.request.text);
    EXPECT_EQ((std::vector<std::string>{"CodeInfo.dat ファイルオープンエラー",
                                        "ErrorMessage.dat ファイルオープンエラー",
                                        "DDEItemInfo.dat ファイルオープンエラー"}),
              texts);
    // The two lookups differ when nothing is found: a code text falls back to "-", an error
    // message to an empty string.
    EXPECT_EQ("-", master->GetCodeToStr("売買", "1"));
    EXPECT_EQ("", master->GetErrorMessage("7001", "数量"));
    EXPECT_TRUE(master->GetDDEItemInfo()->empty());
    // With nothing loaded, the new-order sound is on by default.
    EXPECT_TRUE(master->GetSoundInfo()->newOrderSoundUse);
    // Before the server time is set it reads as now, and its text shows the invalid value.
    EXPECT_TRUE(master->GetServerTime().IsValid());
    EXPECT_EQ("-1/-1/-1 -1:-1", master->GetServerTimeString());
    master->SetServerTime(CKXDateTime(2024, 3, 4, 9, 30, 0));
    EXPECT_EQ("2024/03/04 09:30", master->GetServerTimeString());
    // With no business date set, the text consists of the two separators alone, and
    // GetBusinessDateEx hands back the date it was given.
    EXPECT_EQ("//", master->GetBusinessDate());
    EXPECT_EQ(CKXDateTime(2024, 1, 2, 3, 4, 5),
              master->GetBusinessDateEx(CKXDateTime(2024, 1, 2, 3, 4, 5)));
    // News dates fall back on the previous front date, empty here.
    LoginInfoManager()->m_strNewsFromDate = "20240301";
    // The result is the day before 20240301. As 2024 is a leap year, that is 29 February, so plain
    // arithmetic on the digits would not do.
    EXPECT_EQ("20240229", LoginInfoManager()->GetFromDateForNews());
}

}  // namespace
