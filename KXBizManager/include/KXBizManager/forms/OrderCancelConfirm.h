#pragma once
// The cancel confirmations of a working order (screens 2020, 2022/2024 and 2026): the order in a
// label/value table (one value column per leg of a composite order), the positions it settles
// and the chained orders that go with it, over the "取消" and "戻る" buttons. The screen sends
// nothing: "取消" answers 1 (the opener cancels), "戻る" answers 3003.
//
// The opener hands the order over as a CLinkOrderInfo under LINK_ORDER_INFO (the other legs in
// the block's leg fields, OrderLegs.h) with CANCELORDER_CONFIRM_ACCEPT "1". The three screen
// libraries differ only in their table and their places (OrderCancelConfirmLayout); what a case
// leaves out (the hidden trigger row of an OCO, the settlement section of an order that settles
// nothing, the chained-order section of an order without chained orders) leaves the form.
// UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXGridEx/kit/LabelValueTable.h"
#include "platform/ui/Geometry.h"

class CKXGrid;

#pragma GCC visibility push(default)

// The code texts the tables show (CMasterManager::GetCodeToStr in the screens).
using CancelCodeText =
    std::function<std::string(const std::string& group, const std::string& code)>;

// The main tables. Null order: labels only.
// Single order, 8 rows x 4 columns.
LabelValueTableBuilder SingleCancelTable(const CLinkOrderInfo* order, const CancelCodeText& code);
// If-Done or OCO, 11 rows x 3 columns, one column per leg; an OCO head ("3") leaves its trigger
// row out and shows each leg's own price in its price cell: the limit price of a limit leg, the
// stop price of a stop leg (either leg may be the stop).
LabelValueTableBuilder TwoLegCancelTable(const CLinkOrderInfo* order, const CancelCodeText& code);
// If-Done-OCO, 12 rows x 4 columns (the If leg, then the two OCO legs). The leg headings of rows
// 1 and 2 are joined by FixThreeLegHeadings after the table is built.
LabelValueTableBuilder ThreeLegCancelTable(const CLinkOrderInfo* order, const CancelCodeText& code);
void FixThreeLegHeadings(tagGridTableInfo& table);

// The units the settlement list shows for each position: the order manager's record of the
// order, else (no record) the block's own amount.
std::string CancelSettlementQuantity(const CLinkOrderInfo& order);

// Places of one screen's controls (pixels at the design font).
struct OrderCancelConfirmLayout {
    int32_t width = 645;
    int32_t height = 491;
    int32_t mainGridId = 8021;
    int32_t settleGridId = 8022;
    int32_t relayGridId = 8023;
    platform::ui::Rect title;
    platform::ui::Rect mainGrid;  // as designed, for every row of the table
    platform::ui::Rect settleCaption;
    platform::ui::Rect settleGrid;
    platform::ui::Rect relayCaption;
    platform::ui::Rect relayNote;
    platform::ui::Rect relayGrid;
    platform::ui::Rect okButton;
    platform::ui::Rect backButton;
    std::function<LabelValueTableBuilder(const CLinkOrderInfo*, const CancelCodeText&)> table;
    bool joinThreeLegHeadings = false;
};

class OrderCancelConfirmForm : public CKXFormView {
public:
    static constexpr int32_t kRowHeight = 20;

    explicit OrderCancelConfirmForm(OrderCancelConfirmLayout layout);

    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;
    void SaveScreenData(const std::string&, const std::string&) override {}
    bool LoadScreenData(const std::string&, const std::string&) override { return true; }
    void OnLinkDataEvent(const std::string&) override {}
    void OnRClickMenuEvent(const std::string&) override {}
    void OnGridClickedButtonRowCol(QWidget*, int32_t, int32_t) override {}

    // --- for tests ---
    CKXGrid& MainGrid() { return *m_pMain; }
    CKXGrid& SettleGrid() { return *m_pSettle; }
    CKXGrid& RelayGrid() { return *m_pRelay; }
    CKXButton& OkButton() { return *m_pOk; }
    CKXButton& BackButton() { return *m_pBack; }
    CKXStatic& SettleCaption() { return *m_pSettleCaption; }
    CKXStatic& RelayCaption() { return *m_pRelayCaption; }

private:
    OrderCancelConfirmLayout m_layout;
    CKXStatic* m_pTitle = nullptr;
    CKXGrid* m_pMain = nullptr;
    CKXStatic* m_pSettleCaption = nullptr;
    CKXGrid* m_pSettle = nullptr;
    CKXStatic* m_pRelayCaption = nullptr;
    CKXStatic* m_pRelayNote = nullptr;
    CKXGrid* m_pRelay = nullptr;
    CKXButton* m_pOk = nullptr;
    CKXButton* m_pBack = nullptr;
};

#pragma GCC visibility pop
