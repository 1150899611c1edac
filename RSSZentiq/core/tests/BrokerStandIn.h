#pragma once
// The trading program's side of the add-in channel for the add-in core's tests, in the test's own
// process: it creates the four areas, writes the channel header with its window, and answers
// WM_RSS_REQUEST as the program's broker does for the requests answered at once. The answers are
// written by the program's own row writers (KXBizManager-base) from the records below, and the
// reply goes to the requesting window as the broker sends it: WM_RSS_REPLY without waiting, the
// other windows' sends held until it is taken.
//
// A test can make it a hostile program instead: crafted bytes written over Rp in place of the
// answer.

#include <sys/stat.h>

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXBizManager/addin/AddinDispatchRows.h"
#include "KXBizManager/addin/AddinOrderRows.h"
#include "kxtest/TempDir.h"
#include "platform/core/IpcWindowChannel.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"

namespace rsstest {

// A Qt core application (unless the test program has one already: a second one would leave the
// program without any once it is destroyed), the message pump and a private IPC folder for one
// test.
class ChannelTestProcess {
public:
    ChannelTestProcess() {
        ::setenv("XDG_RUNTIME_DIR", ipc_.path().c_str(), 1);
        platform::IpcError error;
        channel_ = platform::IpcWindowChannel::Open(&error);
        error_ = error.text;
    }
    ~ChannelTestProcess() {
        channel_.reset();
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    platform::IpcWindowChannel* channel() { return channel_.get(); }
    const std::string& error() const { return error_; }
    const std::string& ipcFolder() const { return ipc_.path(); }

private:
    int argc_ = 1;
    char arg0_[24] = "RSSZentiq-core-tests";
    char* argv_[2] = {arg0_, nullptr};
    kxtest::TempDir ipc_;
    std::unique_ptr<QCoreApplication> app_ = QCoreApplication::instance() != nullptr
                                                 ? nullptr
                                                 : std::make_unique<QCoreApplication>(argc_, argv_);
    platform::QtMessagePump pump_;
    std::unique_ptr<platform::IpcWindowChannel> channel_;
    std::string error_;
};

class BrokerStandIn {
public:
    BrokerStandIn(platform::IpcWindowChannel& channel, const std::string& programFolder)
        : channel_(channel), window_([this](platform::Message& m) -> platform::MessageResult {
              return m.message == WM_RSS_REQUEST ? OnRequest(m.wParam, m.lParam) : 0;
          }) {
        areas_ = RssSharedAreas::Create();
        if (areas_->request() != nullptr) {
            WriteRssChannelHeader(areas_->request(), handle(), programFolder);
        }
    }

    platform::ProcessWindowHandle handle() const { return channel_.handleOf(window_.handle()); }
    platform::SharedMemory& reply() { return *areas_->reply(); }
    platform::SharedMemory& request() { return *areas_->request(); }
    platform::SharedMemory& real() { return *areas_->real(); }

    // The records the answers are written from.
    CAccountInfo account;
    std::vector<std::unique_ptr<COrderInfo>> orders;
    std::vector<std::unique_ptr<CRelayOrderInfo>> relays;
    std::vector<std::unique_ptr<CPositionData>> positions;
    std::vector<std::unique_ptr<tagMASTER_INFO>> products;

    // Bytes written over Rp (zero-filled first) instead of the answer, when set.
    std::optional<std::vector<unsigned char>> crafted;
    // false: the answer is only written into Rp (no WM_RSS_REPLY follows).
    bool sendsReplies = true;
    // false: a registration gets no answer now (the broker logs in first).
    bool loggedIn = true;
    // What WM_RSS_REQUEST returns (-1: the program's areas are missing).
    platform::MessageResult result = 0;
    // Runs once at the start of the next WM_RSS_REQUEST, before the request is taken (a reply
    // the program delivers before it takes a waiting request).
    std::function<void()> beforeTake;
    // The window that registered for notices (kind 0 with wParam 1); 0 before.
    platform::ProcessWindowHandle registered = 0;
    // Every request taken, in order, and the subscriptions asked for.
    std::vector<RssRequest> received;
    std::vector<std::string> subscriptions;

