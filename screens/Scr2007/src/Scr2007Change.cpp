// The order change screen's checks, its requests (the change, the latest price) and the answers
// of the confirmation and receipt screens.
#include <QMetaObject>
#include <cstdlib>

#include "KXBizManager/checks/OrderInputChecks.h"
#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/popup/OrderLogText.h"
#include "KXBizManager/popup/OrderMsgPopup.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "OrderChangeRules.h"
#include "Scr2007Form.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

constexpr const char* kChangePath = "order/change/ChangeOrder";
// Added to the timeout text, with its own line break in front, to send the user to the order and
// position lists.
constexpr const char* kTimeoutLine2007 = "\n注文一覧または建玉一覧をご確認ください。";

}  // namespace

// --- latest rate --------------------------------------------------------------------------------

void Scr2007Form::StartPrices() {
    // One request fetches the present rates at once; the subscription further down then keeps them
    // fresh. For an order without a pair the request only clears the three rates, and nothing is
    // subscribed.
    RequestLatestPrice();
    if (m_order.currencyPair.empty())
        return;
    subscribe("price", m_order.currencyPair);
    // StopPrices unsubscribes by this remembered name, not by m_order, whose contents a reopen
    // replaces.
    m_strSubscribed = m_order.currencyPair;
    m_priceTicks = PriceFeed().Subscribe(m_order.currencyPair, PriceTopics::Quotes,
                                         [this](const PriceTick& tick) { OnPriceTick(tick); });
}

// May be called repeatedly: the remembered pair is cleared after the first call, so the
// unsubscribe is not sent twice for one subscription.
void Scr2007Form::StopPrices() {
    m_priceTicks.reset();
    if (!m_strSubscribed.empty()) {
        unsubscribe("price", m_strSubscribed);
        m_strSubscribed.clear();
    }
}

void Scr2007Form::RemoveVodavoZeverInfo() {
    StopPrices();
    CKXFormView::RemoveVodavoZeverInfo();
}

// The request needs the product id from the master data. A pair that is empty or missing there has
// none, so the rates are emptied instead of keeping those of an earlier order.
void Scr2007Form::RequestLatestPrice() {
    const tagMASTER_INFO* master = m_order.currencyPair.empty()
                                       ? nullptr
                                       : MasterManager()->GetCurrencyInfo(m_order.currencyPair);
    if (master == nullptr) {
        m_strBid.clear();
        m_strAsk.clear();
        m_strMid.clear();
        return;
    }
    asyncRequestWith(
        MakeGetLatestPriceRequest(master->productId),
        [this](const ReplyOutcome& outcome) { OnLatestPriceOutcome(outcome); }, true);
}

// Takes the first price in the reply that belongs to the order's pair. A reply that arrives after
// the screen has been reopened with another pair finds no match and changes nothing.
void Scr2007Form::OnLatestPriceOutcome(const ReplyOutcome& outcome) {
    if (!outcome.IsGood()) {
        // The rates keep their values; a failed reply shows its text, a connection failure
        // nothing.
        ShowReplyError(outcome, [this](const std::string& text) { ShowBox(text); });
        return;
    }
    std::vector<CPriceInfo> prices;
    ReplyProcessGetLatestPrice(outcome.reply, prices);
    for (const CPriceInfo& price : prices) {
        if (price.currencyPair != m_order.currencyPair)
            continue;
        const std::string format = MasterManager()->GetPriceFormatByProductID(price.productId);
        m_strBid = GetRateFormatData(format, price.bidStreamingPrice);
        m_strAsk = GetRateFormatData(format, price.askStreamingPrice);
        // The mid rate is worked out from the bid and ask texts just formatted, so both must be
        // set before this line.
        m_strMid =
            GetRateFormatData(format, CalcMidPrice(m_order.currencyPair, m_strBid, m_strAsk));
        return;
    }
}

// A tick may carry only one side. The side that is not present keeps its last text, so a bid-only
// tick leaves m_strAsk as it was.
void Scr2007Form::OnPriceTick(const PriceTick& tick) {
    if (tick.pair != m_order.currencyPair)
        return;
    // The feed has read each rate as a number and written it with the pair's decimals; the
    // notice's own text is never used as a format argument.
    const std::string format = MasterManager()->GetPriceFormat(m_order.currencyPair);
    if (tick.bid.present)
        m_strBid = tick.bid.text;
    if (tick.ask.present)
        m_strAsk = tick.ask.text;
    m_strMid =
        GetRateFormatData(format, CalcMidPrice(m_order.currencyPair, tick.bid.raw, tick.ask.raw));
}

