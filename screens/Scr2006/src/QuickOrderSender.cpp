/*
 * Sends the panel's prepared order, whole or in parts, and acts on what comes back. Send reads the
 * quantity and picks the path: a single order ends in OnOrderOutcome, a split one in
 * OnSplitPartOutcome for each reply. Answers of split parts meet in AnswerSplitPart, which records
 * them in the book and finishes the order when the last part is answered. Replies arrive later
 * through continuations that capture this object, so it has to stay alive while requests are
 * pending. The order quantity and the split book are the state shared between these steps.
 */
#include "QuickOrderSender.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "KXBizManager/forms/OrderFormSteps.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/popup/OrderLogText.h"
#include "KXBizManager/popup/OrderMsgPopup.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXBizManager/startup/InitRetry.h"
#include "KXBizManager/submit/OrderSubmit.h"
#include "KXBizManager/submit/SplitOrderParts.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "RatePanelReplies.h"
#include "platform/core/Text.h"
#include "platform/ui/MessageBox.h"

void QuickOrderSender::Send() {
    // Stored before the paths divide, because SendSplitOrders and IsSplitOrder read m_nOrderQty
    // and not the order's text.
    m_nOrderQty = static_cast<int32_t>(platform::LeadingInt64(m_order.orderQty));
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(m_pair);
    // Without a master record the maximum is unknown and the order goes out whole; a quantity
    // equal to the maximum is not split either.
    if (master && m_nOrderQty > master->maxOrderQtyValue) {
        SendSplitOrders(&m_form, m_order, [this](const SplitPartKey& part, const ReplyOutcome& o) {
            OnSplitPartOutcome(part, o);
        });
        return;
    }
    const OrderSubmitResult sent = SubmitRegisterOrderRequest_Imp(
        &m_form, &m_order,
        ReplyContinuation([this](const ReplyOutcome& outcome) { OnOrderOutcome(outcome); }),
        std::string());
    // A refusal before sending is handled here; after a successful send the buttons are left to
    // OnOrderOutcome.
    if (!sent.sent) {
        m_form.KXMessageBox(m_form.GetParentWnd(), sent.error, std::string(),
                            platform::ui::kMessageBoxOk);
        m_enableButtons(true);
    }
}

bool QuickOrderSender::IsSplitOrder() const {
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(m_pair);
    return master && m_nOrderQty > master->maxOrderQtyValue;
}

void QuickOrderSender::SendSplitOrders(CVodavoZeverWnd* sender, const CLinkRegisterOrderInfo& order,
                                       RatePanelHost::SplitPartOutcome onPart) {
    m_SplitOrders.Reset();
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(order.currencyPair);
    if (!master)
        return;
    const int32_t max = master->maxOrderQtyValue;
    std::vector<std::unique_ptr<CLinkRegisterOrderInfo>> parts;
    // A new order is cut from m_nOrderQty, so that must be set before the call. A close order is
    // cut from its close conditions instead, and each part carries its own close list.
    if (order.isCloseOrder == "0" || order.isCloseOrder.empty()) {
        for (int32_t quantity : SplitNewOrderQuantities(m_nOrderQty, max)) {
            auto part = std::make_unique<CLinkRegisterOrderInfo>();
            BuildPartOrder(order, quantity, nullptr, *part);
            parts.push_back(std::move(part));
        }
    } else if (order.isCloseOrder == "1") {
        m_form.SetLinkDataItemPtr("LINK_POSITION_INFO", nullptr, 1, 0);
        for (const SplitPart& piece : SplitCloseConditions(order.closeConditions, max)) {
            auto part = std::make_unique<CLinkRegisterOrderInfo>();
            BuildPartOrder(order, piece.quantity, &piece.closeList, *part);
            parts.push_back(std::move(part));
        }
    }
    // The whole set enters the book before the first part is sent. Were parts added one by one, a
    // part refused on the spot could find the book fully answered and open the receipt while
    // others are still to go.
    for (const auto& part : parts)
        m_SplitOrders.AddPart(*part);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const SplitPartKey part = m_SplitOrders.KeyOf(i);
        // The continuation holds its own copies of onPart and the part's key, since a reply can
        // come after this function has returned.
        const OrderSubmitResult sent = SubmitRegisterOrderRequest_Imp(
            sender, parts[i].get(), ReplyContinuation([onPart, part](const ReplyOutcome& outcome) {
                onPart(part, outcome);
            }),
            std::string());
        // Recorded directly, without going through onPart; if it is the last open part, the order
        // is finished from inside this loop.
        if (!sent.sent)
            AnswerSplitPart(part, std::string(), SplitPartResult::Refused);
    }
}

// False means the key has no open part, so a late or second answer changes nothing. True says that
// the answer was recorded, not that the part was accepted.
bool QuickOrderSender::AnswerSplitPart(const SplitPartKey& key, const std::string& orderId,
                                       SplitPartResult result) {
    CLinkOrderInfo* part = m_SplitOrders.OpenPartOf(key);
    if (!part)
        return false;
    QuickSplitBook::Answer(*part, orderId, result);
    // An unknown part gets no message here, since the gateway may have taken it.
    if (result == SplitPartResult::Refused) {
        AddOrderMessage(part->currencyPair, part->buySellType, part->compositeType, part->orderType,
                        part->isCloseOrder);
    }
    if (!m_SplitOrders.AllAnswered())
        return true;
    const std::vector<CLinkOrderInfo*>& parts = m_SplitOrders.Parts();
    // One refused or unknown part is enough to open the receipt even with receipts off: of three
    // parts, two accepted and one timed out, the user still sees the list.
    const bool allAccepted = std::all_of(parts.begin(), parts.end(), [](const CLinkOrderInfo* p) {
        return p->spareText3 == kSplitResultSuccess;
    });
    if (allAccepted && LoginInfoManager()->IsOrderAcceptNotUse()) {
        m_form.SetLinkDataItemPtr("LINK_POSITION_INFO", nullptr, 1, 0);
        return true;
    }
    OpenMassOrderReceipt();
    return true;
}

