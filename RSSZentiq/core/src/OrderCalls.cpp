/*
 * Carries an order call from typed arguments to the communication window and back as an
 * OrderCallResult. The new-order calls fill a block, check it and hand both to PlaceOrder, which
 * refuses, asks for confirmation or sends. Modify and cancel first build a plan that shows and
 * sends nothing: a non-empty refusal stops the call, otherwise the plan supplies the confirmation
 * screen and the bytes to send. Complaints reach the user through Refuse, and requests leave
 * through Send. A request only views its blocks and lists, so these must live until Send returns.
 */
#include "RSSZentiq/core/OrderCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/ListQueries.h"
#include "RSSZentiq/core/OrderChecks.h"
#include "RSSZentiq/core/OrderReplies.h"

namespace rss {

namespace {

// Ends one complaint so that several can be joined into a single text; BoxText drops the last line
// end before it is shown.
std::string EndLine(std::string text) {
    text += '\n';
    return text;
}

// A complaint text as a box shows it: its lines without the last line end.
std::string BoxText(std::string text) {
    // Only trailing line ends go; those between complaints stay as separators.
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// Each Refused outcome is made here, so the user sees a reason before the call ends.
OrderCallResult Refuse(const OrderCallContext& context, uint32_t kind, const std::string& text) {
    context.port.ShowMessage(BoxText(text));
    return {OrderCallOutcome::Refused, kind};
}

// resetKind is the kind reported back and may differ from request.kind: CallCloseAllPositions can
// send a cancel while it reports the settlement.
OrderCallResult Send(const OrderCallContext& context, uint32_t resetKind,
                     CCommWnd::Request request) {
    // The send has to wait for its answer: the outcomes below depend on it, and the data behind
    // part1 and part2 belongs to callers that return right afterwards.
    request.synchronous = true;
    const platform::Result<uint32_t> sent = context.window.SendRequest(request);
    // Tested before the general failure, or an order that may have been placed would be reported
    // as not sent and could be entered twice.
    if (!sent && sent.error().code == EINPROGRESS) {
        // The program took it and closed before answering: it may have been placed.
        context.port.ShowMessage(std::string(kUnknownOrderResult));
        return {OrderCallOutcome::NotKnown, resetKind};
    }
    if (!sent) {
        context.port.ShowMessage(std::string(kNotSent) + "\n" + sent.error().message);
        return {OrderCallOutcome::NotSent, resetKind};
    }
    return {OrderCallOutcome::Sent, resetKind};
}

// A view, not a copy: value must outlive the send, and a temporary passed here would leave the
// span dangling.
template <typename T>
std::span<const unsigned char> BytesOf(const T& value) {
    return {reinterpret_cast<const unsigned char*>(&value), sizeof value};
}

// Sends a new order: kind 2 (3 for a quick order), the block and its rows.
OrderCallResult SendOrder(const OrderCallContext& context, uint32_t kind,
                          const OrderRequest& request, std::string_view useAccept) {
    CCommWnd::Request send;
    send.kind = kind;
    send.part1 = request.blockBytes();
    send.part2 = request.rowBytes();
    // Asked for only by the exact text "1"; any other text, also an empty one, leaves it off.
    send.receipt = useAccept == "1";
    return Send(context, kind, send);
}

// The confirmation of a new order; true when confirmed.
bool ConfirmNewOrder(const OrderCallContext& context, const std::string& screen,
                     std::string_view kindText, const OrderRequest& request) {
    ScreenLinkItems items;
    items.registerModifyCancel = "1";
    items.ifDoneOco = std::string(kindText);
    items.confirmAccept = "1";
    items.registerOrder = &request.block;
    items.closeConditions = request.rows;
    // Only a return of 1 confirms; any other value leaves the order unsent.
    return context.port.OpenScreen(screen, items) == 1;
}

// The steps a new order takes after its block is filled: check, the rule across legs, the
// close conditions, the confirmation, the send.
OrderCallResult PlaceOrder(const OrderCallContext& context, uint32_t kind,
                           const OrderRequest& request, const std::string& complaint,
                           std::string_view crossLegRule, OrderOptions options,
                           const std::string& screen, std::string_view kindText) {
    // Only the first failing step is shown. The complaint comes before the cross-leg rule because
    // two sides without a code are both empty and would otherwise be reported as the same side.
    if (!complaint.empty()) {
        return Refuse(context, kind, complaint);
    }
    if (!crossLegRule.empty()) {
        return Refuse(context, kind, std::string(crossLegRule));
    }
    if (request.shortfall) {
        return Refuse(context, kind, context.master.GetErrorMessage("4053"));
    }
    // An empty screen name means there is no confirmation for this kind of order; streaming and
    // quick orders pass one, with an empty useConfirm as well.
    if (!screen.empty() && options.useConfirm == "1" &&
        !ConfirmNewOrder(context, screen, kindText, request)) {
        return {OrderCallOutcome::NotConfirmed, kind};
    }
    return SendOrder(context, kind, request, options.useAccept);
}

template <std::size_t N, std::size_t M>
void CopyField(char (&to)[N], const char (&from)[M]) {
    // Cuts the text to N - 1 characters and clears the whole field first, so the text ends in a
    // zero byte and no old bytes remain. With N = 5, "123456" becomes "1234".
    const std::string_view text = FieldText(from).substr(0, N - 1);
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), text.size());
}

// A number beyond 32 bits is held at the limit: 3000000000 becomes 2147483647 instead of wrapping
// to a negative amount.
int32_t Lots(std::string_view text) {
    const int64_t value = TextToInt64(text);
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Selects the price fields PutRelatedA copies; one left out stays empty, as FillCancelDisplay
// clears the display first.
enum class Prices { Both, OrderOnly, TriggerOnly };

// Fills the second slot of the cancel display with an order tied to the main one: the Done leg or
// an OCO leg.
void PutRelatedA(tagRSS_CANCEL_DISPLAY& display, const _tag_OrderInfo& order, Prices prices) {
    CopyField(display.cOrderId2, order.cOrderId);
    CopyField(display.orderDatetime2, order.orderDatetime);
    CopyField(display.buySellType2, order.buySellType);
    CopyField(display.isCloseOrder2, order.isCloseOrder);
    CopyField(display.orderType2, order.orderType);
    if (prices != Prices::TriggerOnly) {
        CopyField(display.orderPrice2, order.orderPrice);
    }
    if (prices != Prices::OrderOnly) {
        CopyField(display.triggerPrice2, order.triggerPrice);
    }
    display.orderAmount2 = Lots(FieldText(order.orderAmount));
    CopyField(display.expirationType2, order.expirationType);
    CopyField(display.expiryText2, order.expiryText);
}

// The second OCO leg of an If-Done-OCO group: its trigger price in the leg's one price slot.
void PutRelatedB(tagRSS_CANCEL_DISPLAY& display, const _tag_OrderInfo& order) {
    CopyField(display.cOrderId3, order.cOrderId);
    CopyField(display.orderDatetime3, order.orderDatetime);
    CopyField(display.buySellType3, order.buySellType);
    CopyField(display.isCloseOrder3, order.isCloseOrder);
    CopyField(display.orderType3, order.orderType);
    CopyField(display.orderPrice3, order.triggerPrice);
    display.orderAmount3 = Lots(FieldText(order.orderAmount));
    CopyField(display.expirationType3, order.expirationType);
    CopyField(display.expiryText3, order.expiryText);
}

// The main order's fields when its parent order is no longer kept.
void DashMainOrder(_tag_OrderInfo& main) {
    // The field is taken by reference so that sizeof gives the whole array and not the size of a
    // pointer.
    const auto dash = [](auto& field) {
        std::memset(field, 0, sizeof field);
        field[0] = '-';
    };
    dash(main.cOrderId);
    dash(main.orderDatetime);
    dash(main.buySellType);
    dash(main.isCloseOrder);
    dash(main.orderType);
    dash(main.orderPrice);
    dash(main.triggerPrice);
    dash(main.expirationType);
    dash(main.expiryText);
    dash(main.orderAmount);
}

// Works out what the cancel screen shows: the main order in display.order and the related ones in
// slots 2 and 3, whichever leg was chosen. compositeType tells which leg that is: 0 a single
// order, 1 and 2 the If and Done legs, 3 and 4 the OCO pair, 5 to 7 the If leg and its two OCO
// legs.
void FillCancelDisplay(std::span<const _tag_OrderInfo> orders,
                       std::span<const _tag_RelayOrderInfo> relays, const _tag_OrderInfo& order,
                       CancelOrderPlan& plan) {
    tagRSS_CANCEL_DISPLAY& display = plan.display;
    display = {};
    // The chosen order starts as the main one, and the cases for later legs replace it.
    // DashMainOrder overwrites only the fields it lists, so the rest, such as the symbol, still
    // comes from the chosen order.
    display.order = order;
    const std::string_view id = FieldText(order.cOrderId);
    const auto parentAsMain = [&] {
        if (const _tag_OrderInfo* parent = FindOrderById(orders, FieldText(order.parentOrderId))) {
            display.order = *parent;
        } else {
            DashMainOrder(display.order);
        }
    };
    const _tag_OrderInfo* partner = FindOrderById(orders, FieldText(order.ocoOrderId));
    const int64_t type = TextToInt64(FieldText(order.compositeType));
    switch (type) {
        case 1:
            // The link runs from child to parent, so the Done leg is found by searching for the
            // order that names this one as its parent.
            if (const _tag_OrderInfo* done = FindOrderByParent(orders, id)) {
                PutRelatedA(display, *done, Prices::Both);
            }
            break;
        case 2:
            parentAsMain();
            PutRelatedA(display, order, Prices::Both);
            break;
        case 3:
            if (partner) {
                PutRelatedA(display, *partner, Prices::TriggerOnly);
            }
            break;
        case 4:
            // When the second leg of the pair was chosen, its partner becomes the main order and
            // the chosen leg goes to slot 2, the same layout as for type 3.
            if (partner) {
                display.order = *partner;
            }
            PutRelatedA(display, order, Prices::TriggerOnly);
            break;
        case 5:
            // Both OCO legs have the same parent, so the type tells them apart and fixes their
            // slots: 6 in slot 2 with its order price, 7 in slot 3 with its trigger price.
            if (const _tag_OrderInfo* first = FindOrderByParentAndType(orders, id, 6)) {
                PutRelatedA(display, *first, Prices::OrderOnly);
            }
            if (const _tag_OrderInfo* second = FindOrderByParentAndType(orders, id, 7)) {
                PutRelatedB(display, *second);
            }
            break;
        case 6:
            parentAsMain();
            PutRelatedA(display, order, Prices::OrderOnly);
            if (partner) {
                PutRelatedB(display, *partner);
            }
            break;
        case 7:
            parentAsMain();
            if (partner) {
                PutRelatedA(display, *partner, Prices::OrderOnly);
            }
            PutRelatedB(display, order);
            break;
        default:
            break;
    }
    // Read only after the switch, when the slots are final. The dash from DashMainOrder is not an
    // order id, so the relay search gets an empty text in its place.
    const std::string_view mainId = FieldText(display.order.cOrderId);
    std::vector<const _tag_RelayOrderInfo*> found;
    CollectRelayOrders(relays, mainId == "-" ? std::string_view() : mainId,
                       FieldText(display.cOrderId2), FieldText(display.cOrderId3), found);
    display.hasChild = found.empty() ? 0 : 1;
    switch (type) {
        case 0:
            plan.screen = "2020";
            break;
        case 1:
        case 2:
            plan.screen = "2022";
            plan.ifDoneOco = "IfDone";
            break;
        case 3:
        case 4:
            plan.screen = "2024";
            plan.ifDoneOco = "OCO";
            break;
        case 5:
        case 6:
        case 7:
            plan.screen = "2026";
            break;
        default:
            break;
    }
}

// "2024/05/01 15:30" becomes "202405011530", the digit form that is cut into date and time.
std::string WithoutSeparators(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != '/' && c != ':' && c != ' ') {
            out += c;
        }
    }
    return out;
}

