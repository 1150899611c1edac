/*
 * Builds the messages that carry add-in requests to the gateway. MakeRssGatewayRequest picks a
 * builder by request kind and copies the fixed-size texts of the payload into named message
 * fields; the paged lists go through MakeRssPageRequest, which can also be called for later pages.
 * Apart from the latest-price messages, which another module makes, the messages start in
 * NewRequest, where path, message kind and tag are set. An empty reference means that no message
 * could be built, so callers have to test the result. No state is shared between calls.
 */
#include <algorithm>
#include <cstring>

#include "KXBizManager/addin/AddinDispatch.h"
#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/format/RateFormat.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

constexpr const char* kPageSize = "1000";

// Paths whose requests carry the extra "rss" header field. A path is compared as a whole, so a new
// request that needs the field must be listed here in full.
constexpr const char* kTaggedPaths[] = {"login/Login", "util/GetCurrentFrontDate",
                                        "account/SetTargetContract", "order/DoAllSettlementOrder",
                                        "order/change/ChangeOrder"};

// Common start of the requests built here: the path doubles as the message type id, and the tag is
// decided from the path alone, so a builder cannot forget it.
RssMessageRef NewRequest(const char* path) {
    RssMessageRef message(new kxl::MappedMessage());
    message->header().setMessageTypeId(path);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    if (RssPathCarriesTag(path)) {
        message->header().setFieldValue("rss", std::string("1"));
    }
    return message;
}

// Leaves the field out of the message when there is no value, which is different from sending it
// with an empty text. Used for the optional filters.
void SetIfNotEmpty(kxl::MappedMessage& message, const char* name, const std::string& value) {
    if (!value.empty()) {
        message.setFieldValue(name, value);
    }
}

// Builds one page of the order list. Pair and side are optional filters and are left out when
// blank, while both dates are set even when their text is empty.
RssMessageRef OrderHistory(const RssOrderHistoryRequest& filter, std::string_view pageNo) {
    RssMessageRef message = NewRequest("reference/GetOrderList");
    message->setFieldValue("pageSize", std::string(kPageSize));
    message->setFieldValue("pageNo", std::string(pageNo));
    std::string status = GetRssText(filter.orderStatusType);
    // A request without a status asks with "99", so the status list below has one element in
    // either case.
    if (status.empty()) {
        status = "99";
    }
    kxl::RefCountedPtr<kxl::MappedRecordData> statusRecord(new kxl::MappedRecordData());
    statusRecord->setFieldValue("orderStatusType", status);
    kxl::RefCountedPtr<kxl::ListDataImpl> statusList(new kxl::ListDataImpl("orderStatusTypeList"));
    statusList->addElement(statusRecord.get());
    message->setFieldValue("orderStatusTypeList", statusList);
    SetIfNotEmpty(*message, "productId", RssProductId(GetRssText(filter.currencyPair)));
    SetIfNotEmpty(*message, "buySellType", GetRssText(filter.buySellType));
    message->setFieldValue("fromOrderYmdDate", GetRssText(filter.fromDate));
    message->setFieldValue("toOrderYmdDate", GetRssText(filter.toDate));
    // Sent as a list without elements: the field is present, but names no trail status.
    kxl::RefCountedPtr<kxl::ListDataImpl> trail(new kxl::ListDataImpl("trailStatusTypeList"));
    message->setFieldValue("trailStatusTypeList", trail);
    return message;
}

// Works like OrderHistory, but has no status lists and takes the close-order flag as a further
// optional filter. The date fields have names of their own here.
RssMessageRef Executions(const RssExecutionHistoryRequest& filter, std::string_view pageNo) {
    RssMessageRef message = NewRequest("reference/GetExecutionList");
    message->setFieldValue("pageSize", std::string(kPageSize));
    message->setFieldValue("pageNo", std::string(pageNo));
    SetIfNotEmpty(*message, "productId", RssProductId(GetRssText(filter.currencyPair)));
    SetIfNotEmpty(*message, "isCloseOrder", GetRssText(filter.isCloseOrder));
    SetIfNotEmpty(*message, "buySellType", GetRssText(filter.buySellType));
    message->setFieldValue("fromExecutionYmdDate", GetRssText(filter.fromDate));
    message->setFieldValue("toExecutionYmdDate", GetRssText(filter.toDate));
    return message;
}

