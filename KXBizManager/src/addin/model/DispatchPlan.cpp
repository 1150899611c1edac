/*
 * Decides what is to happen with one add-in request, without carrying it out. PlanRssRequest turns
 * the request kind and wParam into a plan that holds an action and in some cases a currency pair,
 * or else a reason for refusal. Where it needs a pair, a chart period or an order number, it looks
 * for it before it picks the action, so a gap in the payload ends as a readable reason. Nothing is
 * remembered between calls.
 */
#include "KXBizManager/addin/AddinChart.h"
#include "KXBizManager/addin/AddinDispatch.h"

namespace {

// Fills in the reason alone; action and pair stay at the defaults of the type.
RssDispatchPlan Invalid(std::string reason) {
    RssDispatchPlan plan;
    plan.reason = std::move(reason);
    return plan;
}

RssDispatchPlan Plan(RssDispatchAction action, std::string pair = {}) {
    RssDispatchPlan plan;
    plan.action = action;
    plan.pair = std::move(pair);
    return plan;
}

// Gives the same empty text for a payload that cannot be read as a pair request and for a blank
// pair, so callers need one check for both.
std::string PairOf(const RssRequest& request) {
    const auto payload = request.payloadAs<RssPairCodeRequest>();
    return payload ? GetRssText(payload->currencyPair) : std::string();
}

// True when at least one cancel unit names an order (units without one are skipped).
bool HasCancelUnit(const RssRequest& request) {
    const std::size_t units =
        (request.payload.size() - sizeof(RssCancelListHead)) / sizeof(_tag_CancelOrderRequestUnit);
    for (std::size_t i = 0; i < units; ++i) {
        // The units follow the head without a gap: unit 0 starts right behind it, unit 2 two unit
        // sizes further on.
        const auto unit = request.payloadAs<_tag_CancelOrderRequestUnit>(
            sizeof(RssCancelListHead) + i * sizeof(_tag_CancelOrderRequestUnit));
        if (unit && !GetRssText(unit->orderId).empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace

RssDispatchPlan PlanRssRequest(const RssRequest& request, uint64_t wParam) {
    if (!request.valid()) {
        return Invalid(request.invalidReason);
    }
    switch (request.kind()) {
        case RSS_REQ_REGISTER:
            // Any wParam other than 1 unregisters, so 0 and 7 do the same; the price subscription
            // below refuses values it does not know.
            return Plan(wParam == 1 ? RssDispatchAction::Register : RssDispatchAction::Unregister);
        case RSS_REQ_REALTIME: {
            std::string pair = PairOf(request);
            if (pair.empty()) {
                return Invalid("a price subscription without a currency pair");
            }
            if (wParam == 1) {
                return Plan(RssDispatchAction::Subscribe, std::move(pair));
            }
            if (wParam == 2) {
                return Plan(RssDispatchAction::Unsubscribe, std::move(pair));
            }
            // The pair is checked first, so an action such as 3 is reported only for a request
            // that names a pair.
            return Invalid("price subscription action " + std::to_string(wParam));
        }
        case RSS_REQ_NEW_ORDER:
        case RSS_REQ_QUICK_ORDER:
            return Plan(RssDispatchAction::SubmitOrder);
        case RSS_REQ_CANCEL_ORDER:
        case RSS_REQ_SETTLE_CANCEL:
            if (!HasCancelUnit(request)) {
                return Invalid("a cancel request without an order to cancel");
            }
            return Plan(RssDispatchAction::CancelOrders);
        case RSS_REQ_ACCOUNT:
        case RSS_REQ_WORKING_ORDERS:
        case RSS_REQ_POSITIONS:
        case RSS_REQ_RELAY_ORDERS:
        case RSS_REQ_PRODUCT_MASTER:
            return Plan(RssDispatchAction::AnswerNow);
        case RSS_REQ_LATEST_PRICE: {
            std::string pair = PairOf(request);
            if (pair.empty()) {
                return Invalid("a latest-price request without a currency pair");
            }
            return Plan(RssDispatchAction::Gateway, std::move(pair));
        }
        case RSS_REQ_CHART_BARS: {
            const auto chart = request.payloadAs<RssChartRequest>();
            std::string pair = chart ? GetRssText(chart->currencyPair) : std::string();
            if (pair.empty()) {
                return Invalid("a chart request without a currency pair");
            }
            // chart cannot be null here: without it the pair would be empty and the request
            // already refused.
            const std::string period = GetRssText(chart->period);
            if (!IsRssChartPeriod(period)) {
                return Invalid("a chart request for the unknown period \"" + period + "\"");
            }
            return Plan(RssDispatchAction::Chart, std::move(pair));
        }
        case RSS_REQ_ORDER_DETAIL: {
            const auto detail = request.payloadAs<RssOrderDetailRequest>();
            if (!detail || GetRssText(detail->orderId).empty()) {
                return Invalid("an order detail request without an order number");
            }
            return Plan(RssDispatchAction::Gateway);
        }
        // No payload is checked for these kinds. MakeRssGatewayRequest reads what it needs and
        // gives an empty message when that is missing; a kind planned as Gateway needs a case
        // there too.
        case RSS_REQ_CHANGE_ORDER:
        case RSS_REQ_SETTLE_ALL:
        case RSS_REQ_MARGIN_MASTER:
        case RSS_REQ_ORDER_HISTORY:
        case RSS_REQ_EXECUTIONS:
        case RSS_REQ_MARGIN_STATUS:
        case RSS_REQ_DAILY_BARS:
        case RSS_REQ_CLOSE_DESIGNATION:
        case RSS_REQ_ALL_LATEST_PRICES:
            return Plan(RssDispatchAction::Gateway);
        default:
            return Invalid("unknown request kind " + std::to_string(request.kind()));
    }
}