// Both complaints are gathered so that the user sees them in one box. The order number may have 1
// to 10 characters; the version only has to be present.
std::string OrderNumberComplaints(const CMasterManager& master, std::string_view orderNum,
                                  std::string_view version) {
    std::string lines;
    if (orderNum.empty() || orderNum.size() > 10) {
        lines += EndLine(master.GetErrorMessage("7001", {"注文受付番号"}));
    }
    if (version.empty()) {
        lines += EndLine(master.GetErrorMessage("7001", {"バージョン"}));
    }
    return lines;
}

}  // namespace

OrderCallResult CallOneOrder(const OrderCallContext& context, const OneOrderArgs& args,
                             OrderOptions options) {
    if (!context.orderEnabled) {
        return Refuse(context, RSS_REQ_NEW_ORDER, std::string(kOrderingDisabled));
    }
    // Read once and used for filling and checking alike, so the block cannot be built under one
    // netting state and judged under the other.
    const bool netting = context.window.IsAutoNetting();
    const OrderRequest request =
        FillOneOrder(context.master, context.window.Positions(), args, netting);
    // The typed texts go along with the block because the block alone cannot tell a missing text
    // from an unknown one: both leave an empty code.
    const std::string complaint =
        CheckSingleOrder(context.master, request.block,
                         {args.symbol, args.side, args.openClose, args.execCond, args.trailOrder,
                          args.expirationType, args.expirationDT, args.orderAmt},
                         netting);
    return PlaceOrder(context, RSS_REQ_NEW_ORDER, request, complaint, {}, options, "2008", "");
}

