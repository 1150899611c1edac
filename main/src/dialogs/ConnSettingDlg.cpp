#include "dialogs/ConnSettingDlg.h"

#include <arpa/inet.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cctype>

#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/ui/MessageBox.h"

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::DialogTemplate;

constexpr const char* kSection = "PROXY";
constexpr std::size_t kValueLimit = 128;  // the buffers the settings are read into

DialogTemplate ConnSettingTemplate() {
    using namespace platform::ui;
    DialogTemplate t;
    t.id = kConnSettingTemplateId;
    t.caption = "接続設定";
    t.cx = 259;
    t.cy = 89;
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

bool IsHostLabel(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    for (char c : label) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return false;
    }
    return true;
}

template <class Control>
Control* ControlAs(const platform::ui::TemplateDialog& dialog, int32_t id) {
    return qobject_cast<Control*>(dialog.control(id));
}

}  // namespace

bool IsValidProxyHost(const std::string& host) {
    if (host.empty() || host.size() > 253)
        return false;
    std::string_view address = host;
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    const std::string text(address);
    unsigned char ip[16];
    if (inet_pton(AF_INET, text.c_str(), ip) == 1 || inet_pton(AF_INET6, text.c_str(), ip) == 1)
        return true;
    if (address != host)
        return false;
    // Not an address: a host name, whose last label is not all digits (that would be a
    // malformed address such as "1.2.3.999").
    std::size_t start = 0;
    std::string_view last;
    while (true) {
        const std::size_t dot = host.find('.', start);
        const std::string_view label =
            std::string_view(host).substr(start, dot == std::string::npos ? dot : dot - start);
        if (!IsHostLabel(label))
            return false;
        last = label;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    for (char c : last) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return true;
    }
    return false;
}

bool IsValidProxyPort(const std::string& port) {
    if (port.empty() || port.size() > 5)
        return false;
    int value = 0;
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

CConnSettingDlg::CConnSettingDlg(QWidget* parent) : TemplateDialog(ConnSettingTemplate(), parent) {}

std::string CConnSettingDlg::SettingsPath() {
    return platform::JoinPath(platform::GetAppPath(), platform::kConfigFolder, "CommInfo.ini");
}

void CConnSettingDlg::onInitDialog() {
    const platform::IniFile ini(SettingsPath());
    const std::string type = ini.GetString(kSection, "TYPE", "0", kValueLimit);
    m_strServer = ini.GetString(kSection, "SERVER", "", kValueLimit);
    m_strPort = ini.GetString(kSection, "PORT", "", kValueLimit);
    ControlAs<QLineEdit>(*this, kIdProxyServerEdit)->setText(QString::fromStdString(m_strServer));
    ControlAs<QLineEdit>(*this, kIdProxyPortEdit)->setText(QString::fromStdString(m_strPort));
    const bool proxy = type == "1";
    ControlAs<QRadioButton>(*this, proxy ? kIdProxyRadio : kIdNoProxyRadio)->setChecked(true);
    EnableProxyFields(proxy);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    for (int32_t id : {kIdNoProxyRadio, kIdProxyRadio}) {
        connect(ControlAs<QRadioButton>(*this, id), &QRadioButton::clicked, this,
                [this, id] { EnableProxyFields(id == kIdProxyRadio); });
    }
    connect(ControlAs<QCheckBox>(*this, kIdProxyAuthCheck), &QCheckBox::toggled, this,
            [this](bool on) {
                control(kIdProxyLoginEdit)->setEnabled(on);
                control(kIdProxyPasswordEdit)->setEnabled(on);
            });
}

void CConnSettingDlg::EnableProxyFields(bool proxy) {
    control(kIdProxyServerEdit)->setEnabled(proxy);
    control(kIdProxyPortEdit)->setEnabled(proxy);
    if (!proxy) {
        for (int32_t id : {kIdProxyAuthCheck, kIdProxyLoginEdit, kIdProxyPasswordEdit})
            control(id)->setEnabled(false);
    }
}

void CConnSettingDlg::onCommand(int32_t id) {
    if (id == platform::ui::kIdOkButton) {
        if (Save())
            endDialog(platform::ui::kIdOkButton);
        return;
    }
    TemplateDialog::onCommand(id);
}

bool CConnSettingDlg::Save() {
    const bool proxy = !ControlAs<QRadioButton>(*this, kIdNoProxyRadio)->isChecked();
    std::string server = m_strServer;
    std::string port = m_strPort;
    if (proxy) {
        server = ControlAs<QLineEdit>(*this, kIdProxyServerEdit)->text().trimmed().toStdString();
        port = ControlAs<QLineEdit>(*this, kIdProxyPortEdit)->text().trimmed().toStdString();
        if (!IsValidProxyHost(server)) {
            platform::ui::ShowMessageBox(this, kProxyServerInvalidText, {},
                                         platform::ui::kMessageBoxOk);
            control(kIdProxyServerEdit)->setFocus();
            return false;
        }
        if (!IsValidProxyPort(port)) {
            platform::ui::ShowMessageBox(this, kProxyPortInvalidText, {},
                                         platform::ui::kMessageBoxOk);
            control(kIdProxyPortEdit)->setFocus();
            return false;
        }
    }
    platform::IniFile ini(SettingsPath());
    std::string error;
    const bool written = ini.WriteString(kSection, "TYPE", proxy ? "1" : "0", &error) &&
                         ini.WriteString(kSection, "SERVER", server, &error) &&
                         ini.WriteString(kSection, "PORT", port, &error);
    if (!written) {
        platform::ui::ShowMessageBox(this, "接続設定を保存できませんでした。\n" + error, {},
                                     platform::ui::kMessageBoxOk);
        return false;
    }
    return true;
}