// Of the three paged lists this has the fewest filters: an optional pair and the two dates.
RssMessageRef DailyBars(const RssDailyBarRequest& filter, std::string_view pageNo) {
    RssMessageRef message = NewRequest("market/GetDailyBarDataList");
    message->setFieldValue("pageSize", std::string(kPageSize));
    message->setFieldValue("pageNo", std::string(pageNo));
    SetIfNotEmpty(*message, "productId", RssProductId(GetRssText(filter.currencyPair)));
    message->setFieldValue("fromYmdDate", GetRssText(filter.fromDate));
    message->setFieldValue("toYmdDate", GetRssText(filter.toDate));
    return message;
}

// Copies the order id and version along with the new values. The quantity is a number in the
// payload and goes out as the amount that CalcOrderAmount works out for the pair.
RssMessageRef ChangeOrder(const _tag_ModifyOrderRequest& change) {
    RssMessageRef message = NewRequest("order/change/ChangeOrder");
    message->setFieldValue("orderId", GetRssText(change.orderId));
    message->setFieldValue("version", GetRssText(change.version));
    message->setFieldValue("orderPrice", GetRssText(change.orderPrice));
    message->setFieldValue("orderAmount", CalcOrderAmount(GetRssText(change.currencyPair),
                                                          std::to_string(change.orderQty)));
    const std::string expiration = GetRssText(change.expirationType);
    message->setFieldValue("expirationType", expiration);
    // Date and time of expiry go along only with expiration type "3"; with another type they are
    // left out, even if the payload has them filled in.
    if (expiration == "3") {
        message->setFieldValue("expirationYmd", GetRssText(change.expirationYmd));
        message->setFieldValue("expirationHm", GetRssText(change.expirationHm));
    }
    return message;
}

}  // namespace

// Compares the text, not the pointers, and needs the full path: "order/change/ChangeOrder"
// matches, "order/change" does not.
bool RssPathCarriesTag(std::string_view path) {
    return std::any_of(std::begin(kTaggedPaths), std::end(kTaggedPaths),
                       [path](const char* tagged) { return path == tagged; });
}

// "USD/JPY" gives "SPOT_USD/JPY". An empty pair stays empty instead of becoming a bare "SPOT_",
// which lets SetIfNotEmpty drop the product filter.
std::string RssProductId(std::string_view pair) {
    return pair.empty() ? std::string() : "SPOT_" + std::string(pair);
}

// Builds the page named by pageNo from the same filters as the first one, so the caller has to
// keep the original request for as long as it wants more pages. Other kinds and unreadable
// payloads give an empty reference. It does not look at request.valid() itself.
RssMessageRef MakeRssPageRequest(const RssRequest& request, std::string_view pageNo) {
    switch (request.kind()) {
        case RSS_REQ_ORDER_HISTORY:
            if (const auto filter = request.payloadAs<RssOrderHistoryRequest>()) {
                return OrderHistory(*filter, pageNo);
            }
            break;
        case RSS_REQ_EXECUTIONS:
            if (const auto filter = request.payloadAs<RssExecutionHistoryRequest>()) {
                return Executions(*filter, pageNo);
            }
            break;
        case RSS_REQ_DAILY_BARS:
            if (const auto filter = request.payloadAs<RssDailyBarRequest>()) {
                return DailyBars(*filter, pageNo);
            }
            break;
        default:
            break;
    }
    return {};
}

