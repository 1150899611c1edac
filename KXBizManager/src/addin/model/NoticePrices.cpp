/*
 * Builds the price records shown to the add-in and decides which change notices a data link sets
 * off. There is one builder for quotes and one for trades, each taking either a decoded tick or a
 * raw notice, which it decodes first. A builder clears the record before anything else, so a false
 * result leaves an empty record and no values of an earlier tick. PublishRssRealRecord then hands
 * a finished record to the notice windows.
 */
#include <optional>
#include <string>

#include "KXBizManager/addin/AddinNotices.h"

namespace {

// A price as the record shows it: empty when the notice lacks it or it is no number.
const std::string& PriceText(const TickRate& rate) {
    // Static, because the function returns a reference and needs an empty text that outlives the
    // call.
    static const std::string none;
    return rate.number ? rate.text : none;
}

// An amount or the volume as the record shows it; empty when the notice lacks it.
const std::string& AmountText(const TickAmount& amount, const std::string& text) {
    static const std::string none;
    return amount.present ? text : none;
}

}  // namespace

// Takes quote ticks that name a pair. A missing bid or ask does not refuse the tick; that field
// stays empty.
bool BuildRssPriceRecord(const PriceTick& tick, RssRealPriceRecord& record) {
    record = {};
    if (tick.topic != PriceTopic::Quote || tick.pair.empty()) {
        return false;
    }
    PutRssText(record.currencyPair, tick.pair);
    PutRssText(record.bidPrice, PriceText(tick.bid));
    PutRssText(record.askPrice, PriceText(tick.ask));
    PutRssText(record.bidAmount, AmountText(tick.bidAmount, tick.bidAmount.digits));
    PutRssText(record.askAmount, AmountText(tick.askAmount, tick.askAmount.digits));
    PutRssText(record.midPrice, tick.mid);
    return true;
}

// Stricter than the quote builder: without a last price other than zero there is no trade to show.
bool BuildRssTradePriceRecord(const PriceTick& tick, RssRealPriceRecord& record) {
    record = {};
    if (tick.topic != PriceTopic::Trade || tick.pair.empty() || !tick.last.IsNonZero()) {
        return false;
    }
    PutRssText(record.currencyPair, tick.pair);
    PutRssText(record.tradePrice, tick.last.text);
    PutRssText(record.openPrice, PriceText(tick.open));
    PutRssText(record.highPrice, PriceText(tick.high));
    PutRssText(record.lowPrice, PriceText(tick.low));
    // The volume is text for the add-in to show: it keeps its thousands separators.
    PutRssText(record.volume, AmountText(tick.volume, tick.volume.whole));
    PutRssText(record.netChange, PriceText(tick.change));
    // A settlement price of zero is left empty rather than shown as 0.
    if (tick.settlement.IsNonZero()) {
        PutRssText(record.settlementPrice, tick.settlement.text);
    }
    return true;
}

bool BuildRssPriceRecord(const kxl::RecordData& notice, RssRealPriceRecord& record) {
    const std::optional<PriceTick> tick = DecodePriceTick(PriceTopic::Quote, notice);
    if (!tick) {
        record = {};
        return false;
    }
    return BuildRssPriceRecord(*tick, record);
}

bool BuildRssTradePriceRecord(const kxl::RecordData& notice, RssRealPriceRecord& record) {
    const std::optional<PriceTick> tick = DecodePriceTick(PriceTopic::Trade, notice);
    if (!tick) {
        record = {};
        return false;
    }
    return BuildRssTradePriceRecord(*tick, record);
}

// Gives the lParam values to send, in order; an empty list means no notice. For a position change,
// 2 is added once the margin is loaded, and a reserve change sends 2 only when positions are
// loaded.
std::vector<uint32_t> RssLinkNotices(std::string_view linkKey, bool marginLoaded,
                                     bool positionsLoaded) {
    if (linkKey == "LINK_ORDER_INFO_REAL") {
        return {0};
    }
    if (linkKey == "LINK_POSITION_INFO_REAL") {
        return marginLoaded ? std::vector<uint32_t>{1, 2} : std::vector<uint32_t>{1};
    }
    if (linkKey == "LINK_RESERVE_INFO_REAL") {
        return positionsLoaded ? std::vector<uint32_t>{2} : std::vector<uint32_t>{};
    }
    if (linkKey == "LINK_RELAYORDER_INFO_REAL") {
        return {3};
    }
    return {};
}

// Without a real area nothing is sent and the count is 0.
std::size_t PublishRssRealRecord(platform::SharedMemory* real, RssNoticeWindows& windows,
                                 const RssRealPriceRecord& record, uint32_t lParam) {
    if (real == nullptr) {
        return 0;
    }
    return windows.publish(*real, record, lParam);
}
