// The order entry screen's submission of orders and its handling of what comes back: replies,
// time-outs and errors of orders and of the latest-price request, the price feed's quotes, and the
// receipt and mass-order result screens closing.
#include <QApplication>
#include <QMetaObject>
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "COrderFormBase.h"
#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/popup/OrderLogText.h"
#include "KXBizManager/popup/OrderMsgPopup.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXBizManager/submit/OrderRegisterCopy.h"
#include "KXBizManager/submit/OrderSubmit.h"
#include "KXBizManager/submit/SplitOrderParts.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "Scr2001Form.h"
#include "tradeagent-api/ListData.h"

namespace {

// Starts with a line break because it is appended to the text of message 99993. It sends the user
// to the order and position lists, since after a failure or time-out this screen can't tell
// whether the order was taken.
constexpr const char* kCheckListsText = "\n注文一覧または建玉一覧をご確認ください。";

// An empty or non-numeric text reads as 0 through atoi, so it counts as no quantity.
bool QuantityAboveZero(const std::string& text) {
    return std::atoi(text.c_str()) > 0;
}

// Builds the entry that stands for one split order in m_SplitOrders. The close conditions are
// copied one by one into objects the part owns, so the part doesn't depend on the record living
// on.
std::unique_ptr<CLinkOrderInfo> MakePart(const CLinkRegisterOrderInfo& record) {
    auto part = std::make_unique<CLinkOrderInfo>();
    FromOrderRegisterToOrderInfo(part.get(), &record);
    for (const auto& condition : record.closeConditions) {
        auto copy = std::make_unique<CClosePositionCondition>();
        copy->DataCopy(*condition);
        copy->version = condition->version;
        copy->conditionValue2 = condition->closeQty;
        part->closeConditions.push_back(std::move(copy));
    }
    // An empty spareText3 means "no answer yet" to AllSplitPartsAnswered and to the reply
    // handlers. Text left over from the record would make the part count as answered before it was
    // sent.
    part->spareText3.clear();
    part->spareText4.clear();
    return part;
}

}  // namespace

// The pair "0" and "3" must be tested before the plain "0", which would otherwise catch it: "0"
// with "3" gives 2016 and button type "2", "0" with anything else gives 2009 and an empty type. An
// unlisted kind gives an empty screen number, on which OnOrderReplied opens no receipt. btnType
// may be null.
std::string Scr2001Form::ReceiptScreenFor(const std::string& orderKind,
                                          const std::string& condition, std::string* btnType) {
    std::string type;
    std::string screen;
    if (orderKind == "0" && condition == "3") {
        screen = "2016";
        type = "2";
    } else if (orderKind == "0") {
        screen = "2009";
    } else if (orderKind == "1") {
        screen = "2011";
    } else if (orderKind == "3") {
        screen = "2013";
    } else if (orderKind == "5") {
        screen = "2015";
    }
    if (btnType)
        *btnType = type;
    return screen;
}

// --- sending ------------------------------------------------------------------------------------

void Scr2001Form::ClearSplitOrders() {
    // The list holds plain pointers to the parts that m_SplitOrders owns, so it is emptied before
    // they are destroyed.
    m_SplitOrderList.clear();
    m_SplitOrders.clear();
}

// The part reference is captured by value and travels with the request, so each answer finds its
// own part. nullopt marks an order sent whole.
ReplyContinuation Scr2001Form::OrderOutcomeTo(std::optional<SplitPartRef> part) {
    return [this, part](const ReplyOutcome& outcome) { OnOrderOutcome(outcome, part); };
}

// The part at the split's index must already be in m_SplitOrders, because a failed send is
// recorded there at once.
void Scr2001Form::SendRecord(const CLinkRegisterOrderInfo& record, const SplitPartRef& split) {
    const OrderSubmitResult result =
        SubmitRegisterOrderRequest_Imp(this, &record, OrderOutcomeTo(split), std::string());
    if (result.sent)
        return;
    // Nothing left: no answer will come, so the order is settled here instead of leaving the
    // confirm button disabled for good.
    if (CLinkOrderInfo* part = SplitPartOf(split)) {
        part->spareText3 = kSplitResultFailure;
        part->spareText4 = kSplitResultFailure;
    }
}

