// The signal and corporate-action marks of a series: the arrows and "Profit"/"Loss" labels of
// the signal bits, the corporate-action picture with its frame and pointer, and their hit
// tests.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "StyleCommon.h"
#include "platform/ui/MulDiv.h"
#include "platform/ui/PolygonRegion.h"

using platform::ui::DrawingContext;
using platform::ui::Pen;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// Colours hold red in the lowest byte and blue in the third, so 0x000000FF is pure red and
// 0x00FF0000 pure blue.
constexpr uint32_t kSignalRed = 0x000000FF;
constexpr uint32_t kSignalBlue = 0x00FF0000;
constexpr uint32_t kSignalBlack = 0x00000000;

// One strip shared by all draw objects and held as a bare pointer, so the bitmap must outlive
// every draw that uses it. While it is null, DrawRight still draws the frame and pointer.
const platform::ui::Bitmap* g_rightStrip = nullptr;

struct RightCode {
    const char* label;
    // Zero-based position in the strip; -1 means the code draws nothing at all. Several codes may
    // share one picture.
    int32_t picture;
};

// Label and picture number of corporate-action codes 0 to 35.
constexpr std::array<RightCode, 36> kRightCodes = {{
    {"正常", -1},
    {"権利落ち", 0},
    {"配当落ち", 1},
    {"権倍落ち", 2},
    {"額面分割", 3},
    {"額面併合", 3},
    {"新規", 4},
    {"新株", 4},
    {"額面分割　権利落ち", 3},
    {"額面分割　配当落ち", 3},
    {"額面分割　権倍落ち", 3},
    {"額面併合　権利落ち", 3},
    {"額面併合　配当落ち", 3},
    {"額面併合　権倍落ち", 3},
    {"基準値後取引なし", 5},
    {"上場廃止", 6},
    {"減資", 9},
    {"", -1},
    {"", -1},
    {"中間配当", 8},
    {"権利中間　配当落ち", 8},
    {"額面分割　中間配当", 3},
    {"額面分割　権利中間配当落ち", 3},
    {"額面併合　中間配当", 3},
    {"額面併合　権利中間配当落ち", 3},
    {"減資", 9},
    {"企業分割", 10},
    {"Mutual Fund", 11},
    {"権利落ち+減資", 0},
    {"配当落ち+減資", 1},
    {"額面分割+減資", 3},
    {"額面併合+減資", 3},
    {"額面分割+権利落ち+減資", 3},
    {"額面分割+配当落ち+減資", 3},
    {"額面併合+権利落ち+減資", 3},
    {"額面併合+配当落ち+減資", 3},
}};

// The tip lies just under yl and the base 12 below it: with x = 100 and yl = 200 the tip is (100,
// 201) and the base is at 212. BeInJapanCellSignal repeats this outline's bounds, so change both
// together.
std::vector<Point> UpArrow(int32_t x, int32_t yl) {
    return {{x - 2, yl + 12}, {x - 2, yl + 7}, {x - 5, yl + 7},  {x, yl + 1},
            {x + 6, yl + 7},  {x + 3, yl + 7}, {x + 3, yl + 12}, {x - 2, yl + 12}};
}

// Stands above yh and points down at it, with the tip at yh - 2 and the base at yh - 11. Its
// bounds are repeated in the hit test too.
std::vector<Point> DownArrow(int32_t x, int32_t yh) {
    return {{x - 2, yh - 11}, {x - 2, yh - 7}, {x - 4, yh - 7},  {x, yh - 2},
            {x + 5, yh - 7},  {x + 3, yh - 7}, {x + 3, yh - 11}, {x - 3, yh - 11}};
}

void FillArrow(DrawingContext* dc, const std::vector<Point>& points, uint32_t colour) {
    dc->fillRegion(platform::ui::PolygonRegion::FromPolygon(points, dc->surface()),
                   platform::ui::Brush::solid(colour));
}

// Widens the box by one pixel on each side; right and bottom stay exclusive. With l = 95 and r =
// 106, x from 94 to 106 hits.
bool InGrown(Point pt, int32_t l, int32_t t, int32_t r, int32_t b) {
    return pt.x >= l - 1 && pt.x < r + 1 && pt.y >= t - 1 && pt.y < b + 1;
}

}  // namespace

// Codes outside the table give -1, the same answer as a listed code without a picture, so callers
// need one test only.
int32_t CDrawObject::RightPicture(int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(kRightCodes.size())) {
        return -1;
    }
    return kRightCodes[static_cast<size_t>(code)].picture;
}

// Returns a string literal, never null; the caller must not free it.
const char* CDrawObject::RightLabel(int32_t code) {
    if (code < 0 || code >= static_cast<int32_t>(kRightCodes.size())) {
        return "";
    }
    return kRightCodes[static_cast<size_t>(code)].label;
}

void CDrawObject::SetRightStrip(const platform::ui::Bitmap* strip) {
    g_rightStrip = strip;
}

// Merges slot k of every signal series with OR, so marks from several series show on one bar: 0x01
// in one and 0x08 in another give 0x09, an up arrow plus a down arrow with "Profit". Series too
// short for k add nothing.
int32_t CDrawObject::GetSignal(int32_t k) const {
    if (m_pDataCell == nullptr) {
        return 0;
    }
    int32_t signal = 0;
    for (CDataCell* series : *m_pDataCell->GetSignalArray()) {
        if (series == nullptr || series->GetData() == nullptr || series->GetData()[0] == nullptr) {
            continue;
        }
        if (k >= 0 && k < series->GetDataCnt()) {
            signal |= series->GetData()[0][k];
        }
    }
    return signal;
}

