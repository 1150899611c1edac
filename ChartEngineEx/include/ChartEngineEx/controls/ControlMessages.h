#pragma once
// The window messages of the chart engine's controls, sent (or posted where noted) to the window
// that opened a pop-up or holds a picker. The engine's own numbers: the chart window and its
// dialogs are the only windows that receive them.
//
// Layer: model. Qt-free, header only.

#include <cstdint>

#include "platform/core/MessageQueue.h"

// Colour pop-up and picker (wParam the colour; lParam 0 from the pop-up, the picker's control id
// from a picker).
inline constexpr uint32_t WM_COLOURPICKER_SELCHANGE = platform::kUserMessage + 1001;     // 0x7E9
inline constexpr uint32_t WM_COLOURPICKER_DROPDOWN = platform::kUserMessage + 1002;      // 0x7EA
inline constexpr uint32_t WM_COLOURPICKER_CLOSEUP = platform::kUserMessage + 1003;       // 0x7EB
inline constexpr uint32_t WM_COLOURPICKER_SELENDOK = platform::kUserMessage + 1004;      // 0x7EC
inline constexpr uint32_t WM_COLOURPICKER_SELENDCANCEL = platform::kUserMessage + 1005;  // 0x7ED
// The chart tooltip hid itself on a mouse move (wParam 0, lParam 0), to the window under the
// cursor. The same number as the picker's close-up: receivers tell the two apart by the sender.
inline constexpr uint32_t WM_TOOLTIP_HIDE = platform::kUserMessage + 1003;
// Posted by the line-style pop-up: wParam the chosen row (-1 none), lParam 0.
inline constexpr uint32_t WM_LINESTYLE_SELECTED = platform::kUserMessage + 29;  // 0x41D
