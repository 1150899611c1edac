#pragma once
// The daily prices (screen "3011"): for each business day and product in a date range, the
// opening, high, low and latest trade prices, the settlement price, the swap point and the
// volume. It opens on the business date for all products; the search button asks again for the
// chosen product (blank: all) and dates. Pages of 1,000 rows are read one after another and the
// grid is filled once, after the last; a new search drops the pages of the one before, so two
// searches never mix. A double-click on a pair opens the user's order screen for it. Nothing is
// saved with the window.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/records/CSoundInfo.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/kit/ListSearchStrip.h"
#include "KXCommonLib/kit/PagedListSearch.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXGrid;
class CKXStatic;
class QComboBox;
class QDateTimeEdit;

class Scr3011Form : public CKXFormView {
public:
    static constexpr int32_t kIdBand = 12037;
    static constexpr int32_t kIdProduct = 12032;
    static constexpr int32_t kIdDateLabel = 12041;
    static constexpr int32_t kIdFromLabel = 12042;
    static constexpr int32_t kIdFrom = 13064;
    static constexpr int32_t kIdToLabel = 12044;
    static constexpr int32_t kIdTo = 13065;
    static constexpr int32_t kIdSearch = 12017;
    static constexpr int32_t kIdGrid = 8005;
    static constexpr int32_t kIdTimeLabel = 12043;
    static constexpr int32_t kPairColumn = 2;

    Scr3011Form();
    ~Scr3011Form() override;

    // The dialog template 3011 (704 x 346 dialog units, "MS UI Gothic").
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;
    void OnSelchangeCodeCombo(const std::string& currencyPair) override;
    using CKXFormView::OnSelchangeCodeCombo;
    void OnChangeCurrencyList() override;
    void OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) override;
    // The search button.
    void OnSearch();

    // --- state, for the program's tests ---
    CKXGrid* Grid() const { return m_pGrid; }
    QComboBox* ProductCombo() const { return m_pProduct; }
    QDateTimeEdit* FromPicker() const { return m_pFrom; }
    QDateTimeEdit* ToPicker() const { return m_pTo; }
    CKXButton* SearchButton() const { return m_pSearch; }
    const std::vector<CMarketInfoData>& Rows() const { return m_rows; }

private:
    void SetUpGrid();
    void ShowSearchTime();
    void StartSearch();
    void OnPage(const PagedListSearch::MessagePtr& reply, bool firstPage);
    void FillGrid();

    CKXStatic* m_pBand = nullptr;
    QComboBox* m_pProduct = nullptr;
    QDateTimeEdit* m_pFrom = nullptr;
    QDateTimeEdit* m_pTo = nullptr;
    CKXButton* m_pSearch = nullptr;
    CKXStatic* m_pTimeLabel = nullptr;
    CKXGrid* m_pGrid = nullptr;
    std::unique_ptr<ListSearchStrip> m_strip;
    std::unique_ptr<PagedListSearch> m_search;
    std::string m_strPair;
    std::vector<CMarketInfoData> m_rows;
};
