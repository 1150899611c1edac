#pragma once
// The order confirmation, a dialog screen, for screen "2008" (a new order of the single-order
// page: ORDER_REGISTER_MODIFY "1" and the register block LINK_REGISTORDER_INFO) and "2018" (an
// order change: the order LINK_ORDER_INFO as it stands and the change LINK_MODIFYORDER_INFO).
// ORDER_CONFIRM_ACCEPT "1" asks for the confirmation ("注文"/"変更" and "戻る"), "2" shows the
// accepted order. The items are read once while the screen opens; the blocks stay the opener's
// and nothing of them is kept.
//
// The table (Scr2008Table.h) shows the order; the settlement section lists the positions a
// settling order closes. The rows a case leaves out and a hidden settlement section leave the
// form (FormBandCollapse.h), so the buttons sit under what is shown and the dialog frame fits.
// "注文"/"変更" end the dialog with result 1; "戻る" reports 3003, which no opener takes for a
// confirmation. The screen sends nothing. Missing items leave the labels only, without a
// message. UI thread only.

#include <cstdint>
#include <string>

#include "KXCommonLib/forms/CKXFormView.h"

class CKXButton;
class CKXGrid;
class CKXStatic;

class Scr2008Form : public CKXFormView {
public:
    static constexpr int32_t kIdTitle = 12037;
    static constexpr int32_t kIdTable = 8021;
    static constexpr int32_t kIdCaption = 12044;
    static constexpr int32_t kIdPositions = 8022;
    static constexpr int32_t kIdOk = 12031;
    static constexpr int32_t kIdBack = 12032;
    static constexpr int32_t kDesignWidth = 434;
    static constexpr int32_t kDesignHeight = 335;

    Scr2008Form();

    bool CreateForm(QWidget* parent);
    void OnInitialUpdate() override;

    CKXGrid* Table() const { return m_pTable; }
    CKXGrid* Positions() const { return m_pPositions; }
    CKXStatic* Title() const { return m_pTitle; }
    CKXStatic* Caption() const { return m_pCaption; }
    CKXButton* OkButton() const { return m_pOk; }
    CKXButton* BackButton() const { return m_pBack; }

private:
    std::string m_strMode;
    std::string m_strConfirm;
    std::string m_strPriceFormat;
    CKXGrid* m_pTable = nullptr;
    CKXGrid* m_pPositions = nullptr;
    CKXStatic* m_pTitle = nullptr;
    CKXStatic* m_pCaption = nullptr;
    CKXButton* m_pOk = nullptr;
    CKXButton* m_pBack = nullptr;
};
