#pragma once
// The request broker's dispatch, apart from its window: each add-in request is planned, sent
// and answered exactly once through a port that the broker window implements (gateway, order
// submission, chart service, the managers' records, WM_RSS_REPLY).
//
// Rules
// - Every request that expects a reply gets one: its data, the gateway's own "NG" head, or an
//   "NG" head when the request is invalid, cannot be sent, fails, times out, is answered with a
//   path the broker did not send, or is still pending when the broker closes.
// - The broker logs in once for all add-in windows; registrations during its log-in are
//   answered "OK" at once, the first one when the log-in is answered.
// - At most kRssMaxPendingPerWindow requests of one window, and kRssMaxPending in all, wait for
//   their gateway, order or chart answers: a request past them is answered "NG"
//   (kRssBusyMessage, kRssOrderBusyMessage for an order) at once. An order that order
//   submission refuses is answered kRssOrderNotPlacedMessage.
// - Reply handling never waits: work that needs another gateway round trip (further pages, the
//   loss-cut request, re-reading the account) is sent and handled when its own reply arrives.
// UI thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>

#include "KXBizManager/addin/AddinChart.h"
#include "KXBizManager/addin/AddinDispatch.h"
#include "KXBizManager/addin/AddinDispatchRows.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

class IRssBrokerPort {
public:
    virtual ~IRssBrokerPort() = default;
    // Sends a gateway request with the token as its context; false when it was not sent.
    virtual bool sendGateway(const RssMessageRef& request, uint64_t token, bool waitCursor) = 0;
    // Sends WM_RSS_REPLY (sequence, 0) to the window; the reply area holds the reply.
    virtual void deliverReply(platform::ProcessWindowHandle window, uint32_t sequence) = 0;
    virtual void subscribePrices(const std::string& pair, bool subscribe) = 0;
    // Kinds 20, 22, 23, 30, 98: writes the reply from the managers.
    virtual void writeImmediate(const RssRequest& request, RssReplyArea& area) = 0;
    // Kinds 2, 3, 5, 7 through order submission, the token as context; false when refused.
    virtual bool submitOrders(const RssRequest& request, uint64_t token) = 0;
    // One fetch of kind 29 from the chart service (RssChartFetchText gives its third text),
    // the token as context; false when it was not started.
    virtual bool fetchChart(const RssRequest& request, uint64_t token, const std::string& span) = 0;
    virtual void credentials(std::string& loginId, std::string& password) = 0;
    virtual RssGatewayInputs gatewayInputs() = 0;
    // The keep-alive timer, after every successful log-in of the broker (starting it again
    // must not add a second timer).
    virtual void startKeepAlive() = 0;

    enum class DataOutcome { Answered, NextRequest, Failed };
    // Writes the whole reply of a successful data route into the area (its head too, where
    // the route's reply has one), or sets next to the further request to send for the same
    // request (rows collected so far stay in the pending request). The account re-read after
    // "account/SetTargetContract" is started here, not waited for.
    virtual DataOutcome writeData(RssReplyRoute route, RssPendingRequest& pending,
                                  const kxl::VodavoZeverMessage& reply, RssReplyArea& area,
                                  RssMessageRef& next) = 0;
};

class RssDispatchBroker {
public:
    RssDispatchBroker(IRssBrokerPort& port, RssReplyArea& area, RssNoticeWindows& windows);

    // A request taken from the request area, with the wParam and lParam of its message.
    void handleRequest(const RssRequest& request, uint64_t wParam, int64_t lParam);
    // A gateway reply for the context token, with the status and errors read from it.
    void handleReply(uint64_t token, std::string_view path, const kxl::VodavoZeverMessage& reply,
                     const _tag_Response_Data_Info& head);
    // A gateway error or time-out for the context token.
    void handleFailure(uint64_t token, std::string_view path);
    // Order submission's or the chart service's answer, written to the area by the caller:
    // delivers it and ends the request.
    void finish(uint64_t token);
    // A chart delivery: its bars are kept, and the next span is fetched or the rows answered.
    void handleChartDelivery(
        uint64_t token, const std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& bars,
        const std::string& span);
    // The broker closes: every pending request is answered "NG", then the closing notice goes
    // to every registered window.
    void close();

    bool loggedIn() const { return loggedIn_; }
    bool loginUnderWay() const { return loginToken_ != 0; }
    RssPendingRequests& pending() { return pending_; }
    std::size_t pendingCount() const { return pending_.size(); }
    // Requests answered "NG" at once because too many were pending.
    std::size_t refusedAsBusyCount() const { return refusedBusy_; }
    // Requests answered "NG", at once or after the gateway failed them.
    std::size_t answeredErrorCount() const { return answeredErrors_; }

private:
    void answerError(const RssRequest& request, std::string_view code = {},
                     std::string_view message = kRssNoDataMessage);
    void deliver(const RssRequest& request);
    void sendOrFail(uint64_t token, const RssMessageRef& message, bool waitCursor);
    // Answers the request "NG" at once when its window, or all windows, have as many requests
    // pending as they may (an order's answer says that nothing was placed); true then.
    bool refusedAsBusy(const RssRequest& request, bool order = false);

    IRssBrokerPort& port_;
    RssReplyArea& area_;
    RssNoticeWindows& windows_;
    RssPendingRequests pending_;
    bool loggedIn_ = false;
    uint64_t loginToken_ = 0;
    std::size_t refusedBusy_ = 0;
    std::size_t answeredErrors_ = 0;
};

#pragma GCC visibility pop
