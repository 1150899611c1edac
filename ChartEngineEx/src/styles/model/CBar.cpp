/*
 * Draws, marks and hit tests a series as vertical bars, either one per slot or three side by side.
 * A BarFrame, built afresh from the owner and the pane for each call, turns slots into array
 * indexes and values into pixels. One bar per slot can stand on the pane's edge or on the zero
 * line, with its colour fixed or chosen by comparing data. Fixed-colour bars are held back one
 * step so that those falling on the same pixels merge, while the others are drawn at once. With
 * equivolume on, bar edges come from the main time axis instead of the even scale.
 */
#include "ChartEngineEx/styles/CBar.h"

#include <algorithm>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/PixelMath.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "platform/ui/PolygonRegion.h"

using platform::ui::DrawingContext;
using platform::ui::Pen;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// Both values mean that a slot has no bar.
bool BlankBar(int32_t v) {
    return v == 99999999 || v == 2147483647;
}

// The placement of one draw or hit test, read from the owner.
struct BarFrame {
    // Stays false when the constructor leaves early, so the remaining fields may then hold only
    // their defaults.
    bool valid = false;
    int32_t D0 = 0, D1 = 0, S = 0, n = 0, C = 0, L = 0;
    float xs = 0.0f, s = 0.0f, q = 0.0f, min = 0.0f;
    int32_t base = 0, yb = 0;
    bool osc = false;
    bool wide = false, centred = false;
    const int32_t* values = nullptr;
    const int32_t* equiRight = nullptr;
    const int32_t* equiLeft = nullptr;
    CProperties* props = nullptr;

    BarFrame(const CDrawObject& o, const Rect& pane, bool forceOsc) {
        CDataCell* cell = o.GetDataCell();
        if (cell == nullptr || cell->GetData() == nullptr) {
            return;
        }
        const int32_t T = o.GetTimeDataCnt();
        D0 = T - o.GetFrontIndex() - 1;
        D1 = T - o.GetBackIndex() - 1;
        S = o.GetDrawStartP();
        n = o.GetDispCnt();
        L = S + n - 1;
        C = o.GetDataCnt();
        xs = o.GetXScale();
        s = o.GetYScale();
        const int32_t mask = o.GetMask();
        q = mask != 0 ? static_cast<float>(o.GetMinMaxMask()) / static_cast<float>(mask) : 0.0f;
        min = static_cast<float>(o.GetMinDraw());
        base = pane.bottom;
        if (o.GetUpsideDown() != 0) {
            base = pane.top;
            s = -s;
        }
        osc = forceOsc || o.GetOscFlag() != 0;
        // Y reads base, s, q and min, so this must come after all four are set. Oscillator bars
        // grow up or down from the zero line, others from the pane's edge.
        yb = osc ? Y(0) : base;
        const int32_t arrays = cell->GetDataArrayCnt();
        // Takes the last of three or four arrays, and the first for any other count.
        values = cell->GetData()[arrays == 4 ? 3 : (arrays == 3 ? 2 : 0)];
        const int32_t W = pane.right - pane.left;
        // Compares average slot width without dividing. In a 500-pixel pane, 100 slots are wide
        // (500 > 400) but not centred, while 20 slots are both (500 > 400 for the second test
        // too).
        wide = W > 4 * n;
        centred = W > 20 * n;
        props = cell->GetPropSavePlace();
        if (props != nullptr && props->m_bEquiVolume != 0) {
            const CTimeDataCell* axis = props->m_pMainTimeData;
            // Equivolume cannot be placed without the axis's right edges, so the frame stays
            // invalid. The left edges may still be null, which is why their readers test them too.
            if (axis == nullptr || axis->GetEquiRight() == nullptr) {
                return;
            }
            equiRight = axis->GetEquiRight();
            equiLeft = axis->GetEquiLeft();
        }
        valid = values != nullptr;
    }
    int32_t Y(int32_t v) const {
        return chartpx::ToPixel(static_cast<float>(base) - (static_cast<float>(v) * q - min) * s);
    }
    int32_t X(int32_t k, int32_t left) const {
        return chartpx::ToPixel(static_cast<float>(k) * xs + static_cast<float>(left));
    }
    // Slot D0 maps to the oldest entry, C - 1, and later slots to lower indexes. With D0 = 3 and C
    // = 10, slot 5 is entry 7.
    int32_t Index(int32_t slot) const { return C - 1 - (slot - D0); }
};

}  // namespace

