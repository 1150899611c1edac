/*
 * Carries out change, single cancel and mass cancel for the working-order list. Each action first
 * fills shared state: m_block for one order, or m_requests and m_handOver for a batch, with
 * m_bMassCancel telling which of the two a cancel is. A cancel then either opens a confirmation
 * dialog, whose result comes back through OnCloseDialog, or goes straight to Submit when
 * confirmations are switched off. The reply ends in OnCancelOutcome, which opens the receipt or
 * reports the failure. The flag has to be set before Submit, since both later steps branch on it.
 */
#include "OrderActions.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/popup/OrderLogText.h"
#include "KXBizManager/popup/OrderMsgPopup.h"
#include "KXBizManager/records/OrderLegs.h"
#include "KXBizManager/reply/ReplyList.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXBizManager/submit/OrderSubmit.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3003Form.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

constexpr const char* kCancelPath = "order/cancel/CancelOrder";
constexpr const char* kHistoryPath3003 = "reference/GetOrderStateHistory";
constexpr const char* kTimeoutLine3003 = "注文一覧または建玉一覧をご確認ください。";

// An empty amount counts as 0 lots and never reaches CalcOrderQty, whose text result is cut to a
// whole number here.
int32_t Lots3003(const std::string& pair, const std::string& amount) {
    if (amount.empty())
        return 0;
    return std::atoi(CalcOrderQty(pair, amount).c_str());
}

}  // namespace

WorkingOrderActions::WorkingOrderActions(Scr3003Form& form) : m_form(form) {}

// A type not listed, such as "4", gives an empty string, which Cancel takes as a sign to stop
// without opening a dialog or sending anything.
std::string WorkingOrderActions::ConfirmationScreen(const std::string& type) {
    if (type == "0")
        return "2020";
    if (type == "1" || type == "2")
        return "2022";
    if (type == "3")
        return "2024";
    if (type == "5" || type == "6")
        return "2026";
    return std::string();
}

// Unlike ConfirmationScreen this never returns empty: every type without a line of its own, "5"
// and "6" among them, gets 2027.
std::string WorkingOrderActions::ReceiptScreen(const std::string& type) {
    if (type == "0")
        return "2021";
    if (type == "3")
        return "2025";
    if (type == "1")
        return "2023";
    return "2027";
}

// Flattens Groups(), not the filtered ShownGroups() that CancelAll walks, so a related leg is
// looked for without regard to the list's filters.
std::vector<COrderInfo*> WorkingOrderActions::DisplayedOrders() const {
    return FlattenOrderGroups(m_form.Groups());
}

void WorkingOrderActions::ShowBox(const std::string& text) {
    m_form.KXMessageBox(m_form.GetParentWnd(), text, std::string(), 0);
}

// CancelAll locks the grid and the button while a batch is under way. Each way out of the batch
// has to call this with true again: a failed send, a reply, or a dialog closed without a result of
// 1.
void WorkingOrderActions::EnableList(bool enable) {
    if (m_form.Grid())
        m_form.Grid()->setEnabled(enable);
    if (m_form.CancelAllButton())
        m_form.CancelAllButton()->setEnabled(enable);
}

// --- the order-state history --------------------------------------------------------------------

