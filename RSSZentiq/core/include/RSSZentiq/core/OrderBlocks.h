#pragma once
// The payloads the order functions send, filled from their argument texts: the 320-byte order
// block of a new order (request kinds 2 and 3) with its close-condition rows, for the single,
// streaming, quick, If-Done, OCO and If-Done-OCO orders.
//
// Rules
// - Code arguments (side, new/close, execution, trail, expiry type) are looked up in their code
//   groups ("売買", "新規決済", "執行条件", "トレール注文有無", "有効期限"); an empty argument is
//   not looked up and gives an empty code, as does a text the group lacks (the checks tell the
//   two apart by the typed text).
// - Texts go into their fields as typed (the symbol cut to 7 bytes, the amount trimmed); a
//   longer text keeps its first width - 1 bytes, which the checks refuse for the symbol and the
//   amount. No number is converted into another format.
// - An expiry date-time text of type "3" gives its first 8 characters as the date when it has at
//   least 8, and its characters 9 to 12 as the time when it has exactly 12.
// - Close-condition rows are made only for a closing order of an account that does not net
//   automatically: from a close-condition table of at least one row and one column (a CloseCond
//   of more than one cell) whose fourth column's positive amounts add up to the order's amount,
//   each row naming a kept position of the other side in the symbol; or, without one, chosen
//   from the kept positions oldest first up to the amount, the last one closing only the rest.
//   Anything that falls short sets `shortfall` (the call answers 4053 and sends nothing).
// No state; the master data and the positions are read only.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "RSSZentiq/core/ArgumentConversion.h"

namespace rss {

class CMasterManager;

// The code of an argument text in its code group; empty for an empty text or one the group lacks.
std::string OrderCode(const CMasterManager& master, std::string_view group, std::string_view text);

// A new order as the call keeps it until it has been sent or given up.
struct OrderRequest {
    tagRSS_ORDER_REQUEST block{};
    std::vector<RssCloseConditionRow> rows;
    bool shortfall = false;  // the close conditions do not cover the amount

    // The payload's two parts as sent: the block (its row count set) and the rows.
    std::span<const unsigned char> blockBytes() const;
    std::span<const unsigned char> rowBytes() const;
};

struct OneOrderArgs {
    std::string_view symbol, side, openClose, execCond, orderPx, triggerPrice, trailOrder,
        trailPxRange, expirationType, expirationDT, orderAmt;
    TextTable closeCond = {};  // the argument's cells; empty when omitted
};
struct StreamingOrderArgs {
    std::string_view symbol, side, openClose, orderAmt, orderPx;
    TextTable closeCond = {};
};
struct QuickOrderArgs {
    std::string_view symbol, side, openClose, orderAmt;
};
struct IfDoneArgs {
    std::string_view symbol, ifSide, ifExecCond, ifOrderPx, ifTriggerPx, ifExpiration,
        ifExpirationDT, doneSide, doneExecCond, doneOrderPx, doneTriggerPx, doneExpiration,
        doneExpirationDT, orderAmt;
};
struct OcoArgs {
    std::string_view symbol, side, openClose, oco1ExecCond, oco1OrderPx, oco2ExecCond, oco2OrderPx,
        expiration, expirationDT, orderAmt;
    TextTable closeCond = {};
};
struct IfDoneOcoArgs {
    std::string_view symbol, ifSide, ifExecCond, ifOrderPx, ifTriggerPrice, ifExpiration,
        ifExpirationDT, doneOcoSide, oco1ExecCond, oco2ExecCond, oco1OrderPx, oco2OrderPx,
        doneOcoExpiration, doneOcoExpirationDT, orderAmt;
};

OrderRequest FillOneOrder(const CMasterManager& master,
                          std::span<const _tag_PositionInfo> positions, const OneOrderArgs& args,
                          bool autoNetting);
OrderRequest FillStreamingOrder(const CMasterManager& master,
                                std::span<const _tag_PositionInfo> positions,
                                const StreamingOrderArgs& args, bool autoNetting);
// Close-condition rows are always chosen from the kept positions.
OrderRequest FillQuickOrder(const CMasterManager& master,
                            std::span<const _tag_PositionInfo> positions,
                            const QuickOrderArgs& args, bool autoNetting);
OrderRequest FillIfDoneOrder(const CMasterManager& master, const IfDoneArgs& args,
                             bool autoNetting);
OrderRequest FillOcoOrder(const CMasterManager& master,
                          std::span<const _tag_PositionInfo> positions, const OcoArgs& args,
                          bool autoNetting);
OrderRequest FillIfDoneOcoOrder(const CMasterManager& master, const IfDoneOcoArgs& args,
                                bool autoNetting);

// The rows that close `amount` of `symbol` against an order of side code `side` (see Rules);
// shortfall set when they do not cover it.
void FillCloseConditions(std::span<const _tag_PositionInfo> positions, std::string_view symbol,
                         std::string_view side, int64_t amount, const TextTable& closeCond,
                         OrderRequest& request);

}  // namespace rss
