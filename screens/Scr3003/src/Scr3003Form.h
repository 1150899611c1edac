#pragma once
// The working-order list (screen "3003"): every order the order manager holds, two grid rows per
// order, the members of a composite order together as one group headed by its first member (the
// order groups of the business library), with the change, cancel and counterpart buttons of a
// group joined over all its rows.
//
// The screen sends no list request of its own: it copies the manager's list when it opens and
// whenever the manager fires "LINK_ORDER_INFO_REAL"; the search button applies the filter row
// (pair, order number, new/settle, buy/sell) and asks the manager to fetch the list again. A
// click on a sortable header sorts whole groups (ascending, descending, then the arranged order);
// the next refresh shows the arranged order again. Nothing of the filters is kept with the
// window: a reopened list shows every order.
//
// From a row the user opens the executed contracts ("3013", at the clicked cell), the state
// history ("3016"), the relay orders ("3010") and, on a double-click of the pair, the order
// screen the user's settings name. The change and cancel buttons and the mass cancel call
// ChangeOrder, CancelOrder and CancelAllOrders.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "KXBizManager/ordergroups/OrderGroups.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/COrderInfo.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class WorkingOrderActions;
class CKXGrid;
class CKXStatic;
class QComboBox;
class QLineEdit;

class Scr3003Form : public CKXFormView {
public:
    static constexpr int32_t kIdGrid = 8005;
    static constexpr int32_t kIdStrip = 12037;
    static constexpr int32_t kIdPairCombo = 12032;
    static constexpr int32_t kIdOrderNoLabel = 12033;
    static constexpr int32_t kIdOrderNoEdit = 12034;
    static constexpr int32_t kIdNewSettleLabel = 12042;
    static constexpr int32_t kIdNewSettleCombo = 12043;
    static constexpr int32_t kIdSideLabel = 12035;
    static constexpr int32_t kIdSideCombo = 12036;
    static constexpr int32_t kIdSearch = 12017;
    static constexpr int32_t kIdCancelAll = 12020;
    // Made hidden and disabled; they have no action.
    static constexpr int32_t kIdRelayStatic = 12039;
    static constexpr int32_t kIdRelayLabel = 12040;
    static constexpr int32_t kIdRelayCombo = 12041;
    static constexpr int32_t kIdOrderEntry = 12018;
    static constexpr int32_t kIdSettleEntry = 12019;
    // The empty grid rows (ten orders) the list shows before any data, and at least after a
    // fill.
    static constexpr int32_t kInitialRows = 20;

    enum class SortMode { Ascending = 1, Descending = 2, Arranged = 3 };

    Scr3003Form();
    ~Scr3003Form() override;

    // The dialog template 3003 (1137 x 181 dialog units, "MS UI Gothic" 6).
    static platform::ui::DialogTemplate Template();
    // Creates the form with its controls as a visible child of parent.
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;
    void OnChangeCurrencyList() override;
    void OnChangeAutoNetting() override;
    void SaveScreenData(const std::string& iniPath, const std::string& section) override;
    bool LoadScreenData(const std::string& iniPath, const std::string& section) override;
    void OnLinkDataEvent(const std::string& key) override;
    using CKXFormView::OnLinkDataEvent;
    void OnGridClickedButtonRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void OnGridClickedHeader(QWidget* grid, int32_t row, int32_t col) override;
    void OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void RemoveVodavoZeverInfo() override;

    // The list from a fresh copy of the manager's orders, under the applied filters; the sort
    // marker goes.
    void RefreshOrderList();
    // The search button: the filter row becomes the applied filter and the manager fetches the
    // list again (its link event refreshes the list).
    void Search();

    // --- the order actions (the change and cancel buttons, the mass-cancel button) ---
    // The change button of a single order's row.
    void ChangeOrder(COrderInfo& order, int32_t row);
    // The cancel button of a group's (or an order's) row.
    void CancelOrder(COrderInfo& order, int32_t row);
    // The "全注文取消" button: every displayed cancelable order.
    void CancelAllOrders();
    // The answers of the confirmations and receipts the actions opened (OrderActions.h).
    void OnCloseDialog(const std::string& screenNo, int32_t result) override;
    WorkingOrderActions& Actions();

    // --- state, for the program's tests and the order actions ---
    CKXGrid* Grid() const { return m_pGrid; }
    QComboBox* PairCombo() const { return m_pPairCombo; }
    QLineEdit* OrderNoEdit() const { return m_pOrderNoEdit; }
    QComboBox* NewSettleCombo() const { return m_pNewSettleCombo; }
    QComboBox* SideCombo() const { return m_pSideCombo; }
    CKXButton* SearchButton() const { return m_pSearch; }
    CKXButton* CancelAllButton() const { return m_pCancelAll; }
    // The arranged groups of the displayed list (the manager's order, not the sorted one).
    const OrderGroupList& Groups() const { return m_groups; }
    // The groups the grid shows now, in their shown order.
    const std::vector<const OrderGroup*>& ShownGroups() const { return m_shown; }
    // The order of the displayed list with the number, or null.
    COrderInfo* FindOrderById(const std::string& cOrderId) const;
    // The header cell showing a sort marker (-1, -1: none) and the mode.
    int32_t SortRow() const { return m_nSortRow; }
    int32_t SortCol() const { return m_nSortCol; }
    SortMode GetSortMode() const { return m_sortMode; }
    const OrderGroupFilter& Filter() const { return m_filter; }

private:
    void SetUpControls();
    void SetUpGrid();
    // Shows the groups in the grid under the applied filters.
    void FillOrderGrid(const OrderGroupList& groups);
    void SetOrderRow(int32_t row, const COrderInfo& order, bool groupHead);
    void ClearSortMarker();
    // The order of a button's row (its first sub-row's order number), or null.
    COrderInfo* OrderOfRow(int32_t row) const;
    void OpenContracts(const COrderInfo& order, int32_t row, int32_t col);
    void OpenHistory(const COrderInfo& order);

    CKXGrid* m_pGrid = nullptr;
    CKXStatic* m_pStrip = nullptr;
    QComboBox* m_pPairCombo = nullptr;
    QLineEdit* m_pOrderNoEdit = nullptr;
    QComboBox* m_pNewSettleCombo = nullptr;
    QComboBox* m_pSideCombo = nullptr;
    CKXButton* m_pSearch = nullptr;
    CKXButton* m_pCancelAll = nullptr;
    CKXButton* m_pOrderEntry = nullptr;
    CKXButton* m_pSettleEntry = nullptr;

    OrderGroupFilter m_filter;
    int32_t m_nSideSelection = 0;  // 0 none, 1 buy, 2 sell
    // The displayed list: copies of the manager's orders, owned here, and their arrangement.
    std::vector<std::unique_ptr<COrderInfo>> m_orders;
    OrderGroupList m_groups;
    std::unordered_map<std::string, COrderInfo*> m_byId;
    // The groups in the order a header sort gave them (empty in the arranged order).
    OrderGroupList m_sorted;
    // The groups the grid shows (into m_groups or m_sorted).
    std::vector<const OrderGroup*> m_shown;
    // The block the detail dialogs and the single-order actions read under "LINK_ORDER_INFO".
    CLinkOrderInfo m_linkOrder;
    int32_t m_nSortRow = -1;
    int32_t m_nSortCol = -1;
    SortMode m_sortMode = SortMode::Arranged;
    // The change and cancel actions, made on first use.
    std::shared_ptr<WorkingOrderActions> m_pActions;
};
