#pragma once
// The cash in/out history (screen "3009"): the account's cash movements whose event date lies in
// a chosen range, one row each with its amount as a deposit or a withdrawal, and above the list
// the deposit total, the withdrawal total and their difference. The movement type is chosen in
// the request (a type and its partner type: gains and losses of one kind), the side is filtered
// by the screen. It opens on the business date, all types, both sides. Pages of 1,000 movements
// are read one after another and the list and totals shown once, after the last; a new search
// drops the pages of the one before, so two searches never mix. Nothing is saved with the
// window.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CNyuSyutsuKINHistoryInfo.h"
#include "CashHistoryRows.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/kit/ListSearchStrip.h"
#include "KXCommonLib/kit/PagedListSearch.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXGrid;
class CKXStatic;
class QComboBox;
class QDateTimeEdit;

class Scr3009Form : public CKXFormView {
public:
    static constexpr int32_t kIdBand = 12037;
    static constexpr int32_t kIdType = 12032;
    static constexpr int32_t kIdSide = 12036;
    static constexpr int32_t kIdFrom = 13064;
    static constexpr int32_t kIdTo = 13065;
    static constexpr int32_t kIdSearch = 12017;
    static constexpr int32_t kIdList = 8005;
    static constexpr int32_t kIdTypeLabel = 12031;
    static constexpr int32_t kIdSideLabel = 12035;
    static constexpr int32_t kIdDateLabel = 12040;
    static constexpr int32_t kIdFromLabel = 12041;
    static constexpr int32_t kIdToLabel = 12042;
    static constexpr int32_t kIdTotals = 8022;
    static constexpr int32_t kIdTimeLabel = 12043;

    Scr3009Form();
    ~Scr3009Form() override;

    // The dialog template 3009 (597 x 356 dialog units, "MS UI Gothic").
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    // Where the searches go: the form's own requests unless another channel is given before
    // OnInitialUpdate (the benchmark answers with pages it made).
    void SetListChannel(PagedListChannel channel) { m_channel = std::move(channel); }

    void OnInitialUpdate() override;
    // The search button.
    void OnSearch();

    // --- state, for the program's tests ---
    CKXGrid* List() const { return m_pList; }
    CKXGrid* Totals() const { return m_pTotals; }
    QComboBox* TypeCombo() const { return m_pType; }
    QComboBox* SideCombo() const { return m_pSide; }
    QDateTimeEdit* FromPicker() const { return m_pFrom; }
    QDateTimeEdit* ToPicker() const { return m_pTo; }
    CKXButton* SearchButton() const { return m_pSearch; }
    const std::vector<CNyuSyutsuKINHistoryInfo>& Rows() const { return m_rows; }
    const CashHistoryTotals& Sums() const { return m_totals; }

private:
    void BuildTotals();
    void SetUpList();
    void ShowSearchTime();
    void StartSearch();
    void OnPage(const PagedListSearch::MessagePtr& reply, bool firstPage);
    void ShowTotals();
    void FillList();

    CKXStatic* m_pBand = nullptr;
    QComboBox* m_pType = nullptr;
    QComboBox* m_pSide = nullptr;
    QDateTimeEdit* m_pFrom = nullptr;
    QDateTimeEdit* m_pTo = nullptr;
    CKXButton* m_pSearch = nullptr;
    CKXStatic* m_pTimeLabel = nullptr;
    CKXGrid* m_pTotals = nullptr;
    CKXGrid* m_pList = nullptr;
    std::unique_ptr<ListSearchStrip> m_strip;
    PagedListChannel m_channel;
    std::unique_ptr<PagedListSearch> m_search;
    std::vector<CNyuSyutsuKINHistoryInfo> m_rows;
    CashHistoryTotals m_totals;
    // The side code chosen at the last search; empty for both sides.
    std::string m_strSideFilter;
};
