// The order and position display settings dialog of the chart screen.

#include "orders/CPostionSetupDlg.h"

#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "Scr3002Form.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/DataExchange.h"

namespace {

using platform::ui::ControlKind;
using platform::ui::DataExchange;
using platform::ui::DialogTemplate;
using platform::ui::ExchangeDirection;
using platform::ui::kIdCancelButton;
using platform::ui::kIdOkButton;
using platform::ui::kStyleDefault;
using platform::ui::kStyleHidden;
using platform::ui::kStyleTabStop;
using platform::ui::PropertyPage;
using platform::ui::Rect;
using platform::ui::TemplateDialog;

// Builds the dialog's layout in code and moves the two line records between the form, the dialog's
// working copies and the four sheet pages. On opening, the form fills the working copies and
// FillPages spreads them over the pages. Apply and OK go the opposite way through StoreIntoForm,
// which checks, collects and then hands both records to the form. A style page and a line page
// overlap in some fields, so the order in which they are read decides the result.
DialogTemplate PositionSetupTemplate() {
    DialogTemplate t;
    t.followsFontSize = true;
    t.id = CPostionSetupDlg::kTemplateId;
    t.caption = "注文・建玉表示設定";
    t.cx = 293;
    t.cy = 234;
    t.fontFace = "MS Shell Dlg";
    t.fontPoints = 8;
    t.items = {
        {CPostionSetupDlg::kIdPlaceholder, ControlKind::Static, 7, 7, 278, 205, kStyleHidden, "",
         ""},
        {CPostionSetupDlg::kIdDefault, ControlKind::PushButton, 7, 215, 50, 14, kStyleTabStop,
         "初期値", ""},
        {kIdOkButton, ControlKind::PushButton, 125, 215, 50, 14, kStyleTabStop | kStyleDefault,
         "OK", ""},
        {kIdCancelButton, ControlKind::PushButton, 180, 215, 50, 14, kStyleTabStop, "キャンセル",
         ""},
        {CPostionSetupDlg::kIdApply, ControlKind::PushButton, 235, 215, 50, 14, kStyleTabStop,
         "適用", ""},
    };
    return t;
}

}  // namespace

// The parent may be null: each use of m_pForm in this class is guarded, and the records then keep
// their initial contents.
CPostionSetupDlg::CPostionSetupDlg(Scr3002Form* parent)
    : TemplateDialog(Template(), parent), m_Sheet("注文・建玉表示設定"), m_pForm(parent) {}

CPostionSetupDlg::~CPostionSetupDlg() = default;

// The function-local static is built on the first call and lives until the program ends. The
// constructor can therefore pass it to the base class before any member of the dialog exists.
const DialogTemplate& CPostionSetupDlg::Template() {
    static const DialogTemplate t = PositionSetupTemplate();
    return t;
}

// Writes page members only; a page's controls show the new values after UpdateData(false). Both
// pages of a pair receive the same display fields, so they start out in agreement.
void CPostionSetupDlg::FillPages(const DORDERLINEPROP& order, const DCONTRACTLINEPROP& contract) {
    m_OrderLinePage.m_nDispOption = order.m_nDispOption;
    m_OrderLinePage.m_nDispInfoItems = order.m_nDispInfoItems;
    m_ContractLinePage.m_nDispOption = contract.m_nDispOption;
    m_ContractLinePage.m_nDispInfoItems = contract.m_nDispInfoItems;
    m_ContractLinePage.m_nOpenScreen = contract.m_nOpenScreen;
    m_ContractLinePage.m_llProfitLevel = contract.m_llProfitLevel;
    m_OrderStylePage.m_OrderLineProp = order;
    m_ContractStylePage.m_ContractLineProp = contract;
}

void CPostionSetupDlg::onInitDialog() {
    // The sheet takes the placeholder's place, its top 6 pixels below the client's top.
    const Rect frame = dialogTemplate().itemRect(*dialogTemplate().find(kIdPlaceholder));
    if (QWidget* placeholder = control(kIdPlaceholder))
        placeholder->hide();
    // The order of this list is the order in which the pages are added to the sheet.
    for (PropertyPage* page : std::initializer_list<PropertyPage*>{
             &m_OrderLinePage, &m_OrderStylePage, &m_ContractLinePage, &m_ContractStylePage})
        m_Sheet.addPage(*page);
    if (m_pForm != nullptr)
        m_pForm->GetPropertyPositionDisp(m_OrderLineProp, m_ContractLineProp);
    // Filling comes before embedIn, so a page window created there finds its members already set.
    FillPages(m_OrderLineProp, m_ContractLineProp);
    m_ContractLinePage.m_bDesktopMode = m_bDesktopMode;
    m_Sheet.embedIn(*this, Rect::fromPointSize({frame.left, 6}, {frame.width(), frame.height()}));
}

