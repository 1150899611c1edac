// The master data and login managers against the simulated broker: the start-up chain, the
// product lists, the user's pair list, latest prices, and the start-up retry protocol.

#include <QAbstractButton>
#include <QPlainTextEdit>

#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXBizManager/startup/CInitRetryDlg.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "MasterDataBrokerFixture.h"
#include "platform/ui/MessageBox.h"

namespace {

using masterdatatest::MasterDataBrokerTest;

std::string Pairs(const MasterInfoList& list) {
    std::string text;
    for (const tagMASTER_INFO* info : list)
        text += (text.empty() ? "" : ",") + info->currencyPair;
    return text;
}

// The message types the broker received, in order, each with the body fields asked for.
std::string Requests(const std::string& record) {
    std::string out;
    std::size_t at = 0;
    while ((at = record.find("\"type\": \"", at)) != std::string::npos) {
        at += 9;
        const std::string type = record.substr(at, record.find('"', at) - at);
        if (type != "login/Login")
            out += (out.empty() ? "" : ",") + type;
    }
    return out;
}

// Boxes and dialogs answered by scripts, never by a modal loop.
struct Scripted {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner boxScope{boxes};
    platform::ui::ScriptedModalRunner dialogs;
    platform::ui::ScopedModalRunner dialogScope{dialogs};
};

constexpr const char* kAllPairs =
    "USD/JPY,EUR/JPY,GBP/JPY,AUD/JPY,NZD/JPY,CAD/JPY,CHF/JPY,ZAR/JPY,TRY/JPY,MXN/JPY,HKD/JPY,"
    "PLN/JPY,SEK/JPY,NOK/JPY,"
    "EUR/USD,GBP/USD,AUD/USD";

TEST_F(MasterDataBrokerTest, StartupChainFillsAccountDatesProductsAndBars) {
    Scripted scripted;
    CLoginInfoManager* login = LoginInfoManager();
    login->RequestAccountInfo(false, false);
    ASSERT_TRUE(login->GetInitResultAccountInfo());
    EXPECT_EQ("C0000001", login->GetAccountInfo()->customerId);
    EXPECT_EQ("試験 太郎", login->GetUserNameA());
    EXPECT_EQ("MARGIN25", login->GetAccountInfo()->marginGroupId);
    EXPECT_FALSE(login->IsOrderAutoNetting());
    ASSERT_FALSE(login->GetAccountInfo()->mailAddressList.empty());
    EXPECT_EQ("taro@example.invalid", login->GetAccountInfo()->mailAddressList[0].mailAddress);

    CMasterManager* master = MasterManager();
    ASSERT_TRUE(master->RequestGetCurrentFrontDate(false));
    ASSERT_TRUE(master->RequestGetPreviousOrNextFrontDate(false));
    ASSERT_TRUE(master->RequestGetAllProductList(false));
    ASSERT_TRUE(master->RequestGetDailyBarDataList(false));

    const std::string current = master->GetCurrentFrontDate();
    const std::string previous = master->GetPreviousFrontDate();
    ASSERT_EQ(8u, current.size());
    ASSERT_EQ(8u, previous.size());
    EXPECT_LT(previous, current);
    EXPECT_EQ(current.substr(0, 4) + "/" + current.substr(4, 2) + "/" + current.substr(6, 2),
              master->GetBusinessDate());
    EXPECT_EQ(0, master->GetBusinessDateEx(CKXDateTime::Now()).GetHour());

    // Left-out pairs are gone and MXN/JPY follows TRY/JPY; HKD/JPY is listed but not tradable.
    EXPECT_EQ(kAllPairs, Pairs(*master->GetAllCurrencyInfo()));
    EXPECT_EQ(nullptr, master->GetCurrencyInfo("INR/JPY"));
    EXPECT_EQ(std::string::npos, Pairs(*master->GetTradeProductInfo()).find("HKD/JPY"));
    EXPECT_EQ(16u, master->GetTradeProductInfo()->size());
    // Without a UserCurrency.ini every product is shown, in master order.
    EXPECT_EQ(kAllPairs, Pairs(*master->GetUserCurrencyInfo()));
    // The preset load carries the slippage switch into the preset record and each known
    // product's allowance into its master record (pairs left out of the master are skipped).
    LoginInfoManager()->RequestPreSetInfo(false);
    EXPECT_TRUE(LoginInfoManager()->GetInitResultPreSetInfo());
    EXPECT_EQ("0", LoginInfoManager()->GetPreSetInfo()->presetText5);
    EXPECT_EQ("0.010", master->GetCurrencyInfo("USD/JPY")->slippageAllowance);
    EXPECT_EQ("0.00010", master->GetCurrencyInfo("EUR/USD")->slippageAllowance);

    const tagMASTER_INFO* usd = master->GetCurrencyInfo("USD/JPY");
    ASSERT_NE(nullptr, usd);
    EXPECT_EQ(usd, master->GetProductInfo(usd->productId));
    EXPECT_EQ(usd, master->GetCurrencyInfoByName("米ドル/円"));
    EXPECT_EQ(100, usd->maxOrderQtyValue);
    EXPECT_EQ("%.3f", master->GetPriceFormat("USD/JPY"));
    EXPECT_EQ("%.5f",
              master->GetPriceFormatByProductID(master->GetCurrencyInfo("EUR/USD")->productId));
    EXPECT_EQ("%.4f", master->GetPriceFormat("XXX/YYY"));
    std::string name = "kept";
    int32_t decimals = -1;
    EXPECT_FALSE(master->GetCurrencyInfo("XXX/YYY", name, decimals));
    EXPECT_EQ("", name);
    EXPECT_TRUE(master->GetCurrencyInfo("EUR/USD", name, decimals));
    EXPECT_EQ(5, decimals);
    // The daily bars of the previous business date carry the swap points.
    EXPECT_FALSE(usd->swapPoint.empty());

    EXPECT_EQ(
        "account/GetAccountInfo,util/GetCurrentFrontDate,util/GetPreviousOrNextFrontDate,"
        "util/GetAllProductList,market/GetDailyBarDataList,InquirePresetInfoRequest",
        Requests(kxtest::ReadFile(app_.file("gateway.jsonl"))));
    const std::string record = kxtest::ReadFile(app_.file("gateway.jsonl"));
    EXPECT_NE(std::string::npos, record.find("\"frontDate\": \"" + current + "\""));
    EXPECT_NE(std::string::npos, record.find("\"fromYmdDate\": \"" + previous + "\""));
    EXPECT_TRUE(scripted.boxes.shown().empty());
    EXPECT_TRUE(scripted.dialogs.titles().empty());
    EXPECT_TRUE(Posted().empty());

    // The code tables and messages of the shipped files are loaded.
    EXPECT_EQ("買", master->GetCodeToStr("売買", "3"));
    EXPECT_EQ("数量は1～99999の範囲で入力してください。",
              master->GetErrorMessage("7007", "数量", 1, "99999"));
    EXPECT_FALSE(master->GetDDEItemInfo()->empty());
    EXPECT_EQ(app_.path() + "/Sound/", master->GetSoundInfo()->soundFolder);
}

// Combo boxes keep record pointers: a product list asked for again keeps every record where it
// is and adds no duplicates; latest prices take the pairs and decimals of the master.
TEST_F(MasterDataBrokerTest, RepeatedProductListAndLatestPrices) {
    Scripted scripted;
    CMasterManager* master = MasterManager();
    master->RequestGetAllProductList(true);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return master->GetInitResultGetAllProductList(); }, 15000));
    const MasterInfoList before = *master->GetAllCurrencyInfo();
    ASSERT_EQ(kAllPairs, Pairs(before));
    // Each later reply restores the name changed here, in the same record.
    tagMASTER_INFO* usd = master->GetCurrencyInfo("USD/JPY");
    for (int round = 0; round < 2; ++round) {
        usd->productName = "changed";
        if (round == 0) {
            master->RequestGetAllProductList(true);
            ASSERT_TRUE(kxtest::PumpUntil([&] { return usd->productName != "changed"; }, 15000));
        } else {
            ASSERT_TRUE(master->RequestGetAllProductList(false));
        }
        EXPECT_EQ("米ドル/円", usd->productName);
        EXPECT_EQ(before, *master->GetAllCurrencyInfo());
        EXPECT_EQ(usd, master->GetCurrencyInfo("USD/JPY"));
    }

    kxl::ErrorInfo error;
    const auto reply =
        VodavoZeverWnd()->request(MakeGetLatestPriceRequest(""), &error, false, false);
    ASSERT_TRUE(reply) << error.toString();
    std::vector<CPriceInfo> prices;
    ReplyProcessGetLatestPrice(reply, prices);
    ASSERT_EQ(20u, prices.size());
    for (const CPriceInfo& price : prices) {
        const tagMASTER_INFO* info = master->GetProductInfo(price.productId);
        if (info == nullptr)
            continue;  // a left-out pair
        EXPECT_EQ(info->currencyPair, price.currencyPair);
        const std::size_t point = price.bidStreamingPrice.find('.');
        ASSERT_NE(std::string::npos, point) << price.bidStreamingPrice;
        EXPECT_EQ(static_cast<std::size_t>(info->priceDecimals),
                  price.bidStreamingPrice.size() - point - 1)
            << price.currencyPair;
    }
    EXPECT_TRUE(scripted.boxes.shown().empty());
}

