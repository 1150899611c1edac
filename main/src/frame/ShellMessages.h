#pragma once
// Commands and timer ids of the program's shell.

#include <cstdint>

#include "KXBizManager/InitRetry.h"
#include "KXCommonLib/CKXBaseTabCtrl.h"
#include "KXCommonLib/CThemeManager.h"
#include "KXCommonLib/CVodavoZeverWnd.h"
#include "KXCommonLib/KXMessageNumbers.h"
#include "platform/core/MessageQueue.h"

// The shell's window messages (WM_KX_LOGIN_FINISHED, kFontChangeMessage, kDdeLinkRequestMessage,
// ...) are in the message registry, KXCommonLib/KXMessageNumbers.h.

// The system menu's close command (wParam of kSysCommandMessage).
inline constexpr platform::WParam kSysCommandClose = 0xF060;

// Timers of the main frame.
inline constexpr uint32_t kTimerShowFrame = 5000;          // park off-screen and show, before login
inline constexpr uint32_t kTimerStartupLoad = 5100;        // the start-up data load after login
inline constexpr uint32_t kTimerBusinessDate = 5002;       // the 30-minute business-date request
inline constexpr uint32_t kTimerReloginExit = 5003;        // waits for open dialogs, then exits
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
