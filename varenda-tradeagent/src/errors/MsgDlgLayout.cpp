/*
 * Computes the geometry of a message dialog from measured line widths, without drawing anything.
 * msgDlgLines supplies the lines to measure, and layoutMsgDlg takes their widths back.
 */
#include "varenda-tradeagent/MsgDlgLayout.h"

#include <algorithm>

namespace kxl {

namespace {
constexpr int kMaxDialogWidth = 1024;
}

// Empty lines are left out: "a\n\nb" gives "a" and "b".
std::vector<std::string> msgDlgLines(const std::string& message) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= message.size()) {
        size_t end = message.find('\n', start);
        if (end == std::string::npos)
            end = message.size();
        if (end > start)
            lines.push_back(message.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

MsgDlgLayout layoutMsgDlg(const std::string& messageText, const std::vector<int>& widths,
                          int lineHeight, MsgDlgRect message, MsgDlgRect okButton,
                          int captionHeight, int frameWidth) {
    // An empty message still gets a small text area, 20 wide and one line of 10 high.
    int w = 20, h = 10;
    if (!messageText.empty()) {
        w = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
        h = lineHeight;
    }
    const int lines =
        static_cast<int>(std::count(messageText.begin(), messageText.end(), '\n')) + 1;
    const int textHeight = lines * h + 5;

    MsgDlgLayout out;
    // With message.left 10 and w 200 the dialog is 260 wide and the message 230, which leaves 20
    // at the right.
    out.dialogWidth = w + 50 <= kMaxDialogWidth ? message.left + w + 50 : kMaxDialogWidth;
    out.message = message;
    out.message.width = out.dialogWidth - message.left - 20;
    out.message.height = textHeight;
    out.dialogHeight = message.top + textHeight + 44 + captionHeight + frameWidth;
    out.okButton = okButton;
    // The button ends flush with the message's right edge, 10 below it.
    out.okButton.left = out.message.right() - okButton.width;
    out.okButton.top = out.message.bottom() + 10;
    return out;
}

}  // namespace kxl
