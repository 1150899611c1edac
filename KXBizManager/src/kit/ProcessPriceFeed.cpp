/*
 * Joins the process's single price feed to the agent that delivers price notices. Asking for the
 * feed the first time registers AttachPriceFeed with the bridge and attaches an agent that already
 * exists. From then on notices pass through the feeder into Publish, and news of whether real-time
 * events are current passes through the listener into SetCurrent.
 */
#include "KXBizManager/kit/PriceFeed.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "tradeagent-api/VodavoZever.h"
#include "tradeagent-api/VodavoZeverContainer.h"

namespace {

// The process's one price-notice handler: what the agent delivers goes to the feed.
class PriceNoticeFeeder : public kxl::VodavoZeverNoticeMessageHandler {
public:
    explicit PriceNoticeFeeder(CPriceFeed& feed) : m_feed(feed) {}
    void onNoticeMessage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) override {
        // A null notice is not noted with the bridge; Publish itself turns it down by returning
        // false.
        if (notice)
            CVodavoZeverWnd::NotePriceNotice(*notice);
        m_feed.Publish(notice);
    }

private:
    CPriceFeed& m_feed;
};

// The process's one listener for the news whether the agent's real-time events are current.
class PriceCurrencyListener : public kxl::VodavoZeverListener {
public:
    explicit PriceCurrencyListener(CPriceFeed& feed) : m_feed(feed) {}
    void onRealTimeEventsCurrent(kxl::VodavoZever*, bool current) override {
        // SetCurrent ignores a repeated value, so the feed's watchers hear only changes.
        m_feed.SetCurrent(current);
    }
    void onAllDodividProcessCompleted(kxl::VodavoZever*, const kxl::RecordData&) override {}
    void onLoginReplyMessage(kxl::VodavoZever*, const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&,
                             bool, const std::string&, const std::string&) override {}
    void onReloginRequired(kxl::VodavoZever*, const kxl::ErrorInfo&) override {}
    void onError(kxl::VodavoZever*, const kxl::ErrorInfo&) override {}
    void onConnected(kxl::VodavoZever*) override {}
    void onFileDownloaded(kxl::VodavoZever*, const kxl::FileDownloadInfo&, const char*,
                          uint32_t) override {}
    void onStopped(kxl::VodavoZever*, const kxl::ErrorInfo*) override {}
    void onRealTimeServiceStarted(kxl::VodavoZever*, bool) override {}
    void onRealTimeServiceStopped(kxl::VodavoZever*, const kxl::ErrorInfo*) override {}

private:
    CPriceFeed& m_feed;
};

// Allocated once and never deleted, so handlers still held by an agent at process exit do not
// point at a destroyed feed. The lambda looks up the price table at each publish that brings none,
// not when the feed is made.
CPriceFeed& ProcessFeed() {
    static CPriceFeed* const feed =
        new CPriceFeed([] { return CVodavoZeverWnd::GetMainFrame().priceTable; });
    return *feed;
}

PriceNoticeFeeder& ProcessFeeder() {
    static PriceNoticeFeeder* const feeder = new PriceNoticeFeeder(ProcessFeed());
    return *feeder;
}

PriceCurrencyListener& ProcessCurrencyListener() {
    static PriceCurrencyListener* const listener = new PriceCurrencyListener(ProcessFeed());
    return *listener;
}

// Made the bridge's price-notice handler once, and attached to the agent that runs then (a
// consumer may have subscribed its pairs before it first asked for the feed).
bool MadePriceNoticeHandler() {
    // The hook is set before the running agent is looked up; with no agent yet, attaching is left
    // to the hook.
    CVodavoZeverWnd::SetPriceNoticeAttach(&AttachPriceFeed);
    const kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    if (kxl::VodavoZever* agent = container != nullptr ? container->getVodavoZever() : nullptr) {
        AttachPriceFeed(*agent);
    }
    return true;
}

}  // namespace

// May run again for the same agent: the feeder and listener are single objects, and each is added
// only if the agent lacks it, so a notice is not published twice through a repeated registration.
void AttachPriceFeed(kxl::VodavoZever& agent) {
    PriceNoticeFeeder& feeder = ProcessFeeder();
    for (std::string_view type : {kQuoteNoticeType, kTradeNoticeType}) {
        const std::string name(type);
        if (!agent.hasMessageHandler(name, "*", &feeder)) {
            agent.addMessageHandler(name, "*", &feeder);
        }
    }
    PriceCurrencyListener& listener = ProcessCurrencyListener();
    if (!agent.hasVodavoZeverListener(&listener)) {
        agent.addVodavoZeverListener(&listener);
    }
}

CPriceFeed& PriceFeed() {
    // The static's initialiser does the setup once, on the first call. Code reached from it must
    // use ProcessFeed, because calling PriceFeed there would re-enter an initialisation still in
    // progress.
    [[maybe_unused]] static const bool handler = MadePriceNoticeHandler();
    return ProcessFeed();
}
