/*
 * Builds one settings page and carries its values both ways between the controls and the
 * login-information manager. UserInfoTemplate and UserInfoFactory give the base class its layout
 * and special controls, and the constructor then looks up the two controls used most. OnInitDialog
 * fills everything from the manager, and OnPageCommand only enables or disables dependent inputs,
 * so nothing is stored while the user edits. ApplyData does the storing: it checks input first,
 * then changes the settlement value at the server, then updates the manager in memory and has it
 * write its files. A step that fails ends the save with 0 and leaves the later steps undone.
 */
#include "pages/CUserInfoDlg.h"

#include <QLabel>
#include <algorithm>
#include <string>
#include <vector>

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/CurrencyPairUtil.h"
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXMainSetup/pages/OrderSettingsRules.h"
#include "setup/SetupGridFit.h"
#include "setup/SetupLook.h"
#include "setup/SetupRequest.h"

namespace {

using namespace platform::ui;

constexpr int32_t kIdSettlementLabel = 12029;
constexpr int32_t kIdSettlementFrame = 12030;
constexpr int32_t kIdProductLabel = 12239;
constexpr int32_t kIdProductFrame = 12240;
constexpr int32_t kIdMassOrderLabel = 12051;
constexpr int32_t kIdPresetProduct = 12042;
constexpr int32_t kIdPresetPrice = 12043;
constexpr int32_t kIdPresetQty = 12046;
constexpr int32_t kIdPresetExpiry = 12047;
constexpr int32_t kIdPresetUnit = 12035;
constexpr int32_t kIdPresetSet = 12034;
constexpr int32_t kIdQtySet = 12041;

// The kinds of WM_USER+2602 this page sends.
constexpr int64_t kOrderSettingAutoNetting = 0;
constexpr int64_t kOrderSettingConfirm = 1;
constexpr int64_t kOrderSettingQtyButtons = 2;
constexpr int64_t kOrderSettingLeave = 7;

constexpr int32_t kQtyGridRows = 4;
constexpr int32_t kQtyGridColumns = 5;
// InitQtyButtonGrid writes to these rows and ApplyData reads them back, so both depend on the same
// numbering. Rows 0 and 1 hold the headings, which is why the first value row is 2.
constexpr int32_t kQtyPlusRow = 2;
constexpr int32_t kQtyMultiplyRow = 3;

// Replaces the stock creators for the controls that need a special class or colours; other items
// keep whatever SetupControlFactory provides. The constructor casts the grid and the quantity edit
// to the classes made here, so a change of class must be made in both places.
ControlFactory UserInfoFactory() {
    ControlFactory factory = SetupControlFactory();
    // The preset grid stays the template's plain, hidden placeholder: nothing shows or reads it.
    factory.setCreator(kIdUserInfoQtyGrid, [](QWidget* parent, const DialogItem&) {
        return static_cast<QWidget*>(new CKXGrid(parent));
    });
    factory.setCreator(kIdUserInfoMassOrderQty, [](QWidget* parent, const DialogItem&) {
        auto* edit = new CKXMaskedEdit(parent);
        // Digits only and at most five of them keep a typed value at or below 99999, the upper
        // bound ApplyData names in its error message. Zero and an empty text can still be entered,
        // so the check on saving is needed as well.
        edit->SetValidChars(std::string_view("1234567890"));
        edit->setMaxLength(5);
        return static_cast<QWidget*>(edit);
    });
    struct LabelColors {
        int32_t id;
        int16_t text, background, border;
    };
    for (const LabelColors& label :
         {LabelColors{kIdSettlementLabel, 95, 96, 91}, LabelColors{kIdProductLabel, 95, 96, 91},
          LabelColors{kIdSettlementFrame, 95, 93, 91}, LabelColors{kIdProductFrame, 95, 93, 91},
          LabelColors{kIdPresetUnit, 95, 93, -1}}) {
        // The label is captured by value because the creator is kept in the factory and runs after
        // the loop's temporary list is gone; a captured reference would dangle.
        factory.setCreator(label.id, [label](QWidget* parent, const DialogItem& item) {
            auto* text = new CKXStatic(parent, CKXStatic::kAlignCenter);
            text->SetWindowText(item.text);
            text->SetColorIndex(label.text, label.background, label.border);
            return static_cast<QWidget*>(text);
        });
    }
    return factory;
}

}  // namespace

