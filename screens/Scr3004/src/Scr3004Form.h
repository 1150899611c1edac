#pragma once
// The open-position list (screen "3004"): the customer's open positions from the position
// manager, one row per position ("個別表示") or a buy, a sell and a total row per currency pair
// ("サマリー表示"), under a currency-pair filter and a buy/sell filter, with a totals table below
// the list. The valuation prices and the unrealised profit and loss follow the market
// (PositionListValuation.h).
//
// From the list the user settles the ticked positions through an order screen of their choice
// ("決済"), settles every position after the all-settlement confirmation ("全決済", screen
// "2028"), or nets ticked buy positions against ticked sell positions of one pair after the
// netting confirmation ("建玉整理", screen "2030"); the accepted all-settlement and netting show
// their receipts ("2029", "2031").
//
// The positions are copies the screen owns, taken from the position manager at each load; the
// screen reloads when the manager reports a change it found itself (LINK_POSITION_INFO_REAL
// without data: the ticked rows stay ticked) or the refresh the screen asked for (with the
// screen as data); another screen's refresh leaves it as it is. The screen keeps its view and
// order method in its screen data, never its filters.
//
// Records handed to the screens it opens (the settlement block, the pair of a double-click) go
// through the link hand-over guard, so nothing of this screen stays in the link store when the
// opened screen does not take it.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "KXGridEx/export/GridExport.h"
#include "PositionListValuation.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXGrid;
class QComboBox;

class Scr3004Form : public CKXFormView {
public:
    static constexpr int32_t kScreenNo = 3004;
    // Control ids of dialog template 3004.
    static constexpr int32_t kIdStrip = 12037;
    static constexpr int32_t kIdCurrencyCombo = 12032;
    static constexpr int32_t kIdSideLabel = 12033;
    static constexpr int32_t kIdSideCombo = 12034;
    static constexpr int32_t kIdSingleView = 8023;
    static constexpr int32_t kIdSummaryView = 8024;
    static constexpr int32_t kIdSearch = 12017;
    static constexpr int32_t kIdExport = 12023;
    static constexpr int32_t kIdCheckAll = 12018;
    static constexpr int32_t kIdUncheckAll = 12019;
    static constexpr int32_t kIdMethodLabel = 12040;
    static constexpr int32_t kIdMethodCombo = 12041;
    static constexpr int32_t kIdSettle = 12020;
    static constexpr int32_t kIdSettleAll = 12021;
    static constexpr int32_t kIdNetting = 12022;
    static constexpr int32_t kIdListGrid = 8005;
    static constexpr int32_t kIdTotalsGrid = 8006;

    // Single-view columns.
    static constexpr uint32_t kColCheck = 0;
    static constexpr uint32_t kColPair = 3;
    static constexpr uint32_t kColSettleable = 6;
    static constexpr uint32_t kColIndex = 13;
    static constexpr uint32_t kColCheckFlag = 14;
    static constexpr uint32_t kColKey = 15;
    // Summary-view columns.
    static constexpr uint32_t kSumColPair = 1;
    static constexpr uint32_t kSumColCheck = 2;
    static constexpr uint32_t kSumColSide = 3;
    static constexpr uint32_t kSumColSettleable = 5;
    static constexpr uint32_t kSumColIndex = 12;

    Scr3004Form();
    ~Scr3004Form() override;

    // The dialog template 3004 (821 x 430 dialog units, "MS UI Gothic" 6 pt).
    static platform::ui::DialogTemplate Template();
    // Creates the form with its controls as a visible child of parent.
    bool CreateForm(QWidget* parent);

