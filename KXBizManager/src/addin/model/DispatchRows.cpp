/*
 * Turns account, product and position data into the fixed-size records the add-in reads, and tells
 * which handler a gateway reply belongs to. Each row starts zeroed and is filled text by text. The
 * two list functions pass their rows to an RssListWriter over the reply area, which also gives the
 * result. Most of the work is in the position row, whose valuation is worked out again from
 * streaming prices and turned into yen when the data allows it. The stored figures remain in the
 * row otherwise.
 */
#include "KXBizManager/addin/AddinDispatchRows.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "KXBizManager/addin/AddinMarketRows.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "KXCommonLib/bridge/LatestPriceCover.h"

namespace {

// The first character of a text, empty for an empty one.
std::string_view FirstCharacter(const std::string& text) {
    return std::string_view(text).substr(0, 1);
}

}  // namespace

// The record is zeroed first, so fields without a value read as empty text. isFifo is cut to its
// first character.
RssAccountRecord MakeRssAccountRecord(const CAccountInfo& account) {
    RssAccountRecord record{};
    PutRssText(record.loginId, account.loginId);
    PutRssText(record.customerCode, account.KokyakuCD);
    PutRssText(record.customerName, account.comCustNameKanji);
    PutRssText(record.isFifo, FirstCharacter(account.isFifo));
    PutRssText(record.marginGroupId, account.marginGroupId);
    PutRssText(record.marginCutBaseId, account.marginCutBaseId);
    PutRssText(record.marginCallBaseId, account.marginCallBaseId);
    PutRssText(record.version, account.version);
    return record;
}

// Copies texts as they are, except for the trade type, which is cut to one character;
// priceDecimals stays a number.
tagRSS_MASTER_INFO MakeRssMasterRow(const tagMASTER_INFO& product) {
    tagRSS_MASTER_INFO row{};
    PutRssText(row.currencyPair, product.currencyPair);
    PutRssText(row.productName, product.productName);
    PutRssText(row.tradeUnit, product.tradeRuleTradeUnit);
    PutRssText(row.tickPrice, product.tickPrice);
    PutRssText(row.requiredMargin, product.requiredMarginAmount);
    PutRssText(row.exRequiredMargin, product.exRequiredMarginAmount);
    PutRssText(row.maxOrderQty, product.maxOrderQty);
    PutRssText(row.priceLimit, product.tradeRulePriceLimit);
    PutRssText(row.productId, product.productId);
    PutRssText(row.swapPoint, product.swapPoint);
    PutRssText(row.masterText1, product.masterText1);
    PutRssText(row.showFlag, product.showFlag);
    PutRssText(row.canProductTradeType, FirstCharacter(product.tradeRuleCanProductTradeType));
    row.priceDecimals = product.priceDecimals;
    return row;
}

// countOffset tells the writer where in the area the row count belongs, so a caller can keep other
// data in front of it.
uint32_t WriteRssMasterList(RssReplyArea& area, std::size_t countOffset,
                            const MasterInfoList& products) {
    RssListWriter writer(area, countOffset, sizeof(tagRSS_MASTER_INFO));
    for (const tagMASTER_INFO* product : products) {
        // Null entries are skipped without using up a row. The list ends at the first row the
        // writer refuses, and finish still closes it with the rows taken so far.
        if (product != nullptr && !writer.appendRow(MakeRssMasterRow(*product))) {
            break;
        }
    }
    return writer.finish();
}