OrderCallResult CallStreamingOrder(const OrderCallContext& context, const StreamingOrderArgs& args,
                                   std::string_view useAccept) {
    if (!context.orderEnabled) {
        return Refuse(context, RSS_REQ_NEW_ORDER, std::string(kOrderingDisabled));
    }
    const bool netting = context.window.IsAutoNetting();
    const OrderRequest request =
        FillStreamingOrder(context.master, context.window.Positions(), args, netting);
    const std::string complaint = CheckSingleOrder(
        context.master, request.block,
        {args.symbol, args.side, args.openClose, "3", "", "0", "", args.orderAmt}, netting);
    return PlaceOrder(context, RSS_REQ_NEW_ORDER, request, complaint, {}, {"", useAccept}, "", "");
}

OrderCallResult CallQuickOrder(const OrderCallContext& context, const QuickOrderArgs& args,
                               std::string_view useAccept) {
    if (!context.orderEnabled) {
        return Refuse(context, RSS_REQ_QUICK_ORDER, std::string(kOrderingDisabled));
    }
    const bool netting = context.window.IsAutoNetting();
    const OrderRequest request =
        FillQuickOrder(context.master, context.window.Positions(), args, netting);
    // The literal "2" repeats the code FillQuickOrder wrote, and the empty texts stand for the
    // trail and expiry arguments a quick order does not have.
    const std::string complaint = CheckSingleOrder(
        context.master, request.block,
        {args.symbol, args.side, args.openClose, "2", "", "", "", args.orderAmt}, netting);
    return PlaceOrder(context, RSS_REQ_QUICK_ORDER, request, complaint, {}, {"", useAccept}, "",
                      "");
}