// --- checks -------------------------------------------------------------------------------------

std::string Scr2007Form::CheckChangeInput() {
    // Collects the messages of every failing row in the order trigger, price, quantity, expiry; an
    // empty result means that the input passes. It reads the fields and also m_change, so
    // OnConfirmClicked must have filled m_change before the call.
    std::string result;
    const std::string& pair = m_order.currencyPair;
    // Sets the row's caption both ways: a row that failed last time and passes now loses its mark.
    const auto mark = [this](int32_t row, const std::string& messages) {
        if (messages.empty())
            m_pLabels->SetNormal(row, 0);
        else
            m_pLabels->SetMark(row, 0);
    };
    // A typed price is checked alone, under its plain label, whatever the order's composition:
    // the other legs of a composite order are not being changed here.
    const auto checkPrice = [&](int32_t row, const char* label, const std::string& current,
                                CKXMaskedEdit& edit) {
        const std::string typed = orderchange::Trimmed(edit.GetWindowText());
        // A price the order does not have, or a field left blank, is not checked and adds no
        // message.
        if (current.empty() || typed.empty())
            return;
        // The limit check runs only on a text that passed the value check, so a row reports one
        // kind of error at a time.
        std::string messages = CheckPriceValueN(0, label, pair, std::atof(typed.c_str()), 0, 0);
        if (messages.empty())
            messages = CheckPriceLimit(std::string(), label, pair, typed, std::string());
        mark(row, messages);
        result += messages;
    };
    checkPrice(kRowTrigger, "トリガ価格", m_change.triggerPrice, *m_pTrigger);
    checkPrice(kRowPrice, "価格", m_change.orderPrice, *m_pPrice);

    const std::string typedQty = orderchange::Trimmed(m_pQuantity->GetWindowText());
    // A blank quantity is passed over, but a typed "0" still goes through the value check. The
    // limit check below takes the number from m_change, which OnConfirmClicked read from this same
    // field.
    if (m_change.orderQty > 0 && !typedQty.empty()) {
        std::string messages = CheckQtyValueN("数量", std::atoi(typedQty.c_str()));
        // The order limit is the product's: an order whose pair the master data lacks has none
        // to check against.
        const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(pair);
        if (messages.empty() && master != nullptr)
            messages = CheckQtyLimit4Change(std::string(), master->currencyPair, "数量",
                                            m_change.changeOrderQty);
        mark(kRowQuantity, messages);
        result += messages;
    }
    // The type is empty while no expiry button has been chosen, and the expiry row is then left
    // unchecked.
    if (!m_change.changeExpirationType.empty()) {
        const std::string messages =
            CheckYuukoKigen(std::string(), "有効期限", m_change.changeExpirationType,
                            m_change.changeExpirationYmd, m_change.changeExpirationHm);
        mark(kRowExpiry, messages);
        result += messages;
    }
    return result;
}

// --- confirm ------------------------------------------------------------------------------------