    COrderInfo& AddOrder(const std::string& id, const std::string& pair) {
        auto order = std::make_unique<COrderInfo>();
        order->cOrderId = id;
        order->version = "1";
        order->orderStatusType = "0";
        order->compositeType = "0";
        order->currencyPair = pair;
        order->buySellType = "3";
        order->isCloseOrder = "0";
        order->orderType = "0";
        order->orderPrice = "150.123";
        order->orderAmount = "2";
        order->isCancelable = "1";
        order->isFifo = "0";
        orders.push_back(std::move(order));
        return *orders.back();
    }
    CPositionData& AddPosition(const std::string& id, const std::string& pair,
                               const std::string& side, int32_t lots,
                               const std::string& quoteCurrency = {}) {
        auto position = std::make_unique<CPositionData>();
        position->cContractId = id;
        position->cSubNo = "1";
        position->executionDateTime = "2026/01/02 03:04:05";
        position->version = "7";
        position->currencyPair = pair;
        position->buySellType = side;
        position->noSettledAmount = lots;
        position->possibleOrderAmount = lots;
        position->executionPrice = "150.10";
        position->quoteCurrency = quoteCurrency;
        positions.push_back(std::move(position));
        return *positions.back();
    }
    tagMASTER_INFO& AddProduct(const std::string& pair, int32_t decimals, const std::string& tick) {
        auto product = std::make_unique<tagMASTER_INFO>();
        product->productId = "SPOT_" + pair;
        product->currencyPair = pair;
        product->productName = pair;
        product->priceDecimals = decimals;
        product->tradeRuleTradeUnit = "10000";
        product->tickPrice = tick;
        product->maxOrderQty = "100";
        products.push_back(std::move(product));
        return *products.back();
    }

private:
    platform::MessageResult OnRequest(platform::WParam wParam, platform::LParam lParam) {
        if (result != 0) {
            return result;
        }
        if (beforeTake) {
            const std::function<void()> before = std::move(beforeTake);
            beforeTake = nullptr;
            before();
        }
        // Taken once, as the program takes it: a message of a withdrawn request takes nothing.
        const std::optional<RssRequest> claimed = ClaimRssRequest(*areas_->request());
        if (!claimed) {
            return 0;
        }
        const RssRequest& request = *claimed;
        received.push_back(request);
        if (!request.valid()) {
            return 0;
        }
        RssReplyArea area(*areas_->reply());
        if (crafted) {
            std::memset(areas_->reply()->data(), 0, areas_->reply()->size());
            area.write(0, crafted->data(), crafted->size());
            Deliver(request);
            return 0;
        }
        switch (request.kind()) {
            case RSS_REQ_REGISTER:
                if (wParam == 1) {
                    registered = static_cast<platform::ProcessWindowHandle>(lParam);
                }
                if (wParam == 1 && loggedIn) {
                    area.writeHead("OK", "", "");
                    Deliver(request);
                }
                return 0;
            case RSS_REQ_REALTIME:
                if (auto pair = request.payloadAs<RssPairCodeRequest>()) {
                    subscriptions.push_back((wParam == 1 ? "start " : "stop ") +
                                            GetRssText(pair->currencyPair));
                }
                return 0;
            case RSS_REQ_ACCOUNT: {
                const RssAccountRecord record = MakeRssAccountRecord(account);
                area.write(0, &record, sizeof record);
                break;
            }
            case RSS_REQ_WORKING_ORDERS: {
                RssOrderList list;
                for (const auto& order : orders) {
                    list.push_back(order.get());
                }
                WriteRssWorkingOrders(area, list);
                break;
            }
            case RSS_REQ_RELAY_ORDERS: {
                std::vector<CRelayOrderInfo*> list;
                for (const auto& relay : relays) {
                    list.push_back(relay.get());
                }
                WriteRssRelayOrders(area, list);
                break;
            }
            case RSS_REQ_POSITIONS: {
                std::vector<const CPositionData*> list;
                for (const auto& position : positions) {
                    list.push_back(position.get());
                }
                WriteRssPositionList(area, list, [](const std::string&) { return nullptr; });
                break;
            }
            case RSS_REQ_PRODUCT_MASTER: {
                MasterInfoList list;
                for (const auto& product : products) {
                    list.push_back(product.get());
                }
                WriteRssMasterList(area, 0, list);
                break;
            }
            default:
                return 0;  // answered later (or never): the tests of the pending requests
        }
        Deliver(request);
        return 0;
    }

    void Deliver(const RssRequest& request) {
        if (sendsReplies) {
            DeliverReply(request.replyWindow(), request.sequence());
        }
    }

public:
    // WM_RSS_REPLY as the broker sends it: without waiting, other sends held until it is taken.
    void DeliverReply(platform::ProcessWindowHandle window, uint32_t sequence) {
        channel_.sendAsync(
            window, WM_RSS_REPLY, sequence, 0, [](const platform::IpcSendResult&) {},
            platform::IncomingSends::Hold);
    }

    // WM_RSS_NOTICE posted to the registered window, as the program tells of a change.
    bool Notify(uint32_t wParam, int64_t lParam) {
        return registered != 0 && channel_.post(registered, WM_RSS_NOTICE, wParam, lParam) ==
                                      platform::IpcPostStatus::Posted;
    }

private:
    platform::IpcWindowChannel& channel_;
    platform::MessageWindow window_;
    std::unique_ptr<RssSharedAreas> areas_;
};

}  // namespace rsstest
