#pragma once
// What a benchmark's stand-in for the program's add-in broker holds (the account, products,
// orders, positions and relay orders, each made the same way for every benchmark) and its answer
// to one request of the add-in process, written with the program's own row writers.

#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXBizManager/addin/AddinDispatchRows.h"
#include "KXBizManager/addin/AddinOrderRows.h"

namespace benchaddin {

inline constexpr int kProducts = 20;

inline std::string Pair(int i) {
    static const char* const pairs[] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY", "EUR/USD",
                                        "GBP/USD", "AUD/USD", "NZD/JPY", "CAD/JPY", "CHF/JPY",
                                        "ZAR/JPY", "TRY/JPY", "MXN/JPY", "NZD/USD", "USD/CHF",
                                        "EUR/GBP", "EUR/AUD", "SGD/JPY", "HKD/JPY", "NOK/JPY"};
    return pairs[i % kProducts];
}

struct BrokerBook {
    CAccountInfo account;
    std::vector<std::unique_ptr<tagMASTER_INFO>> products;
    MasterInfoList productList;
    std::vector<std::unique_ptr<COrderInfo>> orders;
    RssOrderList orderList;
    std::vector<std::unique_ptr<CPositionData>> positions;
    std::vector<const CPositionData*> positionList;
    std::vector<std::unique_ptr<CRelayOrderInfo>> relays;
    std::vector<CRelayOrderInfo*> relayList;

    // The account "bench001" and the products of every pair.
    BrokerBook() {
        account.loginId = "bench001";
        account.isFifo = "0";
        for (int i = 0; i < kProducts; ++i) {
            auto product = std::make_unique<tagMASTER_INFO>();
            product->productId = "SPOT_" + Pair(i);
            product->currencyPair = Pair(i);
            product->productName = Pair(i);
            product->priceDecimals = Pair(i).ends_with("JPY") ? 3 : 5;
            product->tradeRuleTradeUnit = "10000";
            product->tickPrice = Pair(i).ends_with("JPY") ? "0.001" : "0.00001";
            product->maxOrderQty = "100";
            productList.push_back(product.get());
            products.push_back(std::move(product));
        }
    }

    // A working single limit order of the i-th pair at 150.123.
    COrderInfo& AddOrder(int i, const std::string& id, const std::string& amount) {
        auto order = std::make_unique<COrderInfo>();
        order->cOrderId = id;
        order->version = "1";
        order->orderStatusType = "0";
        order->compositeType = "0";
        order->currencyPair = Pair(i);
        order->buySellType = i % 2 == 0 ? "3" : "1";
        order->isCloseOrder = "0";
        order->orderType = "0";
        order->orderPrice = "150.123";
        order->orderAmount = amount;
        order->orderDatetime = "2026/01/02 03:04:05";
        order->isCancelable = "1";
        orderList.push_back(order.get());
        orders.push_back(std::move(order));
        return *orders.back();
    }

    // Writes the answer to a request of the add-in's connection; false for another kind, which
    // is left to the caller.
    bool Answer(RssReplyArea& area, const RssRequest& request) const {
        switch (request.kind()) {
            case RSS_REQ_REGISTER:
                area.writeHead("OK", "", "");
                return true;
            case RSS_REQ_ACCOUNT: {
                const RssAccountRecord record = MakeRssAccountRecord(account);
                area.write(0, &record, sizeof record);
                return true;
            }
            case RSS_REQ_PRODUCT_MASTER:
                WriteRssMasterList(area, 0, productList);
                return true;
            case RSS_REQ_POSITIONS:
                WriteRssPositionList(area, positionList,
                                     [](const std::string&) { return nullptr; });
                return true;
            case RSS_REQ_WORKING_ORDERS:
                WriteRssWorkingOrders(area, orderList);
                return true;
            case RSS_REQ_RELAY_ORDERS:
                WriteRssRelayOrders(area, relayList);
                return true;
            default:
                return false;
        }
    }
};

}  // namespace benchaddin