platform::ui::DialogTemplate UserInfoTemplate() {
    using namespace platform::ui;
    DialogTemplate t;
    t.id = kUserInfoTemplateId;
    t.cx = 330;
    t.cy = 295;
    const uint32_t hidden = kStyleHidden;
    // Id 0 marks texts that the code never looks up. The two frames sit around their combo boxes:
    // the settlement frame starts at 58 and is 128 wide, so it ends at 186, while its combo runs
    // from 60 to 184 and leaves 2 units at each side. Moving one of a pair means moving the other.
    t.items = {
        {0, ControlKind::Static, 4, 2, 200, 10, kStyleNone, "●決済指定設定", ""},
        {kIdSettlementLabel, ControlKind::Static, 8, 14, 50, 14, kStyleNone, "決済指定", ""},
        {kIdSettlementFrame, ControlKind::Static, 58, 14, 128, 14, kStyleNone, "", ""},
        {kIdUserInfoSettlement, ControlKind::ComboBox, 60, 15, 124, 60,
         kStyleDropDownList | kStyleTabStop, "", ""},
        {0, ControlKind::Static, 8, 31, 60, 10, kStyleNone, "※ 注意事項 ", ""},
        {0, ControlKind::Static, 14, 41, 312, 10, kStyleNone,
         "決済指定を不可に設定された場合、建玉指定決済および両建はできません。 ", ""},
        {0, ControlKind::Static, 14, 51, 312, 10, kStyleNone,
         "当日約定がある場合、決済指定の変更はできません。", ""},
        {0, ControlKind::Static, 14, 61, 312, 20, kStyleNone,
         "注文中の注文がある状態で決済指定の変更はできません。全ての注文を取消したうえで変更を"
         "行なってください。",
         ""},
        {0, ControlKind::Static, 4, 84, 200, 10, kStyleNone, "●注文数量ボタン設定", ""},
        {kIdUserInfoQtyGrid, ControlKind::Custom, 8, 96, 160, 66, kStyleTabStop, "GRID2", "GXWND"},
        {0, ControlKind::Static, 180, 84, 140, 10, kStyleNone, "●分割注文設定", ""},
        {kIdUserInfoMassOrder, ControlKind::CheckBox, 184, 96, 140, 12, kStyleTabStop,
         "分割注文を使用する。", ""},
        {kIdMassOrderLabel, ControlKind::Static, 194, 112, 44, 12, kStyleNone, "上限数量：", ""},
        {kIdUserInfoMassOrderQty, ControlKind::Edit, 240, 111, 50, 13,
         kStyleTabStop | kStyleNumber | kStyleBorder, "", ""},
        {0, ControlKind::Static, 184, 128, 144, 20, kStyleNone,
         "※「分割注文」とは、1回の注文登録で発注上限枚数を", ""},
        {0, ControlKind::Static, 184, 148, 144, 20, kStyleNone,
         "超える数量の注文を分割して発注する機能です。", ""},
        {0, ControlKind::Static, 4, 172, 200, 10, kStyleNone, "●レート一覧　注文画面設定", ""},
        {kIdUserInfoCurrencyDblClick, ControlKind::CheckBox, 8, 184, 200, 12, kStyleTabStop,
         "商品のダブルクリックで注文画面を表示する。", ""},
        {kIdUserInfoCurrencyScreen, ControlKind::ComboBox, 212, 183, 112, 80,
         kStyleDropDownList | kStyleTabStop, "", ""},
        {kIdUserInfoRateDblClick, ControlKind::CheckBox, 8, 200, 200, 12, kStyleTabStop,
         "気配値のダブルクリックで注文画面を表示する。", ""},
        {kIdUserInfoRateScreen, ControlKind::ComboBox, 212, 199, 112, 80,
         kStyleDropDownList | kStyleTabStop, "", ""},
        {0, ControlKind::Static, 4, 220, 200, 10, kStyleNone, "●商品指定情報", ""},
        {kIdProductLabel, ControlKind::Static, 8, 232, 50, 14, kStyleNone, "商品", ""},
        {kIdProductFrame, ControlKind::Static, 58, 232, 128, 14, kStyleNone, "", ""},
        {kIdUserInfoProduct, ControlKind::ComboBox, 60, 233, 124, 120,
         kStyleDropDownList | kStyleTabStop, "", ""},
        {kIdUserInfoConfirmNotUse, ControlKind::CheckBox, 8, 256, 104, 12, kStyleTabStop,
         "確認画面を表示しない。", ""},
        {kIdUserInfoAcceptNotUse, ControlKind::CheckBox, 116, 256, 104, 12, kStyleTabStop,
         "受付画面を表示しない。", ""},
        {kIdUserInfoLeaveNotUse, ControlKind::CheckBox, 224, 256, 100, 12, kStyleTabStop,
         "注文画面を残す。", ""},
        // The preset part: kept in the template, never shown and never saved.
        {0, ControlKind::Static, 4, 276, 200, 10, hidden, "●プリセット情報設定", ""},
        {kIdUserInfoPresetGrid, ControlKind::Custom, 8, 276, 200, 10, hidden | kStyleDisabled,
         "GRID", "GXWND"},
        {kIdPresetProduct, ControlKind::ComboBox, 8, 276, 80, 60, hidden | kStyleDropDownList, "",
         ""},
        {kIdPresetPrice, ControlKind::Edit, 8, 276, 50, 12, hidden, "", ""},
        {kIdPresetQty, ControlKind::Edit, 8, 276, 50, 12, hidden, "", ""},
        {kIdPresetExpiry, ControlKind::ComboBox, 8, 276, 80, 60, hidden | kStyleDropDownList, "",
         ""},
        {kIdPresetUnit, ControlKind::Static, 8, 276, 10, 10, hidden, "枚", ""},
        {kIdPresetSet, ControlKind::PushButton, 8, 276, 40, 14, hidden, "設定", ""},
        {kIdQtySet, ControlKind::PushButton, 8, 276, 40, 14, hidden, "設定", ""},
    };
    return t;
}

