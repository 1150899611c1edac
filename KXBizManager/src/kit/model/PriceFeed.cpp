#include "KXBizManager/kit/PriceFeed.h"

#include <algorithm>
#include <map>
#include <vector>

namespace pricefeed {

struct Entry {
    uint64_t id = 0;
    PriceTopics topics = PriceTopics::Both;
    CPriceFeed::TickHandler handler;
    bool live = true;
};

struct Watcher {
    uint64_t id = 0;
    CPriceFeed::CurrentHandler handler;
    bool live = true;
};

// The subscriptions by pair. While a delivery runs, ended entries are only marked: the entry
// being called stays where it is, and the sweep after the outermost delivery removes them.
struct Subscribers {
    std::map<std::string, std::vector<std::unique_ptr<Entry>>, std::less<>> byPair;
    std::map<uint64_t, std::string> pairOf;
    // The watchers of the prices' currency, in the order they began.
    std::vector<std::unique_ptr<Watcher>> watchers;
    bool current = true;
    uint64_t nextId = 1;
    int delivering = 0;
    bool sweep = false;

    bool has(uint64_t id) const {
        return pairOf.contains(id) || std::any_of(watchers.begin(), watchers.end(),
                                                  [id](const std::unique_ptr<Watcher>& w) {
                                                      return w->id == id && w->live;
                                                  });
    }

    void remove(uint64_t id) {
        for (std::unique_ptr<Watcher>& watcher : watchers) {
            if (watcher->id == id && watcher->live) {
                watcher->live = false;
                if (delivering > 0) {
                    sweep = true;
                } else {
                    std::erase_if(watchers,
                                  [](const std::unique_ptr<Watcher>& w) { return !w->live; });
                }
                return;
            }
        }
        const auto at = pairOf.find(id);
        if (at == pairOf.end()) {
            return;
        }
        const auto list = byPair.find(at->second);
        pairOf.erase(at);
        if (list == byPair.end()) {
            return;
        }
        for (std::unique_ptr<Entry>& entry : list->second) {
            if (entry->id == id) {
                entry->live = false;
            }
        }
        if (delivering > 0) {
            sweep = true;
            return;
        }
        std::erase_if(list->second, [](const std::unique_ptr<Entry>& e) { return !e->live; });
        if (list->second.empty()) {
            byPair.erase(list);
        }
    }

    void sweepEnded() {
        std::erase_if(watchers, [](const std::unique_ptr<Watcher>& w) { return !w->live; });
        for (auto list = byPair.begin(); list != byPair.end();) {
            std::erase_if(list->second, [](const std::unique_ptr<Entry>& e) { return !e->live; });
            list = list->second.empty() ? byPair.erase(list) : std::next(list);
        }
        sweep = false;
    }

    // The pair's list and its length now: entries appended later are not part of a delivery
    // that begins now.
    struct Span {
        std::vector<std::unique_ptr<Entry>>* list = nullptr;
        std::size_t count = 0;
    };
    Span spanOf(std::string_view pair) {
        const auto at = byPair.find(pair);
        return at == byPair.end() ? Span{} : Span{&at->second, at->second.size()};
    }

    // Calls the live entries of the span that take the topic. The list may grow (and move its
    // elements' owners) while a handler runs; the entries themselves stay where they are.
    static void deliverTo(const Span& span, PriceTopics topic, const PriceTick& tick) {
        for (std::size_t i = 0; i < span.count; ++i) {
            Entry* entry = (*span.list)[i].get();
            if (entry->live &&
                (static_cast<uint8_t>(entry->topics) & static_cast<uint8_t>(topic)) != 0) {
                entry->handler(tick);
            }
        }
    }
};

}  // namespace pricefeed

// --- subscription ---

PriceSubscription::PriceSubscription(PriceSubscription&& other) noexcept
    : m_feed(std::move(other.m_feed)), m_id(other.m_id) {
    other.m_id = 0;
}

