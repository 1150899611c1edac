#pragma once
// The plain arithmetic of the MDI frames, with no widget: the fixed system metrics every frame is
// measured with, frame styles, the hit codes of a frame's parts, system commands, and the rules
// for hit testing, dragging, fitting and snapping.
//
// Metrics are a fixed table, not the desktop's: a frame is the same size on every machine, so
// the layouts users save open alike everywhere.
//
// Coordinates: a frame's "window coordinates" start at the top-left corner of its outer
// rectangle (the non-client area included). Rectangles are half-open (Geometry.h).

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

// The system metrics of frames and captions, in pixels.
struct SystemMetrics {
    int32_t border = 1;                // a thin line border
    int32_t edge = 2;                  // a 3-D edge
    int32_t sizingFrame = 4;           // the border of a frame that can be sized
    int32_t fixedFrame = 3;            // the border of a frame that cannot
    int32_t captionHeight = 20;        // the caption, below the top border
    int32_t smallCaptionHeight = 16;   // the caption of a tool window
    int32_t captionButtonWidth = 20;   // a caption button
    int32_t captionButtonHeight = 18;  //
    int32_t smallCaptionButtonWidth = 16;
    int32_t smallIconSize = 16;  // the frame icon at the caption's left
    int32_t scrollBarWidth = 17;
    int32_t borderMultiplier = 1;
    int32_t minimizedWidth = 160;  // a minimised frame inside the MDI client
};
inline constexpr SystemMetrics kSystemMetrics{};

// Window style bits of the system's frame styles ("0x40CF0000" and friends), as the menu and
// layout code names them.
inline constexpr uint32_t kStyleChild = 0x40000000;
inline constexpr uint32_t kStylePopup = 0x80000000;
inline constexpr uint32_t kStyleCaption = 0x00C00000;
inline constexpr uint32_t kStyleSystemMenu = 0x00080000;
inline constexpr uint32_t kStyleSizingBorder = 0x00040000;
inline constexpr uint32_t kStyleMinimizeBox = 0x00020000;
inline constexpr uint32_t kStyleMaximizeBox = 0x00010000;

// What a frame shows of its non-client area.
struct FrameStyle {
    bool caption = true;
    bool systemMenu = true;
    bool sizingBorder = true;
    bool minimizeBox = true;
    bool maximizeBox = true;
    bool toolWindow = false;     // small caption
    bool closeDisabled = false;  // the close command is greyed

    // From window style bits (child/popup bits are ignored).
    static FrameStyle fromWindowStyle(uint32_t style, bool toolWindow = false);
    uint32_t windowStyle() const;
    friend bool operator==(const FrameStyle&, const FrameStyle&) = default;
};

// The parts of a frame a point can hit. Codes above 100 are caption buttons of the frame's own.
namespace hit {
inline constexpr int32_t kNowhere = 0;
inline constexpr int32_t kClient = 1;
inline constexpr int32_t kCaption = 2;
inline constexpr int32_t kSystemMenu = 3;
inline constexpr int32_t kMinButton = 8;
inline constexpr int32_t kMaxButton = 9;
inline constexpr int32_t kLeft = 10;
inline constexpr int32_t kRight = 11;
inline constexpr int32_t kTop = 12;
inline constexpr int32_t kTopLeft = 13;
inline constexpr int32_t kTopRight = 14;
inline constexpr int32_t kBottom = 15;
inline constexpr int32_t kBottomLeft = 16;
inline constexpr int32_t kBottomRight = 17;
inline constexpr int32_t kBorder = 18;
inline constexpr int32_t kClose = 20;
inline constexpr int32_t kHelp = 21;
inline constexpr int32_t kDesktopButton = 100;
inline constexpr int32_t kLeaveOwnMaximizeButton = 102;
inline constexpr int32_t kFontSizeButton = 200;
}  // namespace hit

// True for the sizing codes kLeft .. kBorder.
constexpr bool IsSizingHit(int32_t code) {
    return code >= hit::kLeft && code <= hit::kBorder;
}

// System commands a frame carries out.
namespace syscmd {
inline constexpr int32_t kSize = 0xF000;
inline constexpr int32_t kMove = 0xF010;
inline constexpr int32_t kMinimize = 0xF020;
inline constexpr int32_t kMaximize = 0xF030;
inline constexpr int32_t kClose = 0xF060;
inline constexpr int32_t kRestore = 0xF120;
// The frame's own caption buttons.
inline constexpr int32_t kDesktopMode = 65280;
inline constexpr int32_t kFontSizeMenu = 65281;
inline constexpr int32_t kLeaveOwnMaximize = 65282;
}  // namespace syscmd

struct FrameBorders {
    int32_t left = 0;
    int32_t top = 0;  // the caption included
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const FrameBorders&, const FrameBorders&) = default;
};

// The non-client widths of a frame of this style: the sizing frame (or the fixed frame) on every
// side, plus the caption (small for a tool window) at the top.
FrameBorders FrameBordersOf(const FrameStyle& style, const SystemMetrics& m = kSystemMetrics);

// The caption band: the whole top non-client area, (0, 0) to (width, borders.top); empty without
// a caption.
Rect CaptionBandOf(const FrameStyle& style, Size frameSize,
                   const SystemMetrics& m = kSystemMetrics);
// The caption proper, inside the border: where the icon, title and buttons go.
Rect CaptionRectOf(const FrameStyle& style, Size frameSize,
                   const SystemMetrics& m = kSystemMetrics);

// The hit code of a point (window coordinates) of a frame without buttons of its own: outside
// the frame kNowhere; the client area kClient; the caption kCaption; the sizing border (when the
// style has one) the edge or corner code, corners reaching a caption height along each edge;
// a fixed border kBorder.
int32_t FrameHitTest(const FrameStyle& style, Size frameSize, Point point,
                     const SystemMetrics& m = kSystemMetrics);

// The rectangle a drag by (dx, dy) from start gives: the caption moves the whole rectangle; a
// sizing code moves the edges it names, never making the rectangle smaller than minimum (the
// moved edge stops). Other codes leave start as it is.
Rect DragRect(int32_t hitCode, const Rect& start, Point delta, Size minimum);

// The snapping of a moved frame to its neighbours: for each other rectangle, the first rule that
// applies: self's right edge 1 to 5 pixels left of the other's left edge with vertical overlap
// moves right to touch; self's left edge 1 to 5 pixels right of the other's right edge
// (vertical overlap) moves left to touch; self's bottom 1 to 5 pixels above the other's top
// (horizontal overlap) moves down; self's top 1 to 5 pixels below the other's bottom (horizontal
// overlap) moves up. Each applied rule moves self before the next rectangle is looked at. The
// new top-left, or nullopt when nothing snapped.
std::optional<Point> SnapPosition(const Rect& self, const std::vector<Rect>& others);

// The top-left that brings a frame inside an area, its size kept: moved left and up until its
// right and bottom edges are inside, then right and down until its left and top edges are (a
// frame larger than the area keeps its caption and left edge in view). The frame's own top-left
// when it is inside already.
Point PositionInside(const Rect& frame, const Rect& area);

}  // namespace platform::ui
