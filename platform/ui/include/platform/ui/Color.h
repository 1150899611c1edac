#pragma once
// Colours as the data files and the theme table give them: 0x00BBGGRR (red in the low byte), and
// the fixed system colours that stand in for the desktop's colour scheme.

#include <cstdint>

namespace platform::ui {

using ColorRef = uint32_t;

// "No colour": callers that keep a colour field use it for "take the system default".
inline constexpr ColorRef kNoColor = 0xFFFFFFFF;

constexpr ColorRef Rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
           (static_cast<ColorRef>(blue) << 16);
}
constexpr uint8_t RedOf(ColorRef c) {
    return static_cast<uint8_t>(c & 0xFF);
}
constexpr uint8_t GreenOf(ColorRef c) {
    return static_cast<uint8_t>((c >> 8) & 0xFF);
}
constexpr uint8_t BlueOf(ColorRef c) {
    return static_cast<uint8_t>((c >> 16) & 0xFF);
}

// The system colours the framework draws with when no theme colour applies.
enum class SystemColor {
    ButtonFace,       // face of buttons and dialogs
    ButtonText,       // text on buttons
    ButtonHighlight,  // lit edge of 3-D elements (inner raised, outer sunken)
    ButtonLight,      // second lit edge (outer raised, inner sunken)
    ButtonShadow,     // shaded edge (inner raised, outer sunken)
    DarkShadow,       // darkest edge (outer raised, inner sunken)
    GrayText,         // disabled text
    Window,           // background of edit fields and lists
    WindowText,       // text in edit fields and lists
    Highlight,        // selection background
    HighlightText,    // selected text
    InfoBackground,   // tooltip background
    InfoText,         // tooltip text
};

// One fixed scheme, the same on every machine (the desktop default of the Windows design's
// target systems).
constexpr ColorRef GetSystemColor(SystemColor which) {
    switch (which) {
        case SystemColor::ButtonFace:
            return Rgb(240, 240, 240);
        case SystemColor::ButtonText:
            return Rgb(0, 0, 0);
        case SystemColor::ButtonHighlight:
            return Rgb(255, 255, 255);
        case SystemColor::ButtonLight:
            return Rgb(227, 227, 227);
        case SystemColor::ButtonShadow:
            return Rgb(160, 160, 160);
        case SystemColor::DarkShadow:
            return Rgb(105, 105, 105);
        case SystemColor::GrayText:
            return Rgb(109, 109, 109);
        case SystemColor::Window:
            return Rgb(255, 255, 255);
        case SystemColor::WindowText:
            return Rgb(0, 0, 0);
        case SystemColor::Highlight:
            return Rgb(0, 120, 215);
        case SystemColor::HighlightText:
            return Rgb(255, 255, 255);
        case SystemColor::InfoBackground:
            return Rgb(255, 255, 225);
        case SystemColor::InfoText:
            return Rgb(0, 0, 0);
    }
    return 0;
}

}  // namespace platform::ui
