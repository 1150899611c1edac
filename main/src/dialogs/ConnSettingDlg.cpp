/*
 * Lets the user choose between a direct and a proxy connection and stores the choice in the
 * install folder's settings file. Opening reads the stored setting into m_read and fills the
 * controls from it; the radio buttons then decide which fields can be edited. OK goes through
 * Save(), which starts from m_read, checks the input and writes, and the dialog closes only when
 * that succeeds. The controls are found by id, so the template and the code that looks them up
 * must agree on ids and kinds.
 */
#include "dialogs/ConnSettingDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/ui/MessageBox.h"

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::DialogTemplate;

DialogTemplate ConnSettingTemplate() {
    using namespace platform::ui;
    DialogTemplate t;
    t.id = kConnSettingTemplateId;
    t.caption = "接続設定";
    t.cx = 259;
    t.cy = 89;
    // Labels carry -1 because the code here never looks them up. The right-hand button ends at 202
    // + 50 = 252, which leaves 7 of the 259 units as margin, the same as on the left.
    t.items = {
        {kIdNoProxyRadio, ControlKind::RadioButton, 7, 7, 200, 10, kStyleGroup | kStyleTabStop,
         "プロキシサーバーを利用しない(標準設定)", ""},
        {kIdProxyRadio, ControlKind::RadioButton, 7, 21, 200, 10, kStyleTabStop,
         "接続にプロキシサーバーを利用する", ""},
        {-1, ControlKind::Static, 19, 38, 62, 8, kStyleNone, "プロキシサーバー：", ""},
        {kIdProxyServerEdit, ControlKind::Edit, 82, 36, 110, 12, kStyleTabStop | kStyleBorder, "",
         ""},
        {-1, ControlKind::Static, 198, 38, 26, 8, kStyleNone, "ポート：", ""},
        {kIdProxyPortEdit, ControlKind::Edit, 224, 36, 28, 12,
         kStyleTabStop | kStyleBorder | kStyleNumber, "", ""},
        {kIdProxyAuthCheck, ControlKind::CheckBox, 19, 52, 90, 10, kStyleHidden | kStyleDisabled,
         "認証の必要なプロキシ", ""},
        {-1, ControlKind::Static, 112, 53, 40, 8, kStyleHidden | kStyleDisabled, "ログインID：",
         ""},
        {kIdProxyLoginEdit, ControlKind::Edit, 152, 51, 40, 12,
         kStyleHidden | kStyleDisabled | kStyleBorder, "", ""},
        {-1, ControlKind::Static, 196, 53, 30, 8, kStyleHidden | kStyleDisabled, "パスワード：",
         ""},
        {kIdProxyPasswordEdit, ControlKind::Edit, 224, 51, 28, 12,
         kStyleHidden | kStyleDisabled | kStyleBorder | kStylePassword, "", ""},
        {kIdOkButton, ControlKind::PushButton, 147, 69, 50, 14, kStyleDefault | kStyleTabStop, "OK",
         ""},
        {kIdCancelButton, ControlKind::PushButton, 202, 69, 50, 14, kStyleTabStop, "キャンセル",
         ""},
    };
    return t;
}

// Gives null when the id is unknown or the control is of another class. The callers use the result
// unchecked, so changing a control's kind in the template means changing the type asked for here
// too.
template <class Control>
Control* ControlAs(const platform::ui::TemplateDialog& dialog, int32_t id) {
    return qobject_cast<Control*>(dialog.control(id));
}

}  // namespace

CConnSettingDlg::CConnSettingDlg(QWidget* parent) : TemplateDialog(ConnSettingTemplate(), parent) {}

std::string CConnSettingDlg::SettingsPath() {
    return platform::InstallCommInfoPath(platform::GetAppPath());
}

