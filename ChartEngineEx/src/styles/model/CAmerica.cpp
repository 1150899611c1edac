/*
 * Draws, marks and hit tests price bars made of one high-low stroke with a close tick to its
 * right. Each of these tasks builds a fresh AmericaFrame from the owner and the pane, so no
 * placement is kept between calls and they share one mapping from data to pixels. The data arrays
 * run newest first while slots run left to right, so an index falls as its slot rises. RightValue
 * supplies an extra marker, which the draw shows and the hit test reports separately from the bar.
 */
#include "ChartEngineEx/styles/CAmerica.h"

#include <algorithm>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/PixelMath.h"
#include "ChartEngineEx/series/CDataCell.h"

using platform::ui::DrawingContext;
using platform::ui::Pen;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

constexpr int32_t kNoPrice = 99999999;

// The placement of one draw or hit test, read from the owner.
struct AmericaFrame {
    int32_t first = 0, last = 0, S = 0, n = 0, C = 0;
    float xs = 0.0f, s = 0.0f, q = 0.0f, min = 0.0f;
    int32_t base = 0;
    int32_t* const* data = nullptr;

    explicit AmericaFrame(const CDrawObject& o, const Rect& pane) {
        const int32_t T = o.GetTimeDataCnt();
        first = T - o.GetFrontIndex() - 1;
        last = T - o.GetBackIndex() - 1;
        S = o.GetDrawStartP();
        n = o.GetDispCnt();
        C = o.GetDataCnt();
        xs = o.GetXScale();
        s = o.GetYScale();
        const int32_t mask = o.GetMask();
        q = mask != 0 ? static_cast<float>(o.GetMinMaxMask()) / static_cast<float>(mask) : 0.0f;
        min = static_cast<float>(o.GetMinDraw());
        base = pane.bottom;
        // Upside down, the base moves to the pane's top and the scale changes sign, so Y needs no
        // second formula. With q 1, min 100 and scale 2, value 150 lies 100 pixels above the
        // bottom, or 100 below the top when inverted.
        if (o.GetUpsideDown() != 0) {
            base = pane.top;
            s = -s;
        }
        data = o.GetDataCell() != nullptr ? o.GetDataCell()->GetData() : nullptr;
    }
    int32_t Y(int32_t v) const {
        return chartpx::ToPixel(static_cast<float>(base) - (static_cast<float>(v) * q - min) * s);
    }
    int32_t X(int32_t j, int32_t left) const {
        return chartpx::ToPixel(static_cast<float>(j) * xs + static_cast<float>(left));
    }
    // Slot `first` holds the oldest entry, C - 1, and each slot to the right is one entry newer.
    // With first = S = 2 and C = 5, j = 0 gives 4 and j = 4 gives 0. The result can leave the
    // array, so callers check it.
    int32_t Index(int32_t j) const { return first - S + C - 1 - j; }
};

}  // namespace

// Widths 11 to 14 match neither range and fall through to 1, so strokes thicken only from 15
// pixels.
int32_t CAmerica::StrokeWidth(int32_t w) {
    if (w >= 6 && w <= 10) {
        return 1;
    }
    if (w >= 15 && w <= 19) {
        return 2;
    }
    return w >= 20 ? 3 : 1;
}

// The shifts add up: for n = 3 they are 0, 1 and 1, giving strokes at x, x - 1 and x - 2. A stroke
// thickens to the left, or upwards when its ends share one y.
void CAmerica::DrawAmericaLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t n,
                               DrawingContext* dc) {
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t o = i / 2;
        if (y1 != y2) {
            x1 -= o;
            x2 -= o;
        } else {
            y1 -= o;
            y2 -= o;
        }
        dc->moveTo({x1, y1});
        dc->lineTo({x2, y2});
    }
}

void CAmerica::DrawAmerica(const Rect& pane, DrawingContext* dc) {
    if (m_pDrawObject == nullptr || dc == nullptr) {
        return;
    }
    const CDrawObject& o = *m_pDrawObject;
    const AmericaFrame f(o, pane);
    if (f.C < 1 || f.data == nullptr) {
        return;
    }
    dc->setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    platform::ui::ScopedPen pen(*dc,
                                Pen::solid(m_pDrawObject->GetAllProp()->m_AmericaProp.m_crBar));
    const int32_t lastValid = o.GetLastDataValid();
    const int32_t feedBlank = o.GetCurFeedBlankCnt();
    const CDataCell* cell = o.GetDataCell();
    int32_t w = -1;
    for (int32_t p = f.S; p <= f.S + f.n - 1; ++p) {
        if (p < f.first || p > f.last) {
            continue;
        }
        const int32_t j = p - f.S;
        const int32_t k = f.Index(j);
        // The feed blank count doubles as an index: with a count of 2 and the last data not valid,
        // entry 2 is skipped.
        if (k < 0 || k >= f.C || (lastValid == 0 && k == feedBlank)) {
            continue;
        }
        const int32_t high = f.data[1][k];
        const int32_t low = f.data[2][k];
        const int32_t close = f.data[3][k];
        if (high == kNoPrice || low == kNoPrice || close == kNoPrice) {
            continue;
        }
        const int32_t x0 = f.X(j, pane.left);
        // Measured once, on the first bar drawn, so rounding cannot give bars of one draw
        // different widths.
        if (w < 0) {
            w = f.X(j + 1, pane.left) - x0;
        }
        const int32_t x1 = x0 + w;
        const int32_t width = StrokeWidth(w);
        // The tick stops a quarter short of the next slot: for x0 = 100 and w = 8 it ends at 106.
        const int32_t xt = x1 - w / 4;
        DrawAmericaLine(x0, f.Y(high), x0, f.Y(low), width, dc);
        DrawAmericaLine(x0, f.Y(close), xt, f.Y(close), width, dc);
        // Each bar shows its own signal, as candles and lines do.
        const int32_t xc = (x0 + x1) / 2;
        // The cell needs no null check here, because f.data is null without one.
        if (cell->m_bSignal != 0) {
            o.DrawSignal(dc, o.GetSignal(k), f.Y(high), f.Y(low), xc);
        }
        const int32_t right = RightValue(k);
        if (right != 0 && right != 2147483647) {
            o.DrawRight(dc, right, std::min(f.Y(high), f.Y(low)), xc);
        }
    }
}