WorkingOrderActions::History WorkingOrderActions::RequestOrderStateHistory(const COrderInfo& order,
                                                                           bool& parent) {
    // The history adds the order's contracts to m_block.closeConditions and reports through parent
    // whether parent orders exist. Only Stop ends the caller's action; after any other failure the
    // caller goes on without contracts, and parent keeps the false it came with.
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->header().setMessageTypeId(kHistoryPath3003);
    message->setFieldValue("COrderId", order.cOrderId);
    kxl::ErrorInfo error;
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply =
        m_form.request(message, &error, true, false);
    if (!reply) {
        // A 302 that names a redirect location goes to the base form's error handling and stops
        // the action. Without a location the action continues and no message is shown.
        if (error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
            error.getErrorCode() == 302) {
            if (error.getUserInfo("redirect-location")) {
                m_form.CKXFormView::onError(message, error, nullptr);
                return History::Stop;
            }
            return History::Continue;
        }
        if (error.getErrorCode() != 0)
            ShowBox(error.getErrorMessage());
        return History::Continue;
    }
    std::string status, code, text;
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, text, std::string());
    if (status != "OK") {
        ShowBox(ReplyErrorText(code, text));
        return History::Continue;
    }
    if (const kxl::ListData* contracts = ReplyListOf(*reply, "contractList")) {
        ForEachReplyRecord(*contracts, [&](const kxl::RecordData& row) {
            auto condition = std::make_unique<CClosePositionCondition>();
            // A product the master does not know leaves pair and format empty; the contract is
            // still added to the block.
            const tagMASTER_INFO* master =
                MasterManager()->GetCurrencyInfoByName(GetStringValue(row, "productName", true));
            const std::string pair = master ? master->currencyPair : std::string();
            const std::string format = master ? MasterManager()->GetPriceFormat(pair) : "";
            condition->contractId = GetStringValue(row, "fxEContractPK", true);
            condition->conditionText4 = GetStringValue(row, "executionDateTime", true);
            condition->conditionText5 = GetStringValue(row, "buySellType", true);
            condition->conditionLimit1 = Lots3003(pair, GetStringValue(row, "initialAmount", true));
            condition->conditionLimit2 = Lots3003(pair, GetStringValue(row, "settledAmount", true));
            condition->conditionValue2 =
                Lots3003(pair, GetStringValue(row, "possibleOrderAmount", true));
            condition->conditionText6 =
                toViewPrice(format, GetStringValue(row, "executionPrice", false), false);
            // A "-" stands for no price, so conditionPrice is then left as the new condition had
            // it instead of being set from the dash.
            if (condition->conditionText6 != "-")
                condition->conditionPrice = std::atof(condition->conditionText6.c_str());
            m_block.closeConditions.push_back(std::move(condition));
        });
    }
    const kxl::ListData* parents = ReplyListOf(*reply, "parentOrderList");
    // Reached only with an OK reply. A missing list and an empty one both mean that there is no
    // parent order.
    parent = parents != nullptr && parents->getCount() > 0;
    return History::Continue;
}

// --- change -------------------------------------------------------------------------------------

void WorkingOrderActions::Change(const COrderInfo& order) {
    SetActionOrder(m_block, order);
    bool parent = false;
    // Only close orders ask for the history. For others the request is skipped, parent stays false
    // and the link flag below is not set.
    if (order.isCloseOrder == "1" && RequestOrderStateHistory(order, parent) == History::Stop)
        return;
    if (parent && order.orderStatusType == "0")
        m_block.linkFlag = true;
    // The change screen takes the block while it opens (or, already open, while it is shown
    // again); one that does not open takes nothing, and no later reader finds the list's block.
    ScopedLinkHandOver handOver(m_form, "LINK_ORDER_INFO", &m_block);
    m_form.OpenScreen("2007", "LINK_ORDER_INFO");
}

// --- single cancel ------------------------------------------------------------------------------

void WorkingOrderActions::AddRelatedLegs(const COrderInfo& order) {
    // Puts the orders tied to this one into legs 2 and 3 of the block. Types "3" and "6" look for
    // an OCO partner, types "1" and "5" for children; other types add nothing.
    const std::vector<COrderInfo*> shown = DisplayedOrders();
    const std::string& type = order.compositeType;
    if (type == "3" || type == "6") {
        for (const COrderInfo* other : shown) {
            // The link may be recorded on either side: order 10 matches order 11 if 10 names 11 as
            // its OCO order or 11 names 10. The first match is taken.
            if (other != nullptr && other->cOrderId != order.cOrderId &&
                (other->cOrderId == order.ocoOrderId || other->ocoOrderId == order.cOrderId)) {
                SetLeg(m_block, 2, *other);
                break;
            }
        }
        return;
    }
    if (type != "1" && type != "5")
        return;
    std::vector<const COrderInfo*> children;
    for (const COrderInfo* other : shown) {
        if (other != nullptr && other->parentOrderId == order.cOrderId)
            children.push_back(other);
    }
    // Type "1" takes its first child as leg 2. Type "5" needs two children and adds neither when
    // only one is found; children beyond the second are ignored.
    if (type == "1" && !children.empty()) {
        SetLeg(m_block, 2, *children[0]);
    } else if (type == "5" && children.size() >= 2) {
        SetLeg(m_block, 2, *children[0]);
        SetLeg(m_block, 3, *children[1]);
    }
}

