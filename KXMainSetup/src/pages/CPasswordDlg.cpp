/*
 * Changes the login password and brings the local copies into line with it. The factory makes
 * three masked edits, which the constructor stores in the fixed order current, new, confirmation;
 * the show box and ApplyData both work on that array. ApplyData checks the input, sends it, and
 * touches the login's password and the saved one only after the server has accepted, so a refusal
 * changes nothing locally.
 */
#include "pages/CPasswordDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <string>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/login/SavedPassword.h"
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXMainSetup/pages/AccountPageRules.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "setup/SetupLook.h"
#include "setup/SetupRequest.h"

namespace {

using namespace platform::ui;

constexpr int32_t kIdCurrentLabel = 12069, kIdCurrentFrame = 12071;
constexpr int32_t kIdNewLabel = 12070, kIdNewFrame = 12072;
constexpr int32_t kIdConfirmLabel = 12036, kIdConfirmFrame = 12040;
constexpr int32_t kIdPasswordChange = 12075;

ControlFactory PasswordFactory() {
    ControlFactory factory = SetupControlFactory();
    // The three edits share one creator, so they accept the same characters and length. A new
    // password that could be typed in one field but not in another could never be confirmed.
    for (int32_t id : {kIdPasswordCurrent, kIdPasswordNew, kIdPasswordConfirm}) {
        factory.setCreator(id, [](QWidget* parent, const DialogItem&) {
            auto* edit = new CKXMaskedEdit(parent);
            edit->SetValidChars(std::string_view(kPasswordChars));
            edit->setMaxLength(kPasswordMaxLength);
            // Starts hidden, which agrees with the unchecked show box; OnPageCommand switches the
            // mode later.
            edit->setEchoMode(QLineEdit::Password);
            return static_cast<QWidget*>(edit);
        });
    }
    struct LabelColors {
        int32_t id;
        int16_t text, background, border;
    };
    // Captions get background 96 and the frames behind the edits 93; text and border colours are
    // the same for all six.
    for (const LabelColors& label :
         {LabelColors{kIdCurrentLabel, 95, 96, 91}, LabelColors{kIdNewLabel, 95, 96, 91},
          LabelColors{kIdConfirmLabel, 95, 96, 91}, LabelColors{kIdCurrentFrame, 95, 93, 91},
          LabelColors{kIdNewFrame, 95, 93, 91}, LabelColors{kIdConfirmFrame, 95, 93, 91}}) {
        // Captured by value: the creator is called after this loop and its temporary list are
        // gone.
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

platform::ui::DialogTemplate PasswordTemplate() {
    // Each frame is 16 units high and starts where the one above ends (16, 32, 48), so the rows
    // join into one table. An edit sits 3 units in from the sides and 2 from the top of its frame,
    // so a moved row needs label, frame and edit moved together.
    DialogTemplate t;
    t.id = kPasswordTemplateId;
    t.cx = 330;
    t.cy = 295;
    const uint32_t edit = kStyleTabStop | kStyleBorder;
    t.items = {
        {0, ControlKind::Static, 4, 2, 200, 10, kStyleNone, "●パスワード変更", ""},
        {kIdCurrentLabel, ControlKind::Static, 8, 16, 90, 16, kStyleNone, "変更前", ""},
        {kIdCurrentFrame, ControlKind::Static, 98, 16, 170, 16, kStyleNone, "", ""},
        {kIdPasswordCurrent, ControlKind::Edit, 101, 18, 164, 12, edit, "", ""},
        {kIdNewLabel, ControlKind::Static, 8, 32, 90, 16, kStyleNone, "変更後 ", ""},
        {kIdNewFrame, ControlKind::Static, 98, 32, 170, 16, kStyleNone, "", ""},
        {kIdPasswordNew, ControlKind::Edit, 101, 34, 164, 12, edit, "", ""},
        {kIdConfirmLabel, ControlKind::Static, 8, 48, 90, 16, kStyleNone, "変更後（確認用）", ""},
        {kIdConfirmFrame, ControlKind::Static, 98, 48, 170, 16, kStyleNone, "", ""},
        {kIdPasswordConfirm, ControlKind::Edit, 101, 50, 164, 12, edit, "", ""},
        {kIdPasswordShow, ControlKind::CheckBox, 8, 68, 120, 12, kStyleTabStop, "パスワード表示",
         ""},
        {kIdPasswordChange, ControlKind::PushButton, 272, 48, 50, 14, kStyleHidden, "変更", ""},
        {0, ControlKind::Static, 8, 90, 60, 10, kStyleNone, "※ 注意事項 ", ""},
        {0, ControlKind::Static, 14, 102, 312, 10, kStyleNone,
         "6文字以上47文字以下で設定してください。", ""},
        {0, ControlKind::Static, 14, 114, 312, 10, kStyleNone,
         "半角の英大文字・英小文字・数字・記号のうち、2種類以上を使用してください。", ""},
        {0, ControlKind::Static, 14, 126, 312, 10, kStyleNone,
         "使用可能な記号は、「#」、「+」、「-」、「.」、「/」、「:」、「_」になります。", ""},
        {0, ControlKind::Static, 14, 138, 312, 10, kStyleNone,
         "「aaaa」や「1234」、「1111」など他人から推測されやすい文字列は使用できません。", ""},
        {0, ControlKind::Static, 14, 150, 312, 10, kStyleNone,
         "その他、当社のルールに基づき設定できない文字列があります。", ""},
        {0, ControlKind::Static, 14, 162, 312, 20, kStyleNone,
         "セキュリティ強化の観点から、他のサービスで設定しているパスワードの使い回しは避けて"
         "いただきますようお願いします。",
         ""},
    };
    return t;
}

CPasswordDlg::CPasswordDlg() : CSetupBaseDlg(PasswordTemplate(), PasswordFactory()) {
    // The order matters: ApplyData reads index 0 as the current password, 1 as the new one and 2
    // as the confirmation. The casts rely on PasswordFactory having made these controls.
    m_Edits = {dynamic_cast<CKXMaskedEdit*>(Control(kIdPasswordCurrent)),
               dynamic_cast<CKXMaskedEdit*>(Control(kIdPasswordNew)),
               dynamic_cast<CKXMaskedEdit*>(Control(kIdPasswordConfirm))};
}

void CPasswordDlg::OnInitDialog() {
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // Wraps only statics laid out for two or more lines. At a line height of 12 pixels that
        // means 24 pixels or more, so the single-line notes are left alone.
        if (label->height() >= 2 * label->fontMetrics().height())
            label->setWordWrap(true);
    }
}

void CPasswordDlg::OnPageCommand(int32_t id) {
    if (id != kIdPasswordShow)
        return;  // the hidden "変更" button does nothing
    // The box state is read after the click, so checked means show the text. One box governs all
    // three edits.
    const bool clear = qobject_cast<QCheckBox*>(Control(kIdPasswordShow))->isChecked();
    for (CKXMaskedEdit* edit : m_Edits) {
        edit->setEchoMode(clear ? QLineEdit::Normal : QLineEdit::Password);
        edit->update();
    }
}

// Returns 1 once the server has changed the password and 0 otherwise. On 0 the edits keep their
// text for another try.
int CPasswordDlg::ApplyData(bool /*apply*/) {
    const PasswordInput input{m_Edits[0]->GetWindowText(), m_Edits[1]->GetWindowText(),
                              m_Edits[2]->GetWindowText()};
    CLoginInfoManager* login = LoginInfoManager();
    // The typed current password is compared with the one the login holds, so a wrong one is
    // reported without a request to the server.
    const std::string complaint = CheckPasswordInput(input, login->GetPassword(), SetupErrorText);
    if (!complaint.empty()) {
        ShowText(complaint);
        return 0;
    }

    SetupMessagePtr request = MakeSetupRequest("account/ChangePassword");
    SetSetupField(request, "loginUserType", "0");
    SetSetupField(request, "passwordType", "0");
    SetSetupField(request, "password", input.current);
    // Both typed copies are sent, although the check above has already found them equal.
    SetSetupField(request, "newPassword1", input.newPassword);
    SetSetupField(request, "newPassword2", input.confirmation);
    if (!SendSetupRequest(request))
        return 0;

    // Needed for the next change in the same session: the check compares the current password with
    // this value, and with the old one left here it would refuse the right input.
    login->SetPassword(input.newPassword);
    const platform::IniFile commInfo(platform::GetAppPath() + "/Config/CommInfo.ini");
    // A missing file or key gives the default 0, so a password is stored on disk only where saving
    // was switched on.
    if (commInfo.GetInt("PASSWORD", "SAVE", 0) != 0) {
        // A failure to save is shown but the method still goes on to return 1, because the server
        // already uses the new password.
        const SavePasswordResult saved = SavePassword_Imp(true, true, input.newPassword);
        if (!saved.ok())
            ShowText(saved.error);
    }
    // Emptied only after success. Saving again without typing then stops at the check for empty
    // fields instead of sending the change twice.
    for (CKXMaskedEdit* edit : m_Edits)
        edit->SetWindowText("");
    return 1;
}
