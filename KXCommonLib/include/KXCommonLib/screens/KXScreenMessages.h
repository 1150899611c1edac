#pragma once
// The numbered messages that pass between a screen form, the frame or dialog that hosts it and
// the main frame, and the record a form sends to open a dialog screen.
//
// Forms, child frames, dialog windows and the main frame each own a handle on the process-wide
// message queue (platform/ui Window.h); these messages are sent (not posted) unless noted.
//
// Layer: header only and Qt-free; the model and the Qt layer both include it.

#include <cstdint>
#include <string>
#include <string_view>

#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "platform/core/MessageQueue.h"

class QWidget;

#pragma GCC visibility push(default)

// The numbered messages themselves (kOpenScreenMessage, kGridClickedButtonMessage, ...) are in
// KXMessageNumbers.h.

// The hosting frame or dialog tells the form to run its first update.
inline constexpr uint32_t kInitialUpdateMessage = 0x0364;
// A menu or control command: wParam low word the command id, high word the notification code.
inline constexpr uint32_t kCommandMessage = 0x0111;
// Commands of a form's context menus.
inline constexpr int32_t kFirstRClickMenuCommand = 30000;
inline constexpr int32_t kLastRClickMenuCommand = 30020;

// The text a message parameter of the messages above points to (const char*, UTF-8,
// zero-terminated); empty for a null parameter. An lParam is passed as
// static_cast<platform::WParam>(lParam).
inline std::string MessageParamText(platform::WParam param) {
    const char* text = reinterpret_cast<const char*>(param);
    return text ? std::string(text) : std::string();
}

// Dialog screen modes.
enum KXDialogMode : int32_t {
    kDialogNextToReference = 0,    // next to the reference window, or at x, y
    kDialogPopup = 1,              // as 0, borderless, closes itself when it loses activation
    kDialogCentred = 2,            // centred on its parent
    kDialogCentredInWorkArea = 3,  // centred on its parent and kept inside the work area
};

// What a form asks its host for when it opens a dialog screen, sent (never posted), so the
// reference window lives while the host reads it. Handles are full width; the two
// texts are limited to what the fixed record of the file-based design held (7 and 131 CP932
// bytes), cut on a character boundary.
struct KXOpenDialogInfo {
    static constexpr std::size_t kMaxScreenNoBytes = 7;
    static constexpr std::size_t kMaxParameterBytes = 131;

    platform::WindowHandle opener = 0;  // the form that receives the close notices
    std::string screenNo;
    int32_t mode = kDialogCentred;
    QWidget* reference = nullptr;  // modes 0 and 1 only; valid while the record is sent
    int32_t x = -1;                // modes 0 and 1 only; -1, -1 = next to the reference
    int32_t y = -1;
    std::string parameter;

    // Builds the record with the texts cut to their limits and the reference and position kept
    // only for modes 0 and 1.
    static KXOpenDialogInfo Make(platform::WindowHandle opener, std::string_view screenNo,
                                 std::string_view parameter, int32_t mode, QWidget* reference,
                                 int32_t x, int32_t y);
};

#pragma GCC visibility pop
