/*
 * Lets the user change one of the account's two mail addresses in two steps. Opening builds the
 * grid and asks for the account asynchronously; ParseAccount then keeps both addresses and the
 * record's version. ApplyData checks the typed pair, sends the change without a code, and opens
 * the modal code dialog, which sends the same addresses and version again with the code. The
 * page's stored address changes only after that dialog ends with OK, so a failure at either step
 * leaves the stored data and the typed text alone.
 */
#include "pages/CMailAddressDlg.h"

#include <QLabel>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/login/MailFilters.h"
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXMainSetup/pages/AccountPageRules.h"
#include "setup/CMainSetupDlg.h"
#include "setup/SetupGridFit.h"
#include "setup/SetupLook.h"
#include "setup/SetupRequest.h"

namespace {

using namespace platform::ui;

constexpr int32_t kIdKindLabel = 12053, kIdKindFrame = 12054;
constexpr int32_t kIdMailChange = 12055;
constexpr int32_t kIdCodeLabel = 15175, kIdCodeFrame = 15176;
constexpr const char* kPathAccount = "account/GetAccountInfo";
constexpr const char* kPathUpdate = "account/UpdateAccount";
// The kind of WM_USER+2602 a confirmed change sends.
constexpr int64_t kSettingMailAddress = 4;
// These row numbers index the table in InitGrid and the cell calls elsewhere, so the order of the
// rows must change in both places together.
constexpr uint32_t kRowTitle = 0, kRowCurrent = 1, kRowNew = 2, kRowConfirm = 3;

void ColorLabel(ControlFactory& factory, int32_t id, int16_t background) {
    // The background is captured by value because the factory runs this creator later, while the
    // dialog is being built, when ColorLabel has already returned.
    factory.setCreator(id, [background](QWidget* parent, const DialogItem& item) {
        auto* text = new CKXStatic(parent, CKXStatic::kAlignCenter);
        text->SetWindowText(item.text);
        text->SetColorIndex(95, background, 91);
        return static_cast<QWidget*>(text);
    });
}

ControlFactory MailAddressFactory() {
    ControlFactory factory = SetupControlFactory();
    // The template gives the grid as a custom control, so without this creator the cast to CKXGrid
    // in the page's constructor would have nothing to find.
    factory.setCreator(kIdMailGrid, [](QWidget* parent, const DialogItem&) {
        return static_cast<QWidget*>(new CKXGrid(parent));
    });
    ColorLabel(factory, kIdKindLabel, 96);
    ColorLabel(factory, kIdKindFrame, 93);
    return factory;
}

ControlFactory AuthCodeFactory() {
    ControlFactory factory = SetupControlFactory();
    factory.setCreator(kIdAuthCodeEdit, [](QWidget* parent, const DialogItem&) {
        auto* edit = new CKXMaskedEdit(parent);
        // Six characters is the length of the code the server mails.
        edit->setMaxLength(6);
        return static_cast<QWidget*>(edit);
    });
    ColorLabel(factory, kIdCodeLabel, 96);
    ColorLabel(factory, kIdCodeFrame, 93);
    return factory;
}

// The address as the page shows it: the local part masked.
std::string Masked(const MailAddressValue& address) {
    // Passing a masking object selects the display form. GetValue() without one is what ApplyData
    // uses for the addresses it compares and sends.
    const Masking masking;
    return address.GetValue(&masking);
}

// account/UpdateAccount with the addresses of the change; the code goes last when given.
SetupMessagePtr UpdateAccountRequest(const MailChangeRequest& change, const std::string& code) {
    // Builds the second request of the change. Each confirmation field repeats its address, since
    // the typed pair was already compared before the code dialog opened.
    SetupMessagePtr request = MakeSetupRequest(kPathUpdate);
    SetSetupField(request, "customerId", LoginInfoManager()->GetAccountInfo()->customerId);
    SetSetupField(request, "primaryMailAddress", change.primary);
    SetSetupField(request, "confirmPrimaryMailAddress", change.primary);
    // An account without a second address sends neither secondary field, rather than two empty
    // ones.
    if (!change.secondary.empty()) {
        SetSetupField(request, "secondaryMailAddress", change.secondary);
        SetSetupField(request, "confirmSecondaryMailAddress", change.secondary);
    }
    // The version is the one kept from the account record when the change began, so both requests
    // of one change carry the same value.
    SetSetupField(request, "version", change.version);
    if (!code.empty())
        SetSetupField(request, "authcode", code);
    return request;
}

}  // namespace

