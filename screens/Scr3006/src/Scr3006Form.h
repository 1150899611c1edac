#pragma once
// The execution history (screen "3006"): the customer's executions of a date range, narrowed to
// one product, to new or settling executions and to a side, with the settlement-profit, swap and
// commission totals the gateway computes for the whole result. reference/GetExecutionList is
// fetched page by page (the list kit's paged search: each next page copies the answered
// request, and a new search drops an older one still paging); the list and the totals change
// only when a search has arrived whole. The screen searches once when it opens and on every
// "検索/更新"; it has no real-time updates and keeps no settings.
//
// The list exports to a workbook ("エクスポート" or the grid's "Excelへエクスポート"): title
// "約定照会", every column but the flag picture, the hidden "注文手法" with width 0.
// A double-click on a pair opens the order screen of the user's settings with the pair handed
// over under LINK_CURRENCY_INFO.
//
// UI thread only.

#include <QDate>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/records/CYakuJyoHistoryInfo.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "KXGridEx/export/GridExport.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXGrid;
class CKXStatic;
class ListSearchStrip;
class PagedListSearch;
class QComboBox;
class QDateTimeEdit;

class Scr3006Form : public CKXFormView {
public:
    // Control ids of dialog template 3006.
    static constexpr int32_t kIdPanel = 12037;
    static constexpr int32_t kIdProductCombo = 12032;
    static constexpr int32_t kIdNewSettleLabel = 12035;
    static constexpr int32_t kIdNewSettleCombo = 12036;
    static constexpr int32_t kIdSideLabel = 12033;
    static constexpr int32_t kIdSideCombo = 12038;
    static constexpr int32_t kIdFromLabel = 12041;
    static constexpr int32_t kIdToLabel = 12042;
    static constexpr int32_t kIdFrom = 13064;
    static constexpr int32_t kIdTo = 13065;
    static constexpr int32_t kIdTimeLabel = 12043;
    static constexpr int32_t kIdSearch = 12099;
    static constexpr int32_t kIdExport = 12023;
    static constexpr int32_t kIdTotals = 8022;
    static constexpr int32_t kIdList = 8005;
    // Empty rows of the list grid before anything is shown.
    static constexpr int32_t kInitialRows = 16;

    Scr3006Form();
    ~Scr3006Form() override;

    // The dialog template 3006 ("MS UI Gothic" 6 pt: one dialog unit is one pixel).
    static platform::ui::DialogTemplate Template();
    // Creates the form with its controls as a visible child of parent.
    bool CreateForm(QWidget* parent);
    // What the export writes of the list grid.
    static GridExportSpec ExportSpec();

    // --- screen framework ---
    void OnInitialUpdate() override;
    void OnSelchangeCodeCombo(const std::string& currencyPair) override;
    using CKXFormView::OnSelchangeCodeCombo;
    void OnChangeCurrencyList() override;
    void OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) override;
    platform::MessageResult WindowProc(platform::Message& message) override;
    void RemoveVodavoZeverInfo() override;

    // The search button; the export button and the grid's export entry.
    void Search();
    // The path written, or empty (the failure was shown).
    std::string Export();

    // --- state, for the program's tests ---
    CKXGrid* ListGrid() const { return m_pList; }
    CKXGrid* TotalsGrid() const { return m_pTotals; }
    QComboBox* ProductCombo() const { return m_pProductCombo; }
    QComboBox* NewSettleCombo() const { return m_pNewSettleCombo; }
    QComboBox* SideCombo() const { return m_pSideCombo; }
    QDateTimeEdit* FromPicker() const { return m_pFrom; }
    QDateTimeEdit* ToPicker() const { return m_pTo; }
    CKXButton* SearchButton() const { return m_pSearch; }
    CKXButton* ExportButton() const { return m_pExport; }
    CKXStatic* TimeLabel() const { return m_pTimeLabel; }
    const std::vector<CYakuJyoHistoryInfo>& Records() const { return m_records; }
    const std::string& SelectedPair() const { return m_strPair; }

private:
    void SetUpControls();
    void SetUpTotals();
    void SetUpList();
    void ShowServerTime();
    void OnPage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply, bool firstPage);
    void OnSearchDone();
    void OnSearchFailed(const ReplyOutcome& outcome);
    void ShowTotals();
    void FillList();

    CKXStatic* m_pPanel = nullptr;
    QComboBox* m_pProductCombo = nullptr;
    QComboBox* m_pNewSettleCombo = nullptr;
    QComboBox* m_pSideCombo = nullptr;
    QDateTimeEdit* m_pFrom = nullptr;
    QDateTimeEdit* m_pTo = nullptr;
    CKXStatic* m_pTimeLabel = nullptr;
    CKXButton* m_pSearch = nullptr;
    CKXButton* m_pExport = nullptr;
    CKXGrid* m_pTotals = nullptr;
    CKXGrid* m_pList = nullptr;

    std::string m_strPair;    // the product combo's pair; "" = all products
    std::string m_strPeriod;  // "YYYY/MM/DD～YYYY/MM/DD" of the last search started
    // The shown result, and the one a running search gathers until its last page.
    std::vector<CYakuJyoHistoryInfo> m_records;
    std::vector<CYakuJyoHistoryInfo> m_pending;
    std::string m_strSettleTotal, m_strSwapTotal, m_strCommissionTotal;
    std::string m_strPendingSettle, m_strPendingSwap, m_strPendingCommission;
    std::unique_ptr<ListSearchStrip> m_strip;
    std::unique_ptr<PagedListSearch> m_search;
};
