#pragma once
// Message boxes as plain arithmetic: which buttons and icon a style asks for, where the icon, the
// text and the buttons go, and where the box stands on the screen. The Qt dialog (MessageBox.h)
// only applies these numbers, so the rules are tested without a screen.
//
// Style codes are those the system passes around: the low 4 bits choose the buttons (0 OK,
// 1 OK/Cancel, 4 Yes/No), bits 4-7 the icon (0x10 stop, 0x20 question, 0x30 exclamation,
// 0x40 information), bits 8-11 the default button (0x100 the second). Results are the pressed
// button's id (kIdOk, kIdCancel, kIdYes, kIdNo).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

// Button ids a message box returns.
inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdCancel = 2;
inline constexpr int32_t kIdYes = 6;
inline constexpr int32_t kIdNo = 7;

// Style codes.
inline constexpr int32_t kMessageBoxOk = 0x0;
inline constexpr int32_t kMessageBoxOkCancel = 0x1;
inline constexpr int32_t kMessageBoxYesNo = 0x4;
inline constexpr int32_t kMessageBoxIconStop = 0x10;
inline constexpr int32_t kMessageBoxIconQuestion = 0x20;
inline constexpr int32_t kMessageBoxIconExclamation = 0x30;
inline constexpr int32_t kMessageBoxIconInformation = 0x40;
inline constexpr int32_t kMessageBoxDefaultSecond = 0x100;

enum class MessageBoxIcon : uint8_t { None, Stop, Question, Exclamation, Information };

struct MessageBoxButton {
    int32_t id = 0;
    std::string text;  // UTF-8
};

// Buttons of a style, left to right. Button kinds other than OK/Cancel and Yes/No show OK.
std::vector<MessageBoxButton> MessageBoxButtons(int32_t style);
MessageBoxIcon MessageBoxIconOf(int32_t style);
// The button pressed by Enter: the first, or the second with kMessageBoxDefaultSecond when there
// is one.
int32_t MessageBoxDefaultButton(int32_t style);
// What closing the box (Escape, the caption's close button) answers: Cancel or No when the style
// has it, else OK.
int32_t MessageBoxEscapeResult(int32_t style);

// The title of a box asked for without a caption: "確認" for a question (a box with Cancel or
// No to answer, or the question icon); for every other box (an input check's message, an error,
// a notice) the program's name (SetMessageBoxProgramName), as the framework's standard box is
// titled, or "エラー" in a process that gave none.
std::string MessageBoxDefaultCaption(int32_t style);
// The program's name for the title of the standard boxes asked for without a caption; set once
// by the program at its start (empty: none). UI thread only.
void SetMessageBoxProgramName(std::string name);

// Fixed sizes of the standard box, in pixels.
struct MessageBoxMetrics {
    int32_t margin = 12;  // around the icon and text
    int32_t iconSize = 32;
    int32_t iconGap = 12;  // between icon and text
    Size buttonSize{80, 24};
    int32_t buttonGap = 8;
    int32_t buttonBandPadding = 11;  // above and below the buttons
    int32_t minClientWidth = 200;
};

// The widest a text column may be: five eighths of the work area's width (at least 240 pixels),
// so a long message wraps instead of making a box wider than most of the screen.
int32_t MessageBoxTextWidthCap(const Rect& workArea);

struct MessageBoxGeometry {
    Size client;  // the dialog's client area
    Rect icon;    // empty without an icon
    Rect text;
    Rect buttonBand;            // the strip along the bottom that holds the buttons
    std::vector<Rect> buttons;  // in the order of MessageBoxButtons
};

// Lays the box out for a text block of textSize pixels (already wrapped to the cap), an icon or
// none and buttonCount buttons. A text block lower than the icon is centred on it.
MessageBoxGeometry LayoutMessageBox(Size textSize, bool hasIcon, int32_t buttonCount,
                                    const MessageBoxMetrics& metrics = {});

// Where a box of the given size stands: centred on the owner's window rectangle; then, when it
// would cross the work area's bottom or right edge, moved up or left so that it ends one pixel
// inside; negative coordinates become 0. Without an owner (empty owner rectangle) it is centred
// on the desktop rectangle.
Point PlaceMessageBox(Size box, const Rect& owner, const Rect& workArea, const Rect& desktop);

}  // namespace platform::ui