void WorkingOrderActions::Cancel(const COrderInfo& order) {
    // An earlier CancelAll may have left the flag true, which would make Submit send the old batch
    // instead of this order.
    m_bMassCancel = false;
    SetActionOrder(m_block, order);
    bool parent = false;
    if (order.isCloseOrder == "1" && RequestOrderStateHistory(order, parent) == History::Stop)
        return;
    AddRelatedLegs(order);
    // The confirmation takes the block and the cancel mode while it opens; without one nothing
    // takes them. Either way neither is left behind for a later reader: the block could be read
    // after the list has gone, and the mode would open the next batch receipt as a cancel.
    ScopedLinkHandOver handOver(m_form, "LINK_ORDER_INFO", &m_block);
    // With confirmations switched off, the request goes out at once from the block just filled,
    // and no dialog or cancel mode is involved.
    if (LoginInfoManager()->IsOrderConfirmNotUse()) {
        Submit();
        return;
    }
    const std::string screen = ConfirmationScreen(order.compositeType);
    if (screen.empty())
        return;
    ScopedLinkText mode(m_form, "CANCELORDER_CONFIRM_ACCEPT", "1");
    m_form.OpenDialog(screen, std::string(), 3, nullptr, platform::ui::Point{-1, -1});
}

// --- mass cancel --------------------------------------------------------------------------------

void WorkingOrderActions::CancelAll() {
    const std::string noOrder = MasterManager()->GetErrorMessage("1001");
    // The records to walk: those the list shows under its filters.
    std::vector<COrderInfo*> walk;
    // Ids of the group heads. Only these orders get a request of their own below; the other
    // members are just handed to the confirmation.
    std::set<std::string> heads;
    for (const OrderGroup* group : m_form.ShownGroups()) {
        heads.insert(group->Head().cOrderId);
        walk.insert(walk.end(), group->members.begin(), group->members.end());
    }
    const bool anyCancelable = std::any_of(walk.begin(), walk.end(), [](const COrderInfo* o) {
        return o != nullptr && o->isCancelable == "1";
    });
    if (walk.empty() || !anyCancelable) {
        ShowBox(noOrder);
        return;
    }
    EnableList(false);
    m_bMassCancel = true;
    // m_handOver holds plain pointers into m_handOverCopies, so the two are emptied and refilled
    // together. All three lists are members because Submit and the dialog use them outside this
    // loop.
    m_requests.clear();
    m_handOverCopies.clear();
    m_handOver.clear();
    std::set<std::string> requested;
    for (const COrderInfo* order : walk) {
        if (order == nullptr || order->isCancelable != "1")
            continue;
        // Works on a copy, so clearing spareText4 does not touch the record the list is showing.
        auto copy = std::make_unique<COrderInfo>();
        copy->DataCopy(*order);
        copy->spareText4.clear();
        m_handOver.push_back(copy.get());
        m_handOverCopies.push_back(std::move(copy));
        // A group headed by order 10 with members 10, 11 and 12, all cancelable, hands over three
        // rows but makes one request, for 10. The requested set keeps an id that turns up twice in
        // the walk from being sent twice.
        if (heads.count(order->cOrderId) && !requested.count(order->cOrderId)) {
            auto request = std::make_unique<COrderInfo>();
            request->DataCopy(*order);
            request->spareText3.clear();
            requested.insert(order->cOrderId);
            m_requests.push_back(std::move(request));
        }
    }
    if (m_requests.empty()) {
        // Cancelable rows none of which heads a group: nothing could be cancelled on its own,
        // which the user is told instead of the button doing nothing.
        EnableList(true);
        m_bMassCancel = false;
        ShowBox(noOrder);
        return;
    }
    if (LoginInfoManager()->IsOrderConfirmNotUse()) {
        Submit();
        return;
    }
    // The confirmation takes the mode and the list while it opens; both are withdrawn when it
    // has ended, so no later reader takes the mode or the list.
    ScopedLinkText mode(m_form, "CANCELORDER_CONFIRM_ACCEPT", "1");
    ScopedLinkHandOver handOver(m_form, "LINK_ALL_ORDER_INFO", &m_handOver);
    m_form.OpenDialog("2032", std::string(), 3, nullptr, platform::ui::Point{-1, -1});
}

// --- the request and its outcome ----------------------------------------------------------------

void WorkingOrderActions::Submit() {
    // In a batch the pointers refer to orders owned by m_requests. A single cancel builds its own
    // copy, which lives until this method returns.
    std::vector<COrderInfo*> orders;
    std::unique_ptr<COrderInfo> single;
    if (m_bMassCancel) {
        for (const auto& order : m_requests)
            orders.push_back(order.get());
    } else {
        single = std::make_unique<COrderInfo>();
        // The order is looked up again by id, so the request carries the list's present record. If
        // it is no longer there, only the id and version kept in the block are sent.
        if (const COrderInfo* shown = m_form.FindOrderById(m_block.cOrderId)) {
            single->DataCopy(*shown);
        } else {
            single->cOrderId = m_block.cOrderId;
            single->version = m_block.version;
        }
        single->spareText3.clear();
        orders.push_back(single.get());
    }
    const OrderSubmitResult sent = SubmitCancelOrderRequest_Imp(
        &m_form, &orders, nullptr,
        OrderReplyRoute([this](const ReplyOutcome& outcome) { OnCancelOutcome(outcome); }),
        std::string());
    // Nothing went out, so the list is unlocked here and the submit error is shown.
    if (!sent.sent) {
        EnableList(true);
        ShowBox(sent.error);
    }
}

