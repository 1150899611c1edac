#pragma once
// Geometry of the error alert, in pixels: the dialog grows with its message (up to 1024 pixels
// wide) and the OK button sits under the message's right edge. Plain arithmetic, so it is tested
// without a screen; the widgets library applies it.

#include <string>
#include <vector>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

struct MsgDlgRect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

struct MsgDlgLayout {
    int dialogWidth = 0;
    int dialogHeight = 0;
    MsgDlgRect message;
    MsgDlgRect okButton;
};

// The pieces of the message between line feeds, empty pieces left out.
std::vector<std::string> msgDlgLines(const std::string& message);

// `widths` are the measured widths of the message's pieces and `lineHeight` the height measured
// with the widest piece (both ignored for an empty message: 20 × 10). `message` and `okButton`
// carry the controls' positions and sizes as laid out in the dialog template; `captionHeight`
// and `frameWidth` are added to the dialog height (0 where the window manager adds them).
MsgDlgLayout layoutMsgDlg(const std::string& messageText, const std::vector<int>& widths,
                          int lineHeight, MsgDlgRect message, MsgDlgRect okButton,
                          int captionHeight, int frameWidth);

}  // namespace kxl

#pragma GCC visibility pop
