#pragma once
// The order state history (screen "3016"): a dialog that lists the state changes of one order,
// one line each (time, event, state, price, quantities, expiry, memo). The opener stores a
// CLinkOrderInfo with the order's number and pair under "LINK_ORDER_INFO"; the dialog sends
// reference/GetOrderStateHistory for that number once, while it opens, and shows the entries of
// that order. Without an order number it sends nothing and shows the bare caption.
//
// A failed reply shows its text; a time-out the error table's "99993"; a redirect to the
// maintenance page goes to the form's redirect handling; a redirect without a location, which
// has nowhere to go, shows the "99993" text too, so the user learns the history did not come.
// Nothing is kept with the window. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "OrderStatusHistory.h"
#include "platform/ui/DialogTemplate.h"

class CKXGrid;
class CKXStatic;

class Scr3016Form : public CKXFormView {
public:
    static constexpr int32_t kIdCaption = 15167;
    static constexpr int32_t kIdGrid = 8022;
    static constexpr int32_t kInitialRows = 5;

    Scr3016Form();
    ~Scr3016Form() override;

    // The dialog template 3016 ("MS UI Gothic" 6).
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;

    // --- state, for the program's tests ---
    CKXGrid* Grid() const { return m_pGrid; }
    CKXStatic* Caption() const { return m_pCaption; }
    const std::vector<COrderStatus>& History() const { return m_history; }

private:
    void SetUpGrid();
    void RequestHistory();
    void OnHistoryOutcome(const ReplyOutcome& outcome);
    void FillHistory();
    void ShowText(const std::string& text);

    CKXStatic* m_pCaption = nullptr;
    CKXGrid* m_pGrid = nullptr;
    std::string m_strCurrencyPair;
    std::string m_strOrderId;
    std::vector<COrderStatus> m_history;
};
