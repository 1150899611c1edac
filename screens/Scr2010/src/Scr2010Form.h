#pragma once
// The If-Done and OCO order confirmation, a dialog screen for screens "2010" (If-Done page) and
// "2012" (OCO page): ORDER_IFDONE_OCO "IfDone" or "OCO", the page's register block
// LINK_REGISTORDER_INFO and ORDER_CONFIRM_ACCEPT "1" for the confirmation. Both legs stand side
// by side in one table; a settling OCO order lists the positions it closes, their execution
// date-times as handed over. An OCO carries its prices in the price row: its trigger-price row
// is left out, as the order number is in a confirmation; what is left out, and a settlement
// section an order does not need, leave the form. "注文" ends the dialog with result 1, "戻る"
// reports 3003. The screen sends nothing; missing items leave the labels only. UI thread only.

#include <cstdint>
#include <string>

#include "KXCommonLib/forms/CKXFormView.h"

class CKXButton;
class CKXGrid;
class CKXStatic;

class Scr2010Form : public CKXFormView {
public:
    static constexpr int32_t kIdTitle = 12037;
    static constexpr int32_t kIdTable = 8022;
    static constexpr int32_t kIdCaption = 12044;
    static constexpr int32_t kIdPositions = 8023;
    static constexpr int32_t kIdOk = 12031;
    static constexpr int32_t kIdBack = 12032;
    static constexpr int32_t kDesignWidth = 434;
    static constexpr int32_t kDesignHeight = 373;

    Scr2010Form();

    bool CreateForm(QWidget* parent);
    void OnInitialUpdate() override;

    CKXGrid* Table() const { return m_pTable; }
    CKXGrid* Positions() const { return m_pPositions; }
    CKXStatic* Title() const { return m_pTitle; }
    CKXStatic* Caption() const { return m_pCaption; }
    CKXButton* OkButton() const { return m_pOk; }
    CKXButton* BackButton() const { return m_pBack; }

private:
    std::string m_strKind;
    std::string m_strConfirm;
    CKXGrid* m_pTable = nullptr;
    CKXGrid* m_pPositions = nullptr;
    CKXStatic* m_pTitle = nullptr;
    CKXStatic* m_pCaption = nullptr;
    CKXButton* m_pOk = nullptr;
    CKXButton* m_pBack = nullptr;
};
