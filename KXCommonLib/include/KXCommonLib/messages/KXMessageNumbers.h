#pragma once
// The numbered messages of the framework, the managers, the grid, the screens and the shell, each
// defined once and by one name. A number is the message's value on the wire between windows (and
// between processes for the add-in), so it never changes; the comment beside each gives it in
// full. kKXMessageNumbers lists every one, and a static_assert keeps two names from sharing a
// number. The agent library's messages (1025-1030) are its own, on its hidden windows
// (varenda-tradeagent/UserMessageConstants.h); a message that a test defines for itself stays in
// that test.
//
// What each message carries is described at its definition; they are sent (not posted) unless
// noted.
//
// Layer: header only and Qt-free; the model and the Qt layer both include it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/MessageQueue.h"

#pragma GCC visibility push(default)

// --- Screens, their hosts and the main frame -----------------------------------------------------

// To the main frame: open a screen (wParam screen number text, lParam parameter text; both
// const char*, UTF-8, zero-terminated).
inline constexpr uint32_t kOpenScreenMessage = platform::kUserMessage + 2001;  // 3025
// To the hosting frame or dialog: open a dialog screen (lParam const KXOpenDialogInfo*). To the
// main frame the same number opens a dialog screen by number (wParam screen number text, lParam
// parameter text; both const char*).
inline constexpr uint32_t kOpenDialogMessage = platform::kUserMessage + 2002;  // 3026
// To a dialog window: the form's OK, Cancel or Apply (wParam flag, lParam value). To an opener:
// a dialog screen ended or applied (wParam const char* screen number, lParam result).
inline constexpr uint32_t kCloseDialogMessage = platform::kUserMessage + 2003;  // 3027
// To the main frame: activate an open screen or open it (wParam screen number text, lParam
// parameter text; both const char*).
inline constexpr uint32_t kActiveScreenMessage = platform::kUserMessage + 2004;  // 3028
// An HTML view finished loading its document.
inline constexpr uint32_t kHtmlDocumentCompleteMessage = platform::kUserMessage + 2005;  // 3029
// To the main frame: the real-time service stopped; shows the communication-recovery notice.
inline constexpr uint32_t kRealServiceStopMessage = platform::kUserMessage + 2006;  // 3030
// From the tab control to its owner.
inline constexpr uint32_t kTabRenameMessage = platform::kUserMessage + 2012;      // 3036
inline constexpr uint32_t kTabMovedMessage = platform::kUserMessage + 2013;       // 3037
inline constexpr uint32_t kTabActivatedMessage = platform::kUserMessage + 2014;   // 3038
inline constexpr uint32_t kTabActivatingMessage = platform::kUserMessage + 2015;  // 3039
inline constexpr uint32_t kTabToolTipMessage = platform::kUserMessage + 2016;     // 3040
// Link data (posted by the link-data manager): wParam const char* key text, lParam data or 0.
inline constexpr uint32_t kLinkDataMessage = platform::kUserMessage + 2511;  // 3535
// The theme message: wParam the receiving control's colour entry or 0, lParam the theme (-1 the
// current one).
inline constexpr uint32_t kThemeChangeMessage = platform::kUserMessage + 2521;  // 3545

// --- From the screens and the settings library to the main frame
// ----------------------------------

inline constexpr uint32_t kFontChangeMessage = platform::kUserMessage + 2522;          // 3546
inline constexpr uint32_t kCurrencyListChangeMessage = platform::kUserMessage + 2601;  // 3625
inline constexpr uint32_t kOrderSettingChangeMessage = platform::kUserMessage + 2602;  // 3626
inline constexpr uint32_t kNoActionMessage1 = platform::kUserMessage + 2610;           // 3634
inline constexpr uint32_t kBackgroundChangeMessage = platform::kUserMessage + 2611;    // 3635
inline constexpr uint32_t kNoActionMessage2 = platform::kUserMessage + 2635;           // 3659

// --- Inside the settings dialog ------------------------------------------------------------------

// A settings page to the settings dialog: Escape was pressed in the page, so the whole dialog
// closes as its Cancel button closes it (wParam 0, lParam 0).
inline constexpr uint32_t WM_KX_SETUP_CANCEL = platform::kUserMessage + 2631;  // 3655

// --- The chart screen and its settings dialogs ---------------------------------------------------

// The order and position display settings dialog to the chart screen: "適用" stored the edited
// order-line and position-line records in the screen's current records; apply them to the chart
// (wParam 0, lParam 0).
inline constexpr uint32_t kPositionSetupApplyMessage = platform::kUserMessage + 350;  // 1374

// --- Login, start-up and session --------------------------------------------------------------

// The login dialog to itself when the login finished.
inline constexpr uint32_t WM_KX_LOGIN_FINISHED = platform::kUserMessage + 2632;  // 3656
// Run the start-up progress dialog (its end is WM_KX_CLOSE_INIT_PROGRESS).
inline constexpr uint32_t WM_KX_RUN_INIT_PROGRESS = platform::kUserMessage + 2633;  // 3657
// To the main window: close the start-up progress dialog (wParam 0, lParam 0).
inline constexpr uint32_t WM_KX_CLOSE_INIT_PROGRESS = platform::kUserMessage + 2634;  // 3658
// Session lost (posted to the main window): wParam 1, lParam 0 after the sender stored the text
// to show as the frame's re-login text; wParam 0, lParam 1 when the agent or the real-time
// service stopped.
inline constexpr uint32_t WM_KX_RELOGIN = platform::kUserMessage + 2636;  // 3660