platform::ui::DialogTemplate MailAddressTemplate() {
    // The frame stands before the combo it surrounds and leaves 2 units on each side: the frame
    // runs from 198 to 322, the combo from 200 to 320. Keep the two in step when moving either.
    // The "変更" button is hidden, because saving is started from the settings dialog.
    DialogTemplate t;
    t.id = kMailAddressTemplateId;
    t.cx = 330;
    t.cy = 295;
    t.items = {
        {kIdKindLabel, ControlKind::Static, 8, 4, 190, 16, kStyleNone,
         "変更するメールアドレスを選択して下さい。", ""},
        {kIdKindFrame, ControlKind::Static, 198, 4, 124, 16, kStyleNone, "", ""},
        {kIdMailKind, ControlKind::ComboBox, 200, 6, 120, 60, kStyleDropDownList | kStyleTabStop,
         "", ""},
        {kIdMailGrid, ControlKind::Custom, 8, 28, 314, 60, kStyleTabStop, "GRID", "GXWND"},
        {kIdMailChange, ControlKind::PushButton, 272, 92, 50, 14, kStyleHidden, "変更", ""},
        {0, ControlKind::Static, 8, 100, 60, 10, kStyleNone, "※ 注意事項 ", ""},
        {0, ControlKind::Static, 14, 112, 312, 10, kStyleNone,
         "他のお客様と同一メールアドレスの登録はご遠慮ください。", ""},
        {0, ControlKind::Static, 14, 124, 312, 20, kStyleNone,
         "もしご登録された場合、内容についてご確認させていただく場合がございますので予めご了承"
         "ください。 ",
         ""},
    };
    return t;
}

platform::ui::DialogTemplate AuthCodeTemplate() {
    // The code edit lies inside its frame with 3 units left and right and 2 above and below: the
    // frame spans 110 to 210, the edit 113 to 207. Texts with id 0 are never looked up by this
    // code.
    DialogTemplate t;
    t.id = kAuthCodeTemplateId;
    t.caption = "認証コード入力";
    t.cx = 260;
    t.cy = 100;
    t.items = {
        {0, ControlKind::Static, 8, 6, 244, 10, kStyleNone,
         "新しいメールアドレスに6桁の認証コードを送付しました。", ""},
        {0, ControlKind::Static, 8, 18, 244, 10, kStyleNone, "認証コードの有効期限は30分です。",
         ""},
        // One sentence, wrapped inside its static: split over two statics at a fixed
        // character, its first line did not fit the font it is drawn with.
        {0, ControlKind::Static, 8, 30, 244, 20, kStyleNone,
         "認証コードを入力の上、「設定」ボタンを押下するとメールアドレス変更が完了します。", ""},
        {kIdCodeLabel, ControlKind::Static, 40, 56, 70, 16, kStyleNone, "認証コード", ""},
        {kIdCodeFrame, ControlKind::Static, 110, 56, 100, 16, kStyleNone, "", ""},
        {kIdAuthCodeEdit, ControlKind::Edit, 113, 58, 94, 12, kStyleTabStop | kStyleBorder, "", ""},
        {kIdAuthCodeSet, ControlKind::PushButton, 76, 80, 50, 14, kStyleTabStop, "設定", ""},
        {kIdAuthCodeBack, ControlKind::PushButton, 134, 80, 50, 14, kStyleTabStop, "戻る", ""},
    };
    return t;
}

// --- the confirmation-code dialog ---

CAuthCodeDlg::CAuthCodeDlg(MailChangeRequest change, QWidget* parent)
    : TemplateDialog(AuthCodeTemplate(), parent, AuthCodeFactory()),
      m_Change(std::move(change)),
      m_Binding(this, [](platform::Message&) { return platform::MessageResult(0); }) {
    // The cast relies on AuthCodeFactory having made this control a CKXMaskedEdit; OnSet uses the
    // pointer without a null check.
    m_pCode = dynamic_cast<CKXMaskedEdit*>(control(kIdAuthCodeEdit));
    // A caption without a system menu: only the two buttons close the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Requests sent from this dialog need a window handle. The binding supplies it, and its
    // handler answers 0 to whatever message arrives.
    SetRequesterWindow(m_Binding.handle());
}

void CAuthCodeDlg::onInitDialog() {
    ApplySetupColors(*this);
    // The sentence laid out over two lines wraps inside its static.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // A static at least two text lines high is taken as meant for wrapping. With a line height
        // of 12 pixels, a label of 24 wraps and one of 23 stays on one line.
        if (label->height() >= 2 * label->fontMetrics().height())
            label->setWordWrap(true);
    }
    ConnectSetupCommands(*this, [this](int32_t id) { onCommand(id); });
}

void CAuthCodeDlg::onCommand(int32_t id) {
    if (id == kIdAuthCodeSet)
        OnSet();
    else if (id == kIdAuthCodeBack)
        endDialog(kIdCancelButton);
    // Enter (OK) and Escape (Cancel) do nothing.
}

