#pragma once
// The currency-pair page (menu id 6002): which products the user's screens list, and in which
// order. Hidden products on the left, shown ones on the right, with buttons to move them between
// the lists and up and down (the moves are CurrencyDisplayLists'). Saving refuses to hide a
// product with a working order (8017) or a position (8018), writes the user's UserCurrency.ini
// once (a failed write is shown and the save refused), rebuilds the user's product list of the
// master data manager and tells the main window (WM_USER+2601). UI thread only.

#include "KXMainSetup/pages/CurrencyDisplayLists.h"
#include "KXMainSetup/setup/CSetupBaseDlg.h"

namespace platform::ui {
class ListBox;
}

inline constexpr int32_t kCurrencyDispTemplateId = 12002;
inline constexpr int32_t kIdCurrencyHiddenList = 1025;
inline constexpr int32_t kIdCurrencyShownList = 1026;
inline constexpr int32_t kIdCurrencyShow = 1032;
inline constexpr int32_t kIdCurrencyHide = 1033;
inline constexpr int32_t kIdCurrencyUp = 1030;
inline constexpr int32_t kIdCurrencyDown = 1031;
inline constexpr int32_t kIdCurrencyReset = 1034;

// The page's template (12002).
platform::ui::DialogTemplate CurrencyDispTemplate();

class CCurrencyDispDlg : public CSetupBaseDlg {
public:
    CCurrencyDispDlg();

    int SaveData() override { return ApplyData(false); }
    int ApplyData(bool apply) override;

protected:
    void OnInitDialog() override;
    void OnPageCommand(int32_t id) override;

private:
    // Refills both list boxes from the lists; the entry at the index of the list is selected.
    void ShowLists(platform::ui::ListBox* selectIn, int32_t index);

    CurrencyDisplayLists m_Lists;
    platform::ui::ListBox* m_pHidden = nullptr;
    platform::ui::ListBox* m_pShown = nullptr;
};