// Sends the order whole if its quantity is within the product's maximum, otherwise in parts. With
// a maximum of 100, a quantity of 100 goes out as one request and 101 is split. An unknown
// currency pair ends the submission before any state is changed.
void Scr2001Form::SubmitOrder() {
    m_nTotalQty = std::atoi(m_OrderRecord.orderQty.c_str());
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo(m_OrderRecord.currencyPair);
    if (master == nullptr)
        return;
    ClearSplitOrders();
    // Answers to earlier splits carry the old number, so SplitPartOf no longer finds a part for
    // them. The number must rise before the new parts are sent, as each one's reference takes the
    // current value.
    ++m_nSplitEpoch;
    const int32_t max = master->maxOrderQtyValue;
    bool sent = false;
    if (m_nTotalQty <= max) {
        const OrderSubmitResult result = SubmitRegisterOrderRequest_Imp(
            this, &m_OrderRecord, OrderOutcomeTo(std::nullopt), std::string());
        sent = result.sent;
        // Nothing left: the user learns why instead of waiting for an answer that never comes.
        if (!sent && !result.error.empty())
            KXMessageBox(FrameWindow(), result.error, std::string(), 0);
    } else if (max < 1) {
        // A maximum of zero or less gives no size to split by, so nothing goes out.
        sent = false;
    } else if (m_OrderRecord.isCloseOrder == "0" ||
               (m_OrderRecord.isCloseOrder.empty() && LoginInfoManager()->IsOrderAutoNetting())) {
        SubmitSplitNew(max);
        // For a split this says that parts exist, not that one of them left: SendRecord marks the
        // unsent ones as failures, and the result screen lists them.
        sent = !m_SplitOrders.empty();
    } else if (m_OrderRecord.isCloseOrder == "1") {
        SubmitSplitClose(max);
        sent = !m_SplitOrders.empty();
    }
    if (!sent) {
        // Leaving here keeps m_bOrderInFlight unset and the confirm button as it was, so the user
        // can try again.
        ClearSplitOrders();
        return;
    }
    // From here TakesOrderClick refuses further clicks until ResetActiveForm or
    // RestoreButtonsAfterFailure clears the flag.
    m_bOrderInFlight = true;
    if (m_nActiveTab != kTabStreaming && ActiveForm())
        ActiveForm()->EnableConfirmButton(false);
    // Parts that could not be sent count as answered; a split of those alone is complete now.
    if (!m_SplitOrders.empty() && AllSplitPartsAnswered())
        OpenMassOrderResult();
}

// Uses m_OrderRecord itself as the template: its quantities are overwritten for each part and put
// back at the end. An early return added between these steps would leave one part's quantity in
// the record.
void Scr2001Form::SubmitSplitNew(int32_t max) {
    const std::vector<int32_t> quantities = SplitNewOrderQuantities(m_nTotalQty, max);
    const std::string kind = m_OrderRecord.compositeType;
    const std::string savedQty = m_OrderRecord.orderQty;
    const std::string savedQty2 = m_OrderRecord.orderQty2;
    const std::string savedQty3 = m_OrderRecord.orderQty3;
    // Decides by the saved quantities, not by the record's current ones, which earlier calls have
    // overwritten. For kind "3" and a part of 50, a saved second quantity of "200" becomes "50",
    // while "0" stays "0".
    const auto setQuantity = [&](int32_t quantity) {
        const std::string text = std::to_string(quantity);
        m_OrderRecord.orderQty = text;
        if (kind == "1" || kind == "3" || kind == "5")
            m_OrderRecord.orderQty2 = QuantityAboveZero(savedQty2) ? text : savedQty2;
        if (kind == "5")
            m_OrderRecord.orderQty3 = QuantityAboveZero(savedQty3) ? text : savedQty3;
    };
    // All parts are listed before the first is sent. Otherwise SendRecord could miss its part, and
    // AllSplitPartsAnswered could find a half-filled list complete.
    for (int32_t quantity : quantities) {
        setQuantity(quantity);
        m_SplitOrders.push_back(MakePart(m_OrderRecord));
    }
    for (size_t i = 0; i < quantities.size(); ++i) {
        setQuantity(quantities[i]);
        SendRecord(m_OrderRecord, SplitPartRef{m_nSplitEpoch, static_cast<uint32_t>(i)});
    }
    m_OrderRecord.orderQty = savedQty;
    m_OrderRecord.orderQty2 = savedQty2;
    m_OrderRecord.orderQty3 = savedQty3;
}

