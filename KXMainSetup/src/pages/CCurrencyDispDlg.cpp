/*
 * Lets the user sort products into hidden and shown ones and save the result. OnInitDialog loads
 * m_Lists from the master manager, the buttons move entries within m_Lists, and ShowLists then
 * refills both boxes from it, so the boxes hold no state of their own but the selection. ApplyData
 * checks the hidden products, writes the file and only then updates the shared records and the
 * user's list, so a refused save returns before that last step.
 */
#include "pages/CCurrencyDispDlg.h"

#include <string>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "platform/core/AppPath.h"
#include "platform/ui/ListBox.h"
#include "setup/SetupLook.h"

namespace {

using namespace platform::ui;

ControlFactory CurrencyDispFactory() {
    ControlFactory factory = SetupControlFactory();
    // The constructor casts both controls to ListBox and ShowLists uses the pointers unchecked, so
    // a creator that made another widget type would leave a null pointer there.
    for (int32_t id : {kIdCurrencyHiddenList, kIdCurrencyShownList}) {
        factory.setCreator(id, [](QWidget* parent, const DialogItem&) {
            // One line of text a row, and the list is as wide as the longest name: the view
            // sizes one row rather than each of the pair names when it lays them out.
            auto* list = new ListBox(parent);
            list->setUniformItemSizes(true);
            return static_cast<QWidget*>(list);
        });
    }
    return factory;
}

std::string EntryText(const tagMASTER_INFO& info) {
    return info.currencyPair + "(" + info.productName + ")";
}

// Rows are added in list order because OnPageCommand passes a box's selected row straight to
// m_Lists as an index. The item data is the record's bare address, so the box does not own the
// record.
void FillList(ListBox& box, const MasterInfoList& list) {
    box.clear();
    for (tagMASTER_INFO* info : list) {
        const int32_t row = box.addString(EntryText(*info));
        box.setItemData(row, reinterpret_cast<int64_t>(info));
    }
}

}  // namespace

platform::ui::DialogTemplate CurrencyDispTemplate() {
    using namespace platform::ui;
    DialogTemplate t;
    t.id = kCurrencyDispTemplateId;
    t.cx = 330;
    t.cy = 295;
    // The lists take the width the longest pair name needs ("SEK/JPY(スウェーデンクローナ/円)");
    // the two buttons between them are as narrow as their texts allow.
    t.items = {
        {0, ControlKind::Static, 8, 4, 134, 10, kStyleNone, "非表示", ""},
        {kIdCurrencyHiddenList, ControlKind::Custom, 8, 16, 134, 250, kStyleTabStop | kStyleBorder,
         "", "ListBox"},
        {kIdCurrencyShow, ControlKind::PushButton, 146, 90, 40, 14, kStyleTabStop, "表示", ""},
        {kIdCurrencyHide, ControlKind::PushButton, 146, 110, 40, 14, kStyleTabStop, "非表示", ""},
        {0, ControlKind::Static, 190, 4, 134, 10, kStyleNone, "表示", ""},
        {kIdCurrencyShownList, ControlKind::Custom, 190, 16, 134, 250, kStyleTabStop | kStyleBorder,
         "", "ListBox"},
        {kIdCurrencyUp, ControlKind::PushButton, 190, 272, 28, 14, kStyleTabStop, "▲", ""},
        {kIdCurrencyDown, ControlKind::PushButton, 222, 272, 28, 14, kStyleTabStop, "▼", ""},
        {kIdCurrencyReset, ControlKind::PushButton, 274, 272, 50, 14, kStyleTabStop, "初期化", ""},
    };
    return t;
}

CCurrencyDispDlg::CCurrencyDispDlg()
    : CSetupBaseDlg(CurrencyDispTemplate(), CurrencyDispFactory()) {
    m_pHidden = dynamic_cast<ListBox*>(Control(kIdCurrencyHiddenList));
    m_pShown = dynamic_cast<ListBox*>(Control(kIdCurrencyShownList));
}

