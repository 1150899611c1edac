#pragma once
// Screen 2032, the confirmation of a mass cancel, and screen 2035, the receipt of a batch of
// orders sent together: one grid of orders, two rows each. The mode follows the text items the
// opener stored (CANCELORDER_CONFIRM_ACCEPT, ORDER_CONFIRM_ACCEPT); the list shown follows the
// pointer items: the orders to cancel (LINK_ALL_ORDER_INFO, composite orders grouped under their
// head) or else the batch (LINK_MASS_ORDER_INFO, each order with its legs and result). The
// screen sends nothing; its buttons answer the opener. UI thread only.

#include <map>
#include <string>
#include <vector>

#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/COrderInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/forms/CKXFormView.h"

class CKXGrid;

class Scr2032Form : public CKXFormView {
public:
    static constexpr int32_t kDesignWidth = 863;
    static constexpr int32_t kDesignHeight = 305;
    static constexpr int32_t kIdTitle = 12037;
    static constexpr int32_t kIdGrid = 8023;
    static constexpr int32_t kIdOk = 12031;
    static constexpr int32_t kIdBack = 12032;
    static constexpr int32_t kIdExecutions = 12033;

    Scr2032Form();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;
    void SaveScreenData(const std::string&, const std::string&) override {}
    bool LoadScreenData(const std::string&, const std::string&) override { return true; }
    void OnGridClickedButtonRowCol(QWidget* grid, int32_t row, int32_t col) override;

    // --- for tests ---
    CKXGrid& Grid() { return *m_pGrid; }
    CKXStatic& Title() { return *m_pTitle; }
    CKXButton& OkButton() { return *m_pOk; }
    CKXButton& BackButton() { return *m_pBack; }
    CKXButton& ExecutionsButton() { return *m_pExecutions; }
    const std::map<std::string, const COrderInfo*>& Heads() const { return m_heads; }

private:
    void OnBackClicked();

    std::string m_strCancelConfirm;
    std::string m_strConfirm;
    std::map<std::string, const COrderInfo*> m_heads;
    CKXGrid* m_pGrid = nullptr;
    CKXStatic* m_pTitle = nullptr;
    CKXButton* m_pOk = nullptr;
    CKXButton* m_pBack = nullptr;
    CKXButton* m_pExecutions = nullptr;
    CLinkOrderInfo m_detail;
};
