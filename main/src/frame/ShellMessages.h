#pragma once
// Window messages, commands and timer ids of the program's shell.

#include <cstdint>

#include "KXBizManager/InitRetry.h"
#include "KXCommonLib/CKXBaseTabCtrl.h"
#include "KXCommonLib/CThemeManager.h"
#include "KXCommonLib/CVodavoZeverWnd.h"
#include "platform/core/MessageQueue.h"

// The login dialog to itself when the login finished.
inline constexpr uint32_t WM_KX_LOGIN_FINISHED = platform::kUserMessage + 2632;  // 3656
// Run the start-up progress dialog (its end is WM_KX_CLOSE_INIT_PROGRESS, 3658).
inline constexpr uint32_t WM_KX_RUN_INIT_PROGRESS = platform::kUserMessage + 2633;  // 3657

// Messages from the screens and the settings library to the main frame.
inline constexpr uint32_t kFontChangeMessage = platform::kUserMessage + 2522;          // 3546
inline constexpr uint32_t kCurrencyListChangeMessage = platform::kUserMessage + 2601;  // 3625
inline constexpr uint32_t kOrderSettingChangeMessage = platform::kUserMessage + 2602;  // 3626
inline constexpr uint32_t kNoActionMessage1 = platform::kUserMessage + 2610;           // 3634
inline constexpr uint32_t kBackgroundChangeMessage = platform::kUserMessage + 2611;    // 3635
inline constexpr uint32_t kNoActionMessage2 = platform::kUserMessage + 2635;           // 3659
inline constexpr uint32_t kDdeLinkRequestMessage = platform::kUserMessage + 3005;      // 4029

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
