#pragma once
// The painting of one pane of the chart window: the layers of a pane (background, price scales,
// special series, ordinary series, titles, frame, held-back candles, close button) composed in
// the pane's work image and copied out to the window picture and the second buffer, the series
// titles and indicator parameter texts, the close button and the selection marks.
//
// Coordinates: the work image is drawn in pane-bitmap coordinates (x = 0 at the left edge of the
// left scale, y = 0 at the pane's top); the copies land at (left of the left scale, top of the
// pane) in chart-window drawing coordinates.
//
// Every font, pen, colour and mode a member selects is put back before it returns.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <string>
#include <vector>

#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LogicalFont.h"

namespace platform::ui {
class DrawingContext;
class MemorySurface;
}  // namespace platform::ui

// Declared inside the exported region: a class's visibility is fixed where it is first
// declared.
#pragma GCC visibility push(default)

class CRegionCanvas;

namespace regiondraw {

// Paints the pane into work and copies it to target and second. drawScales is the main time
// axis's bar count: the price scales are drawn only when it is above 0.
void DrawCharts(CRegionCanvas& pane, platform::ui::DrawingContext* target,
                platform::ui::DrawingContext* work, platform::ui::MemorySurface* workSurface,
                COLORREF back, std::vector<uint32_t>& timeGridX,
                platform::ui::DrawingContext* second, int32_t drawScales);

// No pane ground given to the title texts: they keep their lines' colours.
inline constexpr COLORREF kNoTitleGround = 0xFFFFFFFFu;

// The colour a title text is drawn in on the pane's ground: the line's colour, unless it would
// vanish into the ground (luminances closer than 64 of 255); then the ground's inverse. The
// colour mark beside the text keeps the line's colour.
COLORREF TitleTextColor(COLORREF line, COLORREF ground);

// One series' line names with their colour marks, along the title cursor (x, y); x = 0 means
// nothing was drawn yet. Only lines 0 to count - 1 are visited. With boxes, each text drawn adds
// the box it took (with its colour mark).
void DrawTitle(const CRegionCanvas& pane, const platform::ui::Rect& d0,
               platform::ui::DrawingContext* dc, const DLINEPROPS* lines, int32_t& x, int32_t& y,
               bool reverse, COLORREF ground = kNoTitleGround,
               std::vector<platform::ui::Rect>* boxes = nullptr);

// An indicator's name, parameters and line names.
void DrawParameter(const CRegionCanvas& pane, const platform::ui::Rect& d0,
                   platform::ui::DrawingContext* dc, const DJIPYOPARAM* param,
                   const std::string& name, const DLINEPROPS* lines, int32_t& x, int32_t& y,
                   COLORREF ground = kNoTitleGround,
                   std::vector<platform::ui::Rect>* boxes = nullptr);

// The close button in the pane bitmap at the right end of d1; stores its hit rectangle in
// chart-window coordinates.
void DrawCloseBtn(CRegionCanvas& pane, const platform::ui::Rect& d1,
                  platform::ui::DrawingContext* dc);

// Toggles a series' active state and draws its selection marks in XOR on dc; the series' style
// record, or null without such a series.
DALLPROP* ActivateToggle(CRegionCanvas& pane, platform::ui::DrawingContext* dc, int32_t key);

// The name of a bar-colouring mode (by the line count of lines, 1 to 4) at the right end of
// the title line, when there is room for it right of x (canvas/model/RegionEffects.cpp).
void DrawBarKind(const CRegionCanvas& pane, const platform::ui::Rect& rect,
                 platform::ui::DrawingContext* dc, const DLINEPROPS* lines, int32_t x, int32_t y);
// A magenta 6 x 6 XOR square around p, left open where the pane's right limit cuts it; the
// squares of the first position mark that has a state (drawing either twice removes it).
void DrawActivateEffect(const CRegionCanvas& pane, platform::ui::DrawingContext* dc,
                        platform::ui::Point p);
void DrawActivateEffects(const CRegionCanvas& pane, platform::ui::DrawingContext* dc);
// Fills rect column by column in XOR with colour.
void XORFillRect(const platform::ui::Rect& rect, COLORREF colour, platform::ui::DrawingContext* dc);
// The XOR marks of a horizontal range selection in the pane (chart-window coordinates), bar
// positions counted from the pane's first bar: a line at the press, then the band to the pointer
// with a line at each end (the same call again removes it), and at the release the line at the
// press and the band to the end, which removes what the press and the last drag drew.
void EnterViewRangeProcess(const CRegionCanvas& pane, int32_t position, float spacing,
                           platform::ui::DrawingContext* dc);
void DragViewRangeProcess(const CRegionCanvas& pane, int32_t start, int32_t current, float spacing,
                          platform::ui::DrawingContext* dc);
void ExitViewRangeProcess(const CRegionCanvas& pane, int32_t start, int32_t end, float spacing,
                          platform::ui::DrawingContext* dc);

// The title font of a pane text: the chart's font size at 96 dpi, face "VIVadi".
platform::ui::LogicalFont TitleFont(int32_t points);

}  // namespace regiondraw

#pragma GCC visibility pop