// Has a case for each kind that PlanRssRequest plans as Gateway; orders, cancels, charts and the
// kinds answered at once end in the default and give an empty reference. The inputs supply what
// the payload does not hold: the front date and the account version.
RssMessageRef MakeRssGatewayRequest(const RssRequest& request, const RssGatewayInputs& inputs) {
    if (!request.valid()) {
        return {};
    }
    switch (request.kind()) {
        case RSS_REQ_CHANGE_ORDER:
            if (const auto change = request.payloadAs<_tag_ModifyOrderRequest>()) {
                return ChangeOrder(*change);
            }
            return {};
        case RSS_REQ_SETTLE_ALL:
            return NewRequest("order/DoAllSettlementOrder");
        case RSS_REQ_MARGIN_MASTER: {
            RssMessageRef message = NewRequest("market/GetFxEMarginProductMasterList");
            message->setFieldValue("searchYmdDate", inputs.frontDate);
            return message;
        }
        case RSS_REQ_ORDER_HISTORY:
        case RSS_REQ_EXECUTIONS:
        case RSS_REQ_DAILY_BARS:
            // Pages count from "0"; this is the first one.
            return MakeRssPageRequest(request, "0");
        case RSS_REQ_MARGIN_STATUS:
            return NewRequest("reference/GetAccountMargin");
        case RSS_REQ_LATEST_PRICE: {
            const auto pair = request.payloadAs<RssPairCodeRequest>();
            const std::string code = pair ? GetRssText(pair->currencyPair) : std::string();
            // Without this check an empty product id would be asked for, since RssProductId leaves
            // an empty code empty.
            if (code.empty()) {
                return {};
            }
            return MakeGetLatestPriceRequest(RssProductId(code));
        }
        case RSS_REQ_ALL_LATEST_PRICES:
            return MakeGetLatestPriceRequest("SPOT_ALL");
        case RSS_REQ_ORDER_DETAIL: {
            const auto detail = request.payloadAs<RssOrderDetailRequest>();
            // Only a missing payload is caught here; PlanRssRequest is what refuses a blank order
            // number.
            if (!detail) {
                return {};
            }
            RssMessageRef message = NewRequest("reference/GetOrderStateHistory");
            message->setFieldValue("COrderId", GetRssText(detail->orderId));
            return message;
        }
        case RSS_REQ_CLOSE_DESIGNATION: {
            const auto designation = request.payloadAs<RssCloseDesignationRequest>();
            if (!designation) {
                return {};
            }
            RssMessageRef message = NewRequest("account/SetTargetContract");
            message->setFieldValue("isFifo", GetRssText(designation->isFifo));
            // The version comes from the account data of the caller, not from the add-in, so the
            // caller must fill it in before this kind is built.
            message->setFieldValue("version", inputs.accountVersion);
            return message;
        }
        default:
            return {};
    }
}

// Id and password are copied into the message as given, and the other fields are the same for each
// login. The path is one of the tagged ones, so the message also has the "rss" header field.
RssMessageRef MakeRssLoginRequest(std::string_view loginId, std::string_view password) {
    RssMessageRef message = NewRequest("login/Login");
    message->setFieldValue("loginId", std::string(loginId));
    message->setFieldValue("password", std::string(password));
    message->setFieldValue("loginUserType", std::string("0"));
    message->setFieldValue("passwordType", std::string("0"));
    message->setFieldValue("loginChannel", std::string("2"));
    message->setFieldValue("isReLoginFlg", std::string("1"));
    return message;
}

// Needs no fields beyond the tagged header. RouteRssReply maps the reply path to Ignore.
RssMessageRef MakeRssFrontDateRequest() {
    return NewRequest("util/GetCurrentFrontDate");
}

// The path is not in the tagged list, so this request goes out without the "rss" field.
RssMessageRef MakeRssLosscutAlertRequest() {
    return NewRequest("account/GetLosscutAlertBaseList");
}