// Unlike a new order, each part closes its own set of positions, so each gets a record of its own
// with copies of its conditions. The records are kept in a list so that sending can wait until
// every part is in m_SplitOrders.
void Scr2001Form::SubmitSplitClose(int32_t max) {
    const std::vector<SplitPart> parts = SplitCloseConditions(m_OrderRecord.closeConditions, max);
    std::vector<std::unique_ptr<CLinkRegisterOrderInfo>> records;
    for (const SplitPart& split : parts) {
        auto record = std::make_unique<CLinkRegisterOrderInfo>();
        record->Texts() = m_OrderRecord.Texts();
        // The quantities are set after the texts are copied, so that the part's own values stand.
        // Only composite type "3" carries the quantity in the second field too; otherwise that
        // field is "0".
        const std::string text = std::to_string(split.quantity);
        record->orderQty = text;
        record->orderQty2 = m_OrderRecord.compositeType == "3" ? text : "0";
        record->orderQty3 = "0";
        for (const CCloseCondition& condition : split.closeList)
            record->closeConditions.push_back(std::make_unique<CCloseCondition>(condition));
        m_SplitOrders.push_back(MakePart(*record));
        records.push_back(std::move(record));
    }
    for (size_t i = 0; i < records.size(); ++i)
        SendRecord(*records[i], SplitPartRef{m_nSplitEpoch, static_cast<uint32_t>(i)});
}

// Returns null for a part of an earlier split or an index out of range, so callers must check.
// With the epoch now 5, a reference {4, 1} finds nothing even if the current split has two parts.
// The pointer is valid only until ClearSplitOrders.
CLinkOrderInfo* Scr2001Form::SplitPartOf(const SplitPartRef& part) const {
    if (part.epoch != m_nSplitEpoch || part.index >= m_SplitOrders.size())
        return nullptr;
    return m_SplitOrders[part.index].get();
}

// An empty list gives true, so a caller that may have no split, like SubmitOrder, tests for that
// first. Failure and unknown marks count as answers just as success does.
bool Scr2001Form::AllSplitPartsAnswered() const {
    for (const auto& part : m_SplitOrders) {
        if (part->spareText3.empty())
            return false;
    }
    return true;
}

// The mass-order result screen lists every part with its result. A split that ends with a
// rejected or unknown part shows it whatever the receipt setting.
void Scr2001Form::OpenMassOrderResult() {
    // The receipt takes its mode and the parts while it opens; both are withdrawn when it has
    // ended, so one that does not open leaves no receipt mode for the next screen that reads the
    // key, and no parts of this screen for the next batch receipt.
    m_SplitOrderList.clear();
    // Ownership stays with m_SplitOrders; the list only lends the parts to the result screen, in
    // the order they were sent.
    for (const auto& part : m_SplitOrders)
        m_SplitOrderList.push_back(part.get());
    ScopedLinkText accept(*this, "ORDER_CONFIRM_ACCEPT", "2");
    ScopedLinkHandOver parts(*this, "LINK_MASS_ORDER_INFO", &m_SplitOrderList);
    OpenDialog("2035", std::string(), 3, nullptr, platform::ui::Point{-1, -1});
}

// Takes the place of a receipt when receipts are switched off. The form is cleared in either case,
// but the frame stays open for order type 3 or when m_nKeepScreen is set.
void Scr2001Form::AfterSuccessWithoutReceipt(int32_t condition) {
    ResetActiveForm();
    if (condition != 3 && m_nKeepScreen == 0)
        RequestFrameClose();
}

// The close is queued, so it runs from the event loop after the current handler has returned, not
// while this object's methods are still on the stack. The counter rises even when there is no
// separate frame to close.
void Scr2001Form::RequestFrameClose() {
    ++m_nCloseRequests;
    QWidget* frame = GetParentWnd();
    if (frame != nullptr && frame != this)
        QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
}

