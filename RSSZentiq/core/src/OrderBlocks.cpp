/*
 * Fills the fixed-layout request block of a new order from typed arguments, and the rows naming
 * the positions a closing order settles. Each Fill function turns texts into codes with OrderCode
 * and writes only the fields its order shape needs. Single-leg shapes start with PutSingleLegHead;
 * the others write their legs by byte offset. Where positions may be closed, PutCloseConditions
 * comes last, because it reads the symbol back from the block and counts the finished rows.
 * Nothing is refused here: positions that do not account for the amount only set shortfall, which
 * the caller must test before sending.
 */
#include "RSSZentiq/core/OrderBlocks.h"

#include <algorithm>
#include <cstring>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/ListQueries.h"
#include "RSSZentiq/core/OrderChecks.h"

namespace rss {

namespace {

// Bytes in one leg, the sum of the LegField widths: 3 + 2 + 18 + 18 + 16 + 2 + 9 + 5 = 73.
constexpr std::size_t kLegSize = 73;

// A field of a leg record: leg 0, 1 or 2 at 11, 84 and 157; offset within the leg.
void PutLeg(tagRSS_ORDER_REQUEST& block, int leg, std::size_t offset, std::size_t width,
            std::string_view text) {
    // 11 bytes precede the first leg, so leg 2 starts at 11 + 2 * 73 = 157. The offsets bypass the
    // struct's members, so a change to the layout of tagRSS_ORDER_REQUEST must be repeated here
    // and in CopyExpiry.
    char* base = reinterpret_cast<char*>(&block) + 11 + kLegSize * static_cast<std::size_t>(leg);
    PutRssText(base + offset, width, text);
}

// Each value is a field's start within the leg and equals the start plus the width of the field
// before: kPrice 5 + 18 gives kTrigger 23. WidthOf has to change together with these.
enum LegField : std::size_t {
    kExecution = 0,
    kSide = 3,
    kPrice = 5,
    kTrigger = 23,
    kAmount = 41,
    kExpiry = 57,
    kDate = 59,
    kTime = 68,
};
constexpr std::size_t WidthOf(LegField field) {
    switch (field) {
        case kExecution:
            return 3;
        case kSide:
        case kExpiry:
            return 2;
        case kPrice:
        case kTrigger:
            return 18;
        case kAmount:
            return 16;
        case kDate:
            return 9;
        case kTime:
            return 5;
    }
    return 0;
}

void Put(tagRSS_ORDER_REQUEST& block, int leg, LegField field, std::string_view text) {
    PutLeg(block, leg, field, WidthOf(field), text);
}

// The expiry type of a leg and, for type "3", its date and time from the typed text.
void PutExpiry(const CMasterManager& master, tagRSS_ORDER_REQUEST& block, int leg,
               std::string_view type, std::string_view dateTime) {
    const std::string code = OrderCode(master, "有効期限", type);
    Put(block, leg, kExpiry, code);
    if (code != "3") {
        return;
    }
    // "202405011530" splits into the date "20240501" and the time "1530". Other lengths from 8 up
    // give a date without a time, and shorter text gives neither.
    if (dateTime.size() >= 8) {
        Put(block, leg, kDate, dateTime.substr(0, 8));
    }
    if (dateTime.size() == 12) {
        Put(block, leg, kTime, dateTime.substr(8, 4));
    }
}

// Copies the expiry fields of one leg to another (whole fields).
void CopyExpiry(tagRSS_ORDER_REQUEST& block, int from, int to) {
    char* bytes = reinterpret_cast<char*>(&block);
    const std::size_t source = 11 + kLegSize * static_cast<std::size_t>(from) + kExpiry;
    const std::size_t target = 11 + kLegSize * static_cast<std::size_t>(to) + kExpiry;
    // Copies 73 - 57 = 16 bytes: type, date and time together, which works because they are the
    // last three fields of a leg.
    std::memmove(bytes + target, bytes + source, kLegSize - kExpiry);
}

// Builds a row from a held position; amount is the part to close and may be less than the
// position's orderable amount.
RssCloseConditionRow RowOf(const _tag_PositionInfo& position, std::string_view amount) {
    RssCloseConditionRow row{};
    PutRssText(row.contractId, GetRssText(position.contractId));
    PutRssText(row.contractIdSubNo, GetRssText(position.contractSubNo));
    PutRssText(row.version, GetRssText(position.version));
    PutRssText(row.closeQty, amount);
    PutRssText(row.executionDateTime, GetRssText(position.executionDateTime));
    PutRssText(row.executionPrice, GetRssText(position.executionPrice));
    return row;
}

// Rows may differ in length: a column past the end of its row reads as empty text. The row index
// itself must be valid.
std::string Cell(const TextTable& table, std::size_t row, std::size_t column) {
    return column < table[row].size() ? table[row][column] : std::string();
}

// A table given for CloseCond: more than one cell, and a close-condition table within them.
bool HasTable(const TextTable& cells, TextTable& table) {
    std::size_t count = 0;
    for (const auto& row : cells) {
        count += row.size();
    }
    if (count < 2) {
        return false;
    }
    // table is overwritten here even when the result is then false, so callers may use it only on
    // true.
    table = CloseConditionTable(cells);
    return !table.empty() && !table.front().empty();
}

std::string TrimmedAmount(std::string_view text) {
    return std::string(TrimBlanks(text));
}

// A leg whose execution condition decides its prices (the If leg, the Done leg): its side and
// condition, the order price for a limit ("0") or stop-limit ("12"), the trigger price for a stop
// ("1") or stop-limit, then its expiry.
struct PricedLeg {
    std::string_view side, execCond, orderPx, triggerPx, expiration, expirationDT;
};
void PutPricedLeg(const CMasterManager& master, tagRSS_ORDER_REQUEST& block, int leg,
                  const PricedLeg& args) {
    Put(block, leg, kSide, OrderCode(master, "売買", args.side));
    const std::string execution = OrderCode(master, "執行条件", args.execCond);
    Put(block, leg, kExecution, execution);
    // Other condition codes leave both price fields untouched, so a price typed for them does not
    // reach the block.
    if (execution == "0" || execution == "12") {
        Put(block, leg, kPrice, args.orderPx);
    }
    if (execution == "1" || execution == "12") {
        Put(block, leg, kTrigger, args.triggerPx);
    }
    PutExpiry(master, block, leg, args.expiration, args.expirationDT);
}

}  // namespace

// Empty text gives an empty code without asking the master. Callers read an empty code as a
// missing or unknown choice.
std::string OrderCode(const CMasterManager& master, std::string_view group, std::string_view text) {
    return text.empty() ? std::string() : master.GetCodeToStr(group, text, true);
}

std::span<const unsigned char> OrderRequest::blockBytes() const {
    return {reinterpret_cast<const unsigned char*>(&block), sizeof block};
}

// A view into rows, not a copy: it holds only while this request lives and rows is not changed.
std::span<const unsigned char> OrderRequest::rowBytes() const {
    return {reinterpret_cast<const unsigned char*>(rows.data()),
            rows.size() * sizeof(RssCloseConditionRow)};
}

// Names the positions to settle, either from the CloseCond table or, without one, by choosing
// among the held positions. Both ways set shortfall when the positions do not account for amount.
// Earlier rows are dropped first.
void FillCloseConditions(std::span<const _tag_PositionInfo> positions, std::string_view symbol,
                         std::string_view side, int64_t amount, const TextTable& closeCond,
                         OrderRequest& request) {
    request.rows.clear();
    TextTable table;
    if (HasTable(closeCond, table)) {
        // The amounts in column 3 must add up to the order amount exactly; rows with 0 or less are
        // skipped in both passes. Amounts 3, 0 and 7 fit an order of 10 and give two rows. On a
        // mismatch no row is written.
        int64_t total = 0;
        for (std::size_t r = 0; r < table.size(); ++r) {
            if (const int64_t value = TextToInt64(Cell(table, r, 3)); value > 0) {
                total += value;
            }
        }
        if (total != amount) {
            request.shortfall = true;
            return;
        }
        int64_t matched = 0;
        for (std::size_t r = 0; r < table.size(); ++r) {
            const int64_t value = TextToInt64(Cell(table, r, 3));
            if (value <= 0) {
                continue;
            }
            RssCloseConditionRow row{};
            const std::string id = Cell(table, r, 0);
            // A contract id that arrives as a number with a fraction keeps its integer digits.
            PutRssText(row.contractId, id.substr(0, id.find('.')));
            PutRssText(row.contractIdSubNo, std::to_string(TextToInt64(Cell(table, r, 1))));
            PutRssText(row.version, std::to_string(TextToInt64(Cell(table, r, 2))));
            PutRssText(row.closeQty, std::to_string(value));
            // An unmatched row stays in the list but adds nothing to matched. The counted values
            // are positive and total amount, so a single unmatched row is enough to cause the
            // shortfall below.
            if (MatchClosePosition(positions, symbol, side, row)) {
                matched += value;
            }
            request.rows.push_back(row);
        }
        if (matched != amount) {
            request.shortfall = true;
        }
        return;
    }
    std::vector<const _tag_PositionInfo*> chosen;
    if (!SelectClosePositions(positions, symbol, side, amount, chosen)) {
        request.shortfall = true;
        return;
    }
    int64_t before = 0;
    // Takes whole positions until the amount would be passed, then only the remainder: for amount
    // 10 and orderable amounts 4 and 9, the rows close 4 and 10 - 4 = 6. The chosen list has to
    // end with the position that reaches amount, since a further one would get a row of zero or
    // less. The cap does not apply when amount is 0.
    for (const _tag_PositionInfo* position : chosen) {
        const int64_t orderable = TextToInt64(GetRssText(position->possibleOrderAmount));
        const int64_t closes =
            amount > 0 && before + orderable > amount ? amount - before : orderable;
        request.rows.push_back(RowOf(*position, std::to_string(closes)));
        before += orderable;
    }
}

namespace {

// What a single-leg block starts with: the symbol, a single order, the side and, unless the
// account nets by itself, new or close; the side's and new/close codes for the rest of the block.
struct SideAndOpenClose {
    std::string side;
    std::string openClose;
};
// Under auto netting the new/close code stays empty, both in the block and in the returned codes.
SideAndOpenClose PutSingleLegHead(const CMasterManager& master, tagRSS_ORDER_REQUEST& block,
                                  std::string_view symbol, std::string_view side,
                                  std::string_view openClose, bool autoNetting) {
    PutRssText(block.currencyPair, symbol);
    PutRssText(block.compositeType, "0");
    SideAndOpenClose codes{OrderCode(master, "売買", side),
                           autoNetting ? std::string() : OrderCode(master, "新規決済", openClose)};
    PutRssText(block.buySellType, codes.side);
    PutRssText(block.isCloseOrder, codes.openClose);
    return codes;
}

// What a block ends with: a closing order names the positions it closes, and the block counts
// the rows.
void PutCloseConditions(std::span<const _tag_PositionInfo> positions, const SideAndOpenClose& codes,
                        int64_t amount, const TextTable& closeCond, bool autoNetting,
                        OrderRequest& request) {
    if (!autoNetting && codes.openClose == "1") {
        // The symbol is read back from the block, so currencyPair must be set before this call.
        FillCloseConditions(positions, GetRssText(request.block.currencyPair), codes.side, amount,
                            closeCond, request);
    }
    // Set even without rows, so the count agrees with the rows sent beside the block.
    request.block.closeConditionCount = static_cast<uint32_t>(request.rows.size());
}

}  // namespace

OrderRequest FillOneOrder(const CMasterManager& master,
                          std::span<const _tag_PositionInfo> positions, const OneOrderArgs& args,
                          bool autoNetting) {
    OrderRequest request;
    tagRSS_ORDER_REQUEST& block = request.block;
    const SideAndOpenClose codes =
        PutSingleLegHead(master, block, args.symbol, args.side, args.openClose, autoNetting);
    const std::string execution = OrderCode(master, "執行条件", args.execCond);
    PutRssText(block.orderType, execution);
    if (execution == "0" || execution == "12") {
        PutRssText(block.orderPrice, args.orderPx);
    }
    if (execution == "1" || execution == "12") {
        PutRssText(block.triggerPrice, args.triggerPrice);
    }
    // Trailing is read only for a stop order. The range is written for trail code "1" and also
    // when no code resulted; any other code leaves it out.
    if (execution == "1") {
        const std::string trail = OrderCode(master, "トレール注文有無", args.trailOrder);
        PutRssText(block.trailFlg, trail);
        if (trail == "1" || trail.empty()) {
            PutRssText(block.trailDistance, args.trailPxRange);
        }
    }
    // The number serves the position search, while the block gets the trimmed text.
    const int64_t amount = AmountValue(args.orderAmt);
    PutRssText(block.orderQty, TrimmedAmount(args.orderAmt));
    // Execution "2", the code FillQuickOrder writes, carries no expiry.
    if (execution != "2") {
        PutExpiry(master, block, 0, args.expirationType, args.expirationDT);
    }
    PutCloseConditions(positions, codes, amount, args.closeCond, autoNetting, request);
    return request;
}

OrderRequest FillStreamingOrder(const CMasterManager& master,
                                std::span<const _tag_PositionInfo> positions,
                                const StreamingOrderArgs& args, bool autoNetting) {
    OrderRequest request;
    tagRSS_ORDER_REQUEST& block = request.block;
    const SideAndOpenClose codes =
        PutSingleLegHead(master, block, args.symbol, args.side, args.openClose, autoNetting);
    // Order type "3" and expiry "0" are fixed here, and CallStreamingOrder passes the same two
    // codes to the check, so they must change together.
    PutRssText(block.orderType, "3");
    PutRssText(block.orderPrice, args.orderPx);
    PutRssText(block.orderQty, TrimmedAmount(args.orderAmt));
    PutRssText(block.expirationType, "0");
    PutCloseConditions(positions, codes, AmountValue(args.orderAmt), args.closeCond, autoNetting,
                       request);
    return request;
}

OrderRequest FillQuickOrder(const CMasterManager& master,
                            std::span<const _tag_PositionInfo> positions,
                            const QuickOrderArgs& args, bool autoNetting) {
    OrderRequest request;
    tagRSS_ORDER_REQUEST& block = request.block;
    const SideAndOpenClose codes =
        PutSingleLegHead(master, block, args.symbol, args.side, args.openClose, autoNetting);
    PutRssText(block.orderType, "2");
    PutRssText(block.orderQty, TrimmedAmount(args.orderAmt));
    // The empty table makes FillCloseConditions choose the positions itself.
    PutCloseConditions(positions, codes, AmountValue(args.orderAmt), {}, autoNetting, request);
    return request;
}

OrderRequest FillIfDoneOrder(const CMasterManager& master, const IfDoneArgs& args,
                             bool autoNetting) {
    OrderRequest request;
    tagRSS_ORDER_REQUEST& block = request.block;
    PutRssText(block.currencyPair, args.symbol);
    PutRssText(block.compositeType, "1");
    PutPricedLeg(master, block, 0,
                 {args.ifSide, args.ifExecCond, args.ifOrderPx, args.ifTriggerPx, args.ifExpiration,
                  args.ifExpirationDT});
    PutPricedLeg(master, block, 1,
                 {args.doneSide, args.doneExecCond, args.doneOrderPx, args.doneTriggerPx,
                  args.doneExpiration, args.doneExpirationDT});
    const std::string amount = TrimmedAmount(args.orderAmt);
    Put(block, 0, kAmount, amount);
    Put(block, 1, kAmount, amount);
    // The If leg is marked as new and the Done leg as closing. No positions are listed, because
    // the Done leg closes what the If leg has yet to open.
    if (!autoNetting) {
        PutRssText(block.isCloseOrder, "0");
        PutRssText(block.legOption2, "1");
    }
    return request;
}

OrderRequest FillOcoOrder(const CMasterManager& master,
                          std::span<const _tag_PositionInfo> positions, const OcoArgs& args,
                          bool autoNetting) {
    OrderRequest request;
    tagRSS_ORDER_REQUEST& block = request.block;
    PutRssText(block.currencyPair, args.symbol);
    PutRssText(block.compositeType, "3");
    const SideAndOpenClose codes{
        OrderCode(master, "売買", args.side),
        autoNetting ? std::string() : OrderCode(master, "新規決済", args.openClose)};
    // The two legs are alternatives for one trade, so they share the side and the new/close code.
    Put(block, 0, kSide, codes.side);
    Put(block, 1, kSide, codes.side);
    if (!autoNetting) {
        PutRssText(block.isCloseOrder, codes.openClose);
        PutRssText(block.legOption2, codes.openClose);
    }
    Put(block, 0, kExecution, OrderCode(master, "執行条件", args.oco1ExecCond));
    Put(block, 0, kPrice, args.oco1OrderPx);
    PutExpiry(master, block, 0, args.expiration, args.expirationDT);
    Put(block, 1, kExecution, OrderCode(master, "執行条件", args.oco2ExecCond));
    // The second leg's (trigger) price travels in its order-price slot.
    Put(block, 1, kPrice, args.oco2OrderPx);
    // Must follow the PutExpiry call for leg 0, whose bytes it copies.
    CopyExpiry(block, 0, 1);
    // Each leg carries the full amount, not a share of it, since one leg's fill is meant to cancel
    // the other.
    const std::string amount = TrimmedAmount(args.orderAmt);
    Put(block, 0, kAmount, amount);
    Put(block, 1, kAmount, amount);
    PutCloseConditions(positions, codes, AmountValue(args.orderAmt), args.closeCond, autoNetting,
                       request);
    return request;
}

OrderRequest FillIfDoneOcoOrder(const CMasterManager& master, const IfDoneOcoArgs& args,
                                bool autoNetting) {
    OrderRequest request;
    tagRSS_ORDER_REQUEST& block = request.block;
    PutRssText(block.currencyPair, args.symbol);
    PutRssText(block.compositeType, "5");
    PutPricedLeg(master, block, 0,
                 {args.ifSide, args.ifExecCond, args.ifOrderPx, args.ifTriggerPrice,
                  args.ifExpiration, args.ifExpirationDT});
    // Legs 1 and 2 are the alternatives that close what leg 0 opens, so they share one side and,
    // through CopyExpiry, one expiry.
    const std::string ocoSide = OrderCode(master, "売買", args.doneOcoSide);
    Put(block, 1, kSide, ocoSide);
    Put(block, 1, kExecution, OrderCode(master, "執行条件", args.oco1ExecCond));
    Put(block, 1, kPrice, args.oco1OrderPx);
    PutExpiry(master, block, 1, args.doneOcoExpiration, args.doneOcoExpirationDT);
    Put(block, 2, kSide, ocoSide);
    Put(block, 2, kExecution, OrderCode(master, "執行条件", args.oco2ExecCond));
    // The second OCO leg's (trigger) price travels in leg 3's trigger-price slot.
    Put(block, 2, kTrigger, args.oco2OrderPx);
    CopyExpiry(block, 1, 2);
    const std::string amount = TrimmedAmount(args.orderAmt);
    Put(block, 0, kAmount, amount);
    Put(block, 1, kAmount, amount);
    Put(block, 2, kAmount, amount);
    // Leg 0 is new and both OCO legs are closing; under auto netting all three marks stay unset.
    if (!autoNetting) {
        PutRssText(block.isCloseOrder, "0");
        PutRssText(block.legOption2, "1");
        PutRssText(block.legOption3, "1");
    }
    return request;
}

}  // namespace rss