OrderCallResult CallIfDoneOrder(const OrderCallContext& context, const IfDoneArgs& args,
                                OrderOptions options) {
    if (!context.orderEnabled) {
        return Refuse(context, RSS_REQ_NEW_ORDER, std::string(kOrderingDisabled));
    }
    const OrderRequest request =
        FillIfDoneOrder(context.master, args, context.window.IsAutoNetting());
    const std::string complaint =
        CheckIfDoneOrder(context.master, request.block,
                         {args.symbol, args.ifSide, args.ifExecCond, args.ifExpiration,
                          args.ifExpirationDT, args.doneSide, args.doneExecCond,
                          args.doneExpiration, args.doneExpirationDT, args.orderAmt});
    // Compares codes, so two texts that mean the same side still count as equal. The Done leg
    // closes what the If leg opens and therefore needs the opposite side.
    const bool sameSide =
        FieldText(request.block.buySellType) == FieldText(request.block.buySellType2);
    return PlaceOrder(context, RSS_REQ_NEW_ORDER, request, complaint,
                      sameSide ? kIfDoneSameSide : std::string_view(), options, "2010", "IfDone");
}

OrderCallResult CallOcoOrder(const OrderCallContext& context, const OcoArgs& args,
                             OrderOptions options) {
    if (!context.orderEnabled) {
        return Refuse(context, RSS_REQ_NEW_ORDER, std::string(kOrderingDisabled));
    }
    const bool netting = context.window.IsAutoNetting();
    const OrderRequest request =
        FillOcoOrder(context.master, context.window.Positions(), args, netting);
    const std::string complaint =
        CheckOcoOrder(context.master, request.block,
                      {args.symbol, args.side, args.openClose, args.oco1ExecCond, args.oco2ExecCond,
                       args.expiration, args.expirationDT, args.orderAmt},
                      netting);
    // No cross-leg rule is passed, since FillOcoOrder gives both legs the same side on purpose.
    return PlaceOrder(context, RSS_REQ_NEW_ORDER, request, complaint, {}, options, "2012", "OCO");
}