// Besides clearing the form, this starts the short pause in which TakesOrderClick refuses clicks,
// so the time is stamped on every reset.
void Scr2001Form::ResetActiveForm() {
    m_bOrderInFlight = false;
    m_orderResetAt = std::chrono::steady_clock::now();
    if (COrderFormBase* form = ActiveForm())
        form->OnClearClicked();
}

// Refuses clicks while an order is in flight and for one double-click interval after a reset, so
// the tail of a double click can't place a second order. With an interval of 400 ms, a click 150
// ms after the reset is refused and one at 400 ms is taken. A default time point means there has
// been no reset yet.
bool Scr2001Form::TakesOrderClick() const {
    if (m_bOrderInFlight)
        return false;
    const std::chrono::milliseconds burst(QApplication::doubleClickInterval());
    return m_orderResetAt == std::chrono::steady_clock::time_point() ||
           std::chrono::steady_clock::now() - m_orderResetAt >= burst;
}

// --- replies ---------------------------------------------------------------------------------

void Scr2001Form::OnOrderOutcome(const ReplyOutcome& outcome, std::optional<SplitPartRef> part) {
    // m_nOrderOutcomes leaves out two cases, the 302 redirect and the cancellation; both also
    // leave the form and the split parts untouched.
    switch (outcome.kind) {
        case ReplyKind::Good:
            ++m_nOrderOutcomes;
            OnOrderReplied(outcome.reply, part);
            return;
        case ReplyKind::Ng:
            ++m_nOrderOutcomes;
            OnOrderRefused(outcome, part);
            return;
        case ReplyKind::SessionError:  // the main frame ends the session and tells the user
            ++m_nOrderOutcomes;
            return;
        case ReplyKind::AgentError:
            // A redirect is the bridge's to handle (it has started the re-login of a maintenance
            // page); the order's fate is left to the lists the next login shows.
            if (outcome.error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
                outcome.error.getErrorCode() == 302)
                return;
            ++m_nOrderOutcomes;
            OnOrderFailed(part);
            return;
        case ReplyKind::Timeout:
            ++m_nOrderOutcomes;
            OnOrderFailed(part);
            return;
        case ReplyKind::Canceled:  // the screen is closing
            return;
    }
}

// A refused part is marked and logged without a message box of its own, since the mass-order
// result screen shows it. An order sent whole is logged and its error shown directly.
void Scr2001Form::OnOrderRefused(const ReplyOutcome& outcome, std::optional<SplitPartRef> split) {
    RestoreButtonsAfterFailure();
    if (split) {
        CLinkOrderInfo* part = SplitPartOf(*split);
        // A part takes only its first answer; a filled spareText3 means it is already settled.
        if (part == nullptr || !part->spareText3.empty())
            return;  // a late answer of an earlier order
        part->cOrderId = GetStringValue(outcome.reply, "cOrderId", true);
        part->spareText3 = kSplitResultFailure;
        part->spareText4 = kSplitResultFailure;
        // The log text is built from the part here and from m_OrderRecord for an order sent whole.
        tagOrderMsgInfo info{
            MasterManager()->GetServerTimeString(), "", "", "",
            MakeErrLogMsg("注文", part->currencyPair, part->buySellType, part->compositeType,
                          part->orderType, part->isCloseOrder, std::string())};
        AddOrderMsgDataFromScreen(&info, 5);
        if (AllSplitPartsAnswered())
            OpenMassOrderResult();
        return;
    }
    tagOrderMsgInfo info{
        MasterManager()->GetServerTimeString(), "", "", "",
        MakeErrLogMsg("注文", m_OrderRecord.currencyPair, m_OrderRecord.buySellType,
                      m_OrderRecord.compositeType, m_OrderRecord.orderType,
                      m_OrderRecord.isCloseOrder, std::string())};
    AddOrderMsgDataFromScreen(&info, 5);
    ShowReplyError(outcome);
}

