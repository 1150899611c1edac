#pragma once
// Where the status bar's panes go: plain arithmetic, tested without a window.
//
// A pane is as wide as its text width plus its icon width plus 4 (plus 4 more when it has both);
// the stretch pane also takes the room left over. Panes are placed left to right with a gap
// between them, never past the right limit (the client width less the size grip); a pane wholly
// past it gets an empty rectangle.

#include <cstdint>
#include <vector>

#include "platform/ui/Geometry.h"

struct StatusPaneSpec {
    int32_t textWidth = 0;
    int32_t iconWidth = 0;
    bool stretch = false;
};

inline constexpr int32_t kStatusPaneGap = 2;  // between two panes
inline constexpr int32_t kStatusPaneTop = 2;  // room above the panes

// The pane's own width, without the stretch share.
int32_t StatusPaneWidth(const StatusPaneSpec& pane);

// The size grip's width: 0 for a maximised frame or a bar without grip, else the scroll-bar width
// + 1, or the client height when that is smaller.
int32_t StatusGripWidth(bool frameMaximized, bool hasGrip, int32_t scrollBarWidth,
                        int32_t clientHeight);

// The pane rectangles for a client area of width x height.
std::vector<platform::ui::Rect> LayoutStatusPanes(const std::vector<StatusPaneSpec>& panes,
                                                  int32_t clientWidth, int32_t clientHeight,
                                                  int32_t gripWidth);