// Looks for the exact path from top to bottom. The new-order and close-order paths share one
// route, since their replies are handled alike; a path that is not in the table gives Unknown.
RssReplyRoute RouteRssReply(std::string_view path) {
    struct Route {
        std::string_view path;
        RssReplyRoute route;
    };
    static constexpr Route kRoutes[] = {
        {"util/GetCurrentFrontDate", RssReplyRoute::Ignore},
        {"login/Login", RssReplyRoute::Login},
        {"order/DoAllSettlementOrder", RssReplyRoute::Head},
        {"order/cancel/CancelOrder", RssReplyRoute::Head},
        {"order/change/ChangeOrder", RssReplyRoute::ChangeOrder},
        {"order/neworder/NewOrderSingle", RssReplyRoute::NewOrder},
        {"order/neworder/NewOrderIfd", RssReplyRoute::NewOrder},
        {"order/neworder/NewOrderOco", RssReplyRoute::NewOrder},
        {"order/neworder/NewOrderIfdOco", RssReplyRoute::NewOrder},
        {"order/neworder/NewOrderStreaming", RssReplyRoute::NewOrder},
        {"order/close/CloseOrderSingle", RssReplyRoute::NewOrder},
        {"order/close/CloseOrderStreaming", RssReplyRoute::NewOrder},
        {"order/close/CloseOrderOco", RssReplyRoute::NewOrder},
        {"market/GetFxEMarginProductMasterList", RssReplyRoute::MasterList},
        {kLatestPricePath, RssReplyRoute::LatestPrice},
        {"market/GetDailyBarDataList", RssReplyRoute::DailyBars},
        {"reference/GetAccountMargin", RssReplyRoute::Margin},
        {"account/GetLosscutAlertBaseList", RssReplyRoute::LosscutAlert},
        {"account/SetTargetContract", RssReplyRoute::SetTarget},
        {"reference/GetOrderList", RssReplyRoute::OrderHistory},
        {"reference/GetOrderStateHistory", RssReplyRoute::OrderDetail},
        {"market/GetTickList", RssReplyRoute::ChartTicks},
        {"market/GetBarDataList", RssReplyRoute::ChartBars},
        {"reference/GetExecutionList", RssReplyRoute::Executions},
    };
    for (const Route& route : kRoutes) {
        if (route.path == path) {
            return route.route;
        }
    }
    return RssReplyRoute::Unknown;
}

namespace {

// Text that does not start with a number also reads as zero, because strtod then returns 0; an
// empty price therefore counts as no price.
bool ReadsAsZero(const std::string& number) {
    return std::strtod(number.c_str(), nullptr) == 0.0;
}

// A mid price with `places` decimals as an integer count of 10^-places: "150.1235" with 4
// gives 1501235. Fewer decimals are padded, more cut. Nothing when it does not fit 32 bits.
std::optional<int32_t> RateAsInteger(const std::string& mid, int32_t places) {
    const std::size_t point = mid.find('.');
    // When there is no point, find gives npos and substr takes the whole text, so "150" with 4
    // places becomes "150" and "0000".
    std::string digits = mid.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : mid.substr(point + 1);
    fraction.resize(static_cast<std::size_t>(places), '0');
    digits += fraction;
    // Nine digits reach at most 999999999, which fits int32_t, so the conversion below cannot
    // overflow. The digit check also turns away a minus sign, so negative rates give nothing.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<int32_t>(std::stol(digits));
}

}  // namespace