void Scr2001Form::OnOrderReplied(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                                 std::optional<SplitPartRef> split) {
    const std::string orderId = GetStringValue(reply, "cOrderId", true);
    const int32_t condition = std::atoi(m_OrderRecord.orderType.c_str());
    if (split) {
        CLinkOrderInfo* part = SplitPartOf(*split);
        if (part == nullptr || !part->spareText3.empty())
            return;  // a late answer of an earlier order
        part->cOrderId = orderId;
        part->spareText3 = kSplitResultSuccess;
        part->spareText4 = kSplitResultSuccess;
        // Only the answer that completes the split tells the form of success and goes on to the
        // result screen or, with receipts off, straight to the closing step.
        if (AllSplitPartsAnswered()) {
            if (m_nActiveTab != kTabStreaming && ActiveForm())
                ActiveForm()->EnableConfirmButton(true);
            if (ActiveForm())
                ActiveForm()->OnOrderOutcome(true);
            if (LoginInfoManager()->IsOrderAcceptNotUse()) {
                AfterSuccessWithoutReceipt(condition);
                // AfterSuccessWithoutReceipt has already reset the form, so the reset at the end
                // of this branch is skipped.
                return;
            }
            OpenMassOrderResult();
        }
        ResetActiveForm();
        return;
    }
    if (m_nActiveTab != kTabStreaming && ActiveForm())
        ActiveForm()->EnableConfirmButton(true);
    if (ActiveForm())
        ActiveForm()->OnOrderOutcome(true);
    if (!LoginInfoManager()->IsOrderAcceptNotUse()) {
        std::string btnType;
        const std::string receipt =
            ReceiptScreenFor(m_OrderRecord.compositeType, m_OrderRecord.orderType, &btnType);
        if (!receipt.empty()) {
            // The button type must stay in place while the receipt opens and reads it, so this
            // object has to live until OpenDialog has returned.
            ScopedLinkText buttons(*this, "ORDER_RECEPTYON_BTN_TYPE", btnType);
            OpenDialog(receipt, std::string(), 3, nullptr, platform::ui::Point{-1, -1});
        }
        // The form is reset even if no receipt screen matched. The frame isn't closed here:
        // OnCloseDialog asks for that when the receipt closes.
        ResetActiveForm();
        return;
    }
    AfterSuccessWithoutReceipt(condition);
}

// Unlike ResetActiveForm, this keeps the user's entries and starts no click pause, so the order
// can be corrected and sent again at once.
void Scr2001Form::RestoreButtonsAfterFailure() {
    m_bOrderInFlight = false;
    if (m_nActiveTab != kTabStreaming && ActiveForm())
        ActiveForm()->EnableConfirmButton(true);
    if (ActiveForm())
        ActiveForm()->OnOrderOutcome(false);
}

// The leading :: in the call is needed: the free function has the same name, and a plain call
// would find this member instead.
void Scr2001Form::ShowReplyError(const ReplyOutcome& outcome) {
    ::ShowReplyError(outcome, [this](const std::string& text) {
        KXMessageBox(FrameWindow(), text, std::string(), 0);
    });
}

// Handles an order whose fate is unknown. OnLatestPriceOutcome also comes here, with nullopt, when
// the price request fails or times out.
void Scr2001Form::OnOrderFailed(std::optional<SplitPartRef> split) {
    if (split) {
        // Whether this part was taken is unknown: it is marked so, and the split still ends.
        CLinkOrderInfo* part = SplitPartOf(*split);
        if (part == nullptr || !part->spareText3.empty())
            return;
        part->spareText3 = kSplitResultUnknown;
        part->spareText4 = kSplitResultUnknown;
        RestoreButtonsAfterFailure();
        // The message waits until the split is complete, so several parts timing out don't each
        // raise a box.
        if (AllSplitPartsAnswered()) {
            KXMessageBox(FrameWindow(), MasterManager()->GetErrorMessage("99993") + kCheckListsText,
                         std::string(), 0);
            OpenMassOrderResult();
        }
        return;
    }
    KXMessageBox(FrameWindow(), MasterManager()->GetErrorMessage("99993") + kCheckListsText,
                 std::string(), 0);
    RestoreButtonsAfterFailure();
}

// --- latest prices ------------------------------------------------------------------------------

void Scr2001Form::RequestLatestPrice() {
    // Without a product, or with one the master doesn't know, no request is made and the prices
    // are blanked, so those of the previous product don't stay on screen.
    const tagMASTER_INFO* master =
        m_strProduct.empty() ? nullptr : MasterManager()->GetCurrencyInfo(m_strProduct);
    if (master == nullptr) {
        SetPrices({}, {}, {});
        return;
    }
    asyncRequestWith(
        MakeGetLatestPriceRequest(master->productId),
        [this](const ReplyOutcome& outcome) { OnLatestPriceOutcome(outcome); }, true);
    if (m_nActiveTab == kTabStreaming && m_pForms[kTabStreaming])
        m_pForms[kTabStreaming]->OnLatestPriceRequested();
}

