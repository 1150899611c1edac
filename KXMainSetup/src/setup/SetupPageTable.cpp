#include "setup/SetupPageTable.h"

#include <iterator>

#include "pages/CColorDlg.h"
#include "pages/CCurrencyDispDlg.h"
#include "pages/CExcelDlg.h"
#include "pages/CLeverageDlg.h"
#include "pages/CMailAddressDlg.h"
#include "pages/CPasswordDlg.h"
#include "pages/CSlipPageDlg.h"
#include "pages/CSoundDlg.h"
#include "pages/CTargetMailDlg.h"
#include "pages/CUserInfoDlg.h"

namespace {

template <class Page>
std::unique_ptr<CSetupBaseDlg> MakePage() {
    return std::make_unique<Page>();
}

// menu id, keeps the settings dialog, sends its own requests, maker
// clang-format off
const SetupPageRow kSetupPages[] = {
    {6001, false, false, &MakePage<CColorDlg>},
    {6002, true, false, &MakePage<CCurrencyDispDlg>},
    {6003, true, true, &MakePage<CUserInfoDlg>},
    {6005, true, false, &MakePage<CSoundDlg>},
    {6006, true, true, &MakePage<CSlipPageDlg>},
    {6007, true, true, &MakePage<CMailAddressDlg>},
    {6009, true, true, &MakePage<CTargetMailDlg>},
    {6010, true, true, &MakePage<CPasswordDlg>},
    {6011, true, true, &MakePage<CLeverageDlg>},
    {6013, true, false, &MakePage<CExcelDlg>},
};
// clang-format on

}  // namespace

const SetupPageRow* FindSetupPageRow(int32_t menuId) {
    for (const SetupPageRow& row : kSetupPages) {
        if (row.menuId == menuId)
            return &row;
    }
    return nullptr;
}