void Scr2007Form::OnConfirmClicked() {
    // Puts the order's present values and the typed new ones side by side in m_change, checks
    // them, then either sends the change or opens the confirmation. The partner copies in
    // m_change.closeConditions are not rebuilt here; they come from FillPartners.
    if (!HasOrder())
        return;
    CLinkModifyOrderInfo& c = m_change;
    c.orderId = m_order.cOrderId;
    c.version = m_order.version;
    c.orderType = m_order.orderType;
    c.currencyPair = m_order.currencyPair;
    c.orderQty = m_order.orderAmountValue;
    c.triggerPrice = m_order.triggerPrice;
    c.orderPrice = m_order.orderPrice;
    c.expirationType = m_order.expirationType;
    // The text holds eight characters of date and then four of time: "202401311530" gives
    // "20240131" and "1530". The size test keeps substr from throwing on a text shorter than its
    // start position.
    c.expirationYmd = m_order.expirationDatetime.substr(0, 8);
    c.expirationHm = m_order.expirationDatetime.size() > 8 ? m_order.expirationDatetime.substr(8, 4)
                                                           : std::string();
    // Emptied first, so that an order type that takes neither price carries nothing over from an
    // earlier press. The type tests below match those of EnableByCondition and must stay in step
    // with it.
    c.changeTriggerPrice.clear();
    c.changeOrderPrice.clear();
    if (c.orderType == "1" || c.orderType == "12")
        c.changeTriggerPrice = orderchange::Trimmed(m_pTrigger->GetWindowText());
    else if (c.orderType == "0")
        c.changeOrderPrice = m_pPrice->GetWindowText();
    // A blank field becomes 0 here, since atoi finds no digits.
    c.changeOrderQty = std::atoi(m_pQuantity->GetWindowText().c_str());
    c.changeExpirationYmd.clear();
    c.changeExpirationHm.clear();
    // The index of the chosen button is itself the type code, so a choice of 2 becomes "2". With
    // no choice (-1) the type stays empty. Date and time are filled in only for the dated choice.
    c.changeExpirationType = m_nExpiryChoice >= 0 ? std::to_string(m_nExpiryChoice) : std::string();
    if (m_nExpiryChoice == ExpiryRadioGroup::kDated) {
        c.changeExpirationYmd = GetDateCode(*m_pDate);
        c.changeExpirationHm = orderchange::Trimmed(m_pTime->GetWindowText());
    }
    // Builds three lists that run in step, one entry for each partner row. Rows with an empty
    // first column are padding and are skipped here exactly as PartnerQuantities skips them, so k
    // counts the filled rows and fits its list: two partners and one padding row give k = 0 and 1.
    if (m_order.isCloseOrder == "1") {
        std::vector<int32_t> remainders;
        std::vector<int32_t> current;
        const std::vector<int32_t> quantities = PartnerQuantities();
        size_t k = 0;
        for (int32_t row = 0; row < m_pPartners->GetBodyRows(); ++row) {
            if (m_pPartners->GetCellValue(static_cast<uint32_t>(row), 0).empty())
                continue;
            remainders.push_back(
                std::atoi(m_pPartners->GetCellValue(static_cast<uint32_t>(row), 1).c_str()));
            if (k < c.closeConditions.size()) {
                // closeQty takes the newly typed quantity, while closeValue2 still holds the
                // figure FillPartners saved from the order. The rule below thus gets the new and
                // the present quantities apart.
                c.closeConditions[k]->closeQty = quantities[k];
                current.push_back(c.closeConditions[k]->closeValue2);
            }
            ++k;
        }
        // An empty code means that the quantities are accepted; otherwise the code is looked up
        // for its text. Nothing has been sent yet, so the confirm button stays usable.
        const std::string code = orderchange::PartnerQuantityError(remainders, quantities, current);
        if (!code.empty()) {
            ShowBox(MasterManager()->GetErrorMessage(code));
            return;
        }
    }
    const std::string errors = CheckChangeInput();
    if (!errors.empty()) {
        ShowBox(errors);
        return;
    }
    // Blocks a second press while a change is under way. OnCloseDialog enables the button again
    // when the confirmation is not accepted or the repeated checks fail, OnChangeOutcome does so
    // after a failed request, and OnLinkDataEvent when another order arrives.
    m_pConfirm->setEnabled(false);
    if (m_pSkipConfirm->GetCheck() == 1) {
        RequestChangeOrder();
        return;
    }
    // The confirmation takes both records and both modes while it opens; one that does not open
    // takes nothing, and no later reader finds this screen's records after it has gone, nor
    // opens in the change confirmation's mode.
    ScopedLinkText operation(*this, "ORDER_REGISTER_MODIFY", "2");
    ScopedLinkHandOver orderHandOver(*this, "LINK_ORDER_INFO", &m_order);
    ScopedLinkHandOver changeHandOver(*this, "LINK_MODIFYORDER_INFO", &m_change);
    ScopedLinkText accept(*this, "ORDER_CONFIRM_ACCEPT", "1");
    // The answer comes back through OnCloseDialog under the number "2018".
    OpenDialog("2018", std::string(), 3, nullptr, platform::ui::Point{-1, -1});
}

// --- request and reply --------------------------------------------------------------------------

