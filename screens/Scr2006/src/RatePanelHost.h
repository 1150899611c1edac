#pragma once
// What the position panel (CPositionForm) needs of the rate panel it sits under, so that the
// position panel knows this interface and not the rate panel's class: the pair, the order buttons,
// the split-order book and the windows its message boxes belong to. The rate panel (Scr2006Form)
// implements it. UI thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "QuickSplitOrder.h"

class CVodavoZeverWnd;
class QWidget;

class RatePanelHost {
public:
    // What becomes of one part's request, for the sender of the parts.
    using SplitPartOutcome = std::function<void(const SplitPartKey& part, const ReplyOutcome&)>;

    virtual ~RatePanelHost() = default;

    // The rate panel's window (the position panel's parent) and the frame it sits in (null when
    // it has none); message boxes belong to the frame, else to the panel.
    virtual QWidget* PanelWindow() = 0;
    virtual QWidget* PanelFrame() = 0;

    virtual const std::string& GetCurrencyPair() const = 0;
    virtual int32_t IsBoardHosted() const = 0;
    // Enables or disables the rate panel's order buttons and the position panel's (see
    // Scr2006Form::EnableOrderButtons).
    virtual void EnableOrderButtons(bool enable) = 0;
    // The total quantity of the order about to be sent (it decides whether the order is split).
    virtual void SetOrderQty(int32_t quantity) = 0;
    // Sends the order as parts through sender; each part's outcome goes to onPart.
    virtual void SendSplitOrders(CVodavoZeverWnd* sender, const CLinkRegisterOrderInfo& order,
                                 SplitPartOutcome onPart) = 0;
    // Records a split part's answer (false when the key names no open part).
    virtual bool AnswerSplitPart(const SplitPartKey& part, const std::string& orderId,
                                 SplitPartResult result) = 0;
};
