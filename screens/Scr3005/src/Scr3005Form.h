#pragma once
// The order inquiry list (screen "3005"): the customer's orders of a date range in any state,
// looked up on the server with reference/GetOrderList page by page (the list kit's paged search:
// each next page copies the answered request, and a new search drops an older one still paging)
// and shown, two grid rows per order, once every page has arrived, the members of a composite
// order together as the order groups arrange them. The search conditions are the state, the
// pair, new or settling orders (applied to the received orders; a FIFO order is never dropped),
// the side and the order dates. It searches when it opens and on every "検索/更新"; it has no
// real-time updates and keeps no settings.
//
// From a row it opens the executed contracts of a settling order (3013), the state history
// (3016) and the relay orders (3010), and on a pair's double-click the order screen of the
// user's settings.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/ordergroups/OrderGroups.h"
#include "KXBizManager/records/COrderInfo.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXGrid;
class CKXStatic;
class CLinkOrderInfo;
class ListSearchStrip;
class PagedListSearch;
class QComboBox;
class QDateTimeEdit;

class Scr3005Form : public CKXFormView {
public:
    // Control ids of dialog template 3005.
    static constexpr int32_t kIdSearch = 12017;
    static constexpr int32_t kIdStrip = 12037;
    static constexpr int32_t kIdStateLabel = 12035;
    static constexpr int32_t kIdSideLabel = 12039;
    static constexpr int32_t kIdNewSettleLabel = 12044;
    static constexpr int32_t kIdFromLabel = 12041;
    static constexpr int32_t kIdToLabel = 12042;
    static constexpr int32_t kIdTimeLabel = 12043;
    static constexpr int32_t kIdNewSettleCombo = 12045;
    static constexpr int32_t kIdPairCombo = 12032;
    static constexpr int32_t kIdStateCombo = 12036;
    static constexpr int32_t kIdSideCombo = 12038;
    static constexpr int32_t kIdFrom = 13064;
    static constexpr int32_t kIdTo = 13065;
    static constexpr int32_t kIdGrid = 8005;
    static constexpr int32_t kInitialRows = 20;
    // The state sent when the state combo shows its empty entry: every state.
    static constexpr const char* kAllStates = "99";

    Scr3005Form();
    ~Scr3005Form() override;

    // The dialog template 3005 (1145 x 481 dialog units, "MS UI Gothic" 6 pt).
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    // --- screen framework ---
    void OnInitialUpdate() override;
    void OnSelchangeCodeCombo(const std::string& currencyPair) override;
    using CKXFormView::OnSelchangeCodeCombo;
    void OnChangeCurrencyList() override;
    void OnGridClickedButtonRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void RemoveVodavoZeverInfo() override;

    // The search (at opening and from the button).
    void Search();

    // --- state, for the program's tests ---
    CKXGrid* Grid() const { return m_pGrid; }
    QComboBox* StateCombo() const { return m_pStateCombo; }
    QComboBox* PairCombo() const { return m_pPairCombo; }
    QComboBox* NewSettleCombo() const { return m_pNewSettleCombo; }
    QComboBox* SideCombo() const { return m_pSideCombo; }
    QDateTimeEdit* FromPicker() const { return m_pFrom; }
    QDateTimeEdit* ToPicker() const { return m_pTo; }
    CKXButton* SearchButton() const { return m_pSearch; }
    const std::vector<std::unique_ptr<COrderInfo>>& Received() const { return m_received; }
    const std::vector<COrderInfo*>& Displayed() const { return m_displayed; }
    const std::string& SelectedPair() const { return m_strPair; }
    int32_t FillCount() const { return m_nFills; }

private:
    void SetUpControls();
    void SetUpGrid();
    void ShowServerTime();
    void OnPage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply, bool firstPage);
    void OnSearchDone();
    void OnSearchFailed(const ReplyOutcome& outcome);
    void FillGrid();
    std::string RecordText(int32_t row, int32_t col, int32_t subRow = 0) const;
    void OpenOrderDialog(const std::string& screenNo, int32_t mode, CLinkOrderInfo& block,
                         int32_t row, int32_t col);

    CKXStatic* m_pStrip = nullptr;
    CKXStatic* m_pTimeLabel = nullptr;
    CKXButton* m_pSearch = nullptr;
    QComboBox* m_pPairCombo = nullptr;
    QComboBox* m_pStateCombo = nullptr;
    QComboBox* m_pNewSettleCombo = nullptr;
    QComboBox* m_pSideCombo = nullptr;
    QDateTimeEdit* m_pFrom = nullptr;
    QDateTimeEdit* m_pTo = nullptr;
    CKXGrid* m_pGrid = nullptr;

    std::string m_strPair;  // "" = all pairs
    // The new/settle code of the running search: it drops orders as their pages arrive.
    std::string m_strSearchNewSettle;
    std::vector<std::unique_ptr<COrderInfo>> m_received;  // the shown search's orders
    std::vector<std::unique_ptr<COrderInfo>> m_pending;   // the running search's orders
    OrderGroupList m_groups;
    std::vector<COrderInfo*> m_displayed;
    std::unique_ptr<ListSearchStrip> m_strip;
    std::unique_ptr<PagedListSearch> m_search;
    int32_t m_nFills = 0;
};