void CConnSettingDlg::onInitDialog() {
    m_read = platform::ReadProxySetting(SettingsPath());
    ControlAs<QLineEdit>(*this, kIdProxyServerEdit)->setText(QString::fromStdString(m_read.server));
    ControlAs<QLineEdit>(*this, kIdProxyPortEdit)->setText(QString::fromStdString(m_read.port));
    // The fields are enabled by a direct call because the radio buttons are connected to clicked,
    // which Qt emits for user actions but not for setChecked().
    const bool proxy = m_read.UsesProxy();
    ControlAs<QRadioButton>(*this, proxy ? kIdProxyRadio : kIdNoProxyRadio)->setChecked(true);
    EnableProxyFields(proxy);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    for (int32_t id : {kIdNoProxyRadio, kIdProxyRadio}) {
        connect(ControlAs<QRadioButton>(*this, id), &QRadioButton::clicked, this,
                [this, id] { EnableProxyFields(id == kIdProxyRadio); });
    }
    // The login and password fields follow the check box alone; choosing the proxy radio button
    // does not enable them.
    connect(ControlAs<QCheckBox>(*this, kIdProxyAuthCheck), &QCheckBox::toggled, this,
            [this](bool on) {
                control(kIdProxyLoginEdit)->setEnabled(on);
                control(kIdProxyPasswordEdit)->setEnabled(on);
            });
}

void CConnSettingDlg::EnableProxyFields(bool proxy) {
    control(kIdProxyServerEdit)->setEnabled(proxy);
    control(kIdProxyPortEdit)->setEnabled(proxy);
    // Only the switch to a direct connection touches the authentication controls, turning all
    // three off. Switching to a proxy leaves them as they are.
    if (!proxy) {
        for (int32_t id : {kIdProxyAuthCheck, kIdProxyLoginEdit, kIdProxyPasswordEdit})
            control(id)->setEnabled(false);
    }
}

void CConnSettingDlg::onCommand(int32_t id) {
    // OK is handled here and not passed to the base class, so a failed Save() leaves the dialog
    // open with the user's input intact.
    if (id == platform::ui::kIdOkButton) {
        if (Save())
            endDialog(platform::ui::kIdOkButton);
        return;
    }
    TemplateDialog::onCommand(id);
}

bool CConnSettingDlg::Save() {
    const bool proxy = !ControlAs<QRadioButton>(*this, kIdNoProxyRadio)->isChecked();
    // Starting from the values read at opening means that edits made in the fields before
    // switching to a direct connection are dropped, while the stored server and port are written
    // back unchanged.
    platform::ProxySetting setting = m_read;
    setting.type = proxy ? "1" : "0";
    if (proxy) {
        // Surrounding blanks are removed before the checks, so " 8080 " is checked and stored as
        // "8080". The server is checked first; if both fields are wrong, only the server message
        // appears and the focus goes there.
        setting.server =
            ControlAs<QLineEdit>(*this, kIdProxyServerEdit)->text().trimmed().toStdString();
        setting.port =
            ControlAs<QLineEdit>(*this, kIdProxyPortEdit)->text().trimmed().toStdString();
        if (!platform::IsValidProxyHost(setting.server)) {
            platform::ui::ShowMessageBox(this, platform::kProxyServerInvalidText, {},
                                         platform::ui::kMessageBoxOk);
            control(kIdProxyServerEdit)->setFocus();
            return false;
        }
        if (!platform::IsValidProxyPort(setting.port)) {
            platform::ui::ShowMessageBox(this, platform::kProxyPortInvalidText, {},
                                         platform::ui::kMessageBoxOk);
            control(kIdProxyPortEdit)->setFocus();
            return false;
        }
    }
    const platform::Result<void> written = platform::WriteProxySetting(SettingsPath(), setting);
    // A failed write is shown with its reason and returns false, so the user can try again or
    // cancel.
    if (!written) {
        platform::ui::ShowMessageBox(this,
                                     "接続設定を保存できませんでした。\n" + written.error().message,
                                     {}, platform::ui::kMessageBoxOk);
        return false;
    }
    return true;
}