void CAmerica::ActivateAmerica(DrawingContext* dc, const Rect& pane) {
    if (m_pDrawObject == nullptr || dc == nullptr) {
        return;
    }
    const AmericaFrame f(*m_pDrawObject, pane);
    // XOR drawing undoes itself, so the same call over unchanged data and pane removes the markers
    // again.
    dc->setRasterOp(platform::ui::RasterOp::XorPen);
    {
        platform::ui::ScopedPen pen(*dc, Pen::solid(0xC8C8C8));
        platform::ui::ScopedBrush brush(*dc, platform::ui::Brush::solid(0xC8C8C8));
        // Spaces the markers about 30 pixels or more apart: at 10 pixels a slot, every fourth slot
        // gets one. A zero scale would divide by zero, hence the fixed step.
        const int32_t step = f.xs == 0.0f ? 10 : 1 + chartpx::ToPixel(30.0f / f.xs);
        for (int32_t p = f.S, j = 0; f.data != nullptr && p <= f.S + f.n - 1;
             p += step, j += step) {
            const int32_t k = f.Index(j);
            if (p < f.first || p > f.last || k < 0 || k >= f.C) {
                continue;
            }
            const int32_t xc = (f.X(j, pane.left) + f.X(j + 1, pane.left)) / 2;
            const int32_t yc = (f.Y(f.data[1][k]) + f.Y(f.data[2][k])) / 2;
            if (yc + 3 < pane.bottom && yc - 3 > pane.top) {
                dc->rectangle({xc - 3, yc - 3, xc + 3, yc + 3});
            }
        }
    }
    dc->setRasterOp(platform::ui::RasterOp::CopyPen);
}

// Answers 0 for a miss, 1 for the bar's strokes and 2 for the right marker; the strokes win where
// both match.
int32_t CAmerica::IsSelectedAmerica(const Rect& pane, Point pt) {
    if (m_pDrawObject == nullptr) {
        return 0;
    }
    const AmericaFrame f(*m_pDrawObject, pane);
    if (f.C < 1 || f.xs == 0.0f || f.data == nullptr) {
        return 0;
    }
    const auto j = chartpx::ToPixel(static_cast<float>(pt.x - pane.left) / f.xs);
    if (j > f.n) {
        return 0;
    }
    const int32_t k = f.Index(j);
    if (k < 0 || k >= f.C) {
        return 0;
    }
    const int32_t x0 = f.X(j, pane.left);
    const int32_t w = f.X(j + 1, pane.left) - x0;
    const int32_t t = StrokeWidth(w);
    const int32_t xt = x0 + w - w / 4;
    const int32_t yHigh = f.Y(f.data[1][k]);
    const int32_t yLow = f.Y(f.data[2][k]);
    const int32_t yClose = f.Y(f.data[3][k]);
    // Ordered, so a bar drawn upside down is found on its stroke too.
    auto in = [&](int32_t l, int32_t a, int32_t r, int32_t b) {
        return pt.x >= l && pt.x < r && pt.y >= std::min(a, b) && pt.y < std::max(a, b);
    };
    // Two pixels of slack surround each stroke. With x0 = 100 and t = 3, the vertical one is hit
    // from x = 95 up to 104.
    if (in(x0 - t - 2, std::min(yHigh, yLow) - 2, x0 + t + 2, std::max(yHigh, yLow) + 2) ||
        in(x0 - 2, yClose - 2, xt + 2, yClose + 2)) {
        return 1;
    }
    const int32_t right = RightValue(k);
    if (right != 0 && right != 2147483647 &&
        CDrawObject::BeInRightCircle(pt, std::min(yHigh, yLow), (x0 + x0 + w) / 2, right) != 0) {
        return 2;
    }
    return 0;
}

// Reads the right cell at the bar's own index, checked against that cell's own count since it may
// be shorter. 0 means no marker, and callers treat 2147483647 the same way.
int32_t CAmerica::RightValue(int32_t k) const {
    CDataCell* cell = m_pDrawObject->GetDataCell();
    CDataCell* right = cell != nullptr ? cell->GetRightCell() : nullptr;
    if (cell == nullptr || cell->m_bRight == 0 || right == nullptr || right->GetData() == nullptr ||
        right->GetData()[0] == nullptr || k < 0 || k >= right->GetDataCnt()) {
        return 0;
    }
    return right->GetData()[0][k];
}
