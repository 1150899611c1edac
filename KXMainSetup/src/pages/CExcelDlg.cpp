/*
 * Shows the DDE items as a list of check boxes and turns the checks back into the items' enabled
 * flags. OnInitDialog stores each item's address in its row, and ApplyData follows that address
 * back, so no lookup by name or position is needed. The items belong to the master manager's list
 * and must outlive the page's rows.
 */
#include "pages/CExcelDlg.h"

#include <QPalette>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "platform/ui/CheckListBox.h"
#include "setup/SetupLook.h"

namespace {

using namespace platform::ui;

constexpr int32_t kExcelItemHeight = 18;

ControlFactory ExcelFactory() {
    ControlFactory factory = SetupControlFactory();
    // Two check states match the boolean flag: ApplyData takes 1 as enabled and anything else as
    // disabled.
    factory.setCreator(kIdExcelItems, [](QWidget* parent, const DialogItem&) {
        auto* items = new CheckListBox(parent, CheckStates::Two);
        items->setItemHeight(kExcelItemHeight);
        return static_cast<QWidget*>(items);
    });
    return factory;
}

}  // namespace

platform::ui::DialogTemplate ExcelTemplate() {
    using namespace platform::ui;
    DialogTemplate t;
    t.id = kExcelTemplateId;
    t.cx = 330;
    t.cy = 295;
    t.items = {
        {0, ControlKind::Static, 8, 6, 316, 10, kStyleNone,
         "レート一覧のExcel連動機能を使用してExcel上でリアルにデータ更新させたい項目を", ""},
        {0, ControlKind::Static, 8, 17, 316, 10, kStyleNone, "下記より選択してください。", ""},
        {0, ControlKind::Static, 8, 34, 120, 10, kStyleNone, "出力対象項目", ""},
        {kIdExcelItems, ControlKind::Custom, 8, 46, 160, 240, kStyleTabStop | kStyleBorder, "",
         "CheckListBox"},
    };
    return t;
}

CExcelDlg::CExcelDlg() : CSetupBaseDlg(ExcelTemplate(), ExcelFactory()) {
    m_pItems = dynamic_cast<CheckListBox*>(Control(kIdExcelItems));
}

void CExcelDlg::OnInitDialog() {
    // The check boxes' frames are drawn in a shade of the window colour: on the dark theme's
    // ground they would vanish, so the list takes its text colour for them.
    QPalette colors = m_pItems->palette();
    colors.setColor(QPalette::Window, colors.color(QPalette::Text));
    m_pItems->setPalette(colors);
    for (const auto& item : *MasterManager()->GetDDEItemInfo()) {
        const int32_t row = m_pItems->addString(item->displayName);
        // A borrowed pointer: the row does not keep the item alive, so the item list must not be
        // rebuilt while the page is open.
        m_pItems->setItemData(row, reinterpret_cast<int64_t>(item.get()));
        m_pItems->setCheck(row, item->enabled ? 1 : 0);
    }
}

int CExcelDlg::ApplyData(bool /*apply*/) {
    for (int32_t row = 0; row < m_pItems->itemCount(); ++row) {
        auto* item = reinterpret_cast<CDDELinkInfo*>(m_pItems->itemData(row));
        if (item != nullptr)
            item->enabled = m_pItems->check(row) == 1;
    }
    // The flags are already set in the shared items here, and SaveUserDDEItemInfo takes no
    // argument, so this loop has to come before the save.
    SendToMainWindow(kNoActionMessage1, 0);
    if (platform::Result<void> saved = LoginInfoManager()->SaveUserDDEItemInfo(); !saved.ok()) {
        ShowText(saved.error().message);
        return 0;
    }
    return 1;
}