void WorkingOrderActions::OnCancelOutcome(const ReplyOutcome& outcome) {
    // A good reply opens a receipt unless receipts are switched off. A batch unlocks the list
    // before that and uses the fixed screen 2033, while a single cancel picks its receipt by the
    // block's composite type.
    if (outcome.IsGood()) {
        if (m_bMassCancel) {
            EnableList(true);
            if (!LoginInfoManager()->IsOrderAcceptNotUse()) {
                ScopedLinkText buttons(m_form, "ORDER_RECEPTYON_BTN_TYPE", "3");
                m_form.OpenDialog("2033", std::string(), 3, nullptr, platform::ui::Point{-1, -1});
            }
            return;
        }
        if (!LoginInfoManager()->IsOrderAcceptNotUse()) {
            // The receipt reads only its buttons' kind, so no cancel mode is stored for it: one
            // held while the receipt is open would be taken by a batch receipt opened meanwhile
            // (a split order answered), which would show itself as the receipt of a cancel.
            ScopedLinkText buttons(m_form, "ORDER_RECEPTYON_BTN_TYPE", "3");
            m_form.OpenDialog(ReceiptScreen(m_block.compositeType), std::string(), 3, nullptr,
                              platform::ui::Point{-1, -1});
        }
        return;
    }
    // Only a refused single cancel is written to the order messages, since the text is built from
    // m_block, which a batch does not fill.
    if (outcome.kind == ReplyKind::Ng && !m_bMassCancel) {
        tagOrderMsgInfo info;
        info.strDateTime = MasterManager()->GetServerTimeString();
        info.strMessage = MakeErrLogMsg("注文取消", m_block.currencyPair, m_block.buySellType,
                                        m_block.compositeType, m_block.orderType,
                                        m_block.isCloseOrder, m_block.cOrderId);
        AddOrderMsgDataFromScreen(&info, 1);
    }
    // Shared failure handling gets its message lookup, message box, unlock step and timeout line
    // from here. It runs for refusals and for other failures, in both modes.
    ReplyFailureScreen screen;
    screen.errorText = [](const std::string& key) { return MasterManager()->GetErrorMessage(key); };
    screen.box = [this](const std::string& text) { ShowBox(text); };
    screen.restore = [this] { EnableList(true); };
    screen.timeoutLine = kTimeoutLine3003;
    HandleReplyFailure(outcome, screen);
}

void WorkingOrderActions::OnCloseDialog(const std::string& screenNo, int32_t result) {
    static const std::set<std::string> kConfirmations = {"2020", "2022", "2024", "2026", "2032"};
    static const std::set<std::string> kReceipts = {"2021", "2023", "2025", "2027", "2033"};
    // Result 1 sends the request when it comes from a confirmation, and the list stays as it is
    // until the reply. From any other dialog it does nothing.
    if (result == 1) {
        if (kConfirmations.count(screenNo))
            Submit();
        return;
    }
    // A receipt can close with the number of the screen to go to: 2033 closed with 3004 activates
    // screen 3004 and then unlocks the list. A confirmation closed with 0 only unlocks it.
    if (kReceipts.count(screenNo) && (result == 3003 || result == 3004 || result == 3005))
        m_form.ActiveScreen(std::to_string(result), std::string());
    EnableList(true);
}

// --- the list's hooks ---------------------------------------------------------------------------

WorkingOrderActions& Scr3003Form::Actions() {
    // Created on first use and then kept, so the block, the batch and the mode set by one click
    // are still there when a dialog result arrives.
    if (!m_pActions)
        m_pActions = std::make_shared<WorkingOrderActions>(*this);
    return *m_pActions;
}

void Scr3003Form::ChangeOrder(COrderInfo& order, int32_t /*row*/) {
    Actions().Change(order);
}

void Scr3003Form::CancelOrder(COrderInfo& order, int32_t /*row*/) {
    Actions().Cancel(order);
}

void Scr3003Form::CancelAllOrders() {
    Actions().CancelAll();
}

// Passes the result to the same object that opened the dialog, which is where a confirmed cancel
// goes on to Submit.
void Scr3003Form::OnCloseDialog(const std::string& screenNo, int32_t result) {
    Actions().OnCloseDialog(screenNo, result);
}
