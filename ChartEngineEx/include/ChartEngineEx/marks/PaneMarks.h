#pragma once
// The marks of one pane: price lines, icons with their quantities, connectors between the legs
// of linked orders and the "extra" icons in the plot's corners (orders or positions beyond the
// shown range, the cancel bins), their placement so that icons do not cover each other, and the
// hit tests on them.
//
// Coordinates: marks are drawn into the pane's work image (pane drawing coordinates: x = 0 at the
// left edge of the left scale, y = 0 at the pane's top). The hit tests take chart-window client
// points and move them into drawing coordinates themselves (ClientToDrawing).
//
// R is the pane's plot rectangle with title (GetDrawRegionRect(1)); the mark area is R raised by
// the options' top margin and widened right by the right gap; the right limit is R's right edge
// plus the right gap.
//
// The quantity beside an icon stands right of it above its price line; where that would cover
// the legend (the pane's titles, CRegionCanvas::m_arrTitleBoxes), an icon or a quantity drawn
// before, it takes the first free place below the line, on the icon's other side, or further out
// along the line. An icon on the legend moves right past it.
//
// Icons: numbers 0-7 orders and positions (0-5 drawn 24 wide, 6 and 7 32), 8-15 the extra icons
// (16 wide), 16-25 the profit-or-loss discs (16 wide); all 16 high. The pictures come from the
// icon strips the window loads (SetMarkIcons); without them nothing is drawn for an icon.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {
class Bitmap;
class DrawingContext;
}  // namespace platform::ui

// Declared inside the exported region: a class's visibility is fixed where it is first
// declared.
#pragma GCC visibility push(default)

class CPositionInfo;
class CRegionCanvas;

namespace panemarks {

inline constexpr int32_t kIconCount = 26;
inline constexpr int32_t kIconHeight = 16;

// The 26 icon pictures in number order (the window cuts them from its strips).
void SetMarkIcons(std::vector<std::shared_ptr<const platform::ui::Bitmap>> icons);
// Watches every icon drawn (number, rectangle in the target's coordinates); for tests.
void SetIconObserver(std::function<void(int32_t, const platform::ui::Rect&)> observer);
// Watches every quantity drawn beside an icon (text, its box in the target's coordinates).
void SetLabelObserver(std::function<void(const std::string&, const platform::ui::Rect&)> observer);

// The drawn width of an icon number.
int32_t IconWidth(int32_t icon);
// The icon number of a mark (0-7).
int32_t MarkIconNumber(const CPositionInfo& mark);
// The profit-or-loss icon (16-25) for a valuation with the four levels.
int32_t ProfitLossIcon(int64_t value, const int64_t levels[4]);

platform::ui::Point ClientToDrawing(const CRegionCanvas& pane, platform::ui::Point client);
platform::ui::Point DrawingToClient(const CRegionCanvas& pane, platform::ui::Point drawing);
// The y of a price on the pane's main scale (drawing coordinates).
int32_t PriceToY(const CRegionCanvas& pane, int32_t price);
// The right-scale value of a client y (the value a dragged line or a click stands for).
int32_t ClientYToPrice(const CRegionCanvas& pane, int32_t clientY);

// Draws every mark of the pane (nothing without the list); answers 0.
int32_t DrawPosition(CRegionCanvas& pane, platform::ui::DrawingContext& dc, int32_t first,
                     int32_t last, float xScale, platform::ui::ColorRef background);
// A mark's price line at y. With drag the line is the rubber band: drawn on the window (shift
// moves it from drawing to client coordinates) in XOR, twice, so drawing it again removes it.
void DrawPositionPriceLine(const CRegionCanvas& pane, platform::ui::DrawingContext& dc, int32_t y,
                           const std::string& side, const std::string& newSettle, int32_t drag,
                           int32_t orderFlag, platform::ui::Point shift = {0, 0});
void DrawPositionIcon(CRegionCanvas& pane, platform::ui::DrawingContext& dc, CPositionInfo& mark);
void DrawIcon(platform::ui::DrawingContext& dc, platform::ui::Point at, int32_t icon);
// The natural icon point of a mark (bar of the date, y of the price); answers the bar, -1 when
// the date has no bar (the point then takes the next free slot from the left).
int32_t GetPosIconPosition(CRegionCanvas& pane, const std::string& dateTime, int32_t price,
                           int32_t first, int32_t last, float xScale, platform::ui::Point& p);
// Moves an icon sideways in steps of 24 until it covers no earlier icon; -1 at the left bound.
int32_t CheckIconPositionX(const CRegionCanvas& pane, int32_t index, platform::ui::Point pt,
                           int32_t direction);
void UpdateMultiOrdPosInfo(CRegionCanvas& pane, const std::string& orderNo, int32_t x,
                           int32_t autoFlag);
platform::ui::Point GetExtraIconPosition(const CRegionCanvas& pane, int32_t id);
int32_t IsExistExtraIcon(const CRegionCanvas& pane, int32_t id);
// The extra icon under a client point, -1 when none.
int32_t PtInExtraPositionIcon(const CRegionCanvas& pane, platform::ui::Point client);
// Whether a point (client, or drawing when drawingPoint is set) lies in the mark area.
int32_t PtInPositionDrawRect(const CRegionCanvas& pane, platform::ui::Point pt,
                             int32_t drawingPoint);
// The mark whose icon holds the client point, the last in the list winning; hit 2 then, else -1.
// With record set the marks' states are reset and the found mark's state becomes 2.
CPositionInfo* CalculateDistanceFromPointToPosition(CRegionCanvas& pane, platform::ui::Point client,
                                                    int32_t first, int32_t last, float xScale,
                                                    int32_t& hit, int32_t record);
void InitPositionState(CRegionCanvas& pane);
// The first mark of that kind with a record of that key; null when none.
CPositionInfo* GetPositionInfoBySerialNo(const CRegionCanvas& pane, int32_t kind,
                                         const std::string& key1, const std::string& key2);

}  // namespace panemarks

#pragma GCC visibility pop
