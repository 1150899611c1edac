/*
 * Builds real-time price records from notices and decides which change notices a link key causes.
 * Both builders clear the record, need a symbolCode and read the fields through Notice, which
 * formats prices with the pair's decimals. Quotes fill bid, ask and mid; trades fill the last,
 * open, high and low prices, volume and change. Neither carries over fields from an earlier
 * record. PublishRssRealRecord passes a finished record on to the windows.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "KXBizManager/AddinNotices.h"
#include "KXBizManager/MasterDataLookup.h"
#include "KXBizManager/RateFormat.h"
#include "KXBizManager/ReplyStatus.h"

namespace {

std::string WithoutCommas(std::string text) {
    std::erase(text, ',');
    return text;
}

// The text cut from its last "." on: "12,345.00" gives "12,345".
std::string BeforeLastPoint(std::string text) {
    const std::size_t point = text.rfind('.');
    if (point != std::string::npos) {
        text.resize(point);
    }
    return text;
}

// A bid or ask amount: commas removed, then cut from the last "." on.
std::string WholeAmount(const std::string& text) {
    // "1,234,000.50" gives "1234000": the fraction is cut off, not rounded.
    return BeforeLastPoint(WithoutCommas(text));
}

bool IsZero(const std::string& number) {
    // strtod gives 0 for text that does not start with a number, so such text counts as zero as
    // well.
    return std::strtod(number.c_str(), nullptr) == 0.0;
}

struct Notice {
    // A reference, so the record must outlive the Notice.
    const kxl::RecordData& record;
    int32_t decimals;

    // The field's text, empty when the notice lacks it.
    std::string text(const char* name) const { return GetStringValue(record, name, true); }
    // The field as a price with the pair's decimals; empty when absent.
    std::string price(const char* name) const {
        const std::string value = WithoutCommas(text(name));
        // An absent field stays empty rather than being formatted as a number.
        return value.empty() ? std::string() : FormatRate(decimals, value);
    }
};

int32_t DecimalsOfPair(const std::string& pair) {
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(pair);
    return info != nullptr ? info->priceDecimals : kUnknownProductDecimals;
}

}  // namespace

// Returns false only without a pair; a notice lacking prices still gives a record, with those
// fields empty.
bool BuildRssPriceRecord(const kxl::RecordData& notice, RssRealPriceRecord& record) {
    record = {};
    const std::string pair = GetStringValue(notice, "symbolCode", true);
    if (pair.empty()) {
        return false;
    }
    const Notice fields{notice, DecimalsOfPair(pair)};
    const std::string bid = fields.price("bidPrice");
    const std::string ask = fields.price("askPrice");
    PutRssText(record.currencyPair, pair);
    PutRssText(record.bidPrice, bid);
    PutRssText(record.askPrice, ask);
    const std::string bidAmount = fields.text("bidAmount");
    const std::string askAmount = fields.text("askAmount");
    PutRssText(record.bidAmount, WholeAmount(bidAmount));
    PutRssText(record.askAmount, WholeAmount(askAmount));
    // A mid price needs both sides; with one missing or zero it stays empty.
    if (!bid.empty() && !ask.empty() && !IsZero(bid) && !IsZero(ask)) {
        PutRssText(record.midPrice, CalcMidPrice(pair, bid, ask));
    }
    return true;
}

bool BuildRssTradePriceRecord(const kxl::RecordData& notice, RssRealPriceRecord& record) {
    record = {};
    const std::string pair = GetStringValue(notice, "symbolCode", true);
    if (pair.empty()) {
        return false;
    }
    const Notice fields{notice, DecimalsOfPair(pair)};
    const std::string last = fields.price("lastPrice");
    // A trade notice without a usable last price gives no record, unlike a quote without prices.
    if (last.empty() || IsZero(last)) {
        return false;
    }
    PutRssText(record.currencyPair, pair);
    PutRssText(record.tradePrice, last);
    PutRssText(record.openPrice, fields.price("openPrice"));
    PutRssText(record.highPrice, fields.price("highPrice"));
    PutRssText(record.lowPrice, fields.price("lowPrice"));
    // The volume is text for the add-in to show: it keeps its thousands separators.
    PutRssText(record.volume, BeforeLastPoint(fields.text("volume")));
    PutRssText(record.netChange, fields.price("diff"));
    const std::string settlement = fields.price("prevSettPrice");
    // A zero settlement price is left empty, so a reader does not take 0 for a price.
    if (!settlement.empty() && !IsZero(settlement)) {
        PutRssText(record.settlementPrice, settlement);
    }
    return true;
}

// Each number is sent by RssNoticeSender::onLinkData as the lParam of one notice; an unlisted key
// gives none.
std::vector<uint32_t> RssLinkNotices(std::string_view linkKey, bool marginLoaded,
                                     bool positionsLoaded) {
    if (linkKey == "LINK_ORDER_INFO_REAL") {
        return {0};
    }
    if (linkKey == "LINK_POSITION_INFO_REAL") {
        // Position changes also announce 2 once the margin is loaded; reserve changes announce 2
        // only once positions are loaded.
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

std::size_t PublishRssRealRecord(platform::SharedMemory* real, RssNoticeWindows& windows,
                                 const RssRealPriceRecord& record, uint32_t lParam) {
    if (real == nullptr) {
        return 0;
    }
    return windows.publish(*real, record, lParam);
}
