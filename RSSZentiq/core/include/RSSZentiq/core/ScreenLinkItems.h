#pragma once
// What an opener hands the window of a screen number (AddinWindows::OpenScreenDialog): the texts
// and records that the window reads while it opens. The records are the opener's own copies and
// stay alive until the window has closed; the window reads their fixed fields within their width
// (texts CP932, terminated or filling their field), keeps nothing and changes nothing.
//
// Layer: Qt-free (RSSZentiq-core); plain values.

#include <span>
#include <string>
#include <vector>

#include "KXBizManager/addin/AddinChannelLayout.h"

namespace rss {

struct ScreenLinkItems {
    // "1" a new order, "2" a change, any other text a cancel (openers give "3").
    std::string registerModifyCancel;
    // The group kind of a two-leg window: "IfDone" or "OCO".
    std::string ifDoneOco;
    // "1": the window asks for a confirmation; "2": it tells that the program accepted the order.
    std::string confirmAccept;
    // A receipt of a new order: the number the program gave it (empty when none came).
    std::string acceptedOrderNumber;
    // A new order (mode "1") and the positions it settles.
    const tagRSS_ORDER_REQUEST* registerOrder = nullptr;
    std::span<const RssCloseConditionRow> closeConditions;
    // A change (mode "2"): the order as listed and the change.
    const _tag_OrderInfo* order = nullptr;
    const _tag_ModifyOrderRequest* modifyOrder = nullptr;
    // A cancel.
    const tagRSS_CANCEL_DISPLAY* cancelOrder = nullptr;
    // The settle-all confirmation's position totals; null when there are none to show.
    const std::vector<_tag_PositionSumInfo>* positionSums = nullptr;
};

}  // namespace rss