OrderCallResult CallIfDoneOcoOrder(const OrderCallContext& context, const IfDoneOcoArgs& args,
                                   OrderOptions options) {
    if (!context.orderEnabled) {
        return Refuse(context, RSS_REQ_NEW_ORDER, std::string(kOrderingDisabled));
    }
    const OrderRequest request =
        FillIfDoneOcoOrder(context.master, args, context.window.IsAutoNetting());
    const std::string complaint = CheckIfDoneOcoOrder(
        context.master, request.block,
        {args.symbol, args.ifSide, args.ifExecCond, args.ifExpiration, args.ifExpirationDT,
         args.doneOcoSide, args.oco1ExecCond, args.oco2ExecCond, args.doneOcoExpiration,
         args.doneOcoExpirationDT, args.orderAmt});
    // Comparing the If leg with the first OCO leg is enough, since FillIfDoneOcoOrder writes one
    // side to both OCO legs.
    const bool sameSide =
        FieldText(request.block.buySellType) == FieldText(request.block.buySellType2);
    return PlaceOrder(context, RSS_REQ_NEW_ORDER, request, complaint,
                      sameSide ? kIfDoneOcoSameSide : std::string_view(), options, "2014",
                      "IfDone");
}

// Builds the change request or a refusal. Complaints come in rounds, and each round returns before
// the next: first the typed choice and order number, then whether the order exists and can be
// changed, then the new values. CheckModifyOrder has the last word, and its empty text lets the
// plan through.
ModifyOrderPlan PlanModifyOrder(const CMasterManager& master,
                                std::span<const _tag_OrderInfo> orders,
                                const ModifyOrderArgs& args) {
    ModifyOrderPlan plan;
    tagRSS_MODIFY_REQUEST& block = plan.block;
    std::string lines;
    const std::string code = OrderCode(master, "注文変更", args.modification);
    if (code.empty()) {
        // The message depends on the cause: 7001 when nothing was typed, 9998 when the text has no
        // code.
        lines += EndLine(
            master.GetErrorMessage(args.modification.empty() ? "7001" : "9998", {"変更内容"}));
    }
    PutRssText(block.orderId, args.orderNum);
    // Passing the version through a number gives the block and FindOrder the same plain decimal
    // text.
    const std::string version = std::to_string(TextToInt64(args.version));
    PutRssText(block.version, version);
    lines += OrderNumberComplaints(master, args.orderNum, args.version);
    if (!lines.empty()) {
        plan.refusal = lines;
        return plan;
    }
    const _tag_OrderInfo* order = FindOrder(orders, args.orderNum, version);
    if (!order) {
        // Cleared so that a refused plan carries no half-filled request.
        block = {};
        plan.refusal = master.GetErrorMessage("0048", {""});
        return plan;
    }
    if (FieldText(order->isChangeable) != "1") {
        block = {};
        plan.refusal = master.GetErrorMessage("4006");
        return plan;
    }
    // A copy, because the confirmation screen later gets a pointer to it and the plan must not
    // depend on the list passed in.
    plan.order = *order;
    PutRssText(block.changeType, code);
    const std::string type(FieldText(order->orderType));
    // The price a change is measured against: the order price for types "0" and "2", the trigger
    // price for the others. It is also what is sent when the price is not being changed.
    const std::string_view current =
        type == "0" || type == "2" ? FieldText(order->orderPrice) : FieldText(order->triggerPrice);
    const int32_t orderAmount = Lots(FieldText(order->orderAmount));
    const int32_t newAmount = Lots(args.modOrderAmt);
    const auto priceRule = [&] {
        const char* label = type == "0"                   ? "価格"
                            : type == "1" || type == "12" ? "トリガ価格"
                                                          : nullptr;
        // An order type without a label gets no price complaint from this rule.
        if (!label) {
            return;
        }
        if (PriceValue(args.modOrderPx) == PriceValue(current)) {
            lines += EndLine(master.GetErrorMessage("4020", {label}));
        } else if (!IsDigitsOrPoint(TrimBlanks(args.modOrderPx))) {
            lines += EndLine(master.GetErrorMessage("9998", {label}));
        }
    };
    const auto amountRule = [&] {
        if (newAmount == orderAmount) {
            lines += EndLine(master.GetErrorMessage("4020", {"数量"}));
        } else if (!IsDigitsOnly(TrimBlanks(args.modOrderAmt))) {
            lines += EndLine(master.GetErrorMessage("9998", {"数量"}));
        }
    };
    // Code "0" changes the price, "1" the amount, "2" both, and the last branch the expiry. The
    // request carries a price, an amount and an expiry in each case, so whatever does not change
    // is filled from the order.
    if (code == "0") {
        PutRssText(block.orderPrice, args.modOrderPx);
        block.orderQty = orderAmount;
        priceRule();
    } else if (code == "1") {
        PutRssText(block.orderPrice, current);
        block.orderQty = newAmount;
        amountRule();
    } else if (code == "2") {
        PutRssText(block.orderPrice, args.modOrderPx);
        block.orderQty = newAmount;
        priceRule();
        amountRule();
    } else {
        PutRssText(block.orderPrice, current);
        block.orderQty = orderAmount;
        const std::string expiry = OrderCode(master, "有効期限", args.modExpirationType);
        PutRssText(block.expirationType, expiry);
        const std::string_view dateTime = args.modExpirationDT;
        if (expiry == "3") {
            PutRssText(block.expirationYmd, dateTime.substr(0, 8));
            // The length test is needed because substr(8, 4) throws on text shorter than 8
            // characters.
            if (dateTime.size() > 8) {
                PutRssText(block.expirationHm, dateTime.substr(8, 4));
            }
        }
        if (expiry.empty()) {
            lines += EndLine(master.GetErrorMessage(
                args.modExpirationType.empty() ? "7001" : "9998", {"有効期限"}));
        } else if (expiry == "3") {
            if (dateTime.empty()) {
                lines += EndLine(master.GetErrorMessage("7001", {"有効期限"}));
            } else {
                // The date is passed from 8 characters up and the time only at exactly 12, with
                // the full text beside them so that other lengths can be judged. A 10-character
                // text arrives with a date and no time.
                lines += CheckExpiration(
                    master, expiry, dateTime.size() >= 8 ? dateTime.substr(0, 8) : "",
                    dateTime.size() == 12 ? dateTime.substr(8, 4) : "", dateTime);
            }
        } else if (expiry == FieldText(order->expirationType)) {
            // Only expiry types other than "3" are compared with the order's current one; a new
            // date and time is not tested for being unchanged.
            lines += EndLine(master.GetErrorMessage("4020", {"有効期限"}));
        }
    }
    if (code != "3") {
        // The order keeps its expiry: the type, and for a date and time its digits.
        const std::string expiry(FieldText(order->expirationType));
        PutRssText(block.expirationType, expiry);
        if (expiry == "3") {
            const std::string digits = WithoutSeparators(GetRssText(order->expiryText));
            PutRssText(block.expirationYmd, digits.substr(0, 8));
            if (digits.size() > 8) {
                PutRssText(block.expirationHm, digits.substr(8, 4));
            }
        }
    }
    if (!lines.empty()) {
        plan.refusal = lines;
        return plan;
    }
    // The symbol is taken from the order that was found, before the block goes to its check.
    CopyField(block.currencyPair, order->currencyPair);
    plan.refusal = CheckModifyOrder(master, block, code);
    return plan;
}

