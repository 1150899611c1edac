#pragma once
// The position netting confirmation (screen "2030"): lists the positions a netting request would
// close against each other, lets the user choose them and the quantity for each, checks the
// choice and hands the edited request back to its opener, which sends
// order/close/ContractNettingOrder itself. The same form has a receipt layout.
//
// Link items read once while it opens (clear-on-read):
//   POSITIONNETTING_POSLIST_QUICK    "1" the open-position list opened it, "2" the rate panel
//   POSITIONNETTING_REGISTER_ACCEPT  "1" the confirmation layout, anything else the receipt one
//   LINK_POSITION_NETTING            the opener's CPositionNetting, edited in place on "登録"
//
// The open side's units come first (NettingBuyUnitsFirst, the rule the opener uses for the open
// contract): from the list they are labelled "新規" and take no input, the other side's rows are
// labelled "決済" and take the quantities, whose sum row 0 shows. From the panel every row has a
// check box. "登録" checks the quantities (messages 7089-7095), rewrites the request (units
// without a quantity are freed) and ends the dialog with result 1; "建玉一覧へ" ends it with 3004.
//
// UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "KXBizManager/records/CPositionData.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXGrid;
class CKXStatic;

class Scr2030Form : public CKXFormView {
public:
    static constexpr int32_t kScreenNo = 2030;
    static constexpr int32_t kIdMessage = 12037;
    static constexpr int32_t kIdGrid = 8021;
    static constexpr int32_t kIdRegister = 12033;
    static constexpr int32_t kIdPositionList = 12032;
    static constexpr int32_t kIdSelectAll = 12018;
    static constexpr int32_t kIdDeselectAll = 12019;
    // Grid columns.
    static constexpr uint32_t kColCheck = 0;
    static constexpr uint32_t kColPair = 1;
    static constexpr uint32_t kColSide = 3;
    static constexpr uint32_t kColAvailable = 5;
    static constexpr uint32_t kColQuantity = 6;
    static constexpr int32_t kMinimumRows = 8;

    Scr2030Form();
    ~Scr2030Form() override;

    // The dialog template 2030 (510 x 277 dialog units, "MS UI Gothic" 6 pt).
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;
    // The quantity cells that take input keep their white look in every theme.
    void ChangeTheme(int32_t theme) override;
    void OnGridClickedButtonRowCol(QWidget* grid, int32_t row, int32_t col) override;
    void OnGridEditKillFocus(QWidget* grid) override;

    // The buttons.
    void OnClickRegister();
    void OnClickSelectAll(bool select);

    // --- state, for the program's tests ---
    bool FromList() const { return m_strOrigin == "1"; }
    bool IsReceipt() const { return m_strLayout != "1"; }
    CKXGrid* Grid() const { return m_pGrid; }
    CKXStatic* MessageLabel() const { return m_pMessage; }
    CKXButton* Button(int32_t id) const;

private:
    void SetUpGrid();
    void Fill();
    void FillRow(uint32_t row, const CPositionNettingUnit& unit);
    // The quantity cell of a row takes input (white, black text) or gives it up (the row colours).
    void OpenQuantity(uint32_t row);
    void CloseQuantity(uint32_t row);
    // Rows that hold a unit (column 1 not empty).
    int32_t DataRows() const;
    bool CheckQuantities();
    // Cuts the row's quantity back to what it can net after message 7094.
    void RefuseQuantity(uint32_t row, bool select);
    void ShowCode(const char* code);
    void ShowMessage(const std::string& text);

    std::string m_strOrigin;
    std::string m_strLayout;
    CKXStatic* m_pMessage = nullptr;
    CPositionNetting* m_pNetting = nullptr;  // the opener's
    CKXGrid* m_pGrid = nullptr;
    CKXButton* m_pRegister = nullptr;
    CKXButton* m_pPositionList = nullptr;
    CKXButton* m_pSelectAll = nullptr;
    CKXButton* m_pDeselectAll = nullptr;
    // The rows whose quantity cell takes input.
    std::vector<bool> m_openRows;
};
