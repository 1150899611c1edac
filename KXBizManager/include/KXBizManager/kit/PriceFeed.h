#pragma once
// The price feed: every push-channel price notice decoded once into a PriceTick (PriceTick.h),
// the latest-price table brought up to date with it, then the tick handed to each subscription
// of its pair and topic.
//
// Rules
// - Each process feeds its feed once: the client agent hands every "price" and "tradeprice"
//   notice of every pair to one handler of the business kit (AttachPriceFeed, below), which
//   passes it to Publish. Consumers never take price notices from the agent themselves: they
//   subscribe their pairs at the agent (so the push channel sends them) and take the ticks from
//   the feed. Publish decodes the notice, updates the table and delivers the tick, every time it
//   is called.
// - Subscriptions name one pair (or kAllPairs) and the topics they take. A tick goes to the
//   subscriptions of its pair in the order they were made, then to those of every pair.
// - A subscription ends when its PriceSubscription is destroyed or reset. A handler may end its
//   own or any other subscription, make new ones or publish another notice while a tick is being
//   delivered: a subscription ended during a delivery gets nothing more from it, and one made
//   during a delivery gets only later ticks. A notice published from inside a delivery (by a
//   handler that runs a nested loop) is delivered at once; the outer delivery then goes on.
// - Ending a subscription after its feed is gone does nothing.
// - The feed also knows whether its prices are current: the agent's push channel tells it when
//   its events stop (a heartbeat overdue, the connection lost) and when they flow again. Every
//   display of live prices watches that (WatchCurrent) and shows prices that are not current as
//   such. Watchers are told of changes only, in the order they began watching, with the rules of
//   the tick subscriptions above.
//
// UI thread only: the agent delivers notices there, and handlers run there.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "KXBizManager/kit/PriceTick.h"
#include "KXCommonLib/prices/PriceInfoTable.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

// The topics a subscription takes.
enum class PriceTopics : uint8_t {
    Quotes = 1,  // "price"
    Trades = 2,  // "tradeprice"
    Both = 3,
};

namespace pricefeed {
struct Subscribers;
}

// One subscription; ends when destroyed. Move-only; an empty one (default, moved from, reset)
// takes nothing.
class PriceSubscription {
public:
    PriceSubscription() = default;
    ~PriceSubscription() { reset(); }
    PriceSubscription(PriceSubscription&& other) noexcept;
    PriceSubscription& operator=(PriceSubscription&& other) noexcept;
    PriceSubscription(const PriceSubscription&) = delete;
    PriceSubscription& operator=(const PriceSubscription&) = delete;

    // Ends the subscription now; nothing when it is empty or its feed is gone.
    void reset();
    bool active() const;

private:
    friend class CPriceFeed;
    PriceSubscription(std::weak_ptr<pricefeed::Subscribers> feed, uint64_t id)
        : m_feed(std::move(feed)), m_id(id) {}

    std::weak_ptr<pricefeed::Subscribers> m_feed;
    uint64_t m_id = 0;
};

class CPriceFeed {
public:
    using TickHandler = std::function<void(const PriceTick&)>;
    using CurrentHandler = std::function<void(bool current)>;
    // The latest-price table to update when Publish is given none; may answer null (no table).
    using TableSource = std::function<CPriceInfoTable*()>;

    // The pair of a subscription that takes the ticks of every pair.
    static constexpr std::string_view kAllPairs = "*";

    explicit CPriceFeed(TableSource table = {});
    ~CPriceFeed();
    CPriceFeed(const CPriceFeed&) = delete;
    CPriceFeed& operator=(const CPriceFeed&) = delete;

    // Subscribes the handler to the pair's ticks of the topics. A handler without a target
    // gives an empty subscription.
    [[nodiscard]] PriceSubscription Subscribe(std::string pair, PriceTopics topics,
                                              TickHandler handler);

    // Takes a notice from the process's price-notice handler. False for a null notice or one
    // that is not a price notice; true otherwise, after the table was updated and the tick
    // delivered. The table updated is `table`, else the table source's. A price notice without
    // a pair code is dropped.
    bool Publish(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice,
                 CPriceInfoTable* table = nullptr);

    // Hands a tick to the subscriptions of its pair and topic (the table is not touched).
    void Deliver(const PriceTick& tick);

    // Whether the prices are current; true until told otherwise.
    bool IsCurrent() const;
    // Takes the news from the push channel; the watchers hear of a change.
    void SetCurrent(bool current);
    // Calls the handler with every change of IsCurrent from now on. A handler without a target
    // gives an empty subscription.
    [[nodiscard]] PriceSubscription WatchCurrent(CurrentHandler handler);

    // The subscriptions alive for the pair (kAllPairs: those of every pair).
    std::size_t SubscriptionCount(std::string_view pair) const;

private:
    TableSource m_table;
    std::shared_ptr<pricefeed::Subscribers> m_subscribers;
};

namespace kxl {
class VodavoZever;
}

// The process's feed, over the main frame's latest-price table (the bridge's main frame). Made
// on first use, never destroyed. The first call makes AttachPriceFeed the bridge's price-notice
// attachment (CVodavoZeverWnd::SetPriceNoticeAttach), so every subscription of a price topic
// through the bridge attaches the feed to the running agent, and attaches it to the agent that
// runs then: consumers that subscribe through it get ticks in any process, with or without the
// main frame. Defined by the KXBizManager library (not KXBizManager-base), like AttachPriceFeed.
CPriceFeed& PriceFeed();

// Makes the agent hand every "price" and "tradeprice" notice, of every pair, to the process's
// feed: one handler of the process, registered for both types and every subject unless the
// agent has it already, and one listener that tells the feed whether the agent's real-time
// events are current. The main frame calls it where it registers its own notice types; tests
// and benchmarks call it for an agent of their own.
void AttachPriceFeed(kxl::VodavoZever& agent);

#pragma GCC visibility pop