// Checks the code locally, then sends it with the stored change. A complaint or a refusal leaves
// the dialog open with the text still in the edit, so the user can correct it and try again.
void CAuthCodeDlg::OnSet() {
    const std::string code = m_pCode->GetWindowText();
    const std::string complaint = CheckAuthCode(code, SetupErrorText);
    if (!complaint.empty()) {
        ShowSetupText(this, complaint);
        return;
    }
    QWidget* set = control(kIdAuthCodeSet);
    // The button is off while the request is under way, so a second click cannot send the same
    // code twice.
    set->setEnabled(false);
    const bool taken = SendSetupRequest(*this, this, UpdateAccountRequest(m_Change, code));
    // Enabled again before the result is looked at, because after a refusal the dialog stays in
    // use.
    set->setEnabled(true);
    if (taken)
        endDialog(kIdOkButton);
}

// --- the page ---

CMailAddressDlg::CMailAddressDlg() : CSetupBaseDlg(MailAddressTemplate(), MailAddressFactory()) {
    m_pKind = qobject_cast<QComboBox*>(Control(kIdMailKind));
    m_pGrid = dynamic_cast<CKXGrid*>(Control(kIdMailGrid));
}

// Fills the combo, builds the grid and only then asks for the account, so the grid already has its
// rows when the reply comes to be shown.
void CMailAddressDlg::OnInitDialog() {
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->height() >= 2 * label->fontMetrics().height())
            label->setWordWrap(true);
    }
    m_pKind->addItem(QStringLiteral("第一メールアドレス"));
    m_pKind->addItem(QStringLiteral("第二メールアドレス"));
    m_pKind->setCurrentIndex(0);
    // Connected after the combo is filled: adding the first item already changes the current
    // index, and OnKindChanged would then write to a grid that InitGrid has not set up.
    connect(m_pKind, &QComboBox::currentIndexChanged, this,
            [this](int index) { OnKindChanged(index); });
    InitGrid();
    asyncRequest(MakeSetupRequest(kPathAccount), this, nullptr, true);
}

void CMailAddressDlg::InitGrid() {
    m_pGrid->Initialize(1, false, std::string());
    // Four rows by two columns: captions on the left, and addresses on the right below the title
    // row.
    tagGridTableInfo& table = m_pGrid->SetGridTableInfo(4, 2);
    table.nRowHeight = 22;
    static const int kWidths[2] = {130, 336};
    for (uint32_t r = 0; r < 4; ++r) {
        for (uint32_t c = 0; c < 2; ++c) {
            tagGridTableCellInfo& cell = *table.At(r, c);
            cell.bVisible = true;
            cell.nWidth = kWidths[c];
            cell.nTextColor = 95;
            // The title row has its own background, the caption column another, and the address
            // cells the same one as the frame around the combo.
            cell.nBackColor = r == kRowTitle ? 97 : (c == 0 ? 96 : 93);
            cell.nLeftStyle = cell.nTopStyle = cell.nRightStyle = cell.nBottomStyle = 0;
            cell.nLeftColor = cell.nTopColor = cell.nRightColor = cell.nBottomColor = 91;
            cell.nHorzAlign = c == 0 ? 1 : 0;
            // Only the new address and its confirmation can be edited; the current address is
            // display text.
            if (c == 1 && (r == kRowNew || r == kRowConfirm)) {
                cell.wControl = kControlBorderEdit;
                cell.wMaxLength = 300;
            }
        }
    }
    table.At(kRowTitle, 0)->bCover = true;
    table.At(kRowTitle, 0)->nCoverCols = 1;
    table.At(kRowTitle, 0)->nHorzAlign = 0;
    table.At(kRowTitle, 0)->szText = "●第一メールアドレス";
    table.At(kRowCurrent, 0)->szText = "変更前";
    table.At(kRowNew, 0)->szText = "変更後";
    table.At(kRowConfirm, 0)->szText = "変更後（確認用）";
    // The table description takes effect here, so the texts and styles above must be set first.
    // Later changes go through SetCellValue.
    m_pGrid->ApplyGridTableInfo(false);
    FitSetupGrid(*m_pGrid, 0, GridRoom::ToLastColumn);
}

// Shows the stored address of the kind chosen in the combo. The grid is fitted again because a new
// address may need a different width.
void CMailAddressDlg::ShowCurrent() {
    m_pGrid->SetCellValue(kRowCurrent, 1, Masked(IsSecondKind() ? m_Secondary : m_Primary));
    FitSetupGrid(*m_pGrid, 0, GridRoom::ToLastColumn);
}

