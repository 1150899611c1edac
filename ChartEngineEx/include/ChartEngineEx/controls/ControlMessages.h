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

// The standard mouse and key messages the chart tooltip forwards to the window under it: a click
// in the client area as the button-down message with the client point (x in the low 16 bits of
// lParam, y in the high 16 bits), elsewhere as the non-client message with the hit-test code in
// wParam and the screen point in lParam; keys with their key code in wParam.
inline constexpr uint32_t WM_NCHITTEST = 0x0084;
inline constexpr uint32_t WM_NCMOUSEMOVE = 0x00A0;
inline constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr uint32_t WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr uint32_t WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
// Hit-test codes: nowhere, the client area.
inline constexpr int32_t HTNOWHERE = 0;
inline constexpr int32_t HTCLIENT = 1;

// A point packed as a message's lParam: x in the low 16 bits, y in the high 16 bits, each as a
// signed 16-bit value.
constexpr platform::LParam MakePointLParam(int32_t x, int32_t y) {
    return static_cast<platform::LParam>((static_cast<uint32_t>(static_cast<uint16_t>(x))) |
                                         (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
// The point of such an lParam, read as signed values (a monitor left of or above the primary
// one has negative coordinates).
constexpr int32_t PointXOf(platform::LParam lParam) {
    return static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFF));
}
constexpr int32_t PointYOf(platform::LParam lParam) {
    return static_cast<int16_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFF));
}

// The list control and its drop list (fixed private numbers, all sent). The drop list sends the
// first three to the list control with wParam 0 and lParam 0; the list control handles
// WM_XCOMBOLIST_KEYDOWN too, though the drop list never sends it. The list control sends the last
// two to its parent: wParam the item, lParam the sub-item.
inline constexpr uint32_t WM_XCOMBOLIST_VK_RETURN = platform::kUserMessage + 1201;
inline constexpr uint32_t WM_XCOMBOLIST_VK_ESCAPE = platform::kUserMessage + 1202;
inline constexpr uint32_t WM_XCOMBOLIST_KEYDOWN = platform::kUserMessage + 1203;
inline constexpr uint32_t WM_XCOMBOLIST_LBUTTONUP = platform::kUserMessage + 1204;
inline constexpr uint32_t WM_XLISTCTRL_CHECKBOX_CLICKED = platform::kUserMessage + 1205;
inline constexpr uint32_t WM_XLISTCTRL_COMBO_SELECTION = platform::kUserMessage + 1206;
// The skinned bar button was released (wParam its control id, lParam 0), to its parent.
inline constexpr uint32_t WM_SKINBUTTON_RELEASED = platform::kUserMessage + 1102;  // 0x84E
