#pragma once
// The executed contracts of an order (screen "3013"): a small dialog headed "■決済相手情報" that
// lists the positions tied to one order, each with its execution time, side, the order's
// quantity and the execution price. The opener stores a CLinkOrderInfo with the order's number
// (and its quantity text, the fall-back when the order manager no longer holds the order) under
// "LINK_ORDER_INFO"; the dialog sends reference/GetOrderStateHistory for it once, while it opens.
//
// The list shows five rows to start with and grows to the number of contracts when there are
// more. A contract key "DUMMY-0" keeps its row, empty. A failed reply shows its text, a time-out
// the error table's "99993"; a redirect goes to the form's redirect handling. UI thread only.

#include <cstdint>
#include <string>

#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "platform/ui/DialogTemplate.h"

class CKXGrid;
class CKXStatic;

class Scr3013Form : public CKXFormView {
public:
    static constexpr int32_t kIdCaption = 15167;
    static constexpr int32_t kIdGrid = 8022;
    static constexpr int32_t kInitialRows = 5;
    static constexpr int32_t kColumns = 4;

    Scr3013Form();
    ~Scr3013Form() override;

    // The dialog template 3013 (390 x 154 dialog units, "MS UI Gothic" 6): wide enough for a time
    // with milliseconds.
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;

    // --- state, for the program's tests ---
    CKXGrid* Grid() const { return m_pGrid; }
    // Rows written by the last reply (-1 before one came).
    int32_t ContractCount() const { return m_nContracts; }

private:
    void SetUpGrid();
    void RequestContracts();
    void OnContractsOutcome(const ReplyOutcome& outcome);
    void FillContracts(const kxl::RecordData& reply);

    CKXStatic* m_pCaption = nullptr;
    CKXGrid* m_pGrid = nullptr;
    std::string m_strOrderId;
    std::string m_strOrderAmount;  // the link block's quantity text (trading units)
    int32_t m_nContracts = -1;
};