CUserInfoDlg::CUserInfoDlg() : CSetupBaseDlg(UserInfoTemplate(), UserInfoFactory()) {
    // The base constructor has already received the template and factory at this point. The casts
    // match because UserInfoFactory creates these two ids as CKXGrid and CKXMaskedEdit.
    m_pQtyGrid = dynamic_cast<CKXGrid*>(Control(kIdUserInfoQtyGrid));
    m_pMassOrderQty = dynamic_cast<CKXMaskedEdit*>(Control(kIdUserInfoMassOrderQty));
}

// Gives null when the id belongs to another kind of widget. Callers use the result without a test,
// so pass only ids that the template declares as combo boxes.
QComboBox* CUserInfoDlg::Combo(int32_t id) const {
    return qobject_cast<QComboBox*>(Control(id));
}

// The same rule as for Combo: the id must be one the template declares as a check box.
QCheckBox* CUserInfoDlg::Check(int32_t id) const {
    return qobject_cast<QCheckBox*>(Control(id));
}

void CUserInfoDlg::OnInitDialog() {
    CLoginInfoManager* login = LoginInfoManager();
    // Asked for before any control is filled, since the values below come from the login manager.
    if (!login->GetInitResultAccountInfo())
        login->RequestAccountInfo(false, true);

    // The notes laid out over two lines wrap inside their statics; one-line labels stay as they
    // are (a wrapping label costs a height-for-width layout at every show).
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // A label counts as two-line when its height holds at least two text lines. With a font
        // height of 12, a label 24 high wraps and one 23 high does not.
        if (label->height() >= 2 * label->fontMetrics().height())
            label->setWordWrap(true);
    }

    QComboBox* settlement = Combo(kIdUserInfoSettlement);
    settlement->addItem(QStringLiteral("不可(オートネッティング)"));
    settlement->addItem(QStringLiteral("可能(建玉指定決済)"));
    // The position carries the meaning: index 0 is automatic netting and index 1 is settlement by
    // chosen position. ApplyData converts through SettlementValueOfIndex and
    // SettlementIndexOfFifo, so the two entries must keep this order.
    settlement->setCurrentIndex(login->IsOrderAutoNetting() ? 0 : 1);

    QComboBox* product = Combo(kIdUserInfoProduct);
    CurrencyPairUtil::InitCodeCombo(nullptr, product, false, true, kComboUserProducts, "指定なし");
    // A stored product that is not in the list falls back to entry 0, the "no designation" entry.
    // ApplyData reads entry 0 as an empty product, so saving the page then clears the old
    // designation.
    if (CurrencyPairUtil::SelCodeCombo(product, login->GetProductDesignation()) < 0)
        product->setCurrentIndex(0);

    Check(kIdUserInfoConfirmNotUse)->setChecked(login->IsOrderConfirmNotUse());
    Check(kIdUserInfoLeaveNotUse)->setChecked(login->IsOrderLeaveNotUse());
    Check(kIdUserInfoAcceptNotUse)->setChecked(login->IsOrderAcceptNotUse());

    InitQtyButtonGrid();

    int32_t maxQty = 0;
    // The call reports whether split orders are on and fills maxQty through its reference. When
    // they are off, the edit stays empty and disabled until the check box is ticked.
    if (login->IsMassOrderUse(maxQty)) {
        Check(kIdUserInfoMassOrder)->setChecked(true);
        m_pMassOrderQty->SetWindowText(std::to_string(maxQty));
    } else {
        m_pMassOrderQty->setEnabled(false);
    }

    // Both combos list the same screens: the file is read once and the list copied.
    QComboBox* currencyScreen = Combo(kIdUserInfoCurrencyScreen);
    QComboBox* rateScreen = Combo(kIdUserInfoRateScreen);
    SetOrderScreenCombo(currencyScreen, "ORDERSCREEN_ALL", login->GetCurrencyDblClickOrderScreen());
    for (int i = 0; i < currencyScreen->count(); ++i)
        rateScreen->addItem(currencyScreen->itemText(i), currencyScreen->itemData(i));
    // findData gives -1 when the stored screen is not listed, which leaves the combo without a
    // selection. The loop below then picks the first entry, so a combo that has entries always
    // shows one.
    rateScreen->setCurrentIndex(rateScreen->findData(login->GetRateDblClickOrderScreen()));
    for (QComboBox* combo : {currencyScreen, rateScreen}) {
        if (combo->currentIndex() < 0 && combo->count() > 0)
            combo->setCurrentIndex(0);
    }
    Check(kIdUserInfoCurrencyDblClick)->setChecked(login->IsCurrencyDblClickOrderScreen());
    Check(kIdUserInfoRateDblClick)->setChecked(login->IsRateDblClickOrderScreen());
    // Sets the starting state of both combos; OnPageCommand keeps it in step with the check boxes
    // afterwards.
    Combo(kIdUserInfoCurrencyScreen)->setEnabled(login->IsCurrencyDblClickOrderScreen());
    Combo(kIdUserInfoRateScreen)->setEnabled(login->IsRateDblClickOrderScreen());
}

