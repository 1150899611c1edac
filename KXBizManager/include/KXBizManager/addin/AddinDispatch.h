#pragma once
// What the request broker does with each add-in request: the plan for a request snapshot, the
// gateway requests it sends for it, the pending list that carries each request until its one
// reply, and the reply writers for the outcomes.
//
// Rules
// - Every request that reaches the broker is answered exactly once: with its data, or with "NG"
//   when it is invalid, its gateway request fails or times out, or the broker closes while it
//   is pending. Only kind 1 (price subscriptions) and unregistering (kind 0, wParam not 1) have
//   no reply, as the add-in waits for none.
// - A pending request owns its snapshot (RssRequest), so a request written to the request area
//   later cannot change it, and its token is a number that is never reused: a late gateway reply
//   for a request that was answered already finds nothing and does nothing.
// - A reply whose list is missing answers "NG"; no reply leaves bytes of an earlier reply as its
//   rows (the count is written with the rows).
// UI thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/RefCountedPtr.h"

#pragma GCC visibility push(default)

// ---- Plan ----

enum class RssDispatchAction {
    Invalid,       // answer "NG" with the reason
    Register,      // add the window in lParam; answer "OK" at once or after the broker's log-in
    Unregister,    // remove the window in lParam; no reply
    Subscribe,     // price topics of the pair; no reply
    Unsubscribe,   // no reply
    AnswerNow,     // kinds 20, 22, 23, 30, 98: written from the managers at once
    Gateway,       // one gateway request (MakeRssGatewayRequest), answered from its reply
    SubmitOrder,   // kinds 2, 3: the order block through order submission
    CancelOrders,  // kinds 5, 7: the cancel units through order submission
    Chart,         // kind 29: the chart service
};

struct RssDispatchPlan {
    RssDispatchAction action = RssDispatchAction::Invalid;
    std::string reason;  // for Invalid
    std::string pair;    // kinds 1, 27, 29: the pair code of the payload
    bool replies() const {
        return action != RssDispatchAction::Unregister && action != RssDispatchAction::Subscribe &&
               action != RssDispatchAction::Unsubscribe;
    }
};

// The plan for a request snapshot and the wParam of its WM_RSS_REQUEST. A request that the
// snapshot found invalid, a kind-1 request with a wParam other than 1 or 2, a chart request
// without a pair code or a cancel request without a unit to cancel plans Invalid.
RssDispatchPlan PlanRssRequest(const RssRequest& request, uint64_t wParam);

// ---- Gateway requests ----

using RssMessageRef = kxl::RefCountedPtr<kxl::MappedMessage>;

// What the gateway requests of the channel need from the running program.
struct RssGatewayInputs {
    std::string frontDate;       // current business date (kind 21)
    std::string accountVersion;  // account settings version (kind 33)
};

// The gateway request for a Gateway plan, page "0" for the paged kinds; null for other kinds.
// Requests of the broker's own (log-in, change, settle-all, netting designation) carry the
// header "rss" = "1".
RssMessageRef MakeRssGatewayRequest(const RssRequest& request, const RssGatewayInputs& inputs);
// The request for a further page of a paged kind (24, 25, 28), with the snapshot's filters.
RssMessageRef MakeRssPageRequest(const RssRequest& request, std::string_view pageNo);
// The broker's own log-in.
RssMessageRef MakeRssLoginRequest(std::string_view loginId, std::string_view password);
// The keep-alive request (no reply is read).
RssMessageRef MakeRssFrontDateRequest();
// The chained request of kind 26, sent when the margin reply arrived.
RssMessageRef MakeRssLosscutAlertRequest();
// True for the paths that carry "rss" = "1" in their header.
bool RssPathCarriesTag(std::string_view path);

// "SPOT_" and the pair code; empty for an empty pair code.
std::string RssProductId(std::string_view pair);

// ---- Orders ----

// Kinds 2 and 3: the order block and its close-condition rows as an order parameter block (which
// is cleared first). Legs 2 and 3 are read for the composite types that have them, the trail
// distance and spare text only when their value is above 0, and the close conditions (one per
// row, in order) only for a closing order. False, leaving the block cleared, when the request
// holds no order block.
bool FillRssRegisterOrder(const RssRequest& request, CLinkRegisterOrderInfo& order);
// Why an order filled from the add-in cannot be sent: the error code and its line of the
// order input checks; both empty when it can.
struct RssOrderFieldError {
    std::string code;
    std::string message;
};
// The quantities of the order's legs are checked as the order screens check what a user typed
// ("7007": not a whole number of 1 to 99999 lots; "5003": above the product's maximum), before
// any of them is converted to an amount: a quantity that does not convert is never sent.
RssOrderFieldError CheckRssOrderFields(const CLinkRegisterOrderInfo& order);
// Kinds 5 and 7: the cancel units of the payload, as many as its count says (the snapshot was
// checked against it), units without an order id left out.
std::vector<_tag_CancelOrderRequestUnit> RssCancelUnits(const RssRequest& request);

