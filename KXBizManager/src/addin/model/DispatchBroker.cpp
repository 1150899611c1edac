/*
 * Takes each request of the add-in windows from arrival to its answer. handleRequest either
 * answers at once or stores the request under a token and hands that token to the port; replies,
 * failures and chart deliveries later come back with it. An answer is first written to the one
 * shared reply area and then announced to the requesting window by deliver, so the two steps must
 * stay together and in that order. Taking a request out of pending_ is what ends it: a later event
 * with the same token finds nothing and is dropped.
 */
#include "KXBizManager/addin/AddinDispatchBroker.h"

#include "KXBizManager/reply/ReplyStatus.h"

namespace {

// These kinds ask sendGateway for the wait cursor; other gateway requests are sent without it.
bool ShowsWaitCursor(uint32_t kind) {
    return kind == RSS_REQ_CHANGE_ORDER || kind == RSS_REQ_SETTLE_ALL ||
           kind == RSS_REQ_MARGIN_STATUS || kind == RSS_REQ_LATEST_PRICE ||
           kind == RSS_REQ_ALL_LATEST_PRICES;
}

bool IsOk(const _tag_Response_Data_Info& head) {
    return GetRssText(head.status) == "OK";
}

// The text of an "NG" for a request whose answer did not come: an order's may have been placed.
const char* LostAnswerMessage(const RssRequest& request) {
    // The comparison relies on the order of the enum: every kind numbered from RSS_REQ_NEW_ORDER
    // to RSS_REQ_SETTLE_CANCEL counts as an order here. A kind added between them gets the
    // unknown-outcome message too.
    return request.kind() >= RSS_REQ_NEW_ORDER && request.kind() <= RSS_REQ_SETTLE_CANCEL
               ? kRssOrderOutcomeUnknownMessage
               : kRssNoDataMessage;
}

}  // namespace

RssDispatchBroker::RssDispatchBroker(IRssBrokerPort& port, RssReplyArea& area,
                                     RssNoticeWindows& windows)
    : port_(port), area_(area), windows_(windows) {}

// Carries no data itself; the reply must already be in the area. The sequence tells the window
// which of its requests is answered.
void RssDispatchBroker::deliver(const RssRequest& request) {
    port_.deliverReply(request.replyWindow(), request.sequence());
}

void RssDispatchBroker::answerError(const RssRequest& request, std::string_view code,
                                    std::string_view message) {
    // Counts only errors written through this method; a gateway reply with a failed status is
    // passed on by handleReply and not counted.
    ++answeredErrors_;
    WriteRssErrorReply(area_, code, message);
    deliver(request);
}

// The request must already be stored under the token. A missing message is treated like a refused
// send.
void RssDispatchBroker::sendOrFail(uint64_t token, const RssMessageRef& message, bool waitCursor) {
    if (message && port_.sendGateway(message, token, waitCursor)) {
        return;
    }
    // The request may be gone already if the port ended it during the send, and then it is not
    // answered a second time.
    if (auto failed = pending_.take(token)) {
        answerError(failed->request);
    }
}

// True means that the request has been answered with the busy error and the caller must stop. Both
// limits apply, the total and the one per reply window, so a single window cannot use up all
// places.
bool RssDispatchBroker::refusedAsBusy(const RssRequest& request, bool order) {
    if (pending_.size() < kRssMaxPending &&
        pending_.countFor(request.replyWindow()) < kRssMaxPendingPerWindow) {
        return false;
    }
    ++refusedBusy_;
    answerError(request, "", order ? kRssOrderBusyMessage : kRssBusyMessage);
    return true;
}