// Lays out a 4 by 5 table: two heading rows, then one row for the plus buttons and one for the
// multiply buttons. In a button row column 0 is the use check box and columns 1 to 4 hold the
// quantities. The layout is described first, then applied, then the stored values are written into
// it.
void CUserInfoDlg::InitQtyButtonGrid() {
    if (m_pQtyGrid == nullptr)
        return;
    m_pQtyGrid->Initialize(1, false, std::string());
    // The reference leads to the grid's own table description, which the loops fill in place.
    tagGridTableInfo& table = m_pQtyGrid->SetGridTableInfo(kQtyGridRows, kQtyGridColumns);
    table.nRowHeight = 24;
    // Narrow value columns: at the larger fonts all four still fit beside the split-order box
    // (a value wider than its column widens it, FitSetupGrid).
    static const int kWidths[kQtyGridColumns] = {76, 34, 34, 34, 34};
    for (int32_t r = 0; r < kQtyGridRows; ++r) {
        for (int32_t c = 0; c < kQtyGridColumns; ++c) {
            tagGridTableCellInfo& cell = *table.At(r, c);
            cell.bVisible = true;
            cell.nWidth = kWidths[c];
            cell.nTextColor = 95;
            const bool header = r < 2;
            cell.nBackColor = header ? 97 : (c == 0 ? 96 : 93);
            cell.nLeftStyle = cell.nTopStyle = cell.nRightStyle = cell.nBottomStyle = 0;
            cell.nLeftColor = cell.nTopColor = cell.nRightColor = cell.nBottomColor = 91;
            cell.nHorzAlign = 1;
            // Only the quantity cells can be typed into, with at most four characters, so 9999 is
            // the largest number that fits. Column 0 gets its check box further down.
            if (!header && c > 0) {
                cell.wControl = kControlBorderEdit;
                cell.wMaxLength = 4;
                cell.nInputKind = 1;
                cell.nHorzAlign = 2;
            }
        }
    }
    table.At(0, 0)->szText = "区分";
    table.At(0, 0)->bCover = true;
    // Cover counts are the further cells taken in, not the total. One more row lets this heading
    // span rows 0 and 1; three more columns let the next one span columns 1 to 4, above the
    // numbers 1 to 4 in row 1.
    table.At(0, 0)->nCoverRows = 1;
    table.At(0, 1)->szText = "順番";
    table.At(0, 1)->bCover = true;
    table.At(0, 1)->nCoverCols = 3;
    for (int32_t c = 1; c < kQtyGridColumns; ++c)
        table.At(1, c)->szText = std::to_string(c);
    for (int32_t r : {kQtyPlusRow, kQtyMultiplyRow}) {
        tagGridTableCellInfo& use = *table.At(r, 0);
        use.wControl = kControlCheckBox;
        // A check box cell's caption is its control text; its value is the check.
        use.ctrl.szText = r == kQtyPlusRow ? "+ 使用" : "X 使用";
        use.nHorzAlign = 0;
    }
    // The layout is handed over before the first SetCellValue call, because the values below go
    // into the grid itself and not into the table description.
    m_pQtyGrid->ApplyGridTableInfo(false);

    const COrderQtyButtonInfo& buttons = *LoginInfoManager()->GetOrderQtyButtonInfo();
    m_pQtyGrid->SetCellValue(kQtyPlusRow, 0, buttons.plusButtonUse ? "1" : "0");
    // Value i belongs in column i + 1, since column 0 is the check box. The second condition stops
    // at column 4: with six stored values only the first four are shown, and with three the last
    // cell stays blank.
    for (std::size_t i = 0; i < buttons.plusButtonValues.size() && i + 1 < kQtyGridColumns; ++i)
        m_pQtyGrid->SetCellValue(kQtyPlusRow, static_cast<uint32_t>(i + 1),
                                 std::to_string(buttons.plusButtonValues[i]));
    m_pQtyGrid->SetCellValue(kQtyMultiplyRow, 0, buttons.multiplyButtonUse ? "1" : "0");
    for (std::size_t i = 0; i < buttons.multiplyButtonValues.size() && i + 1 < kQtyGridColumns; ++i)
        m_pQtyGrid->SetCellValue(kQtyMultiplyRow, static_cast<uint32_t>(i + 1),
                                 std::to_string(buttons.multiplyButtonValues[i]));
    // Runs last because a value wider than its column widens it, so the values must already be in
    // their cells.
    FitSetupGrid(*m_pQtyGrid, 2);
}

