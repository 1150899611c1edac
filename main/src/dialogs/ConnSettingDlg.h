#pragma once
// The connection settings dialog: whether the program connects through a proxy server, and
// which (Config/CommInfo.ini of the install folder, section "PROXY": "TYPE" "1" with a proxy,
// anything else without, "SERVER", "PORT").
//
// OK writes the three keys: without a proxy the server and port read at opening stay as they
// were. With a proxy the server must be a host name or an IP address and the port a number from
// 1 to 65535 (the checks of platform/core ProxySettings.h); otherwise the dialog says so and stays
// open, and nothing is written.

#include <string>

#include "platform/core/ProxySettings.h"
#include "platform/ui/TemplateDialog.h"

inline constexpr int32_t kConnSettingTemplateId = 332;
inline constexpr int32_t kIdNoProxyRadio = 13002;
inline constexpr int32_t kIdProxyRadio = 13003;
inline constexpr int32_t kIdProxyServerEdit = 13005;
inline constexpr int32_t kIdProxyPortEdit = 13006;
inline constexpr int32_t kIdProxyAuthCheck = 13007;
inline constexpr int32_t kIdProxyLoginEdit = 13008;
inline constexpr int32_t kIdProxyPasswordEdit = 13009;

class CConnSettingDlg : public platform::ui::TemplateDialog {
public:
    explicit CConnSettingDlg(QWidget* parent = nullptr);

    // Config/CommInfo.ini of the install folder.
    static std::string SettingsPath();

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;

private:
    void EnableProxyFields(bool proxy);
    bool Save();

    platform::ProxySetting m_read;
};
