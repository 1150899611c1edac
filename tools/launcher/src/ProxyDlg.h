#pragma once
// The launcher's proxy dialog "接続設定" (template 131): no proxy, or a proxy server and port.
//
// The caller fills the three texts, runs the dialog, and reads them after OK. Opening checks the
// proxy radio when the type is "1" (the edits enabled), the no-proxy radio otherwise (the edits
// disabled). OK with the proxy choice takes the trimmed edits, which must be a host name or
// address and a port from 1 to 65535 (the program's checks and texts, platform/core
// ProxySettings.h): a refused value is shown and the dialog stays open. OK with no proxy keeps
// the server and port it was given. Cancel and Escape change nothing.
// UI thread only.

#include <cstdint>
#include <string>

#include "platform/ui/TemplateDialog.h"

inline constexpr int32_t kProxyDlgTemplateId = 131;
inline constexpr int32_t kIdProxyNoneRadio = 1002;
inline constexpr int32_t kIdProxyUseRadio = 1003;
inline constexpr int32_t kIdProxyServer = 1005;
inline constexpr int32_t kIdProxyPort = 1006;

class CProxyDlg final : public platform::ui::TemplateDialog {
public:
    explicit CProxyDlg(QWidget* parent = nullptr);

    std::string m_strProxyType;  // "1" with a proxy, "0" without
    std::string m_strProxyServer;
    std::string m_strProxyPort;

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;

private:
    void EnableEdits(bool enabled);
};