TEST_F(MasterDataBrokerTest, UserPairListFromTheUsersFile) {
    Scripted scripted;
    kxtest::WriteFile(
        app_.file("User/tr01/UserCurrency.ini"),
        "[VERSION_INFO]\nVER=4\n[SHOWFLG]\nEUR/JPY=01\n[SHOWNUM]\n1=GBP/USD\n2=EUR/JPY\n"
        "3=USD/JPY\n");
    CMasterManager* master = MasterManager();
    ASSERT_TRUE(master->RequestGetAllProductList(false));
    EXPECT_EQ("GBP/USD,USD/JPY", Pairs(*master->GetUserCurrencyInfo()));

    // A login id that is no folder name reads no file, even one that exists where it leads.
    ASSERT_EQ(0, ::mkdir(app_.file("x").c_str(), 0700));
    kxtest::WriteFile(app_.file("x/UserCurrency.ini"),
                      "[VERSION_INFO]\nVER=4\n[SHOWNUM]\n1=GBP/USD\n");
    LoginInfoManager()->GetAccountInfo()->loginId = "../x";
    master->LoadUserCurrency();
    EXPECT_EQ(kAllPairs, Pairs(*master->GetUserCurrencyInfo()));
}

class RetryScriptTest : public MasterDataBrokerTest {
protected:
    std::string GatewayScript() const override {
        return R"({"replies": {"util/GetCurrentFrontDate": [
            {"status": "NG", "errors": [{"errorLevelType": "2", "errorCode": "OR-0001017",
                                         "errorMessage": "server text"}]},
            {"simulate": true}]}})";
    }
};

