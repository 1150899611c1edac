#pragma once
// The connection settings dialog: whether the program connects through a proxy server, and
// which (Config/CommInfo.ini of the install folder, section "PROXY": "TYPE" "1" with a proxy,
// anything else without, "SERVER", "PORT").
//
// OK writes the three keys: without a proxy the server and port read at opening stay as they
// were. With a proxy the server must be a host name or an IP address and the port a number from
// 1 to 65535; otherwise the dialog says so and stays open, and nothing is written.

#include <string>

#include "platform/ui/TemplateDialog.h"

inline constexpr int32_t kConnSettingTemplateId = 332;
inline constexpr int32_t kIdNoProxyRadio = 13002;
inline constexpr int32_t kIdProxyRadio = 13003;
inline constexpr int32_t kIdProxyServerEdit = 13005;
inline constexpr int32_t kIdProxyPortEdit = 13006;
inline constexpr int32_t kIdProxyAuthCheck = 13007;
inline constexpr int32_t kIdProxyLoginEdit = 13008;
inline constexpr int32_t kIdProxyPasswordEdit = 13009;

inline constexpr const char* kProxyServerInvalidText =
    "プロキシサーバーにはホスト名またはIPアドレスを入力してください。";
inline constexpr const char* kProxyPortInvalidText =
    "ポートには1から65535までの数値を入力してください。";

// A host name (letters, digits and hyphens in dot-separated labels of at most 63 characters,
// none starting or ending with a hyphen, 253 characters in all), an IPv4 address or an IPv6
// address (with or without brackets).
bool IsValidProxyHost(const std::string& host);
// A decimal number from 1 to 65535 without sign or blanks.
bool IsValidProxyPort(const std::string& port);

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

    std::string m_strServer;
    std::string m_strPort;
};