OrderCallResult CallModifyOrder(const OrderCallContext& context, const ModifyOrderArgs& args,
                                OrderOptions options) {
    constexpr uint32_t kind = RSS_REQ_CHANGE_ORDER;
    if (!context.orderEnabled) {
        return Refuse(context, kind, std::string(kOrderingDisabled));
    }
    const ModifyOrderPlan plan = PlanModifyOrder(context.master, context.window.Orders(), args);
    if (!plan.refusal.empty()) {
        return Refuse(context, kind, plan.refusal);
    }
    if (options.useConfirm == "1") {
        ScreenLinkItems items;
        // The screens are told the operation by this value: "1" for a new order, "2" for a change,
        // "3" for a cancel.
        items.registerModifyCancel = "2";
        items.confirmAccept = "1";
        items.order = &plan.order;
        items.modifyOrder = &plan.block;
        if (context.port.OpenScreen("2018", items) != 1) {
            return {OrderCallOutcome::NotConfirmed, kind};
        }
    }
    CCommWnd::Request send;
    send.kind = kind;
    send.part1 = BytesOf(plan.block);
    send.receipt = options.useAccept == "1";
    return Send(context, kind, send);
}

// The number must be well formed and the order found and cancelable before list and display are
// written, so a refused plan leaves both unfilled.
CancelOrderPlan PlanCancelOrder(const CMasterManager& master,
                                std::span<const _tag_OrderInfo> orders,
                                std::span<const _tag_RelayOrderInfo> relays,
                                std::string_view orderNum, std::string_view version) {
    CancelOrderPlan plan;
    plan.refusal = OrderNumberComplaints(master, orderNum, version);
    if (!plan.refusal.empty()) {
        return plan;
    }
    RssCancelListHead head{};
    _tag_CancelOrderRequestUnit unit{};
    PutRssText(head.count, "1");
    PutRssText(unit.orderId, orderNum);
    const std::string versionText = std::to_string(TextToInt64(version));
    PutRssText(unit.version, versionText);
    const _tag_OrderInfo* order = FindOrder(orders, orderNum, versionText);
    if (!order) {
        plan.refusal = master.GetErrorMessage("0048", {""});
        return plan;
    }
    if (FieldText(order->isCancelable) != "1") {
        plan.refusal = master.GetErrorMessage("4007", {""});
        return plan;
    }
    // One head followed directly by one unit, the same layout CallCloseAllPositions builds for
    // many orders.
    std::memcpy(plan.list.data(), &head, sizeof head);
    std::memcpy(plan.list.data() + sizeof head, &unit, sizeof unit);
    FillCancelDisplay(orders, relays, *order, plan);
    return plan;
}

