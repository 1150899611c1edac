#pragma once
// The proxy tool's one window, "接続設定": whether the program connects through a proxy server,
// and which. The choice is written to the user's own CommInfo.ini (platform::UserCommInfoPath,
// section [PROXY]: TYPE "0" without a proxy, "1" with one, SERVER, PORT), which the program takes
// over at its next start.
//
// Opening creates the user's folders when they are missing and shows the stored choice (a TYPE
// other than "1" shows the no-proxy choice with the edits disabled). OK checks a proxy's server
// and port with the program's checks and texts, writes the three keys in one replacing write
// (without a proxy the server and port read at opening are written back unchanged) and ends the
// window; a refused value or a failed write is shown and the window stays open. Escape ends it
// without writing. The window's context menu holds the About entry.
//
// UI thread only.

#include <cstdint>
#include <string>

#include "platform/core/ProxySettings.h"
#include "platform/ui/TemplateDialog.h"

class QContextMenuEvent;

inline constexpr int32_t kConnSettingTemplateId = 102;
inline constexpr int32_t kAboutTemplateId = 100;
inline constexpr int32_t kIdNoProxyRadio = 1002;
inline constexpr int32_t kIdProxyRadio = 1003;
inline constexpr int32_t kIdProxyServerEdit = 1005;
inline constexpr int32_t kIdProxyPortEdit = 1006;
inline constexpr int32_t kIdProxyAuthCheck = 1007;
inline constexpr int32_t kIdProxyLoginEdit = 1008;
inline constexpr int32_t kIdProxyPasswordEdit = 1009;
inline constexpr int32_t kIdHiddenCancelButton = 1010;
// The About entry's command.
inline constexpr int32_t kIdAboutCommand = 16;

inline constexpr const char* kAboutMenuText = "バージョン情報 ConnSetting(&A)...";
inline constexpr const char* kAboutCaption = "バージョン情報 ConnSetting";
inline constexpr const char* kAboutText = "ConnSetting, Version 1.0";
inline constexpr const char* kSaveFailedText = "接続設定を保存できませんでした。";

class CConnSettingDlg final : public platform::ui::TemplateDialog {
public:
    explicit CConnSettingDlg(QWidget* parent = nullptr);

    // What opening found when it made the user's folders: empty when they exist.
    const std::string& FolderError() const { return m_folderError; }

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void EnableProxyFields(bool proxy);
    bool Save();
    void ShowAbout();

    std::string m_strPath;
    platform::ProxySetting m_read;
    std::string m_folderError;
};
