#pragma once
// The relay-order list (screen "3010"): the relay orders the order manager holds, each chain's
// orders with their relay number, state, product, side, price, quantities, order number and
// child order. The screen sends no request of its own: it shows copies of the manager's relay
// records and fills its grid again whenever the manager publishes a fresh relay-order list
// (LINK_RELAYORDER_INFO_REAL); "検索/更新" asks the manager to read the list again, and the new
// filter applies at that refill. Opened from the order lists with a relay order number
// (LINK_RELAYORDERID), it lists that chain at once.
//
// From a row it opens the executed contracts of a settling order (3013), the children of an
// order or the trail or trigger detail (3017), and on a pair's double-click the order screen of
// the user's settings. Nothing is saved.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/records/COrderInfo.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "RelayOrderRows.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXGrid;
class CKXStatic;
class CLinkOrderInfo;
class QComboBox;
class QLineEdit;

class Scr3010Form : public CKXFormView {
public:
    // Control ids of dialog template 102.
    static constexpr int32_t kIdPanel = 12037;
    static constexpr int32_t kIdProductCombo = 12032;
    static constexpr int32_t kIdRelayNoLabel = 12033;
    static constexpr int32_t kIdRelayNoEdit = 12034;
    static constexpr int32_t kIdSideLabel = 12035;
    static constexpr int32_t kIdSideCombo = 12036;
    static constexpr int32_t kIdSearch = 12017;
    static constexpr int32_t kIdGrid = 8005;
    // Empty grid rows before anything is shown (ten records of two rows).
    static constexpr int32_t kInitialRows = 20;
    static constexpr int32_t kRelayNoMaxLength = 10;

    Scr3010Form();
    ~Scr3010Form() override;

    // The dialog template 102 ("MS UI Gothic" 6 pt: one dialog unit is one pixel).
    static platform::ui::DialogTemplate Template();
    // Creates the form with its controls as a visible child of parent.
    bool CreateForm(QWidget* parent);

    // --- screen framework ---
    void OnInitialUpdate() override;
    void OnChangeCurrencyList() override;
    void OnLinkDataEvent(const std::string& key) override;
    using CKXFormView::OnLinkDataEvent;
    void OnGridClickedButtonRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void OnGridClickedSelectRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void RemoveVodavoZeverInfo() override;

    // The search button.
    void Search();
    // Shows the manager's relay orders again with the current filter.
    void Refill();

    // --- state, for the program's tests ---
    CKXGrid* Grid() const { return m_pGrid; }
    QComboBox* ProductCombo() const { return m_pProductCombo; }
    QComboBox* SideCombo() const { return m_pSideCombo; }
    QLineEdit* RelayNoEdit() const { return m_pRelayNoEdit; }
    CKXButton* SearchButton() const { return m_pSearch; }
    const relayorders::RelayFilter& Filter() const { return m_filter; }
    int32_t RefillCount() const { return m_nRefills; }

private:
    void SetUpControls();
    void SetUpGrid();
    // Opens a dialog next to the clicked cell with the block under LINK_ORDER_INFO.
    void OpenOrderDialog(const std::string& screenNo, CLinkOrderInfo& block, int32_t row,
                         int32_t col);
    std::string RecordText(int32_t row, int32_t col) const;

    CKXStatic* m_pPanel = nullptr;
    QComboBox* m_pProductCombo = nullptr;
    QLineEdit* m_pRelayNoEdit = nullptr;
    QComboBox* m_pSideCombo = nullptr;
    CKXButton* m_pSearch = nullptr;
    CKXGrid* m_pGrid = nullptr;

    relayorders::RelayFilter m_filter;
    int32_t m_nSideIndex = 0;
    std::vector<std::unique_ptr<CRelayOrderInfo>> m_copies;
    relayorders::RelayChildren m_children;
    int32_t m_nRefills = 0;
};
