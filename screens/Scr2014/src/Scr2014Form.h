#pragma once
// The If-Done-OCO order confirmation, a dialog screen for screen "2014": the register block
// LINK_REGISTORDER_INFO of the If-Done-OCO page and ORDER_CONFIRM_ACCEPT "1" for the
// confirmation. The three legs stand side by side in one table: the If order, then the Done
// side's two OCO legs under a heading that spans them. A confirmation leaves the order-number
// row out of the table and the form. "注文" ends the dialog with result 1, "戻る" reports 3003.
// The screen sends nothing; without a block the table shows its labels only. UI thread only.

#include <cstdint>
#include <string>

#include "KXCommonLib/forms/CKXFormView.h"

class CKXButton;
class CKXGrid;
class CKXStatic;

class Scr2014Form : public CKXFormView {
public:
    static constexpr int32_t kIdTitle = 12037;
    static constexpr int32_t kIdTable = 8022;
    static constexpr int32_t kIdOk = 12031;
    static constexpr int32_t kIdBack = 12032;
    static constexpr int32_t kDesignWidth = 434;
    static constexpr int32_t kDesignHeight = 279;

    Scr2014Form();

    bool CreateForm(QWidget* parent);
    void OnInitialUpdate() override;

    CKXGrid* Table() const { return m_pTable; }
    CKXStatic* Title() const { return m_pTitle; }
    CKXButton* OkButton() const { return m_pOk; }
    CKXButton* BackButton() const { return m_pBack; }

private:
    std::string m_strConfirm;
    CKXGrid* m_pTable = nullptr;
    CKXStatic* m_pTitle = nullptr;
    CKXButton* m_pOk = nullptr;
    CKXButton* m_pBack = nullptr;
};
