/*
 * Converts account and product data into fixed-layout reply records and maps reply paths to the
 * route that handles them. The record builders start from a zeroed struct and copy field by field,
 * so a field not set here stays zero. WriteRssMasterList passes each converted product to an
 * RssListWriter, which places the rows and counts them. RouteRssReply stands apart from this: it
 * keeps no changing state and only looks a path up in a constant table.
 */
#include "KXBizManager/AddinDispatchRows.h"

#include <string>

namespace {

// The first character of a text, empty for an empty one.
std::string_view FirstCharacter(const std::string& text) {
    // The view points into text, so it must not outlive that string; substr at 0 is valid for an
    // empty string too.
    return std::string_view(text).substr(0, 1);
}

}  // namespace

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
    // The one field copied as a number; the others are text.
    row.priceDecimals = product.priceDecimals;
    return row;
}

// Returns the number of rows written, which may be lower than the number of products: null entries
// are skipped and a refused row ends the list.
uint32_t WriteRssMasterList(RssReplyArea& area, std::size_t countOffset,
                            const MasterInfoList& products) {
    RssListWriter writer(area, countOffset, sizeof(tagRSS_MASTER_INFO));
    for (const tagMASTER_INFO* product : products) {
        if (product != nullptr && !writer.appendRow(MakeRssMasterRow(*product))) {
            // finish() must still run after this, since it stores the count that tells readers how
            // many rows are valid.
            break;
        }
    }
    return writer.finish();
}

// Compares whole paths, case included: "login/Login" gives Login, while "/login/Login" or "login"
// gives Unknown.
RssReplyRoute RouteRssReply(std::string_view path) {
    struct Route {
        std::string_view path;
        RssReplyRoute route;
    };
    // New and close orders share the NewOrder route. Ignore marks a listed path, so it stays
    // distinct from Unknown, which a path absent from the table gets.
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
        {"price/GetLatestPrice", RssReplyRoute::LatestPrice},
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