// Halves each channel of a colour whose red is in the low byte: 0xFF64FF becomes 0x7F327F. A
// colour too dark to halve turns mid grey, so the side still stands out from a black front.
uint32_t CBar::ShadeOf(uint32_t colour) {
    const uint32_t r = (colour & 0xFF) >> 1;
    const uint32_t g = ((colour >> 8) & 0xFF) >> 1;
    const uint32_t b = ((colour >> 16) & 0xFF) >> 1;
    if (r == 0 && g == 0 && b == 0) {
        return platform::ui::Rgb(127, 127, 127);
    }
    return r | (g << 8) | (b << 16);
}

// The front takes four fifths of the width and the rest becomes depth. For l = 100 and r = 120,
// the front ends at 116, the depth is 4 and the top edge rises by 2. Without 3D the front runs to
// r - 1 and no side is drawn.
void CBar::Draw3DBar(DrawingContext* dc, int32_t l, int32_t t, int32_t r, int32_t b,
                     uint32_t colour, int32_t threeD) {
    const int32_t fr =
        threeD != 0 ? l - chartpx::ToPixel(static_cast<float>(r - l) * -4.0f / 5.0f) : r - 1;
    // A bar below the zero line has t greater than b, so the edges are ordered before filling.
    dc->fillRect({l, std::min(t, b), fr, std::max(t, b)}, colour);
    if (threeD == 0) {
        return;
    }
    const int32_t depth = r - fr;
    const int32_t d = std::clamp(depth / 2, 1, 10);
    const Point points[] = {{l, t}, {l + depth, t - d}, {r, t - d}, {r, b - d}, {fr, b}, {fr, t},
                            {l, t}};
    dc->fillRegion(platform::ui::PolygonRegion::FromPolygon(points, 7, dc->surface()),
                   platform::ui::Brush::solid(ShadeOf(colour)));
}

// Takes one pixel off the right as a gap only when the bar is wider than 2, since a 1-pixel bar
// would otherwise shrink to nothing.
void CBar::Draw3DBarForFast(DrawingContext* dc, int32_t l, int32_t t, int32_t r, int32_t b,
                            uint32_t colour, int32_t /*threeD*/) {
    const int32_t right = r - l > 2 ? r - 1 : r;
    dc->fillRect({l, std::min(t, b), right, std::max(t, b)}, colour);
}

// The style numbers and method names do not match: style 2 goes to DrawBarStyle3, while style 3 is
// an oscillator variant inside DrawBarStyle0. Neither of those checks the owner or the context for
// null, so they rely on the checks here.
void CBar::DrawBar(const Rect& pane, DrawingContext* dc) {
    if (m_pDrawObject == nullptr || dc == nullptr) {
        return;
    }
    if (m_pDrawObject->GetAllProp()->m_BarProp.m_nBarStyle == 2) {
        DrawBarStyle3(pane, dc);
    } else {
        DrawBarStyle0(pane, dc);
    }
}

