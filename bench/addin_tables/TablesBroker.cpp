// The program's broker for the add-in tables benchmark (tables_bench.py): it opens the add-in
// channel's areas in the private IPC folder and answers the add-in process's requests as the
// program does, with the program's own row writers: the account, 20 products, 1,000 working
// orders, no positions and no relay orders; the registration keeps the process's window. Every
// other request is answered "NG".
//
// Standard input, one command a line:
//   change <n>   order n's price moves (150.123 <-> 151.456) and the orders-changed notice is
//                posted to the registered window; prints "changed <n> <price>"
//   quit         ends
// Prints "ready" once the areas are open and "registered" when the process has registered.

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXBizManager/addin/AddinDispatchRows.h"
#include "KXBizManager/addin/AddinOrderRows.h"
#include "platform/core/IpcWindowChannel.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"

namespace {

constexpr int kOrders = 1000;
constexpr int kProducts = 20;

std::string Pair(int i) {
    static const char* const pairs[] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY", "EUR/USD",
                                        "GBP/USD", "AUD/USD", "NZD/JPY", "CAD/JPY", "CHF/JPY",
                                        "ZAR/JPY", "TRY/JPY", "MXN/JPY", "NZD/USD", "USD/CHF",
                                        "EUR/GBP", "EUR/AUD", "SGD/JPY", "HKD/JPY", "NOK/JPY"};
    return pairs[i % kProducts];
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::QtMessagePump pump;
    platform::IpcError error;
    auto channel = platform::IpcWindowChannel::Open(&error);
    auto areas = RssSharedAreas::Create();
    if (!channel || areas->request() == nullptr || areas->reply() == nullptr) {
        std::fprintf(stderr, "broker: no channel or areas: %s\n", error.text.c_str());
        return 1;
    }
    CAccountInfo account;
    account.loginId = "bench001";
    account.isFifo = "0";
    std::vector<std::unique_ptr<tagMASTER_INFO>> products;
    MasterInfoList productList;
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
    std::vector<std::unique_ptr<COrderInfo>> orders;
    RssOrderList orderList;
    for (int i = 0; i < kOrders; ++i) {
        auto order = std::make_unique<COrderInfo>();
        order->cOrderId = std::to_string(1000000000 + i);
        order->version = "1";
        order->orderStatusType = "0";
        order->compositeType = "0";
        order->currencyPair = Pair(i);
        order->buySellType = i % 2 == 0 ? "3" : "1";
        order->isCloseOrder = "0";
        order->orderType = "0";
        order->orderPrice = "150.123";
        order->orderAmount = std::to_string(1 + i % 9);
        order->orderDatetime = "2026/01/02 03:04:05";
        order->isCancelable = "1";
        orderList.push_back(order.get());
        orders.push_back(std::move(order));
    }
    const std::vector<const CPositionData*> noPositions;
    const std::vector<CRelayOrderInfo*> noRelays;

    platform::ProcessWindowHandle registered = 0;
    RssReplyArea area(*areas->reply());
    platform::MessageWindow broker([&](platform::Message& m) -> platform::MessageResult {
        if (m.message != WM_RSS_REQUEST) {
            return 0;
        }
        // As the program's broker: a checked snapshot of the request, the answer written by the
        // program's row writers, then WM_RSS_REPLY without waiting, other sends held meanwhile.
        const RssRequest request = TakeRssRequest(*areas->request());
        switch (request.kind()) {
            case RSS_REQ_REGISTER:
                if (m.wParam == 1) {
                    registered = static_cast<platform::ProcessWindowHandle>(m.lParam);
                    Say("registered");
                }
                area.writeHead("OK", "", "");
                break;
            case RSS_REQ_ACCOUNT: {
                const RssAccountRecord record = MakeRssAccountRecord(account);
                area.write(0, &record, sizeof record);
                break;
            }
            case RSS_REQ_PRODUCT_MASTER:
                WriteRssMasterList(area, 0, productList);
                break;
            case RSS_REQ_POSITIONS:
                WriteRssPositionList(area, noPositions, [](const std::string&) { return nullptr; });
                break;
            case RSS_REQ_WORKING_ORDERS:
                WriteRssWorkingOrders(area, orderList);
                break;
            case RSS_REQ_RELAY_ORDERS:
                WriteRssRelayOrders(area, noRelays);
                break;
            default:
                area.writeHead("NG", "", "");
                break;
        }
        channel->sendAsync(
            request.replyWindow(), WM_RSS_REPLY, request.sequence(), 0,
            [](const platform::IpcSendResult&) {}, platform::IncomingSends::Hold);
        return 0;
    });
    WriteRssChannelHeader(areas->request(), channel->handleOf(broker.handle()), "/");

    std::string input;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        input.append(buffer, static_cast<size_t>(n));
        for (size_t end = input.find('\n'); end != std::string::npos; end = input.find('\n')) {
            std::istringstream line(input.substr(0, end));
            input.erase(0, end + 1);
            std::string command;
            int index = -1;
            line >> command >> index;
            if (command == "quit") {
                app.quit();
            } else if (command == "change" && index >= 0 && index < kOrders) {
                COrderInfo& order = *orders[static_cast<size_t>(index)];
                order.orderPrice = order.orderPrice == "150.123" ? "151.456" : "150.123";
                order.version = std::to_string(std::stoi(order.version) + 1);
                if (registered != 0) {
                    channel->post(registered, WM_RSS_NOTICE, RSS_NOTICE_DATA_CHANGED, 0);
                }
                Say("changed " + std::to_string(index) + " " + order.orderPrice);
            }
        }
    });
    Say("ready");
    return app.exec();
}