// Switches inputs on and off to follow their check box. No setting changes here, so leaving the
// page without saving keeps the stored values.
void CUserInfoDlg::OnPageCommand(int32_t id) {
    switch (id) {
        case kIdUserInfoMassOrder:
            m_pMassOrderQty->setEnabled(Check(kIdUserInfoMassOrder)->isChecked());
            return;
        case kIdUserInfoCurrencyDblClick:
            Combo(kIdUserInfoCurrencyScreen)
                ->setEnabled(Check(kIdUserInfoCurrencyDblClick)->isChecked());
            return;
        case kIdUserInfoRateDblClick:
            Combo(kIdUserInfoRateScreen)->setEnabled(Check(kIdUserInfoRateDblClick)->isChecked());
            return;
        default:
            return;  // the hidden "設定" buttons do nothing
    }
}

// Sends the new value with the version from the held account record. The record is changed only
// after the request succeeds, which lets ApplyData restore the combo from it on failure.
bool CUserInfoDlg::RequestSetTargetContract(const std::string& isFifo) {
    CAccountInfo* account = LoginInfoManager()->GetAccountInfo();
    SetupMessagePtr request = MakeSetupRequest("account/SetTargetContract");
    SetSetupField(request, "isFifo", isFifo);
    SetSetupField(request, "version", account->version);
    if (!SendSetupRequest(request))
        return false;
    // Set before the message goes out, so a main window that reads the account sees the new value.
    // It also makes the next ApplyData find no difference and send no second request.
    account->isFifo = isFifo;
    SendToMainWindow(kOrderSettingChangeMessage, kOrderSettingAutoNetting);
    // The record's version goes with the next change but is not updated here as isFifo is, so the
    // account information is requested again.
    LoginInfoManager()->RequestAccountInfo(true, false);
    return true;
}

