#pragma once
// The order history detail (screen "3017"): a small dialog that shows one detail of an order the
// relay-order list has no room for. The opener stores a CLinkOrderInfo under "LINK_ORDER_INFO"
// whose detail-kind text (spareText3 of the order record; the order lists leave it empty)
// chooses what shows:
// - "トレール": the trail width, "トリガ指値": the trigger price, in one cell. The block's value
//   shows as it stands; without one the dialog asks reference/GetOrderStateHistory for the order
//   and shows the value of the chosen kind from the order's history record (the last record when
//   none is the order's), whatever the other kind's value is;
// - any other text: a comma-separated list of child order numbers, one per row (five rows at
//   least; an empty piece in the middle is an empty row, a trailing comma adds none). No request.
// A failed reply shows its text, a time-out the error table's "99993". UI thread only.

#include <cstdint>
#include <string>

#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "platform/ui/DialogTemplate.h"

class CKXGrid;
class CKXStatic;

class Scr3017Form : public CKXFormView {
public:
    static constexpr int32_t kIdCaption = 15167;
    static constexpr int32_t kIdGrid = 8022;
    static constexpr int32_t kInitialRows = 5;

    enum class Mode { ChildOrders, TrailWidth, TriggerPrice };

    Scr3017Form();
    ~Scr3017Form() override;

    // The library's dialog template (id 3013, 110 x 132 dialog units, "MS UI Gothic" 6).
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;

    // --- state, for the program's tests ---
    CKXGrid* Grid() const { return m_pGrid; }
    CKXStatic* Caption() const { return m_pCaption; }
    Mode GetMode() const { return m_mode; }
    // True once a history reply was handled.
    bool Answered() const { return m_bAnswered; }

private:
    void ShowChildOrders(const std::string& list);
    void ShowValue(const std::string& value);
    void RequestHistory();
    void OnHistoryOutcome(const ReplyOutcome& outcome);

    CKXStatic* m_pCaption = nullptr;
    CKXGrid* m_pGrid = nullptr;
    Mode m_mode = Mode::ChildOrders;
    std::string m_strOrderId;
    bool m_bAnswered = false;
};