void CBar::DrawBarStyle0(const Rect& pane, DrawingContext* dc) {
    CDrawObject& o = *m_pDrawObject;
    DALLPROP* all = o.GetAllProp();
    const DBARPROP& bar = all->m_BarProp;
    const DLINEPROPS& lines = all->m_LineProps;
    const bool style3 = bar.m_nBarStyle == 3;
    const BarFrame f(o, pane, style3);
    if (!f.valid || f.C < 1) {
        return;
    }
    dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    uint32_t up = lines.m_Line[0].m_crLine;
    uint32_t down = lines.m_Line[1].m_crLine;
    const uint32_t flat = lines.m_Line[2].m_crLine;
    if (style3) {
        up = 0xFF64FF;
        down = 0xFFFF64;
    }
    const bool flatOn = lines.m_Line[0].m_nThickness != 1;

    // The colouring condition and what it compares.
    CDataCell* price = f.props != nullptr ? f.props->m_pPriceDataCell : nullptr;
    int32_t condition = 0;
    // The line count serves as the colouring rule, 1 to 4, and 0 means one fixed colour. Rules 2
    // and 4 need a price cell with four arrays; without them the bars fall back to the fixed
    // colour.
    if (o.GetDataKind() == 1 && !style3 && !f.osc && price != nullptr) {
        condition = lines.m_nLineCnt;
        if ((condition == 2 || condition == 4) && price->GetDataArrayCnt() < 4) {
            condition = 0;
        }
        if (condition < 0 || condition > 4 || price->GetData() == nullptr) {
            condition = 0;
        }
    }
    const int32_t* compared = nullptr;
    const int32_t* open = nullptr;
    int32_t bound = 0;
    if (condition == 1) {
        compared = price->GetData()[price->GetDataArrayCnt() == 4 ? 3 : 0];
        bound = price->GetDataCnt() + price->m_nLeadIn;
    } else if (condition == 2) {
        compared = price->GetData()[1];
        bound = price->GetDataCnt();
    } else if (condition == 3) {
        compared = f.values;
        bound = f.C;
    } else if (condition == 4) {
        open = price->GetData()[0];
        compared = price->GetData()[3];
        bound = price->GetDataCnt();
    }
    // Arrays run newest first, so entry i + 1 is the bar before i. With compared values 12, 10, 10
    // under rules 1 to 3, entry 0 is up, entry 1 is flat (or up when flat is off), and entry 2,
    // having no older neighbour, is up.
    auto colourOf = [&](int32_t i, int32_t v) -> uint32_t {
        if (f.osc) {
            return v > 0 ? up : (v < 0 ? down : flat);
        }
        // Rule 4 compares two price arrays within the same bar. Only a tie with flat switched off
        // looks at the older bar, and then anything but a rise counts as down.
        if (condition == 4) {
            if (compared[i] > open[i]) {
                return up;
            }
            if (compared[i] < open[i]) {
                return down;
            }
            if (flatOn) {
                return flat;
            }
            return i < bound - 1 && compared[i + 1] < compared[i] ? up : down;
        }
        if (i < bound - 1) {
            if (compared[i] > compared[i + 1]) {
                return up;
            }
            if (compared[i] < compared[i + 1]) {
                return down;
            }
            return flatOn ? flat : up;
        }
        return up;
    };

    const bool plain = !f.osc && condition == 0;
    const uint32_t startColour = plain ? bar.m_crBar : flat;
    platform::ui::ScopedPen startPen(*dc, Pen::solid(startColour));
    // Matters only to bars drawn through Draw3DBar; fixed-colour bars take the fast path, which
    // ignores 3D.
    const int32_t threeD = f.osc ? lines.m_Line[0].m_nEffect : bar.m_n3D;
    const int32_t lastValid = o.GetLastDataValid();
    const int32_t feedBlank = o.GetCurFeedBlankCnt();
    int32_t prevRight = pane.left;

    struct Pending {
        int32_t l = 0, r = 0, y = 0;
    };
    bool pending = false;
    Pending bar0;
    // Draws the held bar but does not clear it; the loop overwrites bar0 with the next one.
    auto drawPending = [&]() {
        if (!pending) {
            return;
        }
        if (f.wide && bar0.y == f.yb) {
            return;
        }
        if (f.centred) {
            const int32_t xc = (bar0.l + bar0.r) / 2;
            Draw3DBarForFast(dc, xc - 10, bar0.y, xc + 10, f.yb, bar.m_crBar, 0);
        } else {
            Draw3DBarForFast(dc, bar0.l, bar0.y, bar0.r, f.yb, bar.m_crBar, 0);
        }
    };

    for (int32_t s = f.S; s <= f.L; ++s) {
        if (s < f.D0 || s > f.D1) {
            continue;
        }
        const int32_t i = f.Index(s);
        if (i < 0 || i >= f.C || (lastValid == 0 && i == feedBlank)) {
            continue;
        }
        const int32_t k = s - f.S;
        int32_t xl = f.X(k, pane.left);
        int32_t xr = f.X(k + 1, pane.left);
        // Equivolume bars start where the last drawn bar ended, so a skipped slot leaves no gap.
        // With pane.left 10 and right edges 30 and 75, the bars span 10 to 40 and 40 to 85.
        if (f.equiRight != nullptr) {
            xl = prevRight;
            xr = pane.left + f.equiRight[i];
        }
        const int32_t v = f.values[i];
        if (BlankBar(v)) {
            // A blank in the last slot would otherwise leave the held bar undrawn, since no later
            // slot follows to flush it.
            if (plain && s == f.L) {
                drawPending();
            }
            continue;
        }
        prevRight = xr;
        const int32_t y = f.Y(v);
        const int32_t xc = (xl + xr) / 2;
        if (!plain) {
            const uint32_t colour = colourOf(i, v);
            // Slots of about 4 pixels or less have no room for a filled bar, so a single line
            // through the middle stands for it.
            if (!f.wide) {
                if (f.osc && v == 0) {
                    dc->selectPen(Pen::solid(startColour));
                } else {
                    dc->selectPen(Pen::solid(colour));
                }
                dc->moveTo({xc, y});
                dc->lineTo({xc, f.yb});
            } else if (y == f.yb) {
                if (f.osc) {
                    dc->selectPen(Pen::solid(startColour));
                    dc->moveTo({xl, y});
                    dc->lineTo({xr, f.yb});
                }
            } else if (f.centred) {
                Draw3DBar(dc, xc - 10, y, xc + 10, f.yb, colour, threeD);
            } else {
                Draw3DBar(dc, xl, y, xr, f.yb, colour, threeD);
            }
            continue;
        }
        const bool closing = s == f.L || i == 0;
        if (!pending) {
            pending = true;
            bar0 = {xl, xr, y};
            // In a window of one slot no later step would draw the held bar.
            if (f.L == f.S) {
                drawPending();
            }
            continue;
        }
        // A slot rounded to zero width joins the held bar if it lies on that bar's right edge, and
        // the smaller y is kept. A held bar from 39 to 40 with y 90, followed by two such slots at
        // 40 with y 70 and 80, becomes one bar with y 70.
        if (xl == xr && bar0.r == xr) {
            bar0.y = std::min(bar0.y, y);
            if (closing) {
                drawPending();
            }
            continue;
        }
        drawPending();
        bar0 = {xl, xr, y};
        if (closing && f.L > f.S) {
            drawPending();
        }
    }
}