// Returns 1 when everything was stored and 0 when a step stopped the save. Both SaveData and a
// direct apply take the same path, as the argument has no effect.
int CUserInfoDlg::ApplyData(bool /*apply*/) {
    // A quantity still being typed into a cell counts: the edit ends with the focus.
    if (m_pQtyGrid != nullptr && m_pQtyGrid->GetActiveEdit() != nullptr)
        m_pQtyGrid->setFocus(Qt::OtherFocusReason);
    CLoginInfoManager* login = LoginInfoManager();
    const bool massOrder = Check(kIdUserInfoMassOrder)->isChecked();
    const std::string massQty = m_pMassOrderQty->GetWindowText();
    // Checked before the server call and before any setter, so a refused quantity leaves all
    // settings as they were.
    if (!IsMassOrderQtyAccepted(massOrder, massQty)) {
        ShowText(MasterManager()->GetErrorMessage("7007", "上限数量", "1", "99999") + "\n");
        return 0;
    }

    QComboBox* settlement = Combo(kIdUserInfoSettlement);
    const std::string isFifo = SettlementValueOfIndex(settlement->currentIndex());
    // The request is sent only when the value differs, because && skips the call otherwise. After
    // a failed request the account still holds the old value, and the combo is set back to it.
    if (isFifo != login->GetAccountInfo()->isFifo && !RequestSetTargetContract(isFifo)) {
        settlement->setCurrentIndex(SettlementIndexOfFifo(login->GetAccountInfo()->isFifo));
        return 0;
    }

    // Entry 0 means no designation, and no selection gives -1; both store an empty product.
    QComboBox* productCombo = Combo(kIdUserInfoProduct);
    const std::string product = productCombo->currentIndex() > 0
                                    ? productCombo->currentData().toString().toStdString()
                                    : std::string();

    const bool confirmNotUse = Check(kIdUserInfoConfirmNotUse)->isChecked();
    // Stored and announced only on a real change, so an unchanged flag causes no message. The
    // acceptance flag below is stored the same way but sends none.
    if (confirmNotUse != login->IsOrderConfirmNotUse()) {
        login->SetOrderConfirmNotUse(confirmNotUse);
        SendToMainWindow(kOrderSettingChangeMessage, kOrderSettingConfirm);
    }
    const bool acceptNotUse = Check(kIdUserInfoAcceptNotUse)->isChecked();
    if (acceptNotUse != login->IsOrderAcceptNotUse())
        login->SetOrderAcceptNotUse(acceptNotUse);
    const bool leaveNotUse = Check(kIdUserInfoLeaveNotUse)->isChecked();
    if (leaveNotUse != login->IsOrderLeaveNotUse()) {
        login->SetOrderLeaveNotUse(leaveNotUse);
        SendToMainWindow(kOrderSettingChangeMessage, kOrderSettingLeave);
    }

    // A reference to the manager's own data: the assignments below take effect at once, and
    // SaveOrderQtyButtonInfo then writes them.
    COrderQtyButtonInfo& buttons = *login->GetOrderQtyButtonInfo();
    // Reads the check cell and as many quantities as are stored, up to four. A count of 3 reads
    // columns 1 to 3, matching the way InitQtyButtonGrid filled them.
    auto readRow = [this](uint32_t row, std::size_t count) {
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < count && i + 1 < kQtyGridColumns; ++i)
            cells.push_back(m_pQtyGrid->GetCellValue(row, static_cast<uint32_t>(i + 1)));
        return ReadQtyButtonRow(m_pQtyGrid->GetCellValue(row, 0), cells);
    };
    const QtyButtonRow plus = readRow(kQtyPlusRow, buttons.plusButtonValues.size());
    const QtyButtonRow multiply = readRow(kQtyMultiplyRow, buttons.multiplyButtonValues.size());
    buttons.plusButtonUse = plus.used;
    // std::copy does not enlarge its target. The row must therefore not hold more values than are
    // stored, which is why readRow is given the stored count.
    std::copy(plus.values.begin(), plus.values.end(), buttons.plusButtonValues.begin());
    buttons.multiplyButtonUse = multiply.used;
    std::copy(multiply.values.begin(), multiply.values.end(), buttons.multiplyButtonValues.begin());
    // Sent on each save that gets this far, changed or not, and after the memory values are set so
    // that the receiver can read the new ones.
    SendToMainWindow(kOrderSettingChangeMessage, kOrderSettingQtyButtons);
    if (platform::Result<void> saved = login->SaveOrderQtyButtonInfo(); !saved.ok()) {
        ShowText(saved.error().message);
        return 0;
    }

    login->SetMassOrderUse(massOrder, QuantityValue(massQty));
    login->SetProductDesignation(product);
    QComboBox* currencyScreen = Combo(kIdUserInfoCurrencyScreen);
    QComboBox* rateScreen = Combo(kIdUserInfoRateScreen);
    // A disabled combo keeps its current entry, so the chosen screen is stored even while the
    // double-click is switched off. An empty combo gives 0.
    login->SetCurrencyDblClickOrderScreen(Check(kIdUserInfoCurrencyDblClick)->isChecked(),
                                          currencyScreen->currentData().toInt());
    login->SetRateDblClickOrderScreen(Check(kIdUserInfoRateDblClick)->isChecked(),
                                      rateScreen->currentData().toInt());
    // Must follow the setters above, which only change the manager's values. The argument is this
    // page's menu id.
    if (platform::Result<void> saved = login->SaveMainEnvInfo(6003); !saved.ok()) {
        ShowText(saved.error().message);
        return 0;
    }
    return 1;
}