void RssDispatchBroker::handleRequest(const RssRequest& request, uint64_t wParam, int64_t lParam) {
    const RssDispatchPlan plan = PlanRssRequest(request, wParam);
    // This first pass refuses work before it has any effect. It covers only the actions that store
    // a pending request; the others are handled without taking a place.
    switch (plan.action) {
        case RssDispatchAction::Gateway:
        case RssDispatchAction::SubmitOrder:
        case RssDispatchAction::CancelOrders:
        case RssDispatchAction::Chart:
            if (refusedAsBusy(request, plan.action == RssDispatchAction::SubmitOrder ||
                                           plan.action == RssDispatchAction::CancelOrders)) {
                return;
            }
            break;
        case RssDispatchAction::Register:
            // Register needs a place only when it starts a login. When one is done or under way it
            // is answered at once, even with the pending list full.
            if (!loggedIn_ && loginToken_ == 0 && refusedAsBusy(request)) {
                return;
            }
            break;
        default:
            break;
    }
    switch (plan.action) {
        case RssDispatchAction::Invalid:
            answerError(request, "", plan.reason);
            return;
        case RssDispatchAction::Register:
            windows_.add(static_cast<platform::ProcessWindowHandle>(lParam));
            // A login still under way counts as well, so a second window gets "OK" before the
            // result is known and no second login is sent.
            if (loggedIn_ || loginToken_ != 0) {
                area_.writeHead("OK", "", "");
                deliver(request);
                return;
            }
            {
                std::string loginId;
                std::string password;
                port_.credentials(loginId, password);
                // The token is stored before the send, so a reply or failure that arrives during
                // the call is already matched.
                loginToken_ = pending_.add(request, "login/Login");
                const uint64_t token = loginToken_;
                if (!port_.sendGateway(MakeRssLoginRequest(loginId, password), token, false)) {
                    // Back to 0, so that the next Register can try the login again.
                    loginToken_ = 0;
                    if (auto failed = pending_.take(token)) {
                        answerError(failed->request);
                    }
                }
            }
            return;
        // Unregister, Subscribe and Unsubscribe write nothing to the area and deliver no reply.
        case RssDispatchAction::Unregister:
            windows_.remove(static_cast<platform::ProcessWindowHandle>(lParam));
            return;
        case RssDispatchAction::Subscribe:
        case RssDispatchAction::Unsubscribe:
            port_.subscribePrices(plan.pair, plan.action == RssDispatchAction::Subscribe);
            return;
        case RssDispatchAction::AnswerNow:
            port_.writeImmediate(request, area_);
            deliver(request);
            return;
        case RssDispatchAction::Gateway: {
            const RssMessageRef message = MakeRssGatewayRequest(request, port_.gatewayInputs());
            // Added even when no message could be made, because sendOrFail finds the request to
            // answer by its token.
            const uint64_t token = pending_.add(
                request, message ? message->header().getMessageTypeId() : std::string());
            sendOrFail(token, message, ShowsWaitCursor(request.kind()));
            return;
        }
        case RssDispatchAction::SubmitOrder:
        case RssDispatchAction::CancelOrders:
        case RssDispatchAction::Chart: {
            // An order whose fields do not convert is answered with the input check's error;
            // nothing is sent.
            if (plan.action == RssDispatchAction::SubmitOrder) {
                CLinkRegisterOrderInfo order;
                if (FillRssRegisterOrder(request, order)) {
                    // The first quantity error is answered with its own code, before a token is
                    // used.
                    const RssOrderFieldError error = CheckRssOrderFields(order);
                    if (!error.code.empty()) {
                        answerError(request, error.code, error.message);
                        return;
                    }
                }
            }
            const uint64_t token = pending_.add(request, std::string());
            // Charts start at span "4"; handleChartDelivery asks for the following spans under the
            // same token.
            const bool started = plan.action == RssDispatchAction::Chart
                                     ? port_.fetchChart(request, token, "4")
                                     : port_.submitOrders(request, token);
            if (!started) {
                if (auto failed = pending_.take(token)) {
                    // A refused order says that nothing was placed.
                    answerError(failed->request, "",
                                plan.action == RssDispatchAction::Chart
                                    ? kRssNoDataMessage
                                    : kRssOrderNotPlacedMessage);
                }
            }
            return;
        }
    }
}

