#pragma once
// The rate panel's one-click orders once they are made: a market order sent at once, or, above
// the pair's maximum order quantity, several orders (QuickSplitOrder.h) with the book of their
// answers; and what their outcomes do. An accepted order opens the receipt (or, with receipts
// off, nothing) and leaves the order buttons off until the position panel has its execution; a
// refused one brings them back, goes into the order messages and shows the gateway's error; one
// without a reply (a time-out, a transport error) brings them back and asks the user to check the
// lists, since the gateway may have taken it. A split part without a reply is unknown, never
// failed. Each request carries its continuation. UI thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "QuickSplitOrder.h"
#include "RatePanelHost.h"

class CKXFormView;
class CVodavoZeverWnd;

class QuickOrderSender {
public:
    // form: the panel, which sends the requests and owns the dialogs and message boxes; order:
    // the panel's prepared order; pair: the panel's pair; enableButtons: the panel's order
    // buttons on or off. All outlive the sender.
    QuickOrderSender(CKXFormView& form, CLinkRegisterOrderInfo& order, const std::string& pair,
                     std::function<void(bool)> enableButtons)
        : m_form(form), m_order(order), m_pair(pair), m_enableButtons(std::move(enableButtons)) {}
    QuickOrderSender(const QuickOrderSender&) = delete;
    QuickOrderSender& operator=(const QuickOrderSender&) = delete;

    // Sends the prepared order (its quantity becomes the order quantity), split when above the
    // pair's maximum. A refusal before sending is shown and brings the buttons back.
    void Send();
    // See RatePanelHost.
    void SendSplitOrders(CVodavoZeverWnd* sender, const CLinkRegisterOrderInfo& order,
                         RatePanelHost::SplitPartOutcome onPart);
    bool AnswerSplitPart(const SplitPartKey& part, const std::string& orderId,
                         SplitPartResult result);
    bool IsSplitOrder() const;
    // The outcome of the panel's single order (also an error that reaches the panel's own
    // callback).
    void OnOrderOutcome(const ReplyOutcome& outcome);

    int32_t OrderQty() const { return m_nOrderQty; }
    void SetOrderQty(int32_t quantity) { m_nOrderQty = quantity; }
    QuickSplitBook& SplitBook() { return m_SplitOrders; }

private:
    void OnSplitPartOutcome(const SplitPartKey& part, const ReplyOutcome& outcome);
    // An order or split part (when part is given) that had no reply.
    void OnOrderUnanswered(const ReplyOutcome& outcome, const SplitPartKey* part);
    void OpenMassOrderReceipt();
    void AddOrderMessage(const std::string& pair, const std::string& side,
                         const std::string& compositeType, const std::string& orderType,
                         const std::string& closeFlag);
    void ShowReplyError(const std::string& errorCode, const std::string& errorText);

    CKXFormView& m_form;
    CLinkRegisterOrderInfo& m_order;
    const std::string& m_pair;
    std::function<void(bool)> m_enableButtons;
    int32_t m_nOrderQty = 0;
    QuickSplitBook m_SplitOrders;
};
