#pragma once
// The price feed: every push-channel price notice decoded once into a PriceTick (PriceTick.h),
// the latest-price table brought up to date with it, then the tick handed to each subscription
// of its pair and topic.
//
// Rules
// - A notice reaches the client agent's handlers one after another (the handlers of its pair,
//   then those of every pair); each hands it to Publish. The first Publish of a notice decodes,
//   updates the table and delivers; a later Publish of the same notice object only answers that
//   it is a price notice. The feed keeps the last kRecentNotices notices to tell them apart, so
//   a notice handled inside a nested loop of another's delivery is still delivered only once.
// - Subscriptions name one pair (or kAllPairs) and the topics they take. A tick goes to the
//   subscriptions of its pair in the order they were made, then to those of every pair.
// - A subscription ends when its PriceSubscription is destroyed or reset. A handler may end its
//   own or any other subscription, make new ones or publish another notice while a tick is being
//   delivered: a subscription ended during a delivery gets nothing more from it, and one made
//   during a delivery gets only later ticks.
// - Ending a subscription after its feed is gone does nothing.
//
// UI thread only: the agent delivers notices there, and handlers run there.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "KXBizManager/kit/PriceTick.h"
#include "KXCommonLib/PriceInfoTable.h"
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
    // The latest-price table to update when Publish is given none; may answer null (no table).
    using TableSource = std::function<CPriceInfoTable*()>;

    // The pair of a subscription that takes the ticks of every pair.
    static constexpr std::string_view kAllPairs = "*";
    static constexpr std::size_t kRecentNotices = 16;

    explicit CPriceFeed(TableSource table = {});
    ~CPriceFeed();
    CPriceFeed(const CPriceFeed&) = delete;
    CPriceFeed& operator=(const CPriceFeed&) = delete;

    // Subscribes the handler to the pair's ticks of the topics. A handler without a target
    // gives an empty subscription.
    [[nodiscard]] PriceSubscription Subscribe(std::string pair, PriceTopics topics,
                                              TickHandler handler);

    // Takes a notice from a client-agent handler. False for a null notice or one that is not a
    // price notice (the caller handles it itself); true otherwise, whether the notice was
    // delivered now or already had been. The table updated is `table`, else the table source's.
    // A price notice without a pair code is dropped.
    bool Publish(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice,
                 CPriceInfoTable* table = nullptr);

    // Hands a tick to the subscriptions of its pair and topic (the table is not touched).
    void Deliver(const PriceTick& tick);

    // The subscriptions alive for the pair (kAllPairs: those of every pair).
    std::size_t SubscriptionCount(std::string_view pair) const;

private:
    bool SeenRecently(const kxl::VodavoZeverMessage* notice) const;

    TableSource m_table;
    std::shared_ptr<pricefeed::Subscribers> m_subscribers;
    std::array<kxl::RefCountedPtr<kxl::VodavoZeverMessage>, kRecentNotices> m_recent;
    std::size_t m_nextRecent = 0;
};

// The process's feed, over the main frame's latest-price table (the bridge's main frame). Made
// on first use, never destroyed. Defined by the KXBizManager library (not KXBizManager-base).
CPriceFeed& PriceFeed();

#pragma GCC visibility pop
