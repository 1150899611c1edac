#pragma once
// The product terms (screen "3012"): every tradable product with its trade unit, tick,
// the margin per trade unit for the customer's margin group and the base margin within it, the
// order limit in trading units and the price limit. It fills itself at opening by a chain of
// three requests: the account (for the margin group, which it also writes into the logged-in
// account record), the product list, and the margins of the business date; a failed step ends
// the chain with its error text. A double-click on a pair opens the user's order screen for it.
//
// UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "CProductInfoData.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "platform/ui/DialogTemplate.h"

class CKXGrid;

class Scr3012Form : public CKXFormView {
public:
    static constexpr int32_t kIdGrid = 8005;
    static constexpr int32_t kPairColumn = 1;

    Scr3012Form();
    ~Scr3012Form() override;

    // The dialog template 3012 (826 x 546 dialog units, "MS UI Gothic").
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;
    void OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) override;

    // --- state, for the program's tests ---
    CKXGrid* Grid() const { return m_pGrid; }
    const std::vector<CProductInfoData>& Rows() const { return m_rows; }

private:
    void SetUpGrid();
    void Send(const char* path, const std::string& searchDate = {});
    void OnOutcome(const ReplyOutcome& outcome);
    void FillGrid();
    void ShowFailure(const ReplyOutcome& outcome);

    CKXGrid* m_pGrid = nullptr;
    std::vector<CProductInfoData> m_rows;
};
