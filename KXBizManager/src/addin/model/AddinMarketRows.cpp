/*
 * Turns parsed reply records into fixed-size rows and writes them, behind a head, into a reply
 * area. Executions and daily bars take two steps: an onReply function appends one page of records
 * to the caller's vector and returns the next page number, then a Make function writes the
 * collected rows and empties the vector. Margin data also needs two replies in order, with
 * RssMarginReply carrying the state: onReplyMarginInfo fills it, and onReplyLosscutAlertRate
 * completes, writes and clears it. Latest prices go straight from reply to area in one call. The
 * valuation at the end works on scaled integers, so prices never pass through floating point
 * there.
 */
#include "KXBizManager/addin/AddinMarketRows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "AddinRowsSupport.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "format/model/NumberText.h"

using addinrows::ForEachRecord;
using addinrows::IntegerPart;
using addinrows::ListOf;
using addinrows::PriceFormatOfPair;
using addinrows::PriceFormatOfProduct;
using addinrows::WithoutMinus;

namespace {

// Output longer than 63 characters is cut by snprintf rather than overrunning the buffer.
std::string Printf2(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The size test must come first: with a shorter text the unsigned subtraction would wrap and
// substr would throw.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The head, then one row per item as a list at the reply's data offset; the items are emptied.
template <class Row, class Item, class Make>
uint32_t WriteHeadAndList(RssReplyArea& area, const _tag_Response_Data_Info& head,
                          std::vector<Item>& items, Make&& make) {
    area.writeHead(head);
    RssListWriter writer(area, KX_RSS_REPLY_DATA_OFFSET, sizeof(Row));
    // Stops at the first row the writer refuses, so the area holds an unbroken run from the start
    // of the items.
    for (const Item& item : items) {
        if (!writer.appendRow(make(item)))
            break;
    }
    // Rows that did not fit are dropped along with the written ones, so the next pages start from
    // an empty vector.
    items.clear();
    return writer.finish();
}

// Appends the records of a list field made by read; the next page number.
template <class Item, class Read>
std::string AppendPage(std::vector<Item>& rows, const RssReplyMessage& reply, const char* name,
                       Read&& read) {
    // Without a reply, or without the named list in it, rows gathered from earlier pages stay as
    // they are and the page number comes back empty.
    if (!reply)
        return std::string();
    const kxl::ListData* list = ListOf(*reply, name);
    if (list == nullptr)
        return std::string();
    ForEachRecord(*list, [&](const kxl::RecordData& e) { read(e, rows); });
    return RssNextPageNo(reply);
}

}  // namespace

// ---- Executions ----

CYakuJyoHistoryInfo ReadRssExecution(const kxl::RecordData& e) {
    const auto text = [&](const char* name) { return GetStringValue(e, name); };
    CYakuJyoHistoryInfo x;
    x.executionDatetime = GetDateTimeString(text("executionDatetime"));
    x.cExecutionId = text("cExecutionId");
    x.cExecutionIdSubNo = text("cExecutionIdSubNo");
    x.currencyPair = text("currencyPair");
    x.buySellType = text("buySellType");
    x.isCloseOrder = text("isCloseOrder");
    // The pair has to be read before this point, because both the quantity and the price format
    // below depend on it.
    x.executionAmount = CalcOrderQty(x.currencyPair, text("executionAmount"));
    x.orderType = text("orderType");
    const std::string format = PriceFormatOfPair(x.currencyPair);
    x.executionPrice = GetRateFormatData(format, text("executionPrice"));
    x.contractPrice = GetRateFormatData(format, text("contractPrice"));
    // Only a pair not quoted in JPY and with a nonzero contract price gets a conversion price.
    // "EUR/USD" gives the quote currency "USD", and the conversion price is then formatted like a
    // "USD/JPY" price. In other cases both fields are left unset. The size test keeps the substr
    // start from wrapping below zero on a short pair.
    if (!EndsWith(x.currencyPair, "JPY") && x.currencyPair.size() >= 3 &&
        bizfmt::ReadDouble(x.contractPrice) != 0) {
        x.quoteCurrency = x.currencyPair.substr(x.currencyPair.size() - 3);
        x.plConversionPrice = GetRateFormatData(PriceFormatOfPair(x.quoteCurrency + "/JPY"),
                                                text("plConversionPrice"));
    }
    x.baseSettlePl = text("baseSettlePl");
    // Only a text with a decimal point goes through a double, so "1234.56" becomes "1235" while a
    // whole number keeps its exact digits however long it is.
    if (x.baseSettlePl.find('.') != std::string::npos)
        x.baseSettlePl = Printf2("%.0f", bizfmt::ReadDouble(x.baseSettlePl));
    x.baseSwapPl = text("baseSwapPl");
    x.commissionAmount = text("commissionAmount");
    return x;
}

RssExecutionRow MakeRssExecutionRow(const CYakuJyoHistoryInfo& x) {
    // Zero-initialised so that no stray stack bytes reach the reply area. The execution id and its
    // sub number are not copied into the row.
    RssExecutionRow row{};
    PutRssText(row.executionDatetime, x.executionDatetime);
    PutRssText(row.currencyPair, x.currencyPair);
    PutRssText(row.buySellType, x.buySellType);
    PutRssText(row.isCloseOrder, x.isCloseOrder);
    PutRssText(row.executionAmount, x.executionAmount);
    PutRssText(row.orderType, x.orderType);
    PutRssText(row.executionPrice, x.executionPrice);
    PutRssText(row.contractPrice, x.contractPrice);
    PutRssText(row.quoteCurrency, x.quoteCurrency);
    PutRssText(row.plConversionPrice, x.plConversionPrice);
    PutRssText(row.settlePl, x.baseSettlePl);
    PutRssText(row.swapPl, x.baseSwapPl);
    PutRssText(row.commission, x.commissionAmount);
    return row;
}

std::string onReplyExecutionHistoryInfo(std::vector<CYakuJyoHistoryInfo>& rows,
                                        const RssReplyMessage& reply) {
    return AppendPage(rows, reply, "executionList",
                      [](const kxl::RecordData& e, std::vector<CYakuJyoHistoryInfo>& out) {
                          out.push_back(ReadRssExecution(e));
                      });
}

uint32_t MakeExecutionHistoryDataList(RssReplyArea& area, const _tag_Response_Data_Info& head,
                                      std::vector<CYakuJyoHistoryInfo>& rows) {
    return WriteHeadAndList<RssExecutionRow>(area, head, rows, MakeRssExecutionRow);
}

// ---- Margin ----

void onReplyMarginInfo(RssMarginReply& margin, const RssReplyMessage& reply) {
    // Cleared before the reply is tested, so a failed request leaves an empty record instead of
    // the figures of the previous one.
    margin.Clear();
    if (!reply)
        return;
    RssMarginRecord& r = margin.record;
    const auto text = [&](const char* name) { return GetStringValue(reply, name, true); };
    // The ratio arrives as a fraction and is shown as a percentage: "1.25" becomes "125.00". An
    // empty text or "-" passes through unchanged, so a missing ratio is not turned into a number.
    const std::string ratio = text("netAssetRatio");
    PutRssText(r.netAssetRatio, ratio.empty() || ratio == "-"
                                    ? ratio
                                    : Printf2("%.2f", bizfmt::ReadDouble(ratio) * 100));
    PutRssText(r.effectiveMargin, text("effectiveMargin"));
    PutRssText(r.receivedMargin, text("receivedMargin"));
    PutRssText(r.marginBuyingPower, text("marginBuyingPower"));
    PutRssText(r.reservedDeposit, IntegerPart(text("reservedDeposit")));
    PutRssText(r.withdrawalLimit, text("withdrawalLimit"));
    PutRssText(r.registeredCashOut, WithoutMinus(text("registeredCashOut")));
    PutRssText(r.previousAdditionalMargin, text("previousAddtionalMargin"));
    PutRssText(r.positionRequiredMargin, text("positionRequiredMargin"));
    PutRssText(r.orderingRequiredMargin, text("orderingRequiredMargin"));
    PutRssText(r.unsettledPL, text("unsettledPL"));
    PutRssText(r.unsettledSwap, IntegerPart(text("unsettledSwap")));
    PutRssText(r.plUnrealizedCashflowValue, text("plUnrealizedCashflowValue"));
    PutRssText(r.unrealizedCommission, WithoutMinus(text("unrealizedCommission")));
    PutRssText(r.receivableCommission, WithoutMinus(IntegerPart(text("receivableCommission"))));
    // The single fields are already filled here, so a reply without the product list still yields
    // a usable record, just with no products.
    const kxl::ListData* products = ListOf(*reply, "fxEAccountMarginProductList");
    if (products == nullptr)
        return;
    ForEachRecord(*products, [&](const kxl::RecordData& e) {
        // Leaves out products whose required margin reads as zero. strtoll stops at the first
        // character that is not a digit, so an empty text, "-" and "0.75" all count as zero here.
        if (std::strtoll(GetStringValue(e, "positionRequriedMargin").c_str(), nullptr, 10) == 0)
            return;
        // Both vectors grow together: the same index must mean the same product, as
        // onReplyLosscutAlertRate pairs them up by position.
        margin.pairs.push_back(GetStringValue(e, "currencyPair"));
        margin.profits.push_back(IntegerPart(GetStringValue(e, "unsettledPL")));
    });
}

uint32_t onReplyLosscutAlertRate(RssReplyArea& area, const _tag_Response_Data_Info& head,
                                 RssMarginReply& margin, const RssReplyMessage& reply) {
    // Works on the record left by onReplyMarginInfo, which therefore has to run first. A null
    // reply or a missing list only leaves the rate and the line empty; the rest of the margin data
    // is still written.
    RssMarginRecord& r = margin.record;
    std::string rate;
    std::string line;
    const kxl::ListData* bases = reply ? ListOf(*reply, "marginCutBaseList") : nullptr;
    if (bases != nullptr) {
        bool found = false;
        ForEachRecord(*bases, [&](const kxl::RecordData& e) {
            // The visitor cannot end the loop, so the flag makes it ignore everything after the
            // first selected record.
            if (found || GetStringValue(e, "marginCutSelected") != "1")
                return;
            found = true;
            const std::string cutRate = GetStringValue(e, "marginCutRate");
            // A fraction again becomes a percentage, "0.5" giving "50.00", and "-" is kept as it
            // is.
            rate = cutRate == "-" ? cutRate : Printf2("%.2f", bizfmt::ReadDouble(cutRate) * 100);
            line = GetStringValue(e, "marginCutLine");
        });
    }
    PutRssText(r.losscutAlertRate, rate);
    PutRssText(r.losscutAlertLine, line);

    // As many products as the area holds behind the record.
    constexpr std::size_t kPerProduct = KX_RSS_MARGIN_PAIR_WIDTH + KX_RSS_MARGIN_PL_WIDTH;
    // The comparison guards the unsigned subtraction against wrapping when the area is too small.
    // The division drops a remainder, so a product that would fit only in part is not counted.
    const std::size_t room = area.size() > KX_RSS_MARGIN_LISTS_OFFSET
                                 ? (area.size() - KX_RSS_MARGIN_LISTS_OFFSET) / kPerProduct
                                 : 0;
    const std::size_t n = std::min({margin.pairs.size(), margin.profits.size(), room});
    // Must be set before the record is written below, since a reader needs this count to find
    // where the profits start.
    r.productCount = static_cast<uint32_t>(n);
    area.writeHead(head);
    area.write(KX_RSS_REPLY_DATA_OFFSET, &r, sizeof r);
    // The layout is all pairs first, then all profits, not pair by pair. With n = 3, the profit at
    // index 1 starts at three pair widths plus one profit width. The offsets use the limited n,
    // not the size of the vectors.
    std::vector<char> lists(n * kPerProduct, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        PutRssUnterminatedText(lists.data() + i * KX_RSS_MARGIN_PAIR_WIDTH,
                               KX_RSS_MARGIN_PAIR_WIDTH, margin.pairs[i]);
        PutRssUnterminatedText(
            lists.data() + n * KX_RSS_MARGIN_PAIR_WIDTH + i * KX_RSS_MARGIN_PL_WIDTH,
            KX_RSS_MARGIN_PL_WIDTH, margin.profits[i]);
    }
    if (n > 0)
        area.write(KX_RSS_MARGIN_LISTS_OFFSET, lists.data(), lists.size());
    // r refers into margin, so clearing has to wait until the record and the lists are written.
    // The return value comes from n because the count in the record is gone by now.
    margin.Clear();
    return static_cast<uint32_t>(n);
}

// ---- Latest prices ----

RssRealPriceRecord MakeRssLatestPriceRow(const kxl::RecordData& e) {
    RssRealPriceRecord row{};
    const auto text = [&](const char* name) { return GetStringValue(e, name); };
    const std::string productId = text("productId");
    const tagMASTER_INFO* master = MasterDataLookup().FindProductInfo(productId);
    // Without master data the pair is what follows the first five characters of the product id, so
    // "SPOT_EUR/USD" gives "EUR/USD". An id of five characters or fewer gives an empty pair.
    const std::string pair =
        master ? master->currencyPair : (productId.size() > 5 ? productId.substr(5) : "");
    const std::string format = PriceFormatOfProduct(productId);
    const auto formatted = [&](const char* name) { return GetRateFormatData(format, text(name)); };
    PutRssText(row.currencyPair, pair);
    PutRssText(row.bidPrice, formatted("bidStreamingPrice"));
    PutRssText(row.bidAmount, text("bidLimit"));
    PutRssText(row.askPrice, formatted("askStreamingPrice"));
    PutRssText(row.askAmount, text("askLimit"));
    PutRssText(row.tradePrice, formatted("tradePrice"));
    PutRssText(row.openPrice, formatted("openingPrice"));
    PutRssText(row.highPrice, formatted("tradingSessionHighPrice"));
    PutRssText(row.lowPrice, formatted("tradingSessionLowPrice"));
    PutRssText(row.volume, text("tradeVolum"));
    PutRssText(row.netChange, formatted("netChangePreviousDay"));
    PutRssText(row.settlementPrice, formatted("settlementPrice"));
    // The swap point comes from master data found by pair, not from the reply, and stays empty
    // when the pair is unknown.
    if (const tagMASTER_INFO* pairMaster = MasterDataLookup().FindCurrencyInfo(pair))
        PutRssText(row.swapPoint, pairMaster->swapPoint);
    return row;
}

int32_t onReplyMarketInfo(RssReplyArea& area, const std::string& product,
                          const _tag_Response_Data_Info& head, const RssReplyMessage& reply) {
    // The head goes out even when the reply carries no prices. The result is -1 without a reply or
    // price list, otherwise the number of rows written, which may be 0.
    area.writeHead(head);
    const bool all = product == "SPOT_ALL";
    const kxl::ListData* prices = reply ? ListOf(*reply, "priceList") : nullptr;
    if (!all) {
        bool written = false;
        if (prices != nullptr) {
            ForEachRecord(*prices, [&](const kxl::RecordData& e) {
                // A single product is one bare record at the data offset, without a list around
                // it. Once a record is written, the remaining ones are ignored.
                if (written)
                    return;
                const RssRealPriceRecord row = MakeRssLatestPriceRow(e);
                written = area.write(KX_RSS_REPLY_DATA_OFFSET, &row, sizeof row);
            });
        }
        return prices == nullptr ? -1 : (written ? 1 : 0);
    }
    RssListWriter writer(area, KX_RSS_REPLY_DATA_OFFSET, sizeof(RssRealPriceRecord));
    if (prices != nullptr) {
        bool full = false;
        ForEachRecord(*prices, [&](const kxl::RecordData& e) {
            // After the first refused row nothing more is built or appended.
            if (!full)
                full = !writer.appendRow(MakeRssLatestPriceRow(e));
        });
    }
    // The list is finished even when there were no prices, before -1 is returned.
    const uint32_t count = writer.finish();
    return prices == nullptr ? -1 : static_cast<int32_t>(count);
}

// ---- Daily bars ----

CMarketInfoData ReadRssDailyBar(const kxl::RecordData& e) {
    const auto text = [&](const char* name) { return GetStringValue(e, name); };
    CMarketInfoData bar;
    bar.date = GetDateString(text("date"));
    bar.currencyPair = text("currencyPair");
    const std::string format = PriceFormatOfPair(bar.currencyPair);
    bar.openingPrice = GetRateFormatData(format, text("openingPrice"));
    bar.highPrice = GetRateFormatData(format, text("highPrice"));
    bar.lowPrice = GetRateFormatData(format, text("lowPrice"));
    bar.latestTradePrice = GetRateFormatData(format, text("latestTradePrice"));
    bar.settlementPrice = GetRateFormatData(format, text("settlementPrice"));
    bar.swapPoint = text("swapPoint");
    bar.tradeVolume = text("tradeVolume");
    // A missing volume is shown as "-", while a volume of "0" stays "0".
    if (bar.tradeVolume.empty())
        bar.tradeVolume = "-";
    return bar;
}

RssDailyBarRow MakeRssDailyBarRow(const CMarketInfoData& bar) {
    RssDailyBarRow row{};
    PutRssText(row.currencyPair, bar.currencyPair);
    PutRssText(row.date, bar.date);
    PutRssText(row.openingPrice, bar.openingPrice);
    PutRssText(row.highPrice, bar.highPrice);
    PutRssText(row.lowPrice, bar.lowPrice);
    PutRssText(row.latestTradePrice, bar.latestTradePrice);
    PutRssText(row.settlementPrice, bar.settlementPrice);
    std::string swap = bar.swapPoint;
    // Tested on the full text before shortening: zero becomes "-", but "0.004" is not zero and
    // comes out as "0.00".
    if (bizfmt::ReadDouble(swap) == 0) {
        swap = "-";
    } else if (const std::size_t dot = swap.find('.'); dot != std::string::npos) {
        // Cuts to two decimals without rounding. For "12.345" the point is at index 2, so five
        // characters remain, "12.34". A shorter text such as "1.5" is kept whole, because substr
        // stops at its end.
        swap = swap.substr(0, dot + 3);
    }
    PutRssText(row.swapPoint, swap);
    PutRssText(row.tradeVolume, bar.tradeVolume);
    return row;
}

std::string onReplyDailyMarketInfo(std::vector<CMarketInfoData>& rows,
                                   const RssReplyMessage& reply) {
    return AppendPage(rows, reply, "dailyBarDataList",
                      [](const kxl::RecordData& e, std::vector<CMarketInfoData>& out) {
                          // Skips the total line ("合計") and three pairs before they become bars,
                          // so a page can add fewer rows than it has records, or none, and still
                          // return a next page number.
                          if (GetStringValue(e, "productName") == "合計")
                              return;
                          const std::string pair = GetStringValue(e, "currencyPair");
                          if (pair == "CNY/JPY" || pair == "KRW/JPY" || pair == "INR/JPY")
                              return;
                          out.push_back(ReadRssDailyBar(e));
                      });
}

uint32_t MakeGetDailyBarDataList(RssReplyArea& area, const _tag_Response_Data_Info& head,
                                 std::vector<CMarketInfoData>& rows) {
    return WriteHeadAndList<RssDailyBarRow>(area, head, rows, MakeRssDailyBarRow);
}

// ---- Valuation ----

int64_t CalcHyokaSonekiKIN(const CPositionData* position, const std::string& bid,
                           const std::string& ask, const std::string& /*mid*/,
                           const tagMASTER_INFO* master) {
    // No position is worth 0. Wherever a fresh value cannot be worked out, because of missing
    // master data, an unusable scale, a zero rate or another buy/sell type, the profit or loss
    // stored in the position is returned instead.
    if (position == nullptr)
        return 0;
    if (master == nullptr)
        return position->baseSpotPl;
    const int32_t decimals = master->priceDecimals;
    const int64_t scale = PowerOfTen(decimals);
    // The scale is the divisor further down, so zero must be caught here.
    if (scale == 0)
        return position->baseSpotPl;
    // Rates read at the product's decimals, so a text with fewer or more digits after its point
    // still means what it says.
    const int64_t execution = ScaledRate(position->executionPrice, decimals);
    // 128 bits wide so that the subtraction and the multiplications are not done in 64 bits; the
    // result is narrowed only after the range checks.
    __int128 difference = 0;
    // Type "3" gains when the bid rises above the execution price; type "1" gains when the ask
    // falls below it. Each side uses the price at which it would be closed.
    if (position->buySellType == "3") {
        const int64_t b = ScaledRate(bid, decimals);
        if (b == 0)
            return position->baseSpotPl;
        difference = static_cast<__int128>(b) - execution;
    } else if (position->buySellType == "1") {
        const int64_t a = ScaledRate(ask, decimals);
        if (a == 0)
            return position->baseSpotPl;
        difference = static_cast<__int128>(execution) - a;
    } else {
        return position->baseSpotPl;
    }
    // With 3 decimals, an execution at 150.123 and a bid of 150.200 differ by 77; an amount of 10
    // and a trade unit of 1000 give 77 * 10 * 1000 / 1000 = 770. Dividing last matters, as 77 /
    // 1000 alone would be 0. The division truncates toward zero for gains and losses alike.
    const __int128 result = difference * position->noSettledAmount * master->tradeUnitValue / scale;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // A result beyond 64 bits is held at the nearest limit, since a plain cast could flip its
    // sign.
    if (result > kMax)
        return kMax;
    if (result < kMin)
        return kMin;
    return static_cast<int64_t>(result);
}

int64_t RemoveDotDecimal(std::string_view text) {
    // The fraction is dropped, not rounded, so "1234.9" gives 1234. Text without leading digits
    // gives 0, and strtoll holds an overlong number at the 64-bit limit.
    return std::strtoll(IntegerPart(text).c_str(), nullptr, 10);
}