// Fills the row from the stored position first and then tries to replace the valuation with a
// current one. Each early return below hands back a complete row, with the stored figures wherever
// no better ones could be worked out. prices may be empty; the lookup is then skipped.
_tag_PositionInfo MakeRssPositionRow(const CPositionData& position, const RssPriceLookup& prices) {
    _tag_PositionInfo row{};
    PutRssText(row.executionDateTime, position.executionDateTime);
    PutRssText(row.contractId, position.cContractId);
    PutRssText(row.contractSubNo, position.cSubNo);
    PutRssText(row.version, position.version);
    PutRssText(row.currencyPair, position.currencyPair);
    PutRssText(row.buySellType, FirstCharacter(position.buySellType));
    PutRssText(row.noSettledAmount, std::to_string(position.noSettledAmount));
    PutRssText(row.possibleOrderAmount, std::to_string(position.possibleOrderAmount));
    PutRssText(row.executionPrice, position.executionPrice);
    PutRssText(row.quoteCurrency, position.quoteCurrency);
    PutRssText(row.conversionPrice, position.conversionPriceToBaseCurrency);
    PutRssText(row.valuation, std::to_string(position.baseSpotPl));
    PutRssText(row.swapInterest, std::to_string(position.baseSwapInterest));

    const IMasterDataLookup& master = MasterDataLookup();
    const CPriceInfo* price = prices ? prices(position.currencyPair) : nullptr;
    const tagMASTER_INFO* info = master.FindCurrencyInfo(position.currencyPair);
    // Both sides of the price are needed, for the mid price as well as for the valuation; one that
    // is missing or zero keeps the stored valuation.
    if (price == nullptr || info == nullptr || ReadsAsZero(price->bidStreamingPrice) ||
        ReadsAsZero(price->askStreamingPrice)) {
        return row;
    }
    const std::string mid =
        CalcMidPrice(position.currencyPair, price->bidStreamingPrice, price->askStreamingPrice);
    const int64_t valuation = CalcHyokaSonekiKIN(&position, price->bidStreamingPrice,
                                                 price->askStreamingPrice, mid, info);
    const std::string& pair = position.currencyPair;
    // For a pair quoted in yen, such as "USD/JPY", the result needs no conversion, and the stored
    // conversion price stays as it is.
    if (pair.size() >= 3 && pair.compare(pair.size() - 3, 3, "JPY") == 0) {
        PutRssText(row.valuation, std::to_string(valuation));
        return row;
    }
    if (pair.size() < 3) {
        return row;
    }
    // The last three characters are the quote currency: "EUR/USD" gives "USD/JPY", whose mid price
    // converts the result into yen.
    const std::string yenPair = pair.substr(pair.size() - 3) + "/JPY";
    const CPriceInfo* yenPrice = prices(yenPair);
    const tagMASTER_INFO* yenInfo = master.FindCurrencyInfo(yenPair);
    if (yenPrice == nullptr || yenInfo == nullptr) {
        return row;
    }
    const std::string yenMid =
        CalcMidPrice(yenPair, yenPrice->bidStreamingPrice, yenPrice->askStreamingPrice);
    // The upper limit of 8 keeps places at 9 or less, so the power of ten built below is at most
    // 1000000000 and fits int32_t.
    if (ReadsAsZero(yenMid) || yenInfo->priceDecimals < 0 || yenInfo->priceDecimals > 8) {
        return row;
    }
    // One decimal more than the pair is quoted with, because a mid between two ticks can need it:
    // with 3 decimals, 150.123 and 150.124 meet at 150.1235.
    const int32_t places = yenInfo->priceDecimals + 1;
    const std::optional<int32_t> rate = RateAsInteger(yenMid, places);
    if (!rate) {
        return row;
    }
    // The rate is passed as a fraction of integers: "150.1235" with 4 places is 1501235 over
    // 10000.
    int32_t whole = 1;
    for (int32_t i = 0; i < places; ++i) {
        whole *= 10;
    }
    // Conversion price and valuation are replaced together, so the row does not pair a new
    // valuation with an old rate.
    PutRssText(row.conversionPrice, yenMid);
    PutRssText(row.valuation,
               std::to_string(CalcKessaiTsukaHyokaSonekiKIN2_Imp(valuation, *rate, whole)));
    return row;
}

// Has the same rules as the master list: null entries are skipped and a refused row ends it. The
// count is at offset 0 here.
uint32_t WriteRssPositionList(RssReplyArea& area,
                              const std::vector<const CPositionData*>& positions,
                              const RssPriceLookup& prices) {
    RssListWriter writer(area, 0, sizeof(_tag_PositionInfo));
    for (const CPositionData* position : positions) {
        if (position != nullptr && !writer.appendRow(MakeRssPositionRow(*position, prices))) {
            break;
        }
    }
    return writer.finish();
}
