#pragma once
// Geometry of the program's own message box (CKXMsgDlg, dialog template 7000) as plain
// arithmetic, so it is tested without a screen; the dialog applies it.
//
// The box grows with its message: width = the widest line + the text's left offset + 50, or 1024
// when the widest line + 50 exceeds 1024; the text is (width - its left offset - 20) wide and
// (lines x line height + 5) high; height = the text's top offset + the text's height + 44 (plus
// the caption height and frame size where the box draws them itself; 0 when the window manager
// adds them). An empty message counts as one line 20 wide and 10 high.
//
// Lines: the message's "\n" count + 1, or more when lines longer than the capped width wrap: the
// caller passes the number of lines the text takes at the text width, so a wrapped message keeps
// every line visible instead of losing the ones past the newline count.
//
// Buttons by style: 0 (OK): the first button in the bottom-right corner, 20 pixels from the right
// edge and 10 from the bottom, the second hidden, the exclamation icon; 1 (OK/Cancel): the second
// button in that corner and the first 10 pixels to its left, the exclamation icon; 4 (Yes/No):
// placed as for 1, labelled "はい" and "いいえ", the question icon. Other styles keep the
// template's buttons and no icon.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

// The message's pieces between "\n" (empty pieces kept: an empty line still takes a line).
std::vector<std::string> KXMsgDlgLines(const std::string& message);

enum class KXMsgDlgIcon : uint8_t { None, Exclamation, Question };

struct KXMsgDlgInput {
    int32_t widestLine = 0;  // pixels, the widest piece measured in the dialog's font
    int32_t lineHeight = 0;  // pixels
    int32_t newlineCount = 0;
    int32_t wrappedLines = 0;  // lines at the final text width; 0: newlineCount + 1
    bool emptyMessage = false;
    platform::ui::Rect text;    // the text static in the template (pixels)
    platform::ui::Rect first;   // IDOK in the template
    platform::ui::Rect second;  // IDCANCEL in the template
    int32_t captionHeight = 0;
    int32_t frameSize = 0;
    int32_t style = 0;
};

struct KXMsgDlgGeometry {
    platform::ui::Size dialog;
    platform::ui::Rect text;
    platform::ui::Rect first;
    platform::ui::Rect second;
    bool secondVisible = true;
    KXMsgDlgIcon icon = KXMsgDlgIcon::None;
    std::string firstText;   // empty: keep the template's
    std::string secondText;  // empty: keep the template's
};

inline constexpr int32_t kKXMsgDlgMaxWidth = 1024;

// The dialog width and the text width for a widest line (step one: the caller wraps the message
// at the text width to count its lines).
int32_t KXMsgDlgWidth(int32_t widestLine, int32_t textLeft);
int32_t KXMsgDlgTextWidth(int32_t dialogWidth, int32_t textLeft);

KXMsgDlgGeometry LayoutKXMsgDlg(const KXMsgDlgInput& input);
