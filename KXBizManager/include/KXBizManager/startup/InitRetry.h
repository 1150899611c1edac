#pragma once
// The start-up retry protocol, shared by the managers that load start-up data:
// - IsInitRedirectError: the gateway redirected the request (to its maintenance page); the
//   manager marks its start-up results as loaded and passes the error to the bridge's onError,
//   which starts the re-login. No dialog.
// - AskInitRetry: runs the retry dialog (CInitRetryDlg.h) modally (through platform::ui's current
//   modal runner) and returns true for retry; the manager then sends the failed request again
//   from its start. For giving up it first posts WM_KX_CLOSE_INIT_PROGRESS and then WM_COMMAND
//   ID_APP_EXIT to the main window, in this order.
// UI thread only. No Qt Widgets here, so a manager does not parse them.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <string>

#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "platform/core/MessageQueue.h"
#include "tradeagent-api/ErrorInfo.h"

#pragma GCC visibility push(default)

// The application's exit command (WM_COMMAND wParam).
inline constexpr int32_t ID_APP_EXIT = 57665;

// True when the error is a redirect of the gateway (HTTP 302 with a redirect location).
bool IsInitRedirectError(const kxl::ErrorInfo& error);
// Runs the dialog with the message; true for retry. Giving up posts the two messages above to
// the main window (CVodavoZeverWnd::GetMainFrame().window) before it returns false.
bool AskInitRetry(const std::string& message);

#pragma GCC visibility pop
