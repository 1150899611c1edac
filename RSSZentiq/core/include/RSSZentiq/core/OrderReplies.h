#pragma once
// What the order-reply step shows for an answered request: the error text of an "NG", the
// receipt or confirmation window by screen number with the link items it reads, the closing
// of the connection after a refused log-in, and the settle-all that follows a cancel of the
// group's orders. The process carries it out (message boxes and windows through the window port)
// and removes the request.
//
// Rules
// - The error text of an "NG": the program's message of the code (the last 7 characters of the
//   reply's code text); when that has no text, the reply's own message text.
// - The message display switch gates only the errors of the order kinds 2 to 7; the table
//   kinds, the close designation and the log-in show theirs always.
// - An order request (kinds 2 to 7) whose answer is neither "OK" nor "NG" says that the result
//   is unknown and that the order list should be checked: the order may have been placed.
// - A receipt window shows the order it accepted: the action keeps its own copies of the records
//   (the order block and the positions it settles, the order as listed with its change, the
//   cancel's display with the order as listed now, the position totals a settle-all settled),
//   and windowItems() hands the window pointers into them. The copies live as long as the
//   action; the request and the lists may change while the window is open.
// Any thread; plain values.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "RSSZentiq/core/ScreenLinkItems.h"

namespace rss {

class CMasterManager;
struct PendingRequest;

inline constexpr std::string_view kUnknownOrderResult =
    "注文の結果を確認できませんでした。注文照会で注文の状況を確認してください。";
inline constexpr std::string_view kCloseDesignationDone = "正常に終了しました。";

struct OrderReplyAction {
    // Message boxes to show, in order (OK button only).
    std::vector<std::string> boxes;
    // The window to open ("2009", ...), empty for none, with its texts (mode, group kind,
    // confirmation or receipt) and the copies of the records it shows.
    std::string screen;
    ScreenLinkItems texts;
    std::optional<tagRSS_ORDER_REQUEST> registerOrder;
    std::vector<RssCloseConditionRow> closeConditions;
    std::optional<_tag_OrderInfo> order;
    std::optional<_tag_ModifyOrderRequest> modifyOrder;
    std::optional<tagRSS_CANCEL_DISPLAY> cancelOrder;
    std::optional<std::vector<_tag_PositionSumInfo>> positionSums;
    // What the window is handed: the texts and pointers into the copies above.
    ScreenLinkItems windowItems() const;
    // A refused log-in: the connection is closed before the box.
    bool disconnect = false;
    // Kind 7 accepted: settle all (kind 6, same flags) after a 300 ms wait without the confirm
    // flag; with it, after the confirmation window ("2028") answers 1.
    bool settleAllAfterWait = false;
    bool settleAllWhenConfirmed = false;
};

// The error text of the reply head ("NG" replies).
std::string OrderReplyErrorText(const char* replyHead, const CMasterManager& master);

// The program's lists the windows take from: the working orders (a change's and a cancel's
// order as listed) and the position totals (the settle-all confirmation).
struct OrderReplyLists {
    std::span<const _tag_OrderInfo> orders;
    std::span<const _tag_PositionSumInfo> positionSums;
};

OrderReplyAction DecideOrderReply(const PendingRequest& request, bool messageShow,
                                  const CMasterManager& master, OrderReplyLists lists = {});

}  // namespace rss
