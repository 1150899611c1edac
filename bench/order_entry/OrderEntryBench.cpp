// A limit order placed from the order entry screen, from the simulated confirm click (skip
// confirmation on) until the broker's answer is back at the screen, against the bridge sending
// the identical message itself and waiting for the same answer. Both go to the simulated broker
// over the same agent and connection in one run, interleaved order by order after a warm-up order
// of each; the difference of the medians is the time the screen adds (reading the form, the order
// record, the checks, the request built from the record). Prints min, median and max of both,
// the ratio of the medians and that difference.
//
// The bridge spaces requests of one path 600 ms apart, so every timed order is followed, outside
// the timing, by the pacing period running out.

#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchLogin.h"
#include "COneOrderDlg.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/bridge/CRequestTimerEventWnd.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "Rounds.h"
#include "Scr2001Form.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

const char* const kLoginId = "zq100001";
const char* const kPassword = "Zentiq2024";
const char* const kProduct = "TRY/JPY";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench-order-entry: %s\n", what.c_str());
    std::exit(1);
}

// The reference: a bridge object that sends the message and waits for its answer.
class DirectSender final : public CVodavoZeverWnd {
public:
    DirectSender() { SetRequesterWindow(window.handle()); }
    platform::WindowHandle GetOwnWindowHandle() const override { return window.handle(); }
    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override {
        CVodavoZeverWnd::onReply(reply, request, user);
        answered = true;
    }
    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, void*) override {
        Fail("the direct order timed out");
    }
    void onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, const kxl::ErrorInfo& error,
                 void*) override {
        Fail("the direct order failed: " + error.toString());
    }
    bool answered = false;
    platform::MessageWindow window{[](platform::Message&) { return platform::MessageResult(0); }};
};

// The screen, noting when its order request is handed to the agent.
class TimedScreen final : public Scr2001Form {
public:
    kxl::RefCountedPtr<kxl::AsyncRequestOperation> asyncRequest(
        const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, kxl::AsyncReplyHandler* handler,
        void* user, bool waitCursor) override {
        handedOver = std::chrono::steady_clock::now();
        return Scr2001Form::asyncRequest(message, handler, user, waitCursor);
    }
    std::chrono::steady_clock::time_point handedOver;
};

bool SpinUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