// ---- Pending requests ----

struct RssPendingRequest {
    uint64_t token = 0;  // the gateway request's context; never reused
    RssRequest request;  // the snapshot
    std::string path;    // the gateway path it waits for
    // Rows collected over pages, packed, rowSize bytes each.
    std::size_t rowSize = 0;
    std::vector<unsigned char> rows;
    std::size_t rowCount() const { return rowSize == 0 ? 0 : rows.size() / rowSize; }
    // Appends a row; false (and nothing appended) past KX_RSS_MAX_ROWS.
    bool appendRow(const void* row, std::size_t size);
};

class RssPendingRequests {
public:
    // Adds the snapshot and returns its token.
    uint64_t add(RssRequest request, std::string path);
    RssPendingRequest* find(uint64_t token);
    // Removes and returns the request; nothing when it is not pending (answered already).
    std::optional<RssPendingRequest> take(uint64_t token);
    // Removes every pending request, in the order they were added (for the closing broker,
    // which answers each with "NG").
    std::vector<RssPendingRequest> takeAll();
    std::size_t size() const { return pending_.size(); }
    // The requests pending for one requesting window.
    std::size_t countFor(platform::ProcessWindowHandle window) const;

private:
    uint64_t nextToken_ = 1;
    std::map<uint64_t, RssPendingRequest> pending_;
};

// Requests pending at most, for one requesting window and in all: past them a request is
// answered "NG" at once (a window that floods requests holds a bounded share of memory and of
// the gateway's queues).
inline constexpr std::size_t kRssMaxPendingPerWindow = 32;
inline constexpr std::size_t kRssMaxPending = 128;
// The message of a request refused because too many of its window's requests are pending.
inline constexpr const char* kRssBusyMessage =
    "処理中の要求が多すぎます。しばらくしてから操作をやり直してください。";
// The same for an order, a cancel or a settle-all: the user learns that nothing was placed.
inline constexpr const char* kRssOrderBusyMessage =
    "処理中の要求が多すぎるため、注文は発注されませんでした。しばらくしてから操作をやり直して"
    "ください。";
// An order, a cancel or a settle-all that was sent but whose answer did not come (the gateway
// failed or timed out, or the program closed meanwhile): it may have been placed.
inline constexpr const char* kRssOrderOutcomeUnknownMessage =
    "注文の結果を確認できませんでした。注文照会で注文の状況を確認してください。";
// An order, a cancel or a settle-all that order submission refused before sending it.
inline constexpr const char* kRssOrderNotPlacedMessage =
    "注文を送信できなかったため、注文は発注されませんでした。しばらくしてから操作をやり直して"
    "ください。";

// ---- Reply writers ----

// The message of an error reply whose gateway request failed, timed out or was dropped.
inline constexpr const char* kRssNoDataMessage = "最新の情報を取得できませんでした。";

// Writes a head "NG" with the code and message (the code empty and kRssNoDataMessage by
// default) and clears the order-number field behind it.
void WriteRssErrorReply(RssReplyArea& area, std::string_view errorCode = {},
                        std::string_view errorMessage = kRssNoDataMessage);
// An order reply: the head, and the order number (the reply's "cOrderId", empty when it has
// none) terminated in its 21-byte field behind it.
void WriteRssOrderReply(RssReplyArea& area, const _tag_Response_Data_Info& head,
                        std::string_view orderId);
// A list reply with head: the head, the count at KX_RSS_REPLY_DATA_OFFSET and the rows. A
// missing list answers "NG" instead. Returns the count written.
uint32_t WriteRssListReply(RssReplyArea& area, const _tag_Response_Data_Info& head,
                           const RssPendingRequest* list);
// The head from a gateway reply's status and errors (any of them absent: empty).
_tag_Response_Data_Info MakeRssHead(std::string_view status, std::string_view errorCode,
                                    std::string_view errorMessage);

#pragma GCC visibility pop
