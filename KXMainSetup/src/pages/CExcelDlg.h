#pragma once
// The rate-output page (menu id 6013): one check per item of the DDE item list (Data/
// DDEItemInfo.dat) choosing which price items the rate server publishes for the rate sheet.
// Saving sets each item's enabled flag from its check, tells the main window (WM_USER+2610) and
// writes the flags to the user's MainEnv.ini (DDE_LINK); leaving without saving changes
// nothing. UI thread only.

#include "KXMainSetup/setup/CSetupBaseDlg.h"

namespace platform::ui {
class CheckListBox;
}

inline constexpr int32_t kExcelTemplateId = 12011;
inline constexpr int32_t kIdExcelItems = 12084;

// The page's template (12011).
platform::ui::DialogTemplate ExcelTemplate();

class CExcelDlg : public CSetupBaseDlg {
public:
    CExcelDlg();

    int SaveData() override {
        ApplyData(false);
        return 1;
    }
    int ApplyData(bool apply) override;

protected:
    void OnInitDialog() override;

private:
    platform::ui::CheckListBox* m_pItems = nullptr;
};
