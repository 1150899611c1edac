/*
 * Computes the message box geometry from measured numbers alone, without touching a widget. The
 * dialog width comes from the widest line, the height from the line count, and the buttons are
 * then placed from the bottom right corner.
 */
#include "KXCommonLib/msgbox/KXMsgDlgLayout.h"

#include <algorithm>

using platform::ui::Rect;

// Gives at least one piece, even for an empty message, and keeps empty lines: "a\n" gives "a" and
// "".
std::vector<std::string> KXMsgDlgLines(const std::string& message) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = message.find('\n', start);
        lines.push_back(message.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

int32_t KXMsgDlgWidth(int32_t widestLine, int32_t textLeft) {
    return widestLine + 50 > kKXMsgDlgMaxWidth ? kKXMsgDlgMaxWidth : widestLine + textLeft + 50;
}

int32_t KXMsgDlgTextWidth(int32_t dialogWidth, int32_t textLeft) {
    // With a widest line of 200 and textLeft 50, an uncapped dialog is 300 wide and its text 230.
    return dialogWidth - textLeft - 20;
}

KXMsgDlgGeometry LayoutKXMsgDlg(const KXMsgDlgInput& in) {
    KXMsgDlgGeometry g;
    // An empty message is laid out as one line, 20 wide and 10 high, whatever was measured.
    const int32_t widest = in.emptyMessage ? 20 : in.widestLine;
    const int32_t lineHeight = in.emptyMessage ? 10 : in.lineHeight;
    // wrappedLines already includes the breaks at newlines, so the larger count is taken, not the
    // sum.
    const int32_t lines = in.emptyMessage ? 1 : std::max(in.newlineCount + 1, in.wrappedLines);

    g.dialog.cx = KXMsgDlgWidth(widest, in.text.left);
    const int32_t textHeight = lines * lineHeight + 5;
    g.text = Rect::fromPointSize(in.text.topLeft(),
                                 {KXMsgDlgTextWidth(g.dialog.cx, in.text.left), textHeight});
    // Two lines of 12 need 29; with the text at 20 the client height is 93. A button 20 high then
    // starts at 63, which is 14 below the text.
    g.dialog.cy = in.text.top + textHeight + in.captionHeight + in.frameSize + 44;

    g.first = in.first;
    g.second = in.second;
    const int32_t clientWidth = g.dialog.cx;
    // Caption and frame come off again because the buttons are placed in client coordinates.
    const int32_t clientHeight = g.dialog.cy - in.captionHeight - in.frameSize;
    const auto cornered = [&](const Rect& button) {
        return Rect::fromPointSize(
            {clientWidth - 20 - button.width(), clientHeight - 10 - button.height()},
            button.size());
    };
    switch (in.style) {
        case 0:
            g.icon = KXMsgDlgIcon::Exclamation;
            g.first = cornered(in.first);
            g.secondVisible = false;
            break;
        case 1:
        case 4:
            g.icon = in.style == 1 ? KXMsgDlgIcon::Exclamation : KXMsgDlgIcon::Question;
            g.second = cornered(in.second);
            // In a client width of 300 with buttons 80 wide, the second starts at 200 and the
            // first at 110.
            g.first = Rect::fromPointSize({g.second.left - 10 - in.first.width(), g.second.top},
                                          in.first.size());
            if (in.style == 4) {
                g.firstText = "はい";
                g.secondText = "いいえ";
            }
            break;
        // An unknown style keeps both buttons at their incoming positions.
        default:
            break;
    }
    return g;
}