    // --- screen framework ---
    void OnInitialUpdate() override;
    void OnSelchangeCodeCombo(const std::string& currencyPair) override;
    using CKXFormView::OnSelchangeCodeCombo;
    void OnChangeCurrencyList() override;
    void OnChangeAutoNetting() override;
    void ChangeTheme(int32_t theme) override;
    void SaveScreenData(const std::string& iniPath, const std::string& section) override;
    bool LoadScreenData(const std::string& iniPath, const std::string& section) override;
    void OnLinkDataEvent(const std::string& key, void* data) override;
    void OnLinkDataEvent(const std::string& key) override;
    void OnCloseDialog(const std::string& screenNo, int32_t result) override;
    void OnGridClickedSelectRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void RemoveVodavoZeverInfo() override;
    platform::MessageResult WindowProc(platform::Message& message) override;

    // --- replies of the all-settlement request (sent to this form's callbacks) ---
    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                 const kxl::ErrorInfo& error, void* user) override;
    void onError(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) override;

    // --- the buttons ---
    void OnClickSearch();
    void OnClickView(bool single);
    void OnClickCheckAll(bool check);
    void OnClickSettle();
    void OnClickSettleAll();
    void OnClickNetting();
    // The export of the list grid to a workbook ("エクスポート" and the grids'
    // "Excelへエクスポート"), with the columns of the view shown (Scr3004Export.cpp).
    void OnClickExport();
    static GridExportSpec ExportSpec(bool singleView);

    // --- state, for the program's tests ---
    CKXGrid* ListGrid() const { return m_pList; }
    CKXGrid* TotalsGrid() const { return m_pTotals; }
    QWidget* Control(int32_t id) const;
    bool IsSingleView() const { return m_bSingleView; }
    bool PricesReady() const { return m_valuation.Ready(); }
    const PositionSet& Positions() const { return m_set; }
    const CPositionNetting& Netting() const { return m_Netting; }
    const CLinkPositionSumInfo& AllSettlement() const { return m_AllSettlement; }
    const std::string& CurrencyFilter() const { return m_strCurrencyFilter; }
    int32_t SideFilter() const { return m_nSideFilter; }

private:
    // The load: prices off, fresh copies from the position manager, the fill, one latest-price
    // request when there are positions, prices on.
    void Load();
    void FillPositionGrid();
    void FillSingle();
    void FillSummary();
    void ApplyViewLayout();
    void SubscribePrices(bool on);
    void RequestLatestPrices();
    void ReadFilters(bool withSide);
    void EnableForAutoNetting();
    void UpdateCheckCells();
    // The keys of the ticked rows (kept across a background refresh).
    std::vector<std::string> TickedKeys() const;
    static std::string PositionRowKey(const CPositionData& position);

    // --- settlement (Scr3004Settle.cpp) ---
    void SendNettingOrder();
    void OnSettleAllOutcome(const ReplyOutcome& outcome);
    void OnNettingOutcome(const ReplyOutcome& outcome);
    void AddOrderMessage(const std::string& text);
    void ShowMessage(const std::string& text);
    void ShowCode(const char* code);
    QWidget* MessageOwner() const;

    CKXButton* Button(int32_t id) const;

    std::string m_strParentOrderNo;
    std::string m_strParentOrderDate;
    QComboBox* m_pCurrencyCombo = nullptr;
    QComboBox* m_pSideCombo = nullptr;
    QComboBox* m_pMethodCombo = nullptr;
    CKXGrid* m_pList = nullptr;
    CKXGrid* m_pTotals = nullptr;
    int32_t m_nSideFilter = 0;
    bool m_bSingleView = true;
    std::string m_strCurrencyFilter;
    std::string m_strPendingCurrency;
    PositionSet m_set;
    CLinkPositionSumInfo m_AllSettlement;
    CPositionNetting m_Netting;
    std::vector<std::string> m_arrTickedKeys;
    std::string m_strSelectedKey;
    // Counts the loads: a latest-price reply of an earlier load is not shown.
    uint64_t m_nLoad = 0;
    PositionListValuation m_valuation;
    // The pairs subscribed at the agent, and the feed's ticks of each.
    std::vector<std::string> m_subscribedPairs;
    std::vector<PriceSubscription> m_priceTicks;
};
