/*
 * Decides what the answer to a sent request should lead to: which window opens with which data,
 * which message boxes show, and whether to disconnect or settle positions. DecideOrderReply reads
 * the head kept in the request's record together with the request's own payload and fills an
 * OrderReplyAction; it opens and sends nothing itself. OrderReplyErrorText turns a refusal into
 * text, and windowItems hands the filled action on in the form a window takes. The answer's head
 * must already be in the record when the decision is asked for.
 */
#include "RSSZentiq/core/OrderReplies.h"

#include <cstring>

#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/ListQueries.h"
#include "platform/core/Text.h"

namespace rss {

namespace {

constexpr std::size_t kHead = sizeof(_tag_Shared_Data_Info::replyCopy);

// The width is cut to what is left of the head, so a field without a terminator ends at the head's
// last byte. The view points into the caller's bytes and has no terminator of its own.
std::string_view HeadText(const char* head, std::size_t at, std::size_t width) {
    if (at >= kHead) {
        return {};
    }
    width = std::min(width, kHead - at);
    return {head + at, strnlen(head + at, width)};
}

// Same rule as HeadText, with the payload's real length as the limit: an offset at or past the end
// gives an empty text.
std::string_view PayloadText(const PendingRequest& request, std::size_t at, std::size_t width) {
    if (at >= request.payload.size()) {
        return {};
    }
    width = std::min(width, request.payload.size() - at);
    const char* text = reinterpret_cast<const char*>(request.payload.data()) + at;
    return {text, strnlen(text, width)};
}

// A record copied out of the request's payload at an offset (a payload too short gives none).
template <typename Record>
std::optional<Record> PayloadRecord(const PendingRequest& request, std::size_t at) {
    // The size is compared with the offset first, since the subtraction would wrap round to a huge
    // number for a payload shorter than the offset.
    if (request.payload.size() < at || request.payload.size() - at < sizeof(Record)) {
        return std::nullopt;
    }
    Record record;
    // Copied rather than cast, because the payload is plain bytes with no promise of the record's
    // alignment.
    std::memcpy(&record, request.payload.data() + at, sizeof record);
    return record;
}

// The close-condition rows behind a new order's block.
std::vector<RssCloseConditionRow> CloseRows(const PendingRequest& request) {
    std::vector<RssCloseConditionRow> rows;
    const std::size_t first = sizeof(tagRSS_ORDER_REQUEST);
    // Whole rows are taken until the rest is shorter than one row. A payload of the order block
    // plus two and a half rows gives two rows, and one with the order block alone gives none. The
    // condition also makes the dereference below valid.
    for (std::size_t at = first; request.payload.size() >= at + sizeof(RssCloseConditionRow);
         at += sizeof(RssCloseConditionRow)) {
        rows.push_back(*PayloadRecord<RssCloseConditionRow>(request, at));
    }
    return rows;
}

}  // namespace

// The pointers aim at the records inside this action, so the action must outlive the items and
// keep its records unchanged in the meantime. A record that was not filled becomes a null pointer.
ScreenLinkItems OrderReplyAction::windowItems() const {
    ScreenLinkItems items = texts;
    items.registerOrder = registerOrder ? &*registerOrder : nullptr;
    items.closeConditions = closeConditions;
    items.order = order ? &*order : nullptr;
    items.modifyOrder = modifyOrder ? &*modifyOrder : nullptr;
    items.cancelOrder = cancelOrder ? &*cancelOrder : nullptr;
    items.positionSums = positionSums ? &*positionSums : nullptr;
    return items;
}

std::string OrderReplyErrorText(const char* replyHead, const CMasterManager& master) {
    std::string_view code = HeadText(replyHead, offsetof(_tag_Response_Data_Info, errorCode),
                                     sizeof(_tag_Response_Data_Info::errorCode));
    // The master's messages are looked up by at most seven characters, taken from the end: a code
    // of ten characters loses its first three.
    if (code.size() > 7) {
        code = code.substr(code.size() - 7);
    }
    std::string text = master.GetErrorMessage(code);
    if (text.empty()) {
        // The program writes the message in the channel's CP932, as every text of the areas.
        text = platform::Cp932ToUtf8Lossy(
            HeadText(replyHead, offsetof(_tag_Response_Data_Info, errorMessage), kHead));
    }
    return text;
}

// Boxes are asked for in two ways: refusals of order, change, cancel and settle requests depend on
// messageShow, while refusals of registration, the queries and the close designation show
// regardless of it.
OrderReplyAction DecideOrderReply(const PendingRequest& request, bool messageShow,
                                  const CMasterManager& master, OrderReplyLists lists) {
    OrderReplyAction action;
    const char* head = request.record.replyCopy;
    // Three bytes are looked at so that the terminator counts: "OK" followed by a zero byte
    // matches, "OKX" does not. An answer can therefore be neither ok nor ng.
    const bool ok = std::string_view(head, strnlen(head, 3)) == "OK";
    const bool ng = std::string_view(head, strnlen(head, 3)) == "NG";
    const bool receipt = request.record.receiptFlag != 0;
    const uint32_t kind = request.kind();
    const auto error = [&] { action.boxes.push_back(OrderReplyErrorText(head, master)); };
    // A window with its mode ("1" new, "2" change, "3" cancel, "" none), group kind and form
    // ("1" confirmation, "2" receipt).
    const auto window = [&](std::string screen, std::string mode, std::string form,
                            std::string group = {}) {
        action.screen = std::move(screen);
        action.texts.registerModifyCancel = std::move(mode);
        action.texts.confirmAccept = std::move(form);
        action.texts.ifDoneOco = std::move(group);
    };
    const auto newOrder = [&] {
        action.registerOrder = PayloadRecord<tagRSS_ORDER_REQUEST>(request, 0);
        action.closeConditions = CloseRows(request);
        action.texts.acceptedOrderNumber = request.orderNumber;
    };
    // Gives a copy of the row, so the action does not depend on the caller's list after the
    // decision.
    const auto listed = [&](std::string_view orderId) -> std::optional<_tag_OrderInfo> {
        if (const _tag_OrderInfo* row = FindOrder(lists.orders, orderId, {})) {
            return *row;
        }
        return std::nullopt;
    };
    // For these kinds a head that is neither "OK" nor "NG" leaves the outcome open, so the user is
    // told that and no window opens.
    if (kind >= 2 && kind <= 7 && !ok && !ng) {
        action.boxes.emplace_back(kUnknownOrderResult);
        return action;
    }
    switch (kind) {
        case RSS_REQ_REGISTER:
            if (ng) {
                action.disconnect = true;
                error();
            }
            break;
        case RSS_REQ_NEW_ORDER:
        case RSS_REQ_QUICK_ORDER: {
            if (ng) {
                if (messageShow) {
                    error();
                }
                break;
            }
            if (!receipt) {
                break;
            }
            // Both fields are read straight from the payload as sent. One that is too short gives
            // empty texts, which match no branch below, so no window opens.
            const std::string_view method =
                PayloadText(request, offsetof(tagRSS_ORDER_REQUEST, compositeType), 3);
            const std::string_view execution =
                PayloadText(request, offsetof(tagRSS_ORDER_REQUEST, orderType), 3);
            if (method == "0") {
                // A quick order gets "2017" whatever its order type. Otherwise order type "3"
                // gives "2016" and any other gives "2009". A compositeType other than "0", "1",
                // "3" or "5" opens nothing.
                window(kind == RSS_REQ_QUICK_ORDER ? "2017"
                       : execution == "3"          ? "2016"
                                                   : "2009",
                       "1", "2");
                newOrder();
            } else if (method == "1" || method == "3") {
                window(method == "1" ? "2011" : "2013", "1", "2", method == "1" ? "IfDone" : "OCO");
                newOrder();
            } else if (method == "5") {
                window("2015", "1", "2");
                newOrder();
            }
            break;
        }
        case RSS_REQ_CHANGE_ORDER:
        case RSS_REQ_CANCEL_ORDER:
        case RSS_REQ_SETTLE_ALL:
            if (ng) {
                if (messageShow) {
                    error();
                }
            } else if (receipt && kind == RSS_REQ_CHANGE_ORDER) {
                window("2019", "2", "2");
                action.modifyOrder = PayloadRecord<_tag_ModifyOrderRequest>(request, 0);
                // The order is looked up by the id inside the sent change, so this waits until the
                // payload has proved long enough to hold one.
                if (action.modifyOrder) {
                    action.order = listed(FieldText(action.modifyOrder->orderId));
                }
            } else if (receipt && kind == RSS_REQ_CANCEL_ORDER) {
                window("2021", "3", "2");
                // The payload of a cancel is a list head, one cancel unit and then the display
                // block. The display block is found behind the first two, the unit behind the head
                // alone.
                constexpr std::size_t kList =
                    sizeof(RssCancelListHead) + sizeof(_tag_CancelOrderRequestUnit);
                action.cancelOrder = PayloadRecord<tagRSS_CANCEL_DISPLAY>(request, kList);
                const auto unit =
                    PayloadRecord<_tag_CancelOrderRequestUnit>(request, sizeof(RssCancelListHead));
                if (action.cancelOrder && unit) {
                    // The order as it is listed now, when it still is.
                    if (const auto now = listed(FieldText(unit->orderId))) {
                        // When the order has left the list, the display block keeps the order data
                        // that was sent with the request.
                        action.cancelOrder->order = *now;
                    }
                }
            } else if (receipt) {
                window("2029", "", "2");
                // The totals the settle-all settled, as they stood when it was sent.
                action.positionSums = request.positionSums;
            }
            break;
        case RSS_REQ_SETTLE_CANCEL:
            if (ng) {
                if (messageShow) {
                    error();
                }
            } else if (request.record.confirmFlag == 0) {
                // Without the confirm flag the settle-all is to follow after a wait. With it, a
                // confirmation window opens and the settle-all is tied to the user's consent
                // there.
                action.settleAllAfterWait = true;
            } else {
                window("2028", "", "1");
                // Copied from the totals as they stand now, since nothing has been settled yet;
                // the receipt of a settle-all takes those kept in its request instead.
                action.positionSums.emplace(lists.positionSums.begin(), lists.positionSums.end());
                action.settleAllWhenConfirmed = true;
            }
            break;
        case RSS_REQ_ORDER_HISTORY:
        case RSS_REQ_EXECUTIONS:
        case RSS_REQ_MARGIN_STATUS:
        case RSS_REQ_LATEST_PRICE:
        case RSS_REQ_DAILY_BARS:
        case RSS_REQ_CHART_BARS:
        case RSS_REQ_ORDER_DETAIL:
            if (ng) {
                error();
            }
            break;
        case RSS_REQ_CLOSE_DESIGNATION:
            if (ok) {
                action.boxes.emplace_back(kCloseDesignationDone);
            } else if (ng) {
                error();
            }
            break;
        default:
            break;
    }
    return action;
}

}  // namespace rss