void CCurrencyDispDlg::OnInitDialog() {
    CMasterManager* master = MasterManager();
    m_Lists.Load(*master->GetUserCurrencyInfo(), *master->GetAllCurrencyInfo());
    ShowLists(nullptr, -1);
}

void CCurrencyDispDlg::ShowLists(ListBox* selectIn, int32_t index) {
    FillList(*m_pHidden, m_Lists.Hidden());
    FillList(*m_pShown, m_Lists.Shown());
    // Refilling drops the selection, so the moved entry is selected again; repeated clicks on ▲ or
    // ▼ then keep moving the same entry.
    if (selectIn != nullptr && index >= 0) {
        selectIn->setCurrentSelection(index);
        selectIn->setFocus();
    }
}

void CCurrencyDispDlg::OnPageCommand(int32_t id) {
    // The move calls return the entry's new index in the list it ends up in, or a negative number
    // when nothing moved; the boxes are then left alone.
    int32_t moved = -1;
    switch (id) {
        case kIdCurrencyShow:
            moved = m_Lists.Show(m_pHidden->currentSelection());
            if (moved >= 0)
                ShowLists(m_pShown, moved);
            return;
        case kIdCurrencyHide:
            moved = m_Lists.Hide(m_pShown->currentSelection());
            if (moved >= 0)
                ShowLists(m_pHidden, moved);
            return;
        case kIdCurrencyUp:
            moved = m_Lists.Up(m_pShown->currentSelection());
            break;
        case kIdCurrencyDown:
            moved = m_Lists.Down(m_pShown->currentSelection());
            break;
        case kIdCurrencyReset:
            // Starts again from the full product list, not from the user's saved one. The file is
            // not written until ApplyData.
            m_Lists.Reset(*MasterManager()->GetAllCurrencyInfo());
            ShowLists(nullptr, -1);
            return;
        default:
            return;
    }
    if (moved >= 0)
        ShowLists(m_pShown, moved);
}

int CCurrencyDispDlg::ApplyData(bool /*apply*/) {
    // Every order complaint comes before any position complaint.
    for (const tagMASTER_INFO* info : m_Lists.Hidden()) {
        if (OrderInfoManager()->IsExistOrder(info->currencyPair)) {
            ShowText(MasterManager()->GetErrorMessage("8017", info->currencyPair));
            return 0;
        }
    }
    for (const tagMASTER_INFO* info : m_Lists.Hidden()) {
        if (PositionManager()->IsExistPosition(info->currencyPair)) {
            ShowText(MasterManager()->GetErrorMessage("8018", info->currencyPair));
            return 0;
        }
    }

    const std::string loginId = LoginInfoManager()->GetLoginID();
    // The login ID becomes a folder name in the path, so an ID that cannot be a single path
    // component ends the save before a directory is made or a file written.
    if (!platform::IsSafePathComponent(loginId))
        return 0;
    LoginInfoManager()->CreateUserDirectory();
    const std::string path = platform::JoinPath(platform::GetAppPath(), platform::kUserFolder,
                                                loginId, kUserCurrencyFileName);
    if (platform::Result<void> written =
            WriteUserCurrencyIni(path, m_Lists.Shown(), m_Lists.Hidden());
        !written.ok()) {
        ShowText(written.error().message);
        return 0;
    }

    // Rebuilt only after the file was written, so a failed write leaves the list in use as it was.
    MasterInfoList& user = *MasterManager()->GetUserCurrencyInfo();
    user.clear();
    int32_t position = 0;
    for (tagMASTER_INFO* info : m_Lists.Shown()) {
        info->showFlag = "02";
        // Numbers start at 1 in display order: three shown products get "1", "2" and "3", while
        // hidden ones get an empty number.
        info->showNum = std::to_string(++position);
        user.push_back(info);
    }
    for (tagMASTER_INFO* info : m_Lists.Hidden()) {
        info->showFlag = "01";
        info->showNum.clear();
    }
    // Sent last, so the user's list is already complete when the main window is told.
    SendToMainWindow(kCurrencyListChangeMessage, 0);
    return 1;
}
