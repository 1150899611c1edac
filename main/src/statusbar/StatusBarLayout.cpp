/*
 * Turns text, icon and client sizes into pane rectangles, with no window needed. LayoutStatusPanes
 * makes two passes over the panes: the first finds the room their own widths leave, the second
 * places them and gives that room away.
 */
#include "statusbar/StatusBarLayout.h"

#include <algorithm>

int32_t StatusPaneWidth(const StatusPaneSpec& pane) {
    int32_t width = pane.textWidth + pane.iconWidth + 4;
    // Text 50 and icon 16 give 50 + 16 + 4 + 4 = 74; text alone gives 54.
    if (pane.textWidth != 0 && pane.iconWidth != 0)
        width += 4;
    return width;
}

int32_t StatusGripWidth(bool frameMaximized, bool hasGrip, int32_t scrollBarWidth,
                        int32_t clientHeight) {
    if (frameMaximized || !hasGrip)
        return 0;
    return std::min(scrollBarWidth + 1, clientHeight);
}

std::vector<platform::ui::Rect> LayoutStatusPanes(const std::vector<StatusPaneSpec>& panes,
                                                  int32_t clientWidth, int32_t clientHeight,
                                                  int32_t gripWidth) {
    const int32_t limit = clientWidth - gripWidth;
    int32_t spare = limit;
    for (const StatusPaneSpec& pane : panes)
        spare -= StatusPaneWidth(pane);
    if (!panes.empty())
        spare -= kStatusPaneGap * static_cast<int32_t>(panes.size() - 1);
    // When the panes need more than the limit, a negative remainder would shrink the stretch pane.
    spare = std::max(spare, 0);

    std::vector<platform::ui::Rect> rects;
    rects.reserve(panes.size());
    int32_t x = 0;
    const int32_t bottom = std::max(kStatusPaneTop, clientHeight);
    for (const StatusPaneSpec& pane : panes) {
        int32_t width = StatusPaneWidth(pane);
        if (pane.stretch) {
            width += spare;
            // The first stretch pane takes all the spare room; a later one gets none.
            spare = 0;
        }
        if (x >= limit) {
            rects.push_back({});
        } else {
            rects.push_back({x, kStatusPaneTop, std::min(x + width, limit), bottom});
        }
        x += width + kStatusPaneGap;
    }
    return rects;
}