OrderCallResult CallCancelOrder(const OrderCallContext& context, std::string_view orderNum,
                                std::string_view version, OrderOptions options) {
    constexpr uint32_t kind = RSS_REQ_CANCEL_ORDER;
    if (!context.orderEnabled) {
        return Refuse(context, kind, std::string(kOrderingDisabled));
    }
    const CancelOrderPlan plan = PlanCancelOrder(context.master, context.window.Orders(),
                                                 context.window.RelayOrders(), orderNum, version);
    if (!plan.refusal.empty()) {
        return Refuse(context, kind, plan.refusal);
    }
    if (options.useConfirm == "1") {
        ScreenLinkItems items;
        items.registerModifyCancel = "3";
        items.ifDoneOco = plan.ifDoneOco;
        items.confirmAccept = "1";
        items.cancelOrder = &plan.display;
        // An empty screen name counts as not confirmed, so while confirmation is on, an order
        // whose type FillCancelDisplay does not know is not cancelled.
        if (plan.screen.empty() || context.port.OpenScreen(plan.screen, items) != 1) {
            return {OrderCallOutcome::NotConfirmed, kind};
        }
    }
    CCommWnd::Request send;
    send.kind = kind;
    send.part1 = plan.list;
    // The display is sent as the second part even when no screen was opened.
    send.part2 = BytesOf(plan.display);
    send.receipt = options.useAccept == "1";
    return Send(context, kind, send);
}

