/*
 * Decodes a message box style into its buttons, icon, default button and Escape result, and works
 * out the box's layout and position. The style functions mask out one field and fall back to a
 * plain choice for values they don't know. The geometry functions work purely from their
 * arguments; the only shared state is the program name, which the default caption reads.
 */
#include "platform/ui/MessageBoxLayout.h"

#include <algorithm>
#include <utility>

namespace platform::ui {

namespace {

// The three fields don't overlap, and each holds a number to be compared after masking, not flags
// to be tested singly.
constexpr int32_t kButtonKindMask = 0x0F;
constexpr int32_t kIconMask = 0xF0;
constexpr int32_t kDefaultButtonMask = 0xF00;

}  // namespace

std::vector<MessageBoxButton> MessageBoxButtons(int32_t style) {
    switch (style & kButtonKindMask) {
        case kMessageBoxOkCancel:
            return {{kIdOk, "OK"}, {kIdCancel, "キャンセル"}};
        case kMessageBoxYesNo:
            return {{kIdYes, "はい"}, {kIdNo, "いいえ"}};
        default:
            return {{kIdOk, "OK"}};
    }
}

MessageBoxIcon MessageBoxIconOf(int32_t style) {
    switch (style & kIconMask) {
        case kMessageBoxIconStop:
            return MessageBoxIcon::Stop;
        case kMessageBoxIconQuestion:
            return MessageBoxIcon::Question;
        case kMessageBoxIconExclamation:
            return MessageBoxIcon::Exclamation;
        case kMessageBoxIconInformation:
            return MessageBoxIcon::Information;
        default:
            return MessageBoxIcon::None;
    }
}

int32_t MessageBoxDefaultButton(int32_t style) {
    const std::vector<MessageBoxButton> buttons = MessageBoxButtons(style);
    const bool second = (style & kDefaultButtonMask) == kMessageBoxDefaultSecond;
    // A request for the second button on a box that only has OK falls back to OK.
    return second && buttons.size() > 1 ? buttons[1].id : buttons[0].id;
}

int32_t MessageBoxEscapeResult(int32_t style) {
    switch (style & kButtonKindMask) {
        case kMessageBoxOkCancel:
            return kIdCancel;
        case kMessageBoxYesNo:
            return kIdNo;
        default:
            return kIdOk;
    }
}

namespace {

std::string& ProgramName() {
    static std::string name;
    return name;
}

}  // namespace

void SetMessageBoxProgramName(std::string name) {
    ProgramName() = std::move(name);
}

std::string MessageBoxDefaultCaption(int32_t style) {
    // An Escape result other than OK means a box with two buttons, so those count as questions
    // whatever their icon.
    const bool asks = MessageBoxEscapeResult(style) != kIdOk ||
                      MessageBoxIconOf(style) == MessageBoxIcon::Question;
    if (asks)
        return "確認";
    return ProgramName().empty() ? "エラー" : ProgramName();
}

int32_t MessageBoxTextWidthCap(const Rect& workArea) {
    // A work area 1280 wide allows 800 for the text; one 320 wide would allow 200 and is raised to
    // 240.
    return std::max<int32_t>(240, workArea.width() * 5 / 8);
}

// With margin 10, icon 32, icon gap 10, buttons 80x24, button gap 6, band padding 8 and minimum
// width 100, a 200x16 text with an icon and two buttons gives a client of 262x92. The text starts
// at (52, 18), centred on the icon, and the buttons at x 86 and 172, y 60.
MessageBoxGeometry LayoutMessageBox(Size textSize, bool hasIcon, int32_t buttonCount,
                                    const MessageBoxMetrics& m) {
    MessageBoxGeometry g;
    const int32_t textLeft = m.margin + (hasIcon ? m.iconSize + m.iconGap : 0);
    const int32_t contentHeight = std::max(textSize.cy, hasIcon ? m.iconSize : 0);
    // A count of zero or less is laid out as one button, which also keeps the row's width from
    // going negative.
    const int32_t count = std::max<int32_t>(1, buttonCount);
    const int32_t buttonsWidth = count * m.buttonSize.cx + (count - 1) * m.buttonGap;
    const int32_t bandHeight = m.buttonSize.cy + 2 * m.buttonBandPadding;

    g.client.cx = std::max(
        {textLeft + textSize.cx + m.margin, buttonsWidth + 2 * m.margin, m.minClientWidth});
    g.client.cy = m.margin + contentHeight + m.margin + bandHeight;
    if (hasIcon)
        g.icon = Rect::fromPointSize({m.margin, m.margin}, {m.iconSize, m.iconSize});
    const int32_t textTop = m.margin + (contentHeight - textSize.cy) / 2;
    g.text = Rect::fromPointSize({textLeft, textTop}, textSize);
    g.buttonBand = {0, g.client.cy - bandHeight, g.client.cx, g.client.cy};
    // The row is aligned right, with its last button ending one margin from the client's edge.
    int32_t x = g.client.cx - m.margin - buttonsWidth;
    const int32_t y = g.buttonBand.top + m.buttonBandPadding;
    for (int32_t i = 0; i < count; ++i) {
        g.buttons.push_back(Rect::fromPointSize({x, y}, m.buttonSize));
        x += m.buttonSize.cx + m.buttonGap;
    }
    return g;
}

Point PlaceMessageBox(Size box, const Rect& owner, const Rect& workArea, const Rect& desktop) {
    // Without an owner the box is centred on the desktop and the work area limits below are not
    // applied.
    if (owner.isEmpty()) {
        return {desktop.left + (desktop.width() - box.cx) / 2,
                desktop.top + (desktop.height() - box.cy) / 2};
    }
    Point at{owner.left + (owner.width() - box.cx) / 2, owner.top + (owner.height() - box.cy) / 2};
    if (at.y + box.cy > workArea.bottom)
        at.y = workArea.bottom - box.cy - 1;
    if (at.x + box.cx > workArea.right)
        at.x = workArea.right - box.cx - 1;
    // These come last so that a box too large for the work area loses its right or bottom part,
    // not its left or top.
    at.x = std::max(at.x, 0);
    at.y = std::max(at.y, 0);
    return at;
}

}  // namespace platform::ui