// The checks run in a fixed order: ignored paths, unknown tokens, the login, failed statuses, and
// only then the data routes. The cases that break out of the last switch have filled the area and
// share the delivery at the end.
void RssDispatchBroker::handleReply(uint64_t token, std::string_view path,
                                    const kxl::VodavoZeverMessage& reply,
                                    const _tag_Response_Data_Info& head) {
    const RssReplyRoute route = RouteRssReply(path);
    // The request stays pending, since an ignored path is not its answer.
    if (route == RssReplyRoute::Ignore) {
        return;
    }
    RssPendingRequest* pending = pending_.find(token);
    if (pending == nullptr) {
        return;  // answered already (failed, timed out or closed)
    }
    if (route == RssReplyRoute::Login) {
        // Cleared for a failed login too, so that a later Register sends a new one. The gateway's
        // head is passed on unchanged in both cases.
        loginToken_ = 0;
        loggedIn_ = IsOk(head);
        if (loggedIn_) {
            port_.startKeepAlive();
        }
        area_.writeHead(head);
        auto done = pending_.take(token);
        deliver(done->request);
        return;
    }
    if (!IsOk(head)) {
        WriteRssErrorReply(area_, "", "");  // clears what an earlier reply left behind
        // Must follow the error reply, which writes a head of its own; this one puts the gateway's
        // status and message in its place.
        area_.writeHead(head);
        auto done = pending_.take(token);
        deliver(done->request);
        return;
    }
    switch (route) {
        case RssReplyRoute::Unknown: {
            auto done = pending_.take(token);
            answerError(done->request);
            return;
        }
        case RssReplyRoute::Head:
        case RssReplyRoute::ChangeOrder:
            area_.writeHead(head);
            break;
        case RssReplyRoute::NewOrder:
            WriteRssOrderReply(area_, head, GetStringValue(reply, "cOrderId", true));
            break;
        default: {
            RssMessageRef next;
            switch (port_.writeData(route, *pending, reply, area_, next)) {
                case IRssBrokerPort::DataOutcome::Answered:
                    break;
                case IRssBrokerPort::DataOutcome::NextRequest:
                    // The next message goes out under the same token, so the request stays pending
                    // and its reply comes back through this method. Only the margin route shows
                    // the wait cursor again.
                    sendOrFail(token, next, route == RssReplyRoute::Margin);
                    return;
                case IRssBrokerPort::DataOutcome::Failed: {
                    auto done = pending_.take(token);
                    answerError(done->request);
                    return;
                }
            }
        }
    }
    auto done = pending_.take(token);
    deliver(done->request);
}

void RssDispatchBroker::handleFailure(uint64_t token, std::string_view path) {
    if (RouteRssReply(path) == RssReplyRoute::Ignore) {
        return;
    }
    // loginToken_ is 0 when no login is under way, so a failure with token 0 must not match it and
    // reset the login state.
    if (token == loginToken_ && token != 0) {
        loginToken_ = 0;
        loggedIn_ = false;
    }
    if (auto failed = pending_.take(token)) {
        answerError(failed->request, "", LostAnswerMessage(failed->request));
    }
}

// Collects one span per call and answers only after the last. A request started at "4" gets four
// deliveries, "4" down to "1", and its rows wait in the pending entry until then.
void RssDispatchBroker::handleChartDelivery(
    uint64_t token, const std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& bars,
    const std::string& span) {
    RssPendingRequest* pending = pending_.find(token);
    if (pending == nullptr) {
        return;
    }
    if (!AppendRssChartRows(*pending, bars)) {
        auto done = pending_.take(token);
        answerError(done->request);
        return;
    }
    if (const std::optional<std::string> next = RssChartNextSpan(span)) {
        if (!port_.fetchChart(pending->request, token, *next)) {
            auto done = pending_.take(token);
            answerError(done->request);
        }
        return;
    }
    auto done = pending_.take(token);
    // The reply is written only now, in one go, since other requests may have used the shared area
    // between the deliveries.
    WriteRssChartReply(area_, *done);
    deliver(done->request);
}

// Writes nothing itself: the caller must have put the reply in the area before. An unknown token
// does nothing.
void RssDispatchBroker::finish(uint64_t token) {
    if (auto done = pending_.take(token)) {
        deliver(done->request);
    }
}

void RssDispatchBroker::close() {
    // takeAll empties the list first, so an event that arrives while these errors are delivered
    // finds no request to answer twice.
    for (const RssPendingRequest& open : pending_.takeAll()) {
        answerError(open.request, "", LostAnswerMessage(open.request));
    }
    loginToken_ = 0;
    // Sent after the open requests are answered, and posted with no waiting time.
    windows_.notify(RSS_NOTICE_CLOSING, 0, RssNoticeWindows::Delivery::Post,
                    std::chrono::milliseconds(0));
}