void Scr2001Form::OnLatestPriceOutcome(const ReplyOutcome& outcome) {
    switch (outcome.kind) {
        case ReplyKind::Good:
            ProcessLatestPriceReply(outcome.reply);
            if (m_nActiveTab == kTabStreaming && m_pForms[kTabStreaming])
                m_pForms[kTabStreaming]->OnHostPricesChanged();
            return;
        case ReplyKind::Ng:
            RestoreButtonsAfterFailure();
            // The prices are blanked before the streaming form is notified, so that it picks up
            // the empty values.
            SetPrices({}, {}, {});
            if (m_nActiveTab == kTabStreaming && m_pForms[kTabStreaming])
                m_pForms[kTabStreaming]->OnHostPricesChanged();
            ShowReplyError(outcome);
            return;
        case ReplyKind::AgentError:
            if (outcome.error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
                outcome.error.getErrorCode() == 302)
                return;  // the bridge's to handle
            OnOrderFailed(std::nullopt);
            return;
        case ReplyKind::Timeout:
            OnOrderFailed(std::nullopt);
            return;
        // Neither case changes prices or buttons.
        case ReplyKind::SessionError:
        case ReplyKind::Canceled:
            return;
    }
}

void Scr2001Form::ProcessLatestPriceReply(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply) {
    std::vector<CPriceInfo> prices;
    ReplyProcessGetLatestPrice(reply, prices);
    // Only the first entry for the current product is used. If the user has changed product since
    // the request, nothing matches and the shown prices stay as they are.
    for (const CPriceInfo& price : prices) {
        if (price.currencyPair != m_strProduct)
            continue;
        const std::string format = MasterManager()->GetPriceFormatByProductID(price.productId);
        const std::string bid = GetRateFormatData(format, price.bidStreamingPrice);
        const std::string ask = GetRateFormatData(format, price.askStreamingPrice);
        // The mid price is worked out from the formatted bid and ask, so it agrees with the two
        // prices shown beside it.
        SetPrices(bid, ask, GetRateFormatData(format, CalcMidPrice(m_strProduct, bid, ask)));
        return;
    }
}

void Scr2001Form::OnPriceTick(const PriceTick& tick) {
    // Only while the product's prices are subscribed, as the agent would deliver them.
    if (m_strProduct.empty() || tick.pair != m_strProduct || tick.pair != m_strSubscribed)
        return;
    // The tick's bid and ask are shown with the text they arrive in; the format is needed only for
    // the calculated mid price.
    const std::string format = MasterManager()->GetPriceFormat(m_strProduct);
    const std::string& bid = tick.bid.text;
    const std::string& ask = tick.ask.text;
    SetPrices(bid, ask, GetRateFormatData(format, CalcMidPrice(m_strProduct, bid, ask)));
    if (m_nActiveTab == kTabStreaming && m_pForms[kTabStreaming])
        m_pForms[kTabStreaming]->OnHostPricesChanged();
}

// --- receipt screens ----------------------------------------------------------------------------

void Scr2001Form::OnCloseDialog(const std::string& screenNo, int32_t result) {
    // These are the screens ReceiptScreenFor can return, plus the mass-order result 2035. A
    // receipt added there must be added here too, or closing it would neither switch screens nor
    // close the frame.
    static const char* const kReceipts[] = {"2009", "2011", "2013", "2015", "2016", "2035"};
    if (std::find(std::begin(kReceipts), std::end(kReceipts), screenNo) == std::end(kReceipts)) {
        // The confirmation screens report to the form that opened them.
        return;
    }
    // The result doubles as the number of the screen to go to: 3004 activates screen "3004". Other
    // results only close the receipt.
    if (result >= 3003 && result <= 3006)
        ActiveScreen(std::to_string(result), std::string());
    // 2016 is the receipt for orders of type 3, after which the entry screen stays open, as it
    // does in AfterSuccessWithoutReceipt.
    if (screenNo != "2016" && m_nKeepScreen == 0)
        RequestFrameClose();
}