// Draws arrays 0, 1 and 2 side by side in each slot. Only the frame's slots and x positions are
// used; heights come from a separate scale over the raw draw range, without mask or inversion, and
// bars stand on the pane's bottom.
void CBar::DrawBarStyle3(const Rect& pane, DrawingContext* dc) {
    CDrawObject& o = *m_pDrawObject;
    CDataCell* cell = o.GetDataCell();
    const BarFrame f(o, pane, false);
    if (cell == nullptr || f.C < 1 || cell->GetData() == nullptr || cell->GetDataArrayCnt() < 3) {
        return;
    }
    dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    int32_t* const* a = cell->GetData();
    const int32_t range = o.GetMaxDraw() - o.GetMinDraw();
    // An empty range gives scale 0, which puts each bar's top on the pane's bottom instead of
    // dividing by zero.
    const float s3 =
        range == 0 ? 0.0f : static_cast<float>(pane.bottom - pane.top) / static_cast<float>(range);
    auto y = [&](int32_t v) {
        return chartpx::ToPixel(static_cast<float>(pane.bottom) -
                                static_cast<float>(v - o.GetMinDraw()) * s3);
    };
    // Red is the low byte, so these are blue, red and green for arrays 0, 1 and 2.
    static constexpr uint32_t kColours[3] = {0xFF0000, 0x0000FF, 0x00FF00};
    for (int32_t s = f.S; s <= f.L; ++s) {
        if (s < f.D0 || s > f.D1) {
            continue;
        }
        const int32_t i = f.Index(s);
        if (i < 0 || i >= f.C || BlankBar(a[0][i]) || BlankBar(a[1][i]) || BlankBar(a[2][i])) {
            continue;
        }
        const int32_t k = s - f.S;
        int32_t xl = f.X(k, pane.left);
        const int32_t xr = f.X(k + 1, pane.left);
        auto t = static_cast<float>((xr - xl) / 3);
        // Gives up a pixel or more as a gap between slots once each third has at least 2. For xl =
        // 100 and xr = 112, xl becomes 101, t becomes 3 and the edges are 101, 104, 107 and 110.
        if (t >= 2.0f) {
            ++xl;
            t = static_cast<float>((xr - xl - 1) / 3);
        }
        int32_t b[4];
        b[0] = xl;
        for (int32_t j = 1; j < 4; ++j) {
            b[j] = chartpx::ToPixel(static_cast<float>(b[j - 1]) + t);
        }
        for (int32_t j = 0; j < 3; ++j) {
            const int32_t yj = y(a[j][i]);
            // Centred bars are 20 pixels wide even when a third is narrower, so later arrays then
            // paint over earlier ones.
            if (f.centred) {
                const int32_t c = (b[j] + b[j + 1]) / 2;
                dc->fillRect({c - 10, yj, c + 10, pane.bottom}, kColours[j]);
            } else if (b[0] == b[1] && b[1] == b[2] && b[2] == b[3]) {
                platform::ui::ScopedPen pen(*dc, Pen::solid(kColours[j]));
                dc->moveTo({xl, yj});
                dc->lineTo({xl, pane.bottom});
            } else {
                dc->fillRect({b[j], yj, b[j + 1], pane.bottom}, kColours[j]);
            }
        }
    }
}