bool CPostionSetupDlg::exchange(DataExchange& dx) {
    // Loading shows the members in every page that has a window; reading the pages is
    // CollectPageValues.
    if (!dx.saving()) {
        m_OrderLinePage.UpdateData(false);
        m_OrderStylePage.UpdateData(false);
        m_ContractLinePage.UpdateData(false);
        m_ContractStylePage.UpdateData(false);
    }
    return dx.ok();
}

void CPostionSetupDlg::CollectPageValues() {
    // Copying the whole style record also replaces the display fields, so the line page has to
    // come second. If the style page holds display option 1 and the line page 2, the record ends
    // with 2.
    if (m_OrderStylePage.hasWindow()) {
        m_OrderStylePage.UpdateData(true);
        m_OrderLineProp = m_OrderStylePage.m_OrderLineProp;
    }
    if (m_OrderLinePage.hasWindow()) {
        m_OrderLinePage.UpdateData(true);
        m_OrderLineProp.m_nDispOption = m_OrderLinePage.m_nDispOption;
        m_OrderLineProp.m_nDispInfoItems = m_OrderLinePage.m_nDispInfoItems;
    }
    // The same order holds for positions, where the line page also owns the open-screen and
    // profit-level fields.
    if (m_ContractStylePage.hasWindow()) {
        m_ContractStylePage.UpdateData(true);
        m_ContractLineProp = m_ContractStylePage.m_ContractLineProp;
    }
    if (m_ContractLinePage.hasWindow()) {
        m_ContractLinePage.UpdateData(true);
        m_ContractLineProp.m_nDispOption = m_ContractLinePage.m_nDispOption;
        m_ContractLineProp.m_nDispInfoItems = m_ContractLinePage.m_nDispInfoItems;
        m_ContractLineProp.m_nOpenScreen = m_ContractLinePage.m_nOpenScreen;
        m_ContractLineProp.m_llProfitLevel = m_ContractLinePage.m_llProfitLevel;
    }
}

bool CPostionSetupDlg::StoreIntoForm() {
    // The check runs before anything is read, so a refusal leaves both the working copies and the
    // form's records unchanged.
    if (m_ContractLinePage.hasWindow() && !m_ContractLinePage.CheckInputValues())
        return false;
    // This call reads nothing from the pages, because exchange acts on them only when loading.
    // Their values arrive through CollectPageValues, which must run before the records are passed
    // to the form.
    updateData(ExchangeDirection::FromControls);
    CollectPageValues();
    if (m_pForm != nullptr)
        m_pForm->SetPropertyPositionDisp(m_OrderLineProp, m_ContractLineProp);
    return true;
}

bool CPostionSetupDlg::OnBnClickedButtonApply() {
    if (!StoreIntoForm())
        return false;
    // The message carries no data, so the records must already be stored in the form when it is
    // sent.
    if (m_pForm != nullptr)
        platform::MessageQueue::ui().send(m_pForm->GetSafeHwnd(), kPositionSetupApplyMessage, 0, 0);
    return true;
}

bool CPostionSetupDlg::OnBnClickedOk() {
    if (!StoreIntoForm())
        return false;
    // Reached only after a successful store; no apply message is sent from here.
    endDialog(kIdOkButton);
    return true;
}

// Changes the pages but not m_OrderLineProp or m_ContractLineProp. FillPages sets the members, and
// the UpdateData(false) calls then bring them into the controls.
void CPostionSetupDlg::OnBnClickedButtonDefault() {
    if (m_pForm == nullptr)
        return;
    const scr3002::ReserveChartSettings& reserve = m_pForm->Reserve();
    FillPages(reserve.order, reserve.contract);
    m_OrderLinePage.UpdateData(false);
    m_OrderStylePage.UpdateData(false);
    m_ContractLinePage.UpdateData(false);
    m_ContractStylePage.UpdateData(false);
}

// OK is handled here instead of going to the base class, so it closes the dialog only by way of
// StoreIntoForm. The handlers' results can be ignored, since a refusal needs no further action.
// Other ids, Cancel among them, go to the base class.
void CPostionSetupDlg::onCommand(int32_t id) {
    switch (id) {
        case kIdApply:
            OnBnClickedButtonApply();
            return;
        case kIdOkButton:
            OnBnClickedOk();
            return;
        case kIdDefault:
            OnBnClickedButtonDefault();
            return;
        default:
            TemplateDialog::onCommand(id);
    }
}