// Two questions can come before the send: one about working orders, asked when useCheckMsg is "1",
// then the confirmation of the position sums. The two options are independent, and with both off
// the request goes out at once.
OrderCallResult CallCloseAllPositions(const OrderCallContext& context, std::string_view useCheckMsg,
                                      OrderOptions options) {
    constexpr uint32_t kind = RSS_REQ_SETTLE_ALL;
    if (!context.orderEnabled) {
        return Refuse(context, kind, std::string(kOrderingDisabled));
    }
    if (context.window.Positions().empty()) {
        return Refuse(context, kind, context.master.GetErrorMessage("1001"));
    }
    std::vector<_tag_OrderInfo> cancelable;
    CollectCancelableOrders(context.window.Orders(), cancelable);
    if (!cancelable.empty() && useCheckMsg == "1" &&
        !context.port.AskYesNo(context.master.GetErrorMessage("8001"))) {
        return {OrderCallOutcome::NotConfirmed, kind};
    }
    // Kept in a local variable because items points to it while the screen is open.
    const std::vector<_tag_PositionSumInfo> sums = context.window.PositionSums();
    if (options.useConfirm == "1") {
        ScreenLinkItems items;
        items.confirmAccept = "1";
        items.positionSums = &sums;
        if (context.port.OpenScreen("2028", items) != 1) {
            return {OrderCallOutcome::NotConfirmed, kind};
        }
    }
    CCommWnd::Request send;
    send.receipt = options.useAccept == "1";
    // With nothing to cancel, the settlement goes out directly and carries no parts.
    if (cancelable.empty()) {
        send.kind = RSS_REQ_SETTLE_ALL;
        return Send(context, kind, send);
    }
    // The working orders go first; the settlement follows their cancel's "OK" without a second
    // question (the confirmation flag stays 0).
    const std::size_t count = std::min<std::size_t>(cancelable.size(), KX_RSS_MAX_ROWS);
    // Head and units share one buffer without gaps: for 3 orders the count is printed as "0003"
    // and the third unit starts two unit sizes after the head.
    std::vector<unsigned char> list(sizeof(RssCancelListHead) +
                                    count * sizeof(_tag_CancelOrderRequestUnit));
    RssCancelListHead head{};
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04zu", count);
    PutRssText(head.count, digits);
    std::memcpy(list.data(), &head, sizeof head);
    for (std::size_t i = 0; i < count; ++i) {
        _tag_CancelOrderRequestUnit unit{};
        CopyField(unit.orderId, cancelable[i].cOrderId);
        CopyField(unit.version, cancelable[i].version);
        std::memcpy(list.data() + sizeof head + i * sizeof unit, &unit, sizeof unit);
    }
    send.kind = RSS_REQ_SETTLE_CANCEL;
    send.part1 = list;
    return Send(context, kind, send);
}

OrderCallResult CallSetOpenCloseInfo(const OrderCallContext& context,
                                     std::string_view designation) {
    constexpr uint32_t kind = RSS_REQ_CLOSE_DESIGNATION;
    const std::string code = OrderCode(context.master, "決済指定区分", designation);
    // One message serves a missing and an unknown designation, since both give an empty code.
    if (code.empty()) {
        return Refuse(context, kind, context.master.GetErrorMessage("7001", {"決済指定区分"}));
    }
    RssCloseDesignationRequest block{};
    PutRssText(block.isFifo, code);
    CCommWnd::Request send;
    send.kind = kind;
    send.part1 = BytesOf(block);
    return Send(context, kind, send);
}

std::string OpenCloseInfoText(const RssAccountRecord& account) {
    // Only "0" reads as settlement by designated position; any other content, also an empty field,
    // gives the auto netting text.
    return FieldText(account.isFifo) == "0" ? "可能(建玉指定決済)" : "不可(オートネッティング)";
}

}  // namespace rss