// --- The layout dialog to the toolbar form ------------------------------------------------------

inline constexpr uint32_t kLayoutSaveMessage = platform::kUserMessage + 2651;    // 3675
inline constexpr uint32_t kLayoutRemoveMessage = platform::kUserMessage + 2659;  // 3683
inline constexpr uint32_t kLayoutRenameMessage = platform::kUserMessage + 2660;  // 3684

// --- Grid events ------------------------------------------------------------------------------

// To the grid's parent: wParam low word row, high word column; lParam the grid's handle.
inline constexpr uint32_t kGridClickedButtonMessage = platform::kUserMessage + 3000;  // 4024
inline constexpr uint32_t kGridClickedHeaderMessage = platform::kUserMessage + 3001;  // 4025
inline constexpr uint32_t kGridClickedSelectMessage = platform::kUserMessage + 3002;  // 4026
inline constexpr uint32_t kGridEditKillFocusMessage = platform::kUserMessage + 3003;  // 4027
inline constexpr uint32_t kGridDoubleClickedMessage = platform::kUserMessage + 3004;  // 4028
// To the main window: a grid's "Excel連動" or a screen's DDE link request.
inline constexpr uint32_t kDdeLinkRequestMessage = platform::kUserMessage + 3005;  // 4029
// To the grid's parent, posted with (0, 0): "Excelへエクスポート" was chosen in the grid's
// context menu; the list screens that export handle it. It is the menu command's number, above
// the range of a window's own messages, so the list below does not hold it.
inline constexpr uint32_t kGridExcelExportMessage = 40002;

// --- The registry ------------------------------------------------------------------------------

struct KXMessageNumber {
    std::string_view name;
    uint32_t number;
};

#define KX_MESSAGE_NUMBER(name) \
    KXMessageNumber {           \
#name, name             \
    }
inline constexpr KXMessageNumber kKXMessageNumbers[] = {
    KX_MESSAGE_NUMBER(kOpenScreenMessage),
    KX_MESSAGE_NUMBER(kOpenDialogMessage),
    KX_MESSAGE_NUMBER(kCloseDialogMessage),
    KX_MESSAGE_NUMBER(kActiveScreenMessage),
    KX_MESSAGE_NUMBER(kHtmlDocumentCompleteMessage),
    KX_MESSAGE_NUMBER(kRealServiceStopMessage),
    KX_MESSAGE_NUMBER(kTabRenameMessage),
    KX_MESSAGE_NUMBER(kTabMovedMessage),
    KX_MESSAGE_NUMBER(kTabActivatedMessage),
    KX_MESSAGE_NUMBER(kTabActivatingMessage),
    KX_MESSAGE_NUMBER(kTabToolTipMessage),
    KX_MESSAGE_NUMBER(kLinkDataMessage),
    KX_MESSAGE_NUMBER(kThemeChangeMessage),
    KX_MESSAGE_NUMBER(kFontChangeMessage),
    KX_MESSAGE_NUMBER(kCurrencyListChangeMessage),
    KX_MESSAGE_NUMBER(kOrderSettingChangeMessage),
    KX_MESSAGE_NUMBER(kNoActionMessage1),
    KX_MESSAGE_NUMBER(kBackgroundChangeMessage),
    KX_MESSAGE_NUMBER(kNoActionMessage2),
    KX_MESSAGE_NUMBER(kPositionSetupApplyMessage),
    KX_MESSAGE_NUMBER(WM_KX_LOGIN_FINISHED),
    KX_MESSAGE_NUMBER(WM_KX_RUN_INIT_PROGRESS),
    KX_MESSAGE_NUMBER(WM_KX_CLOSE_INIT_PROGRESS),
    KX_MESSAGE_NUMBER(WM_KX_RELOGIN),
    KX_MESSAGE_NUMBER(kLayoutSaveMessage),
    KX_MESSAGE_NUMBER(kLayoutRemoveMessage),
    KX_MESSAGE_NUMBER(kLayoutRenameMessage),
    KX_MESSAGE_NUMBER(kGridClickedButtonMessage),
    KX_MESSAGE_NUMBER(kGridClickedHeaderMessage),
    KX_MESSAGE_NUMBER(kGridClickedSelectMessage),
    KX_MESSAGE_NUMBER(kGridEditKillFocusMessage),
    KX_MESSAGE_NUMBER(kGridDoubleClickedMessage),
    KX_MESSAGE_NUMBER(kDdeLinkRequestMessage),
};
#undef KX_MESSAGE_NUMBER

// True when no two entries of the list share a number.
template <std::size_t N>
constexpr bool KXMessageNumbersDistinct(const KXMessageNumber (&numbers)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (numbers[i].number == numbers[j].number)
                return false;
    return true;
}

static_assert(KXMessageNumbersDistinct(kKXMessageNumbers),
              "two messages of kKXMessageNumbers share a number");

#pragma GCC visibility pop