void WaitOutPacing() {
    platform::FilteredLoop loop(platform::MessageQueue::ui(),
                                {VodavoZeverWnd()->GetTimerWindow()->handle()});
    loop.runUntil([] { return false; }, kRequestPacingInterval + std::chrono::milliseconds(150));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    kxtest::TempDir app;
    kxtest::SimBrokerInstall broker(
        app,
        {"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat", "SoundInfo.ini", "gwmessagedef.txt",
         "SystemErrors.txt", "FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat", "Menu.dat"});
    if (!broker.error().empty())
        Fail(broker.error());
    platform::SetAppPathForTesting(app.path());
    platform::QtMessagePump pump;
    platform::MessageWindow frameWindow(
        [](platform::Message&) { return platform::MessageResult(0); });
    CPriceInfoTable prices;
    std::string reloginText;
    CVodavoZeverWnd::SetMainFrame({frameWindow.handle(), &prices, &reloginText});
    if (!VodavoZeverWnd()->initComm())
        Fail("the communication stack did not start");
    VodavoZeverWnd()->startComm();
    if (std::string error; !BenchLogin(kLoginId, kPassword, error))
        Fail("login failed: " + error);
    if (!MasterManager()->RequestGetAllProductList(false))
        Fail("the product list did not load");
    // Confirmation and receipt screens off, the screen kept open: the click sends at once.
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    LoginInfoManager()->SetOrderAcceptNotUse(true);
    LoginInfoManager()->SetOrderLeaveNotUse(true);
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes(boxes);

    QWidget frame;
    auto* form = new TimedScreen();
    if (!form->Create(&frame))
        Fail("the screen was not created");
    form->OnInitialUpdate();
    form->OnScreenTabChange(Scr2001Form::kTabSingle);
    form->OnSelchangeCodeCombo(std::string(kProduct));
    form->SelectProduct(kProduct);
    form->OnOpenScreenAfter();
    auto& single = *static_cast<COneOrderDlg*>(form->Form(Scr2001Form::kTabSingle));
    if (!SpinUntil([&] { return !form->Bid().empty(); }))
        Fail("no price for the product");
    // Below the market, within the product's price limit: the order waits at the broker.
    char priceText[32];
    std::snprintf(priceText, sizeof priceText, "%.3f", std::atof(form->Bid().c_str()) - 0.1);
    const std::string kPrice = priceText;
    const auto fillForm = [&] {
        single.ResetForm();
        COneOrderDlg::Click(single.SideButtons()[0]);
        COneOrderDlg::Click(single.NewSettleButtons()[0]);
        COneOrderDlg::Click(single.ConditionButtons()[0]);
        single.PriceEdit()->SetWindowText(kPrice);
        single.QuantityEdit()->SetWindowText("1");
        COneOrderDlg::Click(single.ExpiryButtons()[2]);
    };

    // The identical message, made once: the fields the screen sends for this order.
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(kProduct);
    if (master == nullptr)
        Fail("no master record of the product");
    kxl::RefCountedPtr<kxl::MappedMessage> order(new kxl::MappedMessage());
    order->header().setMessageTypeId("order/neworder/NewOrderSingle");
    order->header().setMessageKind(kxl::MESSAGE_REQUEST);
    order->setFieldValue("productId", master->productId);
    order->setFieldValue("buySellType", std::string("3"));
    order->setFieldValue("orderType", std::string("0"));
    order->setFieldValue("orderPrice", kPrice);
    order->setFieldValue("expirationType", std::string("2"));
    order->setFieldValue("orderAmount", CalcOrderAmount(kProduct, "1"));
    DirectSender direct;

    std::vector<double> handOffs;  // click to the request handed to the agent, seconds
    const auto screenOnce = [&]() -> double {
        fillForm();
        const int32_t answered = form->OrderOutcomes();
        const auto start = std::chrono::steady_clock::now();
        single.OnConfirmClicked();
        if (!SpinUntil([&] { return form->OrderOutcomes() > answered; }))
            Fail("the screen's order was not answered: " + single.LastCheckText());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        handOffs.push_back(std::chrono::duration<double>(form->handedOver - start).count());
        if (!boxes.shown().empty())
            Fail("the screen showed: " + boxes.shown().back().request.text);
        WaitOutPacing();
        return seconds;
    };
    const auto directOnce = [&]() -> double {
        direct.answered = false;
        const auto start = std::chrono::steady_clock::now();
        direct.asyncRequest(kxl::RefCountedPtr<kxl::VodavoZeverMessage>(order.get()), &direct,
                            nullptr, true);
        if (!SpinUntil([&] { return direct.answered; }))
            Fail("the direct order was not answered");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        WaitOutPacing();
        return seconds;
    };
    const int orders =
        std::getenv("KX_ORDER_ITERATIONS") ? std::atoi(std::getenv("KX_ORDER_ITERATIONS")) : 8;
    kxbench::Rounds rounds("one limit order, click (or send) to the broker's answer", "us", 1e6);
    rounds.add("screen", screenOnce);
    rounds.add("direct", directOnce);
    rounds.run(orders);
    handOffs.erase(handOffs.begin());  // the warm-up order's
    rounds.print();
    rounds.printRatio("screen", "direct");
    std::printf("  the screen adds %.0f us (difference of the medians)\n",
                (rounds.median("screen") - rounds.median("direct")) * 1e6);
    std::sort(handOffs.begin(), handOffs.end());
    if (!handOffs.empty())
        std::printf(
            "click to request handed to the agent (the screen's own share): median %.0f us\n",
            handOffs[handOffs.size() / 2] * 1e6);

    form->OnDestroy();
    delete form;
    CVodavoZeverWnd::DestroyVodavoZeverWnd();
    return 0;
}