// Clears both typed cells, so an address entered for one kind cannot be saved as the other.
// ShowCurrent reads the combo, which already holds the new index when this signal arrives.
void CMailAddressDlg::OnKindChanged(int index) {
    m_pGrid->SetCellValue(kRowTitle, 0, index == 1 ? "●第二メールアドレス" : "●第一メールアドレス");
    m_pGrid->SetCellValue(kRowNew, 1, "");
    m_pGrid->SetCellValue(kRowConfirm, 1, "");
    ShowCurrent();
}

void CMailAddressDlg::onReply(const MessagePtr& reply, const MessagePtr& request, void* user) {
    CVodavoZeverWnd::onReply(reply, request, user);
    // CheckSetupReply decides whether the reply is usable; when it says no, the addresses and the
    // version stay as they were.
    if (!CheckSetupReply(this, reply, request))
        return;
    // The reply is matched by the type of its request, and a null request is passed over.
    if (request && request->header().getMessageTypeId() == kPathAccount)
        ParseAccount(reply);
}

// Takes over the version together with the addresses, since the next change must send them as one
// state. Id "0" is the first address and "1" the second; records with other ids are ignored.
void CMailAddressDlg::ParseAccount(const MessagePtr& reply) {
    m_strVersion = SetupField(*reply, "version");
    ForEachSetupRecord(*reply, "mailAddressList", [&](const kxl::RecordData& record) {
        const std::string id = SetupField(record, "mailAddressId");
        if (id == "0")
            m_Primary.SetValue(SetupField(record, "mailAddress"));
        else if (id == "1")
            m_Secondary.SetValue(SetupField(record, "mailAddress"));
    });
    ShowCurrent();
}

// Returns 1 when the server took both the change and the code, and 0 for a complaint, a failed
// request or a cancelled code dialog.
int CMailAddressDlg::ApplyData(bool /*apply*/) {
    // An address still being typed counts: the edit ends with the focus.
    if (m_pGrid->GetActiveEdit() != nullptr)
        m_pGrid->setFocus(Qt::OtherFocusReason);
    const std::string newAddress = m_pGrid->GetCellValue(kRowNew, 1);
    const std::string confirmation = m_pGrid->GetCellValue(kRowConfirm, 1);
    const bool second = IsSecondKind();
    // The address not being changed goes into the check as well: when the second is edited, the
    // new text is compared against the first, and the other way round.
    const std::string complaint = CheckMailAddressInput(
        newAddress, confirmation, second ? m_Primary.GetValue() : m_Secondary.GetValue(),
        SetupErrorText);
    if (!complaint.empty()) {
        ShowText(complaint);
        return 0;
    }

    MailChangeRequest change{second ? m_Primary.GetValue() : newAddress,
                             second ? newAddress : m_Secondary.GetValue(), m_strVersion};
    SetupMessagePtr request = MakeSetupRequest(kPathUpdate);
    SetSetupField(request, "customerId", LoginInfoManager()->GetAccountInfo()->customerId);
    SetSetupField(request, "primaryMailAddress", change.primary);
    // The changed address is confirmed with what the user typed in the second cell; the unchanged
    // one is confirmed with itself.
    SetSetupField(request, "confirmPrimaryMailAddress", second ? change.primary : confirmation);
    if (!change.secondary.empty()) {
        SetSetupField(request, "secondaryMailAddress", change.secondary);
        SetSetupField(request, "confirmSecondaryMailAddress",
                      second ? confirmation : change.secondary);
    }
    SetSetupField(request, "version", m_strVersion);
    // No reply and no error is a failure too: the shared routine shows it and says false.
    if (!SendSetupRequest(request))
        return 0;

    // The dialog gets its own copy of the change, so it sends exactly the addresses and version of
    // the first request. It returns OK only when the server accepted the code.
    CAuthCodeDlg codeDialog(change, this);
    if (codeDialog.runModal() != kIdOkButton)
        return 0;  // the typed addresses stay for another try

    (second ? m_Secondary : m_Primary).SetValue(newAddress);
    m_pGrid->SetCellValue(kRowNew, 1, "");
    m_pGrid->SetCellValue(kRowConfirm, 1, "");
    // Shows the new address from the page's own data, so it is visible even when the read below
    // fails.
    ShowCurrent();
    SendToMainWindow(kOrderSettingChangeMessage, kSettingMailAddress);
    SetupMessagePtr reply;
    // The leading :: is needed because the member SendSetupRequest hides the free function, and
    // only the free form is given a place for the reply here. A failed read does not turn the
    // result into 0, since the change has already been made.
    if (::SendSetupRequest(*this, this, MakeSetupRequest(kPathAccount), &reply))
        ParseAccount(reply);
    return 1;
}
