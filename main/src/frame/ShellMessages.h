#pragma once
// Commands and timer ids of the program's shell.

#include <cstdint>

#include "KXBizManager/startup/InitRetry.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/controls/CKXBaseTabCtrl.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "platform/core/MessageQueue.h"

// The shell's window messages (WM_KX_LOGIN_FINISHED, kFontChangeMessage, kDdeLinkRequestMessage,
// ...) are in the message registry, KXCommonLib/messages/KXMessageNumbers.h.

// The system menu's close command (wParam of kSysCommandMessage).
inline constexpr platform::WParam kSysCommandClose = 0xF060;

inline constexpr uint32_t kTimerNotificationPages = 5210;  // ends the wait for the login pages

// Menu commands with their own action.
inline constexpr int32_t kCmdLayout = 1001;
inline constexpr int32_t kCmdMenuBarEditor = 1002;
inline constexpr int32_t kCmdOrderMessages = 1004;
inline constexpr int32_t kCmdCloseAllScreens = 1006;
inline constexpr int32_t kCmdLogout = 1008;
inline constexpr int32_t kCmdOldDataOnWeb = 3008;
inline constexpr int32_t kCmdVersionInfo = 5007;
inline constexpr int32_t kCmdFirstSetup = 6001;
inline constexpr int32_t kCmdLastSetup = 6015;

// The confirmation before the program logs out and ends.
inline constexpr const char* kLogoutQuestion = "ログアウトします。よろしいですか？";
