#pragma once
// Every window message of the chart window: the notifications it sends or posts to its parent
// window (the chart screen), the messages it receives from its own bars, splitters and pop-ups,
// and the messages that travel between the bars inside it. One number can mean different things
// in different directions (WM_USER+27, +28, +29, +101): each direction has its own name here.
//
// Rules of the notifications to the parent:
// - They go to the chart window's immediate parent, never to an owner or top-level window.
// - "Send" runs the parent's handler at once; a pointer parameter is valid only during it.
//   "Post" never carries a pointer to a temporary.
// - The chart window ignores every result.
// - MAKELONG(low, high) puts low in bits 0-15 and high in bits 16-31; a packed draw-object id is
//   (index << 16) | (pane & 0xFFFF).
//
// Layer: model. Qt-free, header only.

#include <cstdint>

#include "platform/core/MessageQueue.h"

namespace chartmsg {

constexpr uint32_t User(uint32_t n) {
    return platform::kUserMessage + n;
}

// --- To the parent window.
inline constexpr uint32_t kPropertyChanged = User(21);     // Send: packed id, property record
inline constexpr uint32_t kExcluPropertySet = User(22);    // Send: derived style, its record
inline constexpr uint32_t kSeriesRemoved = User(23);       // Send: packed id, data kind
inline constexpr uint32_t kChartStyleChanged = User(24);   // Send: packed id, chart style
inline constexpr uint32_t kMainPropertySet = User(25);     // Send: 0, 0
inline constexpr uint32_t kTrendModeEnded = User(27);      // Post: 0, 0
inline constexpr uint32_t kJipyoPropertySet = User(28);    // Send: 0, 0
inline constexpr uint32_t kRegionSelected = User(29);      // Post: pane key text, 0
inline constexpr uint32_t kTrendShortcut = User(51);       // Post: code, period << 16 | term
inline constexpr uint32_t kTrendHandle = User(52);         // Post: 0, 0
inline constexpr uint32_t kReverseChanged = User(53);      // Post: reverse flag, 0
inline constexpr uint32_t kMinMaxMarkChanged = User(54);   // Send: packed id, flag
inline constexpr uint32_t kTrendShow = User(71);           // Send: 0, 0
inline constexpr uint32_t kPropertyAllSet = User(72);      // Send: 0, 0
inline constexpr uint32_t kNewsClicked = User(81);         // Send: 0, 0
inline constexpr uint32_t kSignalClicked = User(82);       // Send: signal, bar time
inline constexpr uint32_t kRegionClose = User(84);         // Send: pane, 260-byte title
inline constexpr uint32_t kSeriesDropped = User(85);       // Send: kind, MAKELONG(pane, id)
inline constexpr uint32_t kPanelToggled = User(86);        // Post: panel 0-2, shown flag
inline constexpr uint32_t kUpDownToggled = User(87);       // Post: min/max marks flag, 0
inline constexpr uint32_t kBackLineToggled = User(88);     // Post: grid flag, 0
inline constexpr uint32_t kSeriesDeleted = User(90);       // Send: what, detail
inline constexpr uint32_t kOrderCancel = User(91);         // Send: 0, 0
inline constexpr uint32_t kOrderCorrect = User(92);        // Send: 0, price text or 0
inline constexpr uint32_t kOrderMarket = User(93);         // Send: side text, 0
inline constexpr uint32_t kOrderLimit = User(94);          // Send: side text, price text
inline constexpr uint32_t kOrderTrigger = User(95);        // Send: side text, price text
inline constexpr uint32_t kPositionSettle = User(96);      // Send: screen code text, price text
inline constexpr uint32_t kLineDisplayChanged = User(97);  // Send: 1 orders / 0 positions, flags
inline constexpr uint32_t kOpenOrderScreen = User(98);     // Send: screen code text, price text
inline constexpr uint32_t kYScaleModeChanged = User(99);   // Send: 0, automatic Y flag
inline constexpr uint32_t kOrderCancelAll = User(100);     // Send: 0, 0
inline constexpr uint32_t kViewRangeChanged = User(101);   // Send or Post: bars shown, canvas
inline constexpr uint32_t kMagLink = User(989);            // Post: bars shown, 0
inline constexpr uint32_t kRegionPressed = User(2000);     // Post: pane, 0

// --- To the chart window from its own parts.
inline constexpr uint32_t kDivideMoved = User(27);      // splitter index, release y (signed)
inline constexpr uint32_t kDropOccur = User(28);        // dropped block, drop record
inline constexpr uint32_t kLineStyleChosen = User(29);  // style index 0-6, 0
inline constexpr uint32_t kTrendDraw = User(31);        // tool kind, continuous flag
inline constexpr uint32_t kTrendRemove = User(32);      // -, 2 = delete every tool
inline constexpr uint32_t kTrendPattern = User(41);     // pattern index, 0
inline constexpr uint32_t kColorChosen = User(1001);    // colour, 0
inline constexpr uint32_t kToolTipHidden = User(1003);  // 0, 0

// --- Between the bars and their controls.
inline constexpr uint32_t kScrollAction = User(100);  // Post: MAKELONG(position, code), control
inline constexpr uint32_t kSliderAction = User(101);  // Send: MAKELONG(position, code), control
inline constexpr uint32_t kShowTipText = User(1001);  // Send: mouse flags, MAKELONG(x, y) screen
inline constexpr uint32_t kHideTipText = User(1002);  // Send: 0, 0
inline constexpr uint32_t kBarLineStyle = User(29);   // pop-up to the bar: style index, 0
inline constexpr uint32_t kBarColourChosen = User(1004);  // pop-up to the bar: colour, 0

// The standard command message: wParam the command id (2002-2014 from the bottom bar), lParam 0.
inline constexpr uint32_t kCommand = 0x0111;

// Scroll codes of kScrollAction and kSliderAction.
enum ScrollCode : uint32_t {
    kLineLeft = 0,
    kLineRight = 1,
    kPageLeft = 2,
    kPageRight = 3,
    kThumbTrack = 4,
    kThumbPosition = 5,
    kEndScroll = 8,
    // The pressed part of the scroll bar is no longer under the pointer: the bar sends nothing.
    kNoAction = 0xFFFF,
};

constexpr platform::WParam MakeLong(uint32_t low, uint32_t high) {
    return static_cast<platform::WParam>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr int32_t PackDrawObject(int32_t index, int32_t pane) {
    return static_cast<int32_t>((static_cast<uint32_t>(index) << 16) |
                                (static_cast<uint32_t>(pane) & 0xFFFFu));
}

}  // namespace chartmsg
