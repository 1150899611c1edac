#pragma once
// Order requests: the one place where a prepared order (CLinkRegisterOrderInfo), a set of orders
// to cancel or a position netting becomes a gateway request.
//
// Each function builds one message (request kind 1, string body fields; lists of records for
// close contracts and cancels) and sends it through the sender with the wait cursor on. Its
// outcome goes where the route says (OrderReplyRoute): to the sender's onReply, onTimeout or
// onError with the context as user object, or to a continuation alone (asyncRequestWith). The
// functions keep no state and never change or free their inputs. The add-in tag "1" (exactly) adds
// the header field "rss" = "1".
//
// Nothing is sent, and the result says why, when the order cannot be built soundly: a currency
// pair missing from the master data (the request would carry an empty product and amount 0), a
// composite type the dispatch does not know, no entries to cancel, or a netting side without
// positions. UI thread only; the sender must be a live bridge object.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXBizManager/records/COrderInfo.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXCommonLib/reply/ReplyOutcome.h"

class CVodavoZeverWnd;

#pragma GCC visibility push(default)

// A cancel entry of the spreadsheet add-in: the order id and version as texts in a fixed 40-byte
// block. A text that fills its whole field without a NUL ends at the field's end. Its layout is
// defined with the add-in channel's other records in AddinChannelLayout.h, the one header both
// sides share; only code that fills or reads units includes it.
struct _tag_CancelOrderRequestUnit;

inline constexpr const char* kPathNewOrderSingle = "order/neworder/NewOrderSingle";
inline constexpr const char* kPathNewOrderStreaming = "order/neworder/NewOrderStreaming";
inline constexpr const char* kPathNewOrderIfd = "order/neworder/NewOrderIfd";
inline constexpr const char* kPathNewOrderOco = "order/neworder/NewOrderOco";
inline constexpr const char* kPathNewOrderIfdOco = "order/neworder/NewOrderIfdOco";
inline constexpr const char* kPathCloseOrderSingle = "order/close/CloseOrderSingle";
inline constexpr const char* kPathCloseOrderStreaming = "order/close/CloseOrderStreaming";
inline constexpr const char* kPathCloseOrderOco = "order/close/CloseOrderOco";
inline constexpr const char* kPathDoAllSettlementOrder = "order/DoAllSettlementOrder";
inline constexpr const char* kPathCancelOrder = "order/cancel/CancelOrder";
inline constexpr const char* kTypePositionNetting = "SubmitRegisterPositionNettingRequest";

// Where the outcome of an order request goes. With a continuation, it alone receives the one
// outcome (CVodavoZeverWnd::asyncRequestWith: the sender's callbacks are not called); without
// one, the sender's own callbacks receive it with the context as user object.
struct OrderReplyRoute {
    OrderReplyRoute(void* context = nullptr) : context(context) {}
    OrderReplyRoute(std::nullptr_t) {}
    OrderReplyRoute(std::function<void(const ReplyOutcome&)> then) : then(std::move(then)) {}

    void* context = nullptr;
    std::function<void(const ReplyOutcome&)> then;
};

struct OrderSubmitResult {
    bool sent = false;
    std::string error;  // why nothing was sent (a text for the user); empty when sent
};

// Chooses the request of the order (closing or new, by composite and order type) and sends it.
OrderSubmitResult SubmitRegisterOrderRequest_Imp(CVodavoZeverWnd* sender,
                                                 const CLinkRegisterOrderInfo* order,
                                                 OrderReplyRoute route,
                                                 const std::string& addInTag);
OrderSubmitResult SubmitNewOrderSingleRequest_Imp(CVodavoZeverWnd* sender,
                                                  const CLinkRegisterOrderInfo* order,
                                                  OrderReplyRoute route,
                                                  const std::string& addInTag);
OrderSubmitResult SubmitNewOrderStreamingRequest_Imp(CVodavoZeverWnd* sender,
                                                     const CLinkRegisterOrderInfo* order,
                                                     OrderReplyRoute route,
                                                     const std::string& addInTag);
OrderSubmitResult SubmitNewOrderIfdRequest_Imp(CVodavoZeverWnd* sender,
                                               const CLinkRegisterOrderInfo* order,
                                               OrderReplyRoute route, const std::string& addInTag);
OrderSubmitResult SubmitNewOrderOcoRequest_Imp(CVodavoZeverWnd* sender,
                                               const CLinkRegisterOrderInfo* order,
                                               OrderReplyRoute route, const std::string& addInTag);
OrderSubmitResult SubmitNewOrderIfdOcoRequest_Imp(CVodavoZeverWnd* sender,
                                                  const CLinkRegisterOrderInfo* order,
                                                  OrderReplyRoute route,
                                                  const std::string& addInTag);
OrderSubmitResult SubmitCloseOrderSingleRequest_Imp(CVodavoZeverWnd* sender,
                                                    const CLinkRegisterOrderInfo* order,
                                                    OrderReplyRoute route,
                                                    const std::string& addInTag);
OrderSubmitResult SubmitCloseOrderStreamingRequest_Imp(CVodavoZeverWnd* sender,
                                                       const CLinkRegisterOrderInfo* order,
                                                       OrderReplyRoute route,
                                                       const std::string& addInTag);
OrderSubmitResult SubmitCloseOrderOcoRequest_Imp(CVodavoZeverWnd* sender,
                                                 const CLinkRegisterOrderInfo* order,
                                                 OrderReplyRoute route,
                                                 const std::string& addInTag);
// Settles every position: no body fields, a null user object; the texts are not used.
OrderSubmitResult SubmitCloseAllPositionOrderRequest_Imp(CVodavoZeverWnd* sender,
                                                         const std::string& = std::string(),
                                                         const std::string& = std::string());
// Cancels the orders (null entries skipped) or, when there are none, the add-in's cancel units
// (entries with an empty order id skipped). Nothing is sent when neither has entries.
OrderSubmitResult SubmitCancelOrderRequest_Imp(
    CVodavoZeverWnd* sender, const std::vector<COrderInfo*>* orders,
    const std::vector<_tag_CancelOrderRequestUnit>* cancelUnits, OrderReplyRoute route,
    const std::string& addInTag);
// Nets buy positions against sell positions in the older netting request: one pair goes as one
// message; several units on one side go as a list message, each against the other side's first
// unit; equal counts above one pair the units in order, one sub-message per pair. Nothing is
// sent when a side is empty.
OrderSubmitResult SubmitRegisterPositionNettingRequest_Imp(CVodavoZeverWnd* sender,
                                                           const CPositionNetting* netting);

#pragma GCC visibility pop
