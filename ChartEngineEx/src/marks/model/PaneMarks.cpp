// The marks of one pane: drawing, placement and hit tests (PaneMarks.h tells the rules).

#include "ChartEngineEx/marks/PaneMarks.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "ChartEngineEx/marks/ChartMarks.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CLocationUtil.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "platform/ui/DrawingContext.h"

using platform::ui::DrawingContext;
using platform::ui::Point;
using platform::ui::Rect;

namespace panemarks {

namespace {

// A 16 pixel corner icon and a gap of 2. PtInExtraPositionIcon tests just the 16, so the gap
// belongs to no icon.
constexpr int32_t kExtraSlot = 18;
// The width of a single mark's icon, so that one sideways step clears an icon of that width
// standing at the same x.
constexpr int32_t kIconStep = 24;

// One set of bitmaps for the panes of the whole process, made at first use. The two observers
// below are kept the same way.
std::vector<std::shared_ptr<const platform::ui::Bitmap>>& Icons() {
    static std::vector<std::shared_ptr<const platform::ui::Bitmap>> icons;
    return icons;
}
std::function<void(int32_t, const Rect&)>& Observer() {
    static std::function<void(int32_t, const Rect&)> observer;
    return observer;
}
std::function<void(const std::string&, const Rect&)>& LabelObserver() {
    static std::function<void(const std::string&, const Rect&)> observer;
    return observer;
}
bool Overlaps(const Rect& a, const Rect& b) {
    return !a.intersectedWith(b).isEmpty();
}

// A pane without properties uses one default set. It is static, so references taken from it, such
// as the style groups, stay valid after the call.
const CProperties& Options(const CRegionCanvas& pane) {
    static const CProperties defaults;
    return pane.m_pProperties != nullptr ? *pane.m_pProperties : defaults;
}
Rect PlotRect(const CRegionCanvas& pane) {
    return pane.GetDrawRegionRect(1);
}
int32_t RightGap(const CRegionCanvas& pane) {
    return Options(pane).m_nRightIndexGap;
}
// Marks may stand right of the plot, in the gap before the price axis side, so their right bound
// is the plot's edge plus that gap.
int32_t RightLimit(const CRegionCanvas& pane) {
    return PlotRect(pane).right + RightGap(pane);
}
bool ShowsAny(const CProperties& o) {
    return (o.m_OrderLineProp.m_nDispOption & 1) != 0 ||
           (o.m_ContractLineProp.m_nDispOption & 1) != 0;
}
// A result of exactly zero has no disc. Drawing, placing and hit testing all ask here, so the 16
// extra pixels are counted alike in each.
bool HasProfitIcon(const CPositionInfo& mark, const CProperties& o) {
    return !mark.IsOrder() && (o.m_ContractLineProp.m_nDispOption >> 5 & 1) != 0 &&
           mark.GetHyokaSoneki() != 0;
}
// Has to agree with IconWidth of the number MarkIconNumber gives: 32 for a mark with several
// copies, 24 otherwise. If one changes, drawn icons and their boxes drift apart.
int32_t MarkWidth(const CPositionInfo& mark) {
    return !mark.IsOrder() && mark.m_arrContractInfo.size() > 1 ? 32 : 24;
}
platform::ui::Pen LinePen(const DLINEGROUP& group) {
    // A style of 5 or more means a dotted line one pixel wide. Below that the number is the width
    // of a solid line, at least 1: style 3 is three pixels wide, style 0 is one.
    if (group.m_nStyle >= 5) {
        return {platform::ui::PenStyle::Dot, 1, group.m_crLine};
    }
    return platform::ui::Pen::solid(group.m_crLine, std::max(group.m_nStyle, 1));
}
void AddExtra(CRegionCanvas& pane, uint32_t id) {
    // Many marks can ask for the same corner icon; it is listed once, at its first request.
    if (std::find(pane.m_arrExtraIcon.begin(), pane.m_arrExtraIcon.end(), id) ==
        pane.m_arrExtraIcon.end()) {
        pane.m_arrExtraIcon.push_back(id);
    }
}
// An order mark n is a leg related to the order `self`: its parent or OCO number is self's.
bool IsRelatedLeg(const CPositionInfo& n, const CPositionInfo& self) {
    // The caller makes sure that self has an order record; n is checked here.
    const std::string& number = self.m_pOrderInfo->m_strOrderNo;
    return n.m_pOrderInfo && (n.m_pOrderInfo->m_strParentOrderNo == number ||
                              n.m_pOrderInfo->m_strOcoOrderNo == number);
}
Rect IconBox(const CPositionInfo& m, const CProperties& o) {
    // The box used for placing icons: 12 pixels to each side of the centre, plus the disc. It
    // needs m_nIconY, so it means something only after the line pass of DrawPosition has set it.
    // DrawnIconBox gives the box with the painted width.
    Rect box{m.m_nIconX - 12, m.m_nIconY - 8, m.m_nIconX + 12, m.m_nIconY + 8};
    if (HasProfitIcon(m, o)) {
        box.right += 16;
    }
    return box;
}

// The recursive sideways walk of CheckIconPositionX over the boxes that can hold the row y
// (candidates, in list order); the other marks cannot contain the point whatever its x.
int32_t WalkBoxes(const std::vector<Rect>& boxes, int32_t x, int32_t y, int32_t direction,
                  int32_t rightBound, bool selfLast, bool selfAuto) {
    // A covered point moves one step, and the walk starts over from the first box, since the new
    // place may hit one already passed. With a box from 88 to 112, x 100 becomes 124. Answers a
    // free x, or -1 when there is none.
    constexpr int32_t kLeftBound = 12;
    const std::size_t count = boxes.size();
    for (std::size_t i = 0; i < count; ++i) {
        const bool isSelf = selfLast && i + 1 == count;
        // The last box is the mark's own. An automatic mark ends here without testing it, as its
        // old place must not push it away; a fixed mark does test it.
        if (isSelf && selfAuto) {
            return x;
        }
        if (boxes[i].contains({x, y})) {
            int32_t x2 = direction == 1 ? x + kIconStep : x - kIconStep;
            int32_t dir = direction;
            // At the right bound the walk turns round for good. With a bound of 600, x 590 would
            // go to 614, is held at 600 and then tries 576, 552 and so on. This also makes the
            // walk end, since it can only run below the left bound.
            if (x2 > rightBound) {
                x2 = rightBound;
                dir = 0;
            }
            if (x2 < kLeftBound) {
                return -1;
            }
            x = WalkBoxes(boxes, x2, y, dir, rightBound, selfLast, selfAuto);
            // Hands the failure up through the outer calls, which would otherwise test their
            // remaining boxes with it.
            if (x < kLeftBound) {
                return x;
            }
        }
        if (isSelf) {
            return x;
        }
    }
    return x;
}

}  // namespace

// The place in the list is the icon number: 0 to 7 for the marks, 8 to 12 and 14 for the corner
// icons, 16 to 25 for the profit-or-loss discs.
void SetMarkIcons(std::vector<std::shared_ptr<const platform::ui::Bitmap>> icons) {
    Icons() = std::move(icons);
}

void SetIconObserver(std::function<void(int32_t, const Rect&)> observer) {
    Observer() = std::move(observer);
}

void SetLabelObserver(std::function<void(const std::string&, const Rect&)> observer) {
    LabelObserver() = std::move(observer);
}

// Other numbers are 16 wide, which covers the corner icons and the discs. DrawIcon reports its
// rectangle from this width, not from the bitmap.
int32_t IconWidth(int32_t icon) {
    if (icon >= 0 && icon <= 5) {
        return 24;
    }
    if (icon == 6 || icon == 7) {
        return 32;
    }
    return 16;
}

// Orders take 0 to 3 (buy and sell, then the same for settling), single positions 4 and 5, merged
// positions 6 and 7. In each pair the buy comes first.
int32_t MarkIconNumber(const CPositionInfo& mark) {
    const bool buy = mark.GetBuySell() == "3";
    if (mark.IsOrder()) {
        const bool fresh = mark.GetNewSettle() == "0";
        return buy ? (fresh ? 0 : 2) : (fresh ? 1 : 3);
    }
    if (mark.m_arrContractInfo.size() > 1) {
        return buy ? 6 : 7;
    }
    return buy ? 4 : 5;
}

// Picks the first level that is at least the amount without its sign, so the levels must ascend.
// With 1000, 5000, 10000 and 50000, a loss of 7000 takes k 2 and icon 23, while a gain of 60000
// passes them all and takes k 4 and icon 20. Zero does not get here from the drawing, as
// HasProfitIcon refuses it.
int32_t ProfitLossIcon(int64_t value, const int64_t levels[4]) {
    const int64_t a = value < 0 ? -value : value;
    int32_t k = 4;
    for (int32_t i = 0; i < 4; ++i) {
        if (levels[i] >= a) {
            k = i;
            break;
        }
    }
    return (value > 0 ? 16 : 21) + k;
}

// Icon positions and the plot rectangle are in drawing coordinates, so mouse points have to pass
// through here before they are compared with them. DrawingToClient is the exact reverse.
Point ClientToDrawing(const CRegionCanvas& pane, Point client) {
    return {client.x - pane.m_rcLIndex.left, client.y - pane.m_rcRegion.top};
}

Point DrawingToClient(const CRegionCanvas& pane, Point drawing) {
    return {drawing.x + pane.m_rcLIndex.left, drawing.y + pane.m_rcRegion.top};
}

int32_t PriceToY(const CRegionCanvas& pane, int32_t price) {
    const Rect r = PlotRect(pane);
    // One pixel below the plot is enough for DrawPosition to treat the mark as off the bottom: no
    // line, just the corner icon that points down.
    if (pane.GetLogFlag() != 0 && price <= 0) {
        return r.bottom + 1;  // no logarithm: below the plot
    }
    return CLocationUtil(r).ValueToY(price, pane.GetMax(), pane.GetMin(), pane.GetYScale(),
                                     pane.GetLogFlag(), pane.GetReverseUse());
}

// Takes a client y and brings it to drawing coordinates itself, so do not convert it before. The
// range and scale come from the pane's stored members, while PriceToY asks the getters.
int32_t ClientYToPrice(const CRegionCanvas& pane, int32_t clientY) {
    const Rect r = PlotRect(pane);
    const int32_t y = clientY - pane.m_rcRegion.top;
    return CLocationUtil(r).YToValue(y, pane.m_lMaxR, pane.m_lMinR, pane.m_fYScaleR, pane.m_bLogR,
                                     pane.m_bReverseR);
}

// The observer hears of the icon even when no bitmap is loaded for its number; only the painting
// is skipped then.
void DrawIcon(DrawingContext& dc, Point at, int32_t icon) {
    const Rect rect{at.x, at.y, at.x + IconWidth(icon), at.y + kIconHeight};
    if (Observer()) {
        Observer()(icon, rect);
    }
    const auto& icons = Icons();
    if (icon >= 0 && icon < static_cast<int32_t>(icons.size()) && icons[icon]) {
        dc.drawBitmapAt(icons[icon].get(), at);
    }
}

void DrawPositionPriceLine(const CRegionCanvas& pane, DrawingContext& dc, int32_t y,
                           const std::string& side, const std::string& newSettle, int32_t drag,
                           int32_t orderFlag, Point shift) {
    const DLINEGROUP& group = chartmarks::StyleGroup(Options(pane), orderFlag, side, newSettle);
    const Rect r = PlotRect(pane);
    // Transparent mode keeps the gaps of a dotted pen from being filled with the background
    // colour. The mode found here is put back at the end.
    const platform::ui::BackgroundMode mode =
        dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    if (drag != 0) {
        // One dotted XOR pass in the line's inverse colour (a black pass would change nothing).
        platform::ui::ScopedRasterOp xorMode(dc, platform::ui::RasterOp::XorPen);
        // XOR with the inverse colour gives the line's own colour on white: for 0x0000FF the pen
        // is 0xFFFF00, and white XOR that is 0x0000FF again. Drawing the same line a second time
        // restores what was below, so a drag erases it by repeating the call with the same y and
        // shift.
        platform::ui::ScopedPen pen(dc,
                                    {platform::ui::PenStyle::Dot, 1, group.m_crLine ^ 0x00FFFFFFu});
        dc.moveTo({r.left + shift.x, y + shift.y});
        dc.lineTo({r.right + shift.x, y + shift.y});
    } else {
        platform::ui::ScopedPen pen(dc, LinePen(group));
        dc.moveTo({r.left + shift.x, y + shift.y});
        dc.lineTo({r.right + shift.x, y + shift.y});
    }
    dc.setBackgroundMode(mode);
}

namespace {

platform::ui::LogicalFont QuantityFont() {
    platform::ui::LogicalFont font = platform::ui::LogicalFont::fromPoints("VIVadi", 8);
    font.pitchAndFamily = 0x20;  // swiss
    return font;
}

std::string QuantityText(const CPositionInfo& mark) {
    char quantity[32];
    std::snprintf(quantity, sizeof quantity, "%d枚", mark.GetQuantity());
    return quantity;
}

// Where a mark's icon goes (steps 1 and 2 of its drawing): its x kept at least half an icon in
// from the left and, with its profit-or-loss disc, short of the right limit; the linked legs of
// an order moved with it. Answers the icon's left edge.
int32_t SettleIconX(CRegionCanvas& pane, CPositionInfo& mark) {
    const int32_t w = MarkWidth(mark);
    // An x left of half the icon's width, the unset negative one included, is raised so that the
    // icon's left edge is 0.
    if (mark.m_nIconX - w / 2 < 0) {
        mark.m_nIconX = w / 2;
    }
    int32_t left = mark.m_nIconX - w / 2;
    const int32_t pl = HasProfitIcon(mark, Options(pane)) ? 16 : 0;
    const int32_t limit = RightLimit(pane);
    // The disc counts as part of the icon. With a limit of 640, width 24 and a disc, x 630 reaches
    // 646, so x becomes 612 and left 600: the icon ends at 624 and the disc at 640.
    if (mark.m_nIconX + pl >= limit) {
        // A mark pushed back from the edge turns automatic, so the next paint places it afresh
        // instead of keeping the forced x.
        mark.m_bAutoIconX = 1;
        mark.m_nIconX = limit - w / 2 - pl;
        left = limit - pl - w;
        if (mark.IsOrder() && mark.GetCompositeType() != "0") {
            // Linked legs stand in one column, so they take the new x too. Composite type "0" is
            // an order without legs.
            UpdateMultiOrdPosInfo(pane, mark.m_pOrderInfo->m_strOrderNo, mark.m_nIconX, 1);
        }
    }
    return left;
}

// The box a settled icon and its profit-or-loss disc cover.
Rect DrawnIconBox(const CRegionCanvas& pane, const CPositionInfo& mark, int32_t left) {
    // left must be the answer of SettleIconX for this mark; the box is not checked against the
    // limits again.
    const int32_t pl = HasProfitIcon(mark, Options(pane)) ? 16 : 0;
    return {left, mark.m_nIconY - 8, left + MarkWidth(mark) + pl, mark.m_nIconY + 8};
}

// The quantity's own place: right of the icon (and its disc), above the price line; left of the
// icon when it would reach the right limit.
Rect QuantityBox(const CRegionCanvas& pane, const CPositionInfo& mark, int32_t left,
                 platform::ui::Size size) {
    const int32_t w = MarkWidth(mark);
    const int32_t pl = HasProfitIcon(mark, Options(pane)) ? 16 : 0;
    // The text starts 15 pixels above the price line. With a height of 12 it ends 2 pixels above
    // the line, so the line does not cross the digits.
    Rect box{left + w + 1 + (pl == 16 ? 16 : 0), mark.m_nIconY - 15, 0, 0};
    box.bottom = box.top + size.cy + 1;
    box.right = box.left + size.cx;
    // Flips to the icon's left side, one pixel off it, so that the text is not cut at the right
    // limit.
    if (box.right >= RightLimit(pane)) {
        box.right = left - 1;
        box.left = box.right - size.cx;
    }
    return box;
}

// A place for the quantity that covers nothing in taken (the legend, the icons, the quantities
// drawn before), inside the mark area: its own place, below the price line on the same side, the
// icon's other side above and below; where all four are covered, the nearest of them slid out
// along the line past what covers it. Where nothing is free it keeps its own place.
Rect FreeQuantityBox(const CRegionCanvas& pane, const CPositionInfo& mark, int32_t left,
                     platform::ui::Size size, const std::vector<Rect>& taken) {
    const Rect own = QuantityBox(pane, mark, left, size);
    // The area marks may use, the same as in PtInPositionDrawRect: from x 0 to the right limit,
    // with the top margin above the plot included.
    Rect area = PlotRect(pane);
    area.top -= Options(pane).m_nTopMargin;
    area.right = RightLimit(pane);
    area.left = 0;
    const Rect icon = DrawnIconBox(pane, mark, left);
    // The shift that brings the text's top 2 pixels under the price line: its own top is 15 above,
    // so the shift is 17.
    const int32_t below = mark.m_nIconY + 2 - own.top;
    // Tells whether QuantityBox flipped the text to the left; the other place is then on the
    // opposite side.
    const bool ownRight = own.left > icon.left;
    const Rect other = ownRight
                           ? Rect{icon.left - 1 - size.cx, own.top, icon.left - 1, own.bottom}
                           : Rect{icon.right + 1, own.top, icon.right + 1 + size.cx, own.bottom};
    // Only what lies in the rows of the four places can cover them.
    std::vector<Rect> band;
    for (const Rect& t : taken) {
        if (t.bottom > own.top && t.top < own.bottom + below) {
            band.push_back(t);
        }
    }
    // The answer points into band, which no longer changes from here on.
    const auto cover = [&](const Rect& box) -> const Rect* {
        for (const Rect& t : band) {
            if (Overlaps(box, t)) {
                return &t;
            }
        }
        return nullptr;
    };
    // The order is the order of preference: the first free place is taken, even if a later one is
    // free too.
    const Rect places[] = {own, own.offsetBy(0, below), other, other.offsetBy(0, below)};
    for (const Rect& box : places) {
        if (area.containsRect(box) && cover(box) == nullptr) {
            return box;
        }
    }
    // Each place slides away from its icon, jumping past whatever covers it.
    std::optional<Rect> best;
    int32_t bestShift = 0;
    for (const Rect& place : places) {
        // The direction comes from the starting place, so a text on the right slides right and one
        // on the left slides left, never back across its icon.
        const bool rightward = place.left > icon.left;
        Rect box = place;
        while (area.containsRect(box)) {
            const Rect* blocker = cover(box);
            if (blocker == nullptr) {
                const int32_t shift = std::abs(box.left - place.left);
                // The smallest slide wins, and on a tie the earlier place, because the comparison
                // is strict.
                if (!best || shift < bestShift) {
                    best = box;
                    bestShift = shift;
                }
                break;
            }
            // Jumps just past the blocker: a box from 130 to 150 covered by one from 140 to 170
            // moves by 40 to 170. Every jump goes the same way, so the loop ends at a free spot or
            // outside the area.
            box =
                box.offsetBy(rightward ? blocker->right - box.left : blocker->left - box.right, 0);
        }
    }
    return best.value_or(own);
}

// The icon, its profit-or-loss disc and its quantity in the box given; the quantity font is
// selected, the text colour and transparent mode set by the caller.
void DrawMarkIcon(CRegionCanvas& pane, DrawingContext& dc, CPositionInfo& mark, int32_t left,
                  const std::string& quantity, const Rect& box) {
    const CProperties& o = Options(pane);
    const int32_t top = mark.m_nIconY - 8;
    DrawIcon(dc, {left, top}, MarkIconNumber(mark));
    if (HasProfitIcon(mark, o)) {
        const int64_t* levels = o.m_ContractLineProp.m_llProfitLevel.data();
        // The disc joins the icon's right edge without a gap, which is the space SettleIconX kept
        // for it.
        DrawIcon(dc, {left + MarkWidth(mark), top}, ProfitLossIcon(mark.GetHyokaSoneki(), levels));
    }
    if (LabelObserver()) {
        LabelObserver()(quantity, box);
    }
    dc.drawText(quantity, box, platform::ui::TextFormat::Center);
}

}  // namespace

// Draws one mark by itself, outside a full paint. The quantity takes its usual place without
// looking at other marks, and the text colour is the inverse of the background that the last
// DrawPosition stored. The mark's x may be corrected on the way.
void DrawPositionIcon(CRegionCanvas& pane, DrawingContext& dc, CPositionInfo& mark) {
    platform::ui::ScopedFont scopedFont(dc, QuantityFont());
    const platform::ui::BackgroundMode mode =
        dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const platform::ui::ColorRef colour = dc.setTextColor(pane.m_crMarkBack ^ 0x00FFFFFFu);
    const std::string quantity = QuantityText(mark);
    const int32_t left = SettleIconX(pane, mark);
    // The text is measured with the font selected above; measured before that, the box would have
    // the size of another font.
    DrawMarkIcon(pane, dc, mark, left, quantity,
                 QuantityBox(pane, mark, left, dc.textExtent(quantity)));
    dc.setTextColor(colour);
    dc.setBackgroundMode(mode);
}

namespace {

// The bar of a mark's date text; a paint keeps the answers of its dates (marks share few dates).
int32_t BarOfDate(const CRegionCanvas& pane, const std::string& dateTime,
                  std::unordered_map<std::string, int32_t>* known) {
    // known may be null, as for a single lookup from GetPosIconPosition. Failed lookups are kept
    // as well, so a date without a bar is searched once per paint.
    if (known != nullptr) {
        if (auto it = known->find(dateTime); it != known->end()) {
            return it->second;
        }
    }
    long date = 0;
    long time = 0;
    CRegionCanvas::GetDateTime(dateTime, date, time);
    // Stays -1 when the pane has no time data, which callers treat like a date without a bar.
    int32_t bar = -1;
    if (pane.m_pMainTimeData != nullptr) {
        bar = pane.m_pMainTimeData->GetIndexByTime(static_cast<int32_t>(date),
                                                   static_cast<int32_t>(time));
    }
    if (known != nullptr) {
        known->emplace(dateTime, bar);
    }
    return bar;
}

int32_t IconPosition(CRegionCanvas& pane, const std::string& dateTime, int32_t price, int32_t first,
                     int32_t last, float xScale, Point& p,
                     std::unordered_map<std::string, int32_t>* known) {
    const int32_t bar = BarOfDate(pane, dateTime, known);
    const Rect r = PlotRect(pane);
    p = {CLocationUtil(r).IndexToX(bar, first, last, xScale), PriceToY(pane, price)};
    // The running x for marks without a bar goes back to its start on the left once it has left
    // the plot.
    if (pane.m_nNextIconX < 0 || pane.m_nNextIconX > r.right) {
        pane.m_nNextIconX = 2 * Options(pane).GetIndexWidth(1);
    }
    // Marks whose date has no bar cannot stand over one, so they line up from the left, 24 pixels
    // apart: after one at 20 come 44 and 68. Each call for such a mark uses up a slot.
    if (bar < 0) {
        p.x = pane.m_nNextIconX;
        pane.m_nNextIconX += kIconStep;
    }
    return bar;
}

}  // namespace

int32_t GetPosIconPosition(CRegionCanvas& pane, const std::string& dateTime, int32_t price,
                           int32_t first, int32_t last, float xScale, Point& p) {
    return IconPosition(pane, dateTime, price, first, last, xScale, p, nullptr);
}

namespace {

// CheckIconPositionX over the marks' boxes: known holds every mark's box when the caller keeps
// them (a paint's placement pass), else they are made here.
int32_t CheckIconPositionXWith(const CRegionCanvas& pane, int32_t index, Point pt,
                               int32_t direction, const std::vector<Rect>* known) {
    // With no such mark there is nothing to avoid, and the x comes back unchanged.
    if (pane.m_pPositionArray == nullptr || index < 0 ||
        index >= static_cast<int32_t>(pane.m_pPositionArray->size())) {
        return pt.x;
    }
    const CPositionArray& marks = *pane.m_pPositionArray;
    const CProperties& o = Options(pane);
    const CPositionInfo& self = *marks.at(static_cast<std::size_t>(index));
    const bool selfOrder = self.IsOrder() && self.m_pOrderInfo;
    std::vector<Rect> boxes;
    // Only marks earlier in the list can push this one. Placement in list order therefore settles
    // each mark once, and later marks give way to earlier ones.
    for (int32_t i = 0; i < index; ++i) {
        const CPositionInfo& n = *marks.at(static_cast<std::size_t>(i));
        // A position ignores order icons. An order avoids other orders but not its own linked
        // legs, which are meant to share its x.
        if (n.IsOrder() && (!selfOrder || IsRelatedLeg(n, self))) {
            continue;
        }
        const Rect box = known != nullptr ? (*known)[static_cast<std::size_t>(i)] : IconBox(n, o);
        // The walk moves sideways only, so boxes in other rows cannot matter. The bottom edge is
        // exclusive: an icon at y 100 covers 92 to 107.
        if (box.top <= pt.y && pt.y < box.bottom) {
            boxes.push_back(box);
        }
    }
    // The mark itself ends the walk (it stands at list position index).
    const bool selfCounts = !self.IsOrder() || (selfOrder && !IsRelatedLeg(self, self));
    if (selfCounts) {
        boxes.push_back(IconBox(self, o));
    }
    // Holds the centre half an icon in from the right limit.
    const int32_t rightBound = PlotRect(pane).right - 12 + RightGap(pane);
    return WalkBoxes(boxes, pt.x, pt.y, direction, rightBound, selfCounts, self.m_bAutoIconX != 0);
}

}  // namespace

int32_t CheckIconPositionX(const CRegionCanvas& pane, int32_t index, Point pt, int32_t direction) {
    return CheckIconPositionXWith(pane, index, pt, direction, nullptr);
}

// Gives the x and the automatic flag to every order whose parent or OCO number is orderNo, shown
// or not. Boxes worked out before this call are stale for those marks, which is why DrawPosition
// rebuilds its boxes afterwards.
void UpdateMultiOrdPosInfo(CRegionCanvas& pane, const std::string& orderNo, int32_t x,
                           int32_t autoFlag) {
    if (pane.m_pPositionArray == nullptr) {
        return;
    }
    for (const auto& m : pane.m_pPositionArray->items) {
        if (m->IsOrder() && m->m_pOrderInfo &&
            (m->m_pOrderInfo->m_strParentOrderNo == orderNo ||
             m->m_pOrderInfo->m_strOcoOrderNo == orderNo)) {
            m->m_nIconX = x;
            m->m_bAutoIconX = autoFlag;
        }
    }
}

int32_t IsExistExtraIcon(const CRegionCanvas& pane, int32_t id) {
    return std::find(pane.m_arrExtraIcon.begin(), pane.m_arrExtraIcon.end(),
                     static_cast<uint32_t>(id)) != pane.m_arrExtraIcon.end()
               ? 1
               : 0;
}

Point GetExtraIconPosition(const CRegionCanvas& pane, int32_t id) {
    const Rect r = PlotRect(pane);
    const int32_t top = r.top - Options(pane).m_nTopMargin;
    const int32_t right = r.right + RightGap(pane);
    const int32_t bottom = r.bottom;
    // Counts slots from the right. DrawPosition adds icons 12 and 14 together, so testing 12 tells
    // for both corners whether the outer slot is taken. With right at 640 and icons 12, 14, 8 and
    // 10 present, 8 stands at 604 and 10 at 586.
    const int32_t h = 1 + IsExistExtraIcon(pane, 12);
    switch (id) {
        case 14:
            return {right - kExtraSlot, top + 2};
        case 12:
            return {right - kExtraSlot, bottom - kExtraSlot};
        case 8:
            return {right - kExtraSlot * h, top + 2};
        case 9:
            return {right - kExtraSlot * h, bottom - kExtraSlot};
        case 10: {
            const bool orders = IsExistExtraIcon(pane, 8) != 0 || IsExistExtraIcon(pane, 9) != 0;
            return {right - kExtraSlot * (orders ? h + 1 : h), top + 2};
        }
        case 11:
            return {right - kExtraSlot * (IsExistExtraIcon(pane, 9) != 0 ? h + 1 : h),
                    bottom - kExtraSlot};
        default:
            // An id without a corner place; DrawPosition skips it for its negative coordinates.
            return {-1, -1};
    }
}

// Tests the icons listed by the last paint, at places worked out by the same function that drew
// them. Answers the icon's id, or -1.
int32_t PtInExtraPositionIcon(const CRegionCanvas& pane, Point client) {
    const Point pt = ClientToDrawing(pane, client);
    for (const uint32_t id : pane.m_arrExtraIcon) {
        const Point corner = GetExtraIconPosition(pane, static_cast<int32_t>(id));
        if (Rect{corner.x, corner.y, corner.x + 16, corner.y + 16}.contains(pt)) {
            return static_cast<int32_t>(id);
        }
    }
    return -1;
}

// A nonzero drawingPoint says that pt is already in drawing coordinates; otherwise it is a client
// point and is converted. The area includes the top margin and the right gap, where icons may also
// stand.
int32_t PtInPositionDrawRect(const CRegionCanvas& pane, Point pt, int32_t drawingPoint) {
    Rect area = PlotRect(pane);
    area.top -= Options(pane).m_nTopMargin;
    area.right += RightGap(pane);
    area.left = 0;
    const Point p = drawingPoint != 0 ? pt : ClientToDrawing(pane, pt);
    return area.contains(p) ? 1 : 0;
}

// -1 means not hit; the hit test sets 2 on the mark it finds.
void InitPositionState(CRegionCanvas& pane) {
    if (pane.m_pPositionArray != nullptr) {
        for (const auto& m : pane.m_pPositionArray->items) {
            m->m_nState = -1;
        }
    }
}

CPositionInfo* CalculateDistanceFromPointToPosition(CRegionCanvas& pane, Point client,
                                                    int32_t /*first*/, int32_t /*last*/,
                                                    float /*xScale*/, int32_t& hit,
                                                    int32_t record) {
    if (pane.m_pPositionArray == nullptr) {
        return nullptr;
    }
    // Earlier hits are cleared before the search, so after a recording call at most one mark has
    // state 2, and none if the point misses.
    if (record != 0) {
        InitPositionState(pane);
    }
    hit = -1;
    const Point pt = ClientToDrawing(pane, client);
    const CProperties& o = Options(pane);
    const CPositionArray& marks = *pane.m_pPositionArray;
    if (marks.empty() || !ShowsAny(o)) {
        return nullptr;
    }
    // Goes backwards because later marks are painted over earlier ones: where two icons overlap,
    // the one on top is hit.
    for (std::size_t i = marks.size(); i-- > 0;) {
        CPositionInfo& m = *marks.at(i);
        if (!chartmarks::IsShown(m, o)) {
            continue;
        }
        // The y is worked out from the price on the current scale, while the x is the one the last
        // paint settled. The box covers the icon and its disc, but neither the quantity nor the
        // price line.
        const int32_t y = PriceToY(pane, m.GetPrice());
        const int32_t w = MarkWidth(m) + (HasProfitIcon(m, o) ? 16 : 0);
        const int32_t left = m.m_nIconX - MarkWidth(m) / 2;
        if (Rect{left, y - 8, left + w, y + 8}.contains(pt)) {
            hit = 2;
            if (record != 0) {
                m.m_nState = 2;
            }
            return &m;
        }
    }
    return nullptr;
}

// For a position this answers the mark that holds the copy; which copy matched is dropped. The
// array keeps ownership.
CPositionInfo* GetPositionInfoBySerialNo(const CRegionCanvas& pane, int32_t kind,
                                         const std::string& key1, const std::string& key2) {
    if (pane.m_pPositionArray == nullptr) {
        return nullptr;
    }
    int32_t index = -1;
    const int32_t at = chartmarks::IsExistPosition(*pane.m_pPositionArray, kind, key1, key2, index);
    return at < 0 ? nullptr : pane.m_pPositionArray->at(static_cast<std::size_t>(at));
}

// Paints in passes that build on each other: price lines and the list of corner icons, the corner
// icons, the x of each icon, then icons, quantities and connectors. The first pass sets the y of
// each shown mark, and all the later ones read it.
int32_t DrawPosition(CRegionCanvas& pane, DrawingContext& dc, int32_t first, int32_t last,
                     float xScale, platform::ui::ColorRef background) {
    if (pane.m_pPositionArray == nullptr) {
        return 0;
    }
    // Kept for DrawPositionIcon, which gets no background of its own. It is stored before the
    // early return, so it is current even when there is nothing to draw.
    pane.m_crMarkBack = background;
    const CProperties& o = Options(pane);
    const CPositionArray& marks = *pane.m_pPositionArray;
    if (marks.empty() || !ShowsAny(o)) {
        return 0;
    }
    const Rect r = PlotRect(pane);
    pane.m_arrExtraIcon.clear();
    std::vector<char> shown(marks.size());
    // 1: lines, and the extra icons the marks call for.
    for (std::size_t i = 0; i < marks.size(); ++i) {
        CPositionInfo& m = *marks.at(i);
        shown[i] = chartmarks::IsShown(m, o) ? 1 : 0;
        if (shown[i] == 0) {
            continue;
        }
        const int32_t y = PriceToY(pane, m.GetPrice());
        // Set for marks outside the plot too: the placement boxes and the connectors to such legs
        // need it.
        m.m_nIconY = y;
        // Both edges belong to the plot, so a price exactly at the top or bottom still gets its
        // line.
        if (r.top <= y && y <= r.bottom) {
            DrawPositionPriceLine(pane, dc, y, m.GetBuySell(), m.GetNewSettle(), 0, m.m_nKind);
            if (m.IsOrder()) {
                AddExtra(pane, 12);
                AddExtra(pane, 14);
            }
        } else if (y < r.top) {
            // A mark off the plot is hinted at by a corner icon: 8 for orders and 10 for positions
            // above, 9 and 11 for those below.
            AddExtra(pane, m.IsOrder() ? 8 : 10);
        } else {
            AddExtra(pane, m.IsOrder() ? 9 : 11);
        }
    }
    // 2: the extra icons.
    for (const uint32_t id : pane.m_arrExtraIcon) {
        // Drawn only after every mark has been seen, since an icon's place depends on which others
        // are in the list.
        const Point at = GetExtraIconPosition(pane, static_cast<int32_t>(id));
        if (at.x > -1 && at.y > -1) {
            DrawIcon(dc, at, static_cast<int32_t>(id));
        }
    }
    const auto visible = [&](std::size_t i) {
        const CPositionInfo& m = *marks.at(i);
        return shown[i] != 0 && r.top <= m.m_nIconY && m.m_nIconY <= r.bottom;
    };
    // 3: placement, over boxes kept as the marks are placed (those before a mark are final).
    std::vector<Rect> boxes(marks.size());
    // Rebuilds every box, needed once at the start and again whenever linked legs have moved.
    const auto allBoxes = [&] {
        for (std::size_t i = 0; i < marks.size(); ++i) {
            boxes[i] = IconBox(*marks.at(i), o);
        }
    };
    allBoxes();
    std::unordered_map<std::string, int32_t> bars;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        CPositionInfo& m = *marks.at(i);
        // A mark with a settled x whose automatic flag is off stays where it is; the others are
        // placed anew at each paint.
        if (!visible(i) || (m.m_nIconX >= 0 && m.m_bAutoIconX == 0)) {
            continue;
        }
        Point p;
        const int32_t bar =
            IconPosition(pane, m.GetDateTime(), m.GetPrice(), first, last, xScale, p, &bars);
        int32_t x = p.x;
        // A mark without a bar keeps the x it had, so it does not wander from paint to paint as
        // the running slot moves on.
        if (bar < 0 && m.m_nIconX >= 0) {
            x = m.m_nIconX;
        }
        // The search goes right first. When no place is free the wanted x is used all the same, so
        // icons overlap rather than vanish.
        int32_t moved = CheckIconPositionXWith(pane, static_cast<int32_t>(i), {x, p.y}, 1, &boxes);
        m.m_nIconX = moved > -1 ? moved : x;
        // An icon on the legend moves right past it (and past the icons there), while the
        // pane has room: the titles stay readable.
        for (std::size_t tries = 0; tries < 8; ++tries) {
            const Rect icon = IconBox(m, o);
            const auto title =
                std::find_if(pane.m_arrTitleBoxes.begin(), pane.m_arrTitleBoxes.end(),
                             [&](const Rect& t) { return Overlaps(icon, t); });
            if (title == pane.m_arrTitleBoxes.end()) {
                break;
            }
            // Puts the icon's left edge one pixel past the title: with the title ending at 100 and
            // a width of 24 the centre goes to 113 and the edge to 101. The next round checks
            // whether another title is in the way there.
            const int32_t past = title->right + MarkWidth(m) / 2 + 1;
            // The distance from centre to right edge is 12, or 28 with a disc. Without that room
            // the icon stays on the legend instead of leaving the pane.
            if (past + (icon.right - m.m_nIconX) >= RightLimit(pane)) {
                break;
            }
            moved = CheckIconPositionXWith(pane, static_cast<int32_t>(i), {past, p.y}, 1, &boxes);
            if (moved < 0) {
                break;
            }
            m.m_nIconX = moved;
        }
        // Stored at once, because the marks after this one are placed against it.
        boxes[i] = IconBox(m, o);
        if (m.IsOrder() && m.GetCompositeType() != "0") {
            // Legs may stand anywhere in the list, so after they take this x all boxes are
            // rebuilt, not just this one. A visible leg further down that is still automatic is
            // placed again in its own turn.
            UpdateMultiOrdPosInfo(pane, m.m_pOrderInfo->m_strOrderNo, m.m_nIconX, m.m_bAutoIconX);
            allBoxes();
        }
    }
    // 4: icons and the connectors of linked orders; one font for every quantity.
    platform::ui::ScopedFont scopedFont(dc, QuantityFont());
    const platform::ui::BackgroundMode mode =
        dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const platform::ui::ColorRef colour = dc.setTextColor(background ^ 0x00FFFFFFu);
    // Every icon's place first: a quantity keeps off the legend, every icon and the quantities
    // drawn before it, so two marks at near prices both read.
    std::vector<int32_t> lefts(marks.size());
    std::vector<Rect> taken = pane.m_arrTitleBoxes;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (visible(i)) {
            // Every icon is settled before the first quantity looks for room; otherwise a quantity
            // could be drawn where a later icon then goes.
            lefts[i] = SettleIconX(pane, *marks.at(i));
        }
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (visible(i)) {
            taken.push_back(DrawnIconBox(pane, *marks.at(i), lefts[i]));
        }
    }
    std::unordered_map<int32_t, platform::ui::Size> sizes;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        CPositionInfo& m = *marks.at(i);
        if (!visible(i)) {
            continue;
        }
        const std::string quantity = QuantityText(m);
        // The text depends on the quantity alone, so each different quantity is measured once per
        // paint.
        auto size = sizes.find(m.GetQuantity());
        if (size == sizes.end()) {
            size = sizes.emplace(m.GetQuantity(), dc.textExtent(quantity)).first;
        }
        const Rect label = FreeQuantityBox(pane, m, lefts[i], size->second, taken);
        // Quantities side by side keep a gap, so they read as two.
        taken.push_back(label.inflatedBy(3, 0));
        DrawMarkIcon(pane, dc, m, lefts[i], quantity, label);
        if (!m.IsOrder() || m.GetCompositeType() == "0") {
            continue;
        }
        const std::string& number = m.m_pOrderInfo->m_strOrderNo;
        const std::string& type = m.m_pOrderInfo->m_strCompositeType;
        const auto leading = [](const std::string& t) {
            return t == "0" || t == "1" || t == "3" || t == "5";
        };
        for (std::size_t j = 0; j < marks.size(); ++j) {
            const CPositionInfo& n = *marks.at(j);
            // Joined are marks with the same order number but another composite type, both
            // displayed, and more than 8 pixels apart in height; closer icons leave no room for a
            // line. The other mark may lie outside the plot.
            if (j == i || !n.IsOrder() || !n.m_pOrderInfo ||
                n.m_pOrderInfo->m_strOrderNo != number ||
                n.m_pOrderInfo->m_strCompositeType == type ||
                !chartmarks::IsDispalyOrder(n, o.m_OrderLineProp) ||
                std::abs(m.m_nIconY - n.m_nIconY) <= 8) {
                continue;
            }
            // The line runs between the facing edges of the icons, not their centres: with m at
            // 100 and n at 200 it goes from 108 to 192, and seen from the lower mark from 192 to
            // 108.
            Point from{m.m_nIconX, m.m_nIconY + 8};
            Point to{n.m_nIconX, n.m_nIconY - 8};
            if (m.m_nIconY > n.m_nIconY) {
                from.y = m.m_nIconY - 8;
                to.y = n.m_nIconY + 8;
            }
            const CPositionInfo* style = &m;
            // The leading leg gives the connector its style, whichever end the loop stands at, so
            // both directions draw the same colour. Two legs that are both not leading are joined
            // directly only when the order's "01" mark is absent or not displayed.
            if (!leading(type)) {
                if (leading(n.m_pOrderInfo->m_strCompositeType)) {
                    style = &n;
                } else if (const CPositionInfo* head =
                               GetPositionInfoBySerialNo(pane, CPositionInfo::kOrder, number, "01");
                           head != nullptr &&
                           chartmarks::IsDispalyOrder(*head, o.m_OrderLineProp)) {
                    continue;
                }
            }
            const DLINEGROUP& group =
                chartmarks::StyleGroup(o, 1, style->GetBuySell(), style->GetNewSettle());
            platform::ui::ScopedPen pen(dc, LinePen(group));
            // A leg above the plot would pull the line over the margin and its corner icons, so
            // the end is held at the plot's top.
            to.y = std::max(to.y, r.top);
            dc.moveTo(from);
            dc.lineTo(to);
        }
    }
    // Colour and mode go back to what the caller had; the font returns by itself when its scoped
    // object ends.
    dc.setTextColor(colour);
    dc.setBackgroundMode(mode);
    return 0;
}

}  // namespace panemarks

// ------------------------------------------------------------------ buy and sell registers

int32_t CRegionCanvas::RegisterBuy(int32_t index, int32_t price) {
    // The pane keeps no register of its own and passes the price to the draw object at index. An
    // index without an object answers 0, here and in the three methods below.
    CDrawObject* object = GetDrawObject(index);
    return object != nullptr ? object->RegisterBuy(price) : 0;
}

int32_t CRegionCanvas::RegisterSell(int32_t index, int32_t price) {
    CDrawObject* object = GetDrawObject(index);
    return object != nullptr ? object->RegisterSell(price) : 0;
}

int32_t CRegionCanvas::UnRegisterBuy(int32_t index) {
    CDrawObject* object = GetDrawObject(index);
    return object != nullptr ? object->UnRegisterBuy() : 0;
}

int32_t CRegionCanvas::UnRegisterSell(int32_t index) {
    CDrawObject* object = GetDrawObject(index);
    return object != nullptr ? object->UnRegisterSell() : 0;
}