// An error reply shows the retry dialog with the installation text and the message of the
// code's last seven characters; retry sends the request again, which now succeeds.
TEST_F(RetryScriptTest, RetryAfterAnErrorReplySucceeds) {
    Scripted scripted;
    std::string shownText;
    scripted.dialogs.then([&](QDialog& dialog) {
        auto& retry = dynamic_cast<CInitRetryDlg&>(dialog);
        auto* edit = qobject_cast<QPlainTextEdit*>(retry.control(kIdInitRetryMessage));
        shownText = edit ? edit->toPlainText().toStdString() : "no text box";
        qobject_cast<QAbstractButton*>(retry.control(kIdInitRetryButton))->click();
        return retry.endCode();
    });
    CMasterManager* master = MasterManager();
    EXPECT_TRUE(master->RequestGetCurrentFrontDate(false));
    EXPECT_EQ(1u, scripted.dialogs.titles().size());
    EXPECT_EQ("データの取得に失敗しました。\n入力項目の値が正しくありません。", shownText);
    EXPECT_EQ(8u, master->GetCurrentFrontDate().size());
    EXPECT_TRUE(Posted().empty());
}

class AlwaysFailingTest : public MasterDataBrokerTest {
protected:
    std::string GatewayScript() const override {
        return R"({"replies": {"util/GetCurrentFrontDate": [
            {"status": "NG", "errors": [{"errorLevelType": "2", "errorCode": "XX-9999999",
                                         "errorMessage": "server text"}]}]}})";
    }
};