void Scr2007Form::RequestChangeOrder() {
    // The request is made from m_change alone, not from the fields, so it carries the values taken
    // when the confirm button was pressed.
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->header().setMessageTypeId(kChangePath);
    for (const auto& [name, value] : orderchange::ChangeRequestFields(m_change))
        message->setFieldValue(name, value);
    asyncRequestWith(
        message, [this](const ReplyOutcome& outcome) { OnChangeOutcome(outcome); }, true);
}

// Without an answer the screen cannot tell whether the change took effect, so the text asks the
// user to look in the lists.
void Scr2007Form::ShowChangeTimeout() {
    ShowBox(MasterManager()->GetErrorMessage(kReplyTimeoutErrorCode) + kTimeoutLine2007);
}

// A good answer leaves the confirm button disabled, because the screen is on its way to closing.
// The failures enable it again for another try, except for the redirect, which returns early.
void Scr2007Form::OnChangeOutcome(const ReplyOutcome& outcome) {
    switch (outcome.kind) {
        case ReplyKind::Good: {
            const std::string clientId = GetStringValue(outcome.reply, "clientMessageId", true);
            // The tail text falls back to a fixed word, so it is not empty even when the reply has
            // no client message id.
            m_change.modifyTailText = clientId.empty() ? "EXCEPTION" : clientId;
            if (LoginInfoManager()->IsOrderAcceptNotUse()) {
                // The close is queued, so it runs from the event loop after this handler has
                // returned and does not take the screen down in the middle of its own call.
                QWidget* frame = GetParentWnd();
                if (frame != nullptr && frame != this)
                    QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
                return;
            }
            SetLinkDataItem("ORDER_RECEPTYON_BTN_TYPE", std::string(), 1, 0);
            // The receipt screen's closing comes back through OnCloseDialog as "2019", and that is
            // where the frame is closed.
            OpenDialog("2019", std::string(), 3, nullptr, platform::ui::Point{-1, -1});
            return;
        }
        // A refusal is written to the order message list as well as shown in a box, with the
        // server's time rather than this machine's.
        case ReplyKind::Ng: {
            m_pConfirm->setEnabled(true);
            tagOrderMsgInfo info;
            info.strDateTime = MasterManager()->GetServerTimeString();
            info.strMessage = MakeErrLogMsg("注文変更", m_order.currencyPair, m_order.buySellType,
                                            m_order.compositeType, m_order.orderType,
                                            m_order.isCloseOrder, m_change.orderId);
            AddOrderMsgDataFromScreen(&info, 1);
            ShowReplyError(outcome, [this](const std::string& text) { ShowBox(text); });
            return;
        }
        case ReplyKind::Timeout:
            ShowChangeTimeout();
            m_pConfirm->setEnabled(true);
            return;
        case ReplyKind::AgentError:
            // A redirect is the bridge's (the maintenance notice); the screen stays as it is.
            if (outcome.error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
                outcome.error.getErrorCode() == 302 &&
                outcome.error.getUserInfo("redirect-location"))
                return;
            ShowChangeTimeout();
            m_pConfirm->setEnabled(true);
            return;
        // No box is shown for these two; the user only gets the button back.
        case ReplyKind::SessionError:
        case ReplyKind::Canceled:
            m_pConfirm->setEnabled(true);
            return;
    }
}

// Handles the two dialogs this screen opens. Result 1 from the confirmation means accepted, and
// the input is then checked once more, since limits and the expiry may look different after the
// dialog has stood open. Other results only give the button back.
void Scr2007Form::OnCloseDialog(const std::string& screenNo, int32_t result) {
    if (screenNo == "2018") {
        if (result != 1) {
            m_pConfirm->setEnabled(true);
            return;
        }
        const std::string errors = CheckChangeInput();
        if (!errors.empty()) {
            m_pConfirm->setEnabled(true);
            ShowBox(errors);
            return;
        }
        RequestChangeOrder();
        return;
    }
    if (screenNo != "2019")
        return;
    // These two results are themselves screen numbers: 3003 activates screen "3003". With or
    // without that jump, the frame closes once the receipt has been answered.
    if (result == 3003 || result == 3004)
        ActiveScreen(std::to_string(result), std::string());
    QWidget* frame = GetParentWnd();
    if (frame != nullptr && frame != this)
        QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
}