void QuickOrderSender::OpenMassOrderReceipt() {
    // The receipt copies the parts and takes its mode while it opens; a receipt that does not
    // open takes nothing, and neither the list nor the mode stays under its key for a later
    // reader (the list after the panel has gone, the mode opening the next screen as a receipt).
    ScopedLinkText accept(m_form, "ORDER_CONFIRM_ACCEPT", "2");
    ScopedLinkHandOver handOver(m_form, "LINK_MASS_ORDER_INFO", m_SplitOrders.PartList());
    m_form.OpenDialog("2035", std::string(), kDialogCentredInWorkArea);
}

void QuickOrderSender::AddOrderMessage(const std::string& pair, const std::string& side,
                                       const std::string& compositeType,
                                       const std::string& orderType, const std::string& closeFlag) {
    tagOrderMsgInfo message;
    message.strDateTime = MasterManager()->GetServerTimeString();
    message.strMessage =
        MakeErrLogMsg("注文", pair, side, compositeType, orderType, closeFlag, std::string());
    AddOrderMsgDataFromScreen(&message, kOrderMsgShow);
}

void QuickOrderSender::ShowReplyError(const std::string& errorCode, const std::string& errorText) {
    m_form.KXMessageBox(m_form.GetParentWnd(), ReplyErrorText(errorCode, errorText), std::string(),
                        platform::ui::kMessageBoxOk);
}

void QuickOrderSender::OnOrderOutcome(const ReplyOutcome& outcome) {
    switch (outcome.kind) {
        case ReplyKind::Good:
            m_order.tailText1 = "EXCEPTION";
            // m_order refers to the panel's own order, so the order id is in place there before
            // the receipt opens.
            m_order.tailText3 = GetStringValue(outcome.reply, "cOrderId", true);
            if (LoginInfoManager()->IsOrderAcceptNotUse()) {
                m_form.SetLinkDataItemPtr("LINK_POSITION_INFO", nullptr, 1, 0);
            } else {
                // Scoped to this block: the text is set for the OpenDialog call and does not stay
                // behind for another screen.
                ScopedLinkText buttons(m_form, "ORDER_RECEPTYON_BTN_TYPE", "2");
                m_form.OpenDialog("2017", std::string(), kDialogCentredInWorkArea);
            }
            // The buttons stay disabled until the position panel has the order's execution (or
            // the notice wait runs out).
            return;
        case ReplyKind::Ng:
            m_form.SetLinkDataItemPtr("LINK_POSITION_INFO", nullptr, 1, 0);
            // The buttons come back before the error box opens, so they do not depend on how long
            // it stays open.
            m_enableButtons(true);
            // The side and the rest come from what the request carried.
            AddOrderMessage(m_order.currencyPair,
                            GetStringValue(outcome.request, "buySellType", true),
                            m_order.compositeType, m_order.orderType, m_order.isCloseOrder);
            ShowReplyError(outcome.code, outcome.text);
            return;
        case ReplyKind::Timeout:
        case ReplyKind::AgentError:
            OnOrderUnanswered(outcome, nullptr);
            return;
        case ReplyKind::SessionError:  // the main frame takes over
        case ReplyKind::Canceled:
            return;
    }
}

void QuickOrderSender::OnSplitPartOutcome(const SplitPartKey& part, const ReplyOutcome& outcome) {
    switch (outcome.kind) {
        case ReplyKind::Good:
            // A part's answer; one that comes after its time-out is already recorded.
            AnswerSplitPart(part, GetStringValue(outcome.reply, "cOrderId", true),
                            SplitPartResult::Accepted);
            return;
        case ReplyKind::Ng:
            m_form.SetLinkDataItemPtr("LINK_POSITION_INFO", nullptr, 1, 0);
            m_enableButtons(true);
            // Recorded before the error is shown: if this was the last open part, the receipt is
            // opened ahead of the error box.
            AnswerSplitPart(part, GetStringValue(outcome.reply, "cOrderId", true),
                            SplitPartResult::Refused);
            ShowReplyError(outcome.code, outcome.text);
            return;
        case ReplyKind::Timeout:
        case ReplyKind::AgentError:
            OnOrderUnanswered(outcome, &part);
            return;
        case ReplyKind::SessionError:  // the main frame takes over
        case ReplyKind::Canceled:
            return;
    }
}

// Serves the single order, with part null, and the split parts. The outcome is treated as open,
// not as a refusal, so no order message is written and the user is told to check the lists.
void QuickOrderSender::OnOrderUnanswered(const ReplyOutcome& outcome, const SplitPartKey* part) {
    const bool error = outcome.kind == ReplyKind::AgentError;
    // A redirect without a location is an ordinary failure; a maintenance redirect ends the
    // session, and either way the panel stays usable.
    if (error && IsInitRedirectError(outcome.error)) {
        m_enableButtons(true);
        return;
    }
    m_form.SetLinkDataItemPtr("LINK_POSITION_INFO", nullptr, 1, 0);
    // No reply: the gateway may have taken the part.
    if (part)
        AnswerSplitPart(*part, std::string(), SplitPartResult::Unknown);
    m_form.KXMessageBox(m_form.GetParentWnd(),
                        MasterManager()->GetErrorMessage("99993") + kCheckListsAdvice,
                        std::string(), platform::ui::kMessageBoxOk);
    m_enableButtons(true);
    // A transport error carries its own details, shown after the general advice; a time-out has
    // none.
    if (error)
        m_form.showError(outcome.error);
}
