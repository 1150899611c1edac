#pragma once
// The commission rank (screen "3015"): the aggregation period, the trading units traded so far
// in it and the next reset date in a one-row summary table, and below it the commission groups
// by the accumulated units from which each applies. One request at opening
// (reference/GetFxECommMasterInfo for the business date); nothing refreshes it afterwards and
// nothing is saved with the window.
//
// UI thread only.

#include <cstdint>
#include <vector>

#include "CommissionRankView.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "platform/ui/DialogTemplate.h"

class CKXGrid;

class Scr3015Form : public CKXFormView {
public:
    static constexpr int32_t kIdSummaryGrid = 8022;
    static constexpr int32_t kIdGroupGrid = 8023;
    static constexpr int32_t kIdNote = 12032;

    Scr3015Form();
    ~Scr3015Form() override;

    // The dialog template 3015 (684 x 124 dialog units, "MS UI Gothic").
    static platform::ui::DialogTemplate Template();
    // Creates the form with its controls as a visible child of parent.
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;

    // --- state, for the program's tests ---
    CKXGrid* SummaryGrid() const { return m_pSummary; }
    CKXGrid* GroupGrid() const { return m_pGroups; }
    const CommissionRankView& View() const { return m_view; }

private:
    void SetUpSummary();
    void SetUpGroups();
    void RequestRank();
    void OnRankOutcome(const ReplyOutcome& outcome);
    void ShowSummary();
    void FillGroups();
    void ShowFailure(const ReplyOutcome& outcome);

    CKXGrid* m_pSummary = nullptr;
    CKXGrid* m_pGroups = nullptr;
    CommissionRankView m_view;
};