// Giving up (the button, Escape or the close box) closes the progress dialog, then exits.
TEST_F(AlwaysFailingTest, GivingUpClosesProgressThenExits) {
    Scripted scripted;
    std::string shownText;
    scripted.dialogs.then([&](QDialog& dialog) {
        auto& retry = dynamic_cast<CInitRetryDlg&>(dialog);
        shownText = retry.MessageBoxText();
        retry.reject();  // Escape
        return retry.endCode();
    });
    CMasterManager* master = MasterManager();
    EXPECT_FALSE(master->RequestGetCurrentFrontDate(false));
    EXPECT_FALSE(master->GetInitResultGetCurrentFrontDate());
    // An unknown code shows the reply's own text.
    EXPECT_EQ("データの取得に失敗しました。\nserver text", shownText);
    const std::vector<std::pair<uint32_t, platform::WParam>> expected = {
        {WM_KX_CLOSE_INIT_PROGRESS, 0}, {kCommandMessage, ID_APP_EXIT}};
    EXPECT_EQ(expected, Posted());
    EXPECT_TRUE(scripted.boxes.shown().empty());
}

class RedirectTest : public MasterDataBrokerTest {
protected:
    std::string GatewayScript() const override {
        return R"({"replies": {"util/GetAllProductList": [{"redirect": "/sorry/"}]}})";
    }
};

// A redirect to the maintenance page goes to re-login: no dialog, the start-up results count
// as loaded so the chain stops asking.
TEST_F(RedirectTest, RedirectGoesToRelogin) {
    Scripted scripted;
    CMasterManager* master = MasterManager();
    master->RequestGetAllProductList(false);
    EXPECT_TRUE(scripted.dialogs.titles().empty());
    EXPECT_TRUE(master->GetInitResultGetCurrentFrontDate());
    EXPECT_TRUE(master->GetInitResultGetPreviousOrNextFrontDate());
    EXPECT_TRUE(master->GetInitResultGetAllProductList());
    EXPECT_FALSE(master->GetInitResultGetDailyBarDataList());
    const std::vector<std::pair<uint32_t, platform::WParam>> expected = {{WM_KX_RELOGIN, 1}};
    EXPECT_EQ(expected, Posted());
}

class ReloginTest : public MasterDataBrokerTest {
protected:
    std::string GatewayScript() const override {
        return R"({"replies": {"account/GetAccountInfo": [
            {"status": "NG", "errors": [{"errorLevelType": "3", "errorCode": "CG-02001",
                                         "errorMessage": "session gone"}]}]}})";
    }
    struct Slots : IReloginSlots {
        platform::WindowHandle window = 0;
        std::string text;
        bool IsReloginHandling() const override { return false; }
        void SetReloginText(const std::string& t) override { text = t; }
        platform::WindowHandle ReloginWindow() const override { return window; }
    } slots_;
};

// A session error asks the main window to re-login once; the managers neither show it nor read
// the error reply as data.
TEST_F(ReloginTest, ReloginIsPostedOnceAndTheReplyIsNotRead) {
    Scripted scripted;
    slots_.window = mainWindow_.handle();
    SetReloginSlots(&slots_);
    CLoginInfoManager* login = LoginInfoManager();
    login->RequestAccountInfo(false, false);
    login->RequestAccountInfo(false, false);
    SetReloginSlots(nullptr);
    EXPECT_FALSE(login->GetInitResultAccountInfo());
    EXPECT_EQ("", login->GetAccountInfo()->customerId);
    EXPECT_TRUE(scripted.boxes.shown().empty());
    const std::vector<std::pair<uint32_t, platform::WParam>> expected = {{WM_KX_RELOGIN, 1}};
    EXPECT_EQ(expected, Posted());
}

}  // namespace