// Markers are drawn in XOR mode, so repeating the call with the same frame erases them. The mode
// is put back to CopyPen even when the frame is invalid.
void CBar::ActivateBar(DrawingContext* dc, const Rect& pane) {
    if (m_pDrawObject == nullptr || dc == nullptr) {
        return;
    }
    const BarFrame f(*m_pDrawObject, pane, m_pDrawObject->GetAllProp()->m_BarProp.m_nBarStyle == 3);
    dc->setRasterOp(platform::ui::RasterOp::XorPen);
    if (f.valid) {
        platform::ui::ScopedPen pen(*dc, Pen::solid(0xC8C8C8));
        platform::ui::ScopedBrush brush(*dc, platform::ui::Brush::solid(0xC8C8C8));
        const int32_t step = f.xs == 0.0f ? 10 : 1 + chartpx::ToPixel(30.0f / f.xs);
        for (int32_t s = f.S; s <= f.L; s += step) {
            const int32_t i = f.Index(s);
            if (s < f.D0 || s > f.D1 || i < 0 || i >= f.C || BlankBar(f.values[i])) {
                continue;
            }
            const int32_t k = s - f.S;
            int32_t xl = f.X(k, pane.left);
            int32_t xr = f.X(k + 1, pane.left);
            // Slots are skipped between markers, so the left edge cannot be carried along from the
            // previous bar as in drawing; it is read from the axis.
            if (f.equiRight != nullptr && f.equiLeft != nullptr) {
                xl = pane.left + f.equiLeft[i];
                xr = pane.left + f.equiRight[i];
            }
            const int32_t ym = (f.Y(f.values[i]) + f.yb) / 2;
            // On a wide bar the marker sits in the middle of the front face, not of the slot: for
            // xl = 100 and xr = 120 the face ends at 116 and cx is 108.
            const int32_t cx = f.wide ? (4 * (xr - xl) / 5 + 2 * xl) / 2 : (xl + xr) / 2;
            if (pane.top < ym - 3 && ym + 3 < pane.bottom) {
                dc->rectangle({cx - 3, ym - 3, cx + 3, ym + 3});
            }
        }
    }
    dc->setRasterOp(platform::ui::RasterOp::CopyPen);
}

