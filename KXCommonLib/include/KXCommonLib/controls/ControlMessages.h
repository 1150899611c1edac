#pragma once
// The window messages the program's controls take and send besides the theme message
// (kThemeChangeMessage, CThemeManager.h), and the helpers that send them to a control's handle.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <cstdint>

#include "platform/core/MessageQueue.h"
#include "platform/ui/Font.h"

class QWidget;

#pragma GCC visibility push(default)

// The set-font message: wParam the font handle (platform/ui Font.h), lParam low word 1 to redraw
// at once, high word the font entry index (0xFFFF for none). The get-font message answers the
// handle last set.
inline constexpr uint32_t kSetFontMessage = 0x0030;
inline constexpr uint32_t kGetFontMessage = 0x0031;

// The lParam of a set-font message.
constexpr platform::LParam SetFontLParam(bool redraw, int32_t entry) {
    return static_cast<platform::LParam>((redraw ? 1u : 0u) |
                                         ((static_cast<uint32_t>(entry) & 0xFFFFu) << 16));
}

// Sends a message to the widget's handle; 0 when it has none.
platform::MessageResult SendToWidget(QWidget* widget, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);

#pragma GCC visibility pop