void CDrawObject::DrawSignal(DrawingContext* dc, int32_t signal, int32_t yh, int32_t yl,
                             int32_t x) const {
    if (dc == nullptr || signal == 0) {
        return;
    }
    const CProperties* props = m_pDataCell != nullptr ? m_pDataCell->GetPropSavePlace() : nullptr;
    // Two points under the chart font but at least 4; without properties this is 9 - 2 = 7.
    const int32_t points = std::max((props != nullptr ? props->m_nFontSize : 9) - 2, 4);
    platform::ui::LogicalFont font;
    font.height = -platform::ui::MulDiv(points, chart_styles::kPixelsPerInch, 72);
    font.weight = 400;
    font.charSet = platform::ui::kCharSetAnsi;
    font.pitchAndFamily = platform::ui::kPitchFixed;
    font.face = "Verdana";
    platform::ui::ScopedFont scopedFont(*dc, font);
    const uint32_t oldText = dc->textColor();
    // The labels stand on the chart without a box of their own.
    const auto oldMode = dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    if ((signal & (0x01 | 0x40 | 0x80)) != 0) {
        FillArrow(dc, UpArrow(x, yl), kSignalRed);
    }
    if ((signal & (0x02 | 0x04 | 0x08)) != 0) {
        FillArrow(dc, DownArrow(x, yh), kSignalBlue);
    }
    auto label = [&](const char* text, uint32_t colour, bool above) {
        const platform::ui::Size extent = dc->textExtent(text);
        dc->setTextColor(colour);
        // Upper text ends at yh - 11, where the down arrow's base begins. For a text 20 wide and
        // 12 high with x = 100 and yh = 50, the corner is (94, 27).
        dc->textOut({x - extent.cx / 2 + 4, above ? yh - 11 - extent.cy : yl + 10}, text);
    };
    // One branch at most runs: "Loss" wins over "Profit", and either one suppresses the black
    // arrows. A black arrow is painted over a coloured one at the same place, so 0x11 shows black.
    if ((signal & 0x04) != 0) {
        label("Loss", kSignalBlue, true);
    } else if ((signal & 0x08) != 0) {
        label("Profit", kSignalBlue, true);
    } else if ((signal & 0x10) != 0) {
        FillArrow(dc, UpArrow(x, yl), kSignalBlack);
    } else if ((signal & 0x20) != 0) {
        FillArrow(dc, DownArrow(x, yh), kSignalBlack);
    }
    if ((signal & 0x40) != 0) {
        label("Loss", kSignalRed, false);
    } else if ((signal & 0x80) != 0) {
        label("Profit", kSignalRed, false);
    }
    dc->setTextColor(oldText);
    dc->setBackgroundMode(oldMode);
}

// Returns 1 for the red up arrow, 2 for the blue down arrow, 0 for a miss. Up is tested first and
// wins where the two overlap; labels and black arrows don't respond.
int32_t CDrawObject::BeInJapanCellSignal(Point pt, int32_t signal, int32_t yh, int32_t yl,
                                         int32_t x) {
    if ((signal & (0x01 | 0x40 | 0x80)) != 0 && InGrown(pt, x - 5, yl + 1, x + 6, yl + 12)) {
        return 1;
    }
    if ((signal & (0x02 | 0x04 | 0x08)) != 0 && InGrown(pt, x - 4, yh - 11, x + 5, yh - 2)) {
        return 2;
    }
    return 0;
}

void CDrawObject::DrawRight(DrawingContext* dc, int32_t value, int32_t y, int32_t x) const {
    if (dc == nullptr) {
        return;
    }
    // The low 16 bits hold the action code; GetSearchInfoRight reads the upper half as a
    // percentage.
    const int32_t picture = RightPicture(value & 0xFFFF);
    if (picture < 0) {
        return;
    }
    if (g_rightStrip != nullptr) {
        // Pictures sit 16 pixels apart with a one-pixel margin, so picture 3 is copied from (49,
        // 1).
        dc->bitBlt(Rect{x - 7, y - 34, x + 7, y - 20}, g_rightStrip, Point{16 * picture + 1, 1},
                   platform::ui::BlitOp::Copy);
    }
    const CProperties* props = m_pDataCell != nullptr ? m_pDataCell->GetPropSavePlace() : nullptr;
    platform::ui::ScopedPen pen(*dc, Pen::solid(props != nullptr ? props->m_crIndex : 0xFFFFFF));
    auto line = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        dc->moveTo({x1, y1});
        dc->lineTo({x2, y2});
    };
    // The frame must follow the picture, because its bottom edge at y - 21 falls inside the copied
    // rectangle.
    line(x - 8, y - 34, x - 8, y - 21);
    line(x - 7, y - 21, x + 7, y - 21);
    line(x + 7, y - 22, x + 7, y - 35);
    line(x + 6, y - 35, x - 8, y - 35);
    // The pointer is a shaft two pixels wide that ends at y - 3, with a head spreading back up to
    // y - 8.
    line(x, y - 16, x, y - 3);
    line(x - 1, y - 16, x - 1, y - 3);
    line(x - 1, y - 3, x - 3, y - 8);
    line(x, y - 3, x + 2, y - 8);
    line(x + 2, y - 7, x - 3, y - 7);
}

// The hit area is a rectangle around the framed picture, without the pointer: for x = 100 and y =
// 200 it covers 93 to 108 across and 167 to 181 down.
int32_t CDrawObject::BeInRightCircle(Point pt, int32_t y, int32_t x, int32_t value) {
    if ((value & 0xFFFF) == 0) {
        return 0;
    }
    return pt.x >= x - 7 && pt.x < x + 9 && pt.y >= y - 33 && pt.y < y - 18 ? 1 : 0;
}