// Tests the front face first, then the top and side with the same proportions as Draw3DBar. The y
// values are ordered beforehand, so a bar hanging below its baseline is tested from its upper
// edge.
int32_t CBar::PtIn3DBar(int32_t l, int32_t y, int32_t r, int32_t yb, Point pt) {
    const int32_t fr = l + 4 * (r - l) / 5;
    const int32_t top = std::min(y, yb);
    const int32_t bottom = std::max(y, yb);
    if (pt.x >= l && pt.x < fr && pt.y >= top && pt.y < bottom) {
        return 1;
    }
    const int32_t depth = r - fr;
    const int32_t d = std::clamp(depth / 2, 1, 10);
    const std::vector<Point> points = {{l, top},        {l + depth, top - d}, {r, top - d},
                                       {r, bottom - d}, {fr, bottom},         {fr, top},
                                       {l, top}};
    const Rect limit{l - 1, top - d - 1, r + 1, bottom + 1};
    return platform::ui::PolygonRegion::FromPolygon(points, limit).contains(pt) ? 1 : 0;
}

// Answers 1 on a hit and 0 otherwise. The owner's selected part is reset to -1 before any test, so
// a miss clears it as well.
int32_t CBar::IsSelectedBar(const Rect& pane, Point pt) {
    if (m_pDrawObject == nullptr) {
        return 0;
    }
    m_pDrawObject->SetSelectedPart(-1);
    const BarFrame f(*m_pDrawObject, pane, m_pDrawObject->GetAllProp()->m_BarProp.m_nBarStyle == 3);
    if (!f.valid || f.C < 1 || f.xs == 0.0f) {
        return 0;
    }
    const int32_t dx = pt.x - pane.left;
    int32_t k = 0;
    // Equivolume slots differ in width, so x cannot be divided by the scale. The walk stops at the
    // first right edge at or past dx: with edges 30, 75 and 90 and dx = 50, k ends at 1.
    if (f.equiRight != nullptr) {
        bool found = false;
        for (int32_t s = f.S; s <= f.L; ++s) {
            const int32_t i = f.Index(s);
            if (s < f.D0 || s > f.D1 || i < 0 || i >= f.C) {
                continue;
            }
            if (f.equiRight[i] >= dx) {
                found = true;
                break;
            }
            ++k;
        }
        if (!found) {
            return 0;
        }
    } else {
        k = chartpx::ToPixel(static_cast<float>(dx) / f.xs);
    }
    if (k > f.n) {
        return 0;
    }
    const int32_t i = f.Index(f.S + k);
    if (i < 0 || i >= f.C) {
        return 0;
    }
    int32_t xl = f.X(k, pane.left);
    int32_t xr = f.X(k + 1, pane.left);
    if (f.equiRight != nullptr && f.equiLeft != nullptr) {
        xl = pane.left + f.equiLeft[i];
        xr = pane.left + f.equiRight[i];
    }
    const int32_t v = f.values[i];
    // The last value is the smallest int32, written as a subtraction because 2147483648 does not
    // fit an int literal.
    if (BlankBar(v) || v == -2147483647 - 1) {
        return 0;
    }
    const int32_t y = f.Y(v);
    if (f.wide) {
        return PtIn3DBar(xl, y, xr, f.yb, pt);
    }
    // Narrow bars get 2 pixels of slack left, right and above, but none below. With xl = 100 and
    // xr = 103, x from 98 up to 103 counts as a hit.
    const bool in = pt.x >= xl - 2 && pt.x < xl + 4 * (xr - xl) / 5 + 2 &&
                    pt.y >= std::min(y, f.yb) - 2 && pt.y < std::max(y, f.yb);
    return in ? 1 : 0;
}
