#pragma once
// The arithmetic of a form's control layout: how each control's edges follow the form or a
// control listed before it when the form is resized, and how design rectangles scale with the
// user's font size. Plain code over rectangles; CCtrlManager (CCtrlManager.h) applies the results
// to the form's windows.
//
// A layout rule gives each of a control's four edges a mode, a reference control (0 = the form)
// and a reference edge:
//   edges  1 left, 2 top, 3 right, 4 bottom, 5 horizontal centre (left + right) / 2,
//          6 vertical centre (top + bottom) / 2; any other number reads as 0.
//   modes  1 keep the distance to the reference edge;
//          2 keep the proportional position within the reference (width for left and right
//            edges, height for top and bottom; a registered extent of 0 or less counts as 1;
//            integer arithmetic, multiplication before division, truncating toward zero);
//          3 the edge = the new left + the registered width;
//          4 the edge = the new top + the registered height;
//          any other mode puts the edge at 0.
// A rule may refer only to the form or to a control whose rule comes earlier in the table, so one
// pass in table order computes every rectangle. CheckLayoutRules refuses any other table.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

// One colour entry, as screens declare them in static tables.
struct CColorInfo {
    int32_t nCtrlID = 0;
    // 0: a standard control coloured by the form; non-zero: the control colours itself and gets
    // the theme message with its entry.
    int32_t nKind = 0;
    int16_t nColor1 = -1;  // text
    int16_t nColor2 = -1;  // background (button face)
    int16_t nColor3 = -1;  // border of a themed static; -1 = as nColor2
    int32_t x = -1;        // initial position in the form; -1 in either keeps the template's
    int32_t y = -1;
};

enum LayoutEdge : int32_t {
    kEdgeLeft = 1,
    kEdgeTop = 2,
    kEdgeRight = 3,
    kEdgeBottom = 4,
    kEdgeCenterX = 5,
    kEdgeCenterY = 6,
};

enum LayoutMode : int32_t {
    kModeKeepDistance = 1,
    kModeProportional = 2,
    kModeKeepWidth = 3,
    kModeKeepHeight = 4,
};

struct EdgeRule {
    int32_t nMode = 0;
    int32_t nRefID = 0;  // 0 = the form
    int32_t nRefEdge = 0;
};

// One layout rule: the control and its left, top, right and bottom edge rules.
struct BorderRule {
    int32_t nCtrlID = 0;
    EdgeRule left;
    EdgeRule top;
    EdgeRule right;
    EdgeRule bottom;
};

// The value of an edge of a rectangle (see the edge numbers above).
int32_t LayoutEdgeValue(const platform::ui::Rect& rect, int32_t edge);

// Empty when every rule refers to the form or to a control whose rule comes earlier in the
// table; otherwise names the first rule that does not ("layout rule 3 (control 1002) refers to
// control 1005, which has no earlier rule").
std::string CheckLayoutRules(const std::vector<BorderRule>& rules);

struct LayoutEntry {
    BorderRule rule;
    platform::ui::Rect registered;  // the control's rectangle when it was registered
};

// The rectangle of every entry, in table order, for a form whose registered rectangle is
// reference and whose client rectangle is now client. A reference to a control without an
// earlier entry reads the form's rectangles (tables that CheckLayoutRules passes have none).
std::vector<platform::ui::Rect> ComputeLayout(const std::vector<LayoutEntry>& entries,
                                              const platform::ui::Rect& reference,
                                              const platform::ui::Rect& client);

// A design rectangle at a font size ratio: each coordinate multiplied and truncated toward zero.
// (10, 10, 90, 30) at 1.25 is (12, 12, 112, 37).
platform::ui::Rect ScaleDesignRect(const platform::ui::Rect& design, double ratio);

#pragma GCC visibility pop