PriceSubscription& PriceSubscription::operator=(PriceSubscription&& other) noexcept {
    if (this != &other) {
        reset();
        m_feed = std::move(other.m_feed);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

void PriceSubscription::reset() {
    if (m_id == 0) {
        return;
    }
    if (const std::shared_ptr<pricefeed::Subscribers> feed = m_feed.lock()) {
        feed->remove(m_id);
    }
    m_feed.reset();
    m_id = 0;
}

bool PriceSubscription::active() const {
    const std::shared_ptr<pricefeed::Subscribers> feed = m_feed.lock();
    return feed && feed->has(m_id);
}

// --- feed ---

CPriceFeed::CPriceFeed(TableSource table)
    : m_table(std::move(table)), m_subscribers(std::make_shared<pricefeed::Subscribers>()) {}

CPriceFeed::~CPriceFeed() = default;

PriceSubscription CPriceFeed::Subscribe(std::string pair, PriceTopics topics, TickHandler handler) {
    if (!handler) {
        return {};
    }
    pricefeed::Subscribers& subscribers = *m_subscribers;
    auto entry = std::make_unique<pricefeed::Entry>();
    entry->id = subscribers.nextId++;
    entry->topics = topics;
    entry->handler = std::move(handler);
    const uint64_t id = entry->id;
    subscribers.pairOf.emplace(id, pair);
    subscribers.byPair[std::move(pair)].push_back(std::move(entry));
    return PriceSubscription(m_subscribers, id);
}

bool CPriceFeed::Publish(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice,
                         CPriceInfoTable* table) {
    if (!notice) {
        return false;
    }
    const std::optional<PriceTopic> topic = PriceTopicOf(notice->header().getMessageTypeId());
    if (!topic) {
        return false;
    }
    const std::optional<PriceTick> tick = DecodePriceTick(*topic, *notice);
    if (!tick) {
        return true;
    }
    if (table == nullptr && m_table) {
        table = m_table();
    }
    if (table != nullptr) {
        ApplyPriceTick(*table, *tick);
    }
    Deliver(*tick);
    return true;
}

void CPriceFeed::Deliver(const PriceTick& tick) {
    // Held for the delivery: a handler may destroy the feed's last other owner.
    const std::shared_ptr<pricefeed::Subscribers> subscribers = m_subscribers;
    const PriceTopics topic =
        tick.topic == PriceTopic::Quote ? PriceTopics::Quotes : PriceTopics::Trades;
    // A pair code of "*" is no pair: only the subscriptions of every pair take it, once.
    const pricefeed::Subscribers::Span own =
        tick.pair == kAllPairs ? pricefeed::Subscribers::Span{} : subscribers->spanOf(tick.pair);
    const pricefeed::Subscribers::Span every = subscribers->spanOf(kAllPairs);
    ++subscribers->delivering;
    pricefeed::Subscribers::deliverTo(own, topic, tick);
    pricefeed::Subscribers::deliverTo(every, topic, tick);
    if (--subscribers->delivering == 0 && subscribers->sweep) {
        subscribers->sweepEnded();
    }
}

bool CPriceFeed::IsCurrent() const {
    return m_subscribers->current;
}

void CPriceFeed::SetCurrent(bool current) {
    const std::shared_ptr<pricefeed::Subscribers> subscribers = m_subscribers;
    if (subscribers->current == current) {
        return;
    }
    subscribers->current = current;
    // Watchers that begin during the calls are not called. A change made from a handler is told
    // to every watcher at once; this one, outdated, is not told further.
    const std::size_t count = subscribers->watchers.size();
    ++subscribers->delivering;
    for (std::size_t i = 0; i < count && subscribers->current == current; ++i) {
        pricefeed::Watcher* watcher = subscribers->watchers[i].get();
        if (watcher->live) {
            watcher->handler(current);
        }
    }
    if (--subscribers->delivering == 0 && subscribers->sweep) {
        subscribers->sweepEnded();
    }
}

PriceSubscription CPriceFeed::WatchCurrent(CurrentHandler handler) {
    if (!handler) {
        return {};
    }
    auto watcher = std::make_unique<pricefeed::Watcher>();
    watcher->id = m_subscribers->nextId++;
    watcher->handler = std::move(handler);
    const uint64_t id = watcher->id;
    m_subscribers->watchers.push_back(std::move(watcher));
    return PriceSubscription(m_subscribers, id);
}

std::size_t CPriceFeed::SubscriptionCount(std::string_view pair) const {
    const auto list = m_subscribers->byPair.find(pair);
    if (list == m_subscribers->byPair.end()) {
        return 0;
    }
    std::size_t count = 0;
    for (const std::unique_ptr<pricefeed::Entry>& entry : list->second) {
        count += entry->live ? 1 : 0;
    }
    return count;
}
