// A pane drawn with its parts on a real image: both price scales with their grid, the time
// axis's labels below it, base lines and shaded zones, in a light and a dark look. With
// KX_CHART_SHOTS naming a folder the pictures are written there as pane_<light|dark>.png;
// without it they are still drawn and checked. Also the selection marks on pixels: drawing them
// twice gives back the picture as it was.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CIndex.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/panes/TimeAxisDrawer.h"
#include "kit/ColourCount.h"
#include "kit/ShotWriter.h"
#include "model/PaneTestSeries.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/Surfaces.h"

using platform::ui::ColorRef;
using platform::ui::MemorySurface;
using platform::ui::Rect;
using platform::ui::Rgb;

namespace {

// The tests draw one pane off screen and check the result by its pixels. PaneScene sets up the
// options, the time axis and a pane with two series, then Draw paints the layers in a fixed order
// and returns the image. The time strip has to be drawn first, because it fills the grid positions
// that both price scales use for their vertical lines. A look supplies the colours for the whole
// scene, and some of them are counted in the finished image. The second test uses the scene's
// objects on a surface of its own to draw selection marks twice.
struct Look {
    const char* name;
    ColorRef plotBack;
    ColorRef scaleBack;
    ColorRef label;
    ColorRef grid;
    ColorRef timeBack;
};
constexpr Look kLooks[] = {
    {"light", Rgb(255, 255, 255), Rgb(236, 236, 236), Rgb(0, 0, 0), Rgb(200, 200, 200),
     Rgb(236, 236, 236)},
    {"dark", Rgb(0, 0, 0), Rgb(37, 37, 37), Rgb(255, 255, 255), Rgb(70, 70, 70), Rgb(37, 37, 37)},
};

// The plot is kBars x kSpacing = 512 pixels wide, and the series, the dates and the axis all use
// the same bar count.
constexpr int32_t kBars = 64;
constexpr float kSpacing = 8.0f;

// Days advance by two and wrap to the 1st after the 28th, so every date is valid in any month and
// the list ascends. From 20251110 it runs to 20251128, then 20251201, and after 20251227 comes
// 20260101.
std::vector<int32_t> DailyDates() {
    std::vector<int32_t> dates;
    int32_t y = 2025;
    int32_t m = 11;
    int32_t d = 10;
    for (int32_t i = 0; i < kBars; ++i) {
        dates.push_back(y * 10000 + m * 100 + d);
        d += 2;
        if (d > 28) {
            d = 1;
            if (++m == 13) {
                m = 1;
                ++y;
            }
        }
    }
    return dates;
}

// An oscillator swinging between about 5 and 95, and a second series on the left scale.
std::vector<int32_t> Oscillator() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < kBars; ++i) {
        out.push_back(50 + static_cast<int32_t>(45.0 * std::sin(i * 0.21)));
    }
    return out;
}

// The values lie between 1200 and 4800, far from the oscillator's range, so the two series could
// not share one readable scale.
std::vector<int32_t> Momentum() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < kBars; ++i) {
        out.push_back(3000 + static_cast<int32_t>(1800.0 * std::cos(i * 0.09)));
    }
    return out;
}

// Everything the picture needs, laid out as the chart window lays a pane over its time axis.
struct PaneScene {
    // The options come first because both series take their address while being constructed, and
    // being first they are also destroyed last.
    CProperties options;
    PaneTestSeries oscillator{&options, 2, {Oscillator()}};
    PaneTestSeries momentum{&options, 2, {Momentum()}};
    CTimeDataCell axis;
    CRegionCanvas pane;
    Look look;
    int32_t left = 0;
    int32_t width = static_cast<int32_t>(kBars * kSpacing);

    explicit PaneScene(const Look& l) : look(l) {
        options.m_crIndexBack = look.scaleBack;
        options.m_crIndex = look.label;
        options.m_nLeftScaleCnt = 0;
        const std::vector<int32_t> dates = DailyDates();
        // The dates are built oldest first but the axis is loaded newest first, so the list is
        // reversed here.
        std::vector<int32_t> newestFirst(dates.rbegin(), dates.rend());
        axis.AddData(newestFirst.data(), kBars, 1, kBars);
        axis.SetTimeKind(CTimeDataCell::kDaily);
        axis.SetPropPoint(&options);
        axis.CreateTime();
        axis.SetXScale(kSpacing, 0, kBars);

        pane.m_pProperties = &options;
        pane.m_pMainTimeData = &axis;
        pane.SetMinMaxOpt(0);
        CDrawObject osc = oscillator.Template(9, 0);
        DBASELINE& lines = osc.GetAllProp()->m_LineProps.m_BaseLine;
        // Three levels are in use, so the fourth slot of each array is only filler.
        lines.m_nCount = 3;
        lines.m_fValue = {80.0f, 50.0f, 20.0f, 0.0f};
        lines.m_strName = {"80", "50", "20", ""};
        lines.m_nZoneFill = 1;
        // The order of adding matters: the oscillator is fetched later as object 0 and the
        // momentum as object 1.
        pane.AddDrawObject(osc);
        pane.AddDrawObject(momentum.Template(9, 2));
        // The left scale's width decides where the plot begins, so it is read before the region is
        // placed. The scales follow the region, since they depend on its width and height.
        left = options.GetIndexWidth(1);
        pane.SetRegionRect({left, 0, left + width, 240});
        pane.SetAutoRegionXScale(kSpacing, 0, kBars, kBars);
        pane.SetAutoRegionScale();
    }

    QImage Draw() {
        const int32_t rw = options.m_nRightIndexWidth;
        const int32_t paneHeight = pane.GetRegionRect().height();
        const int32_t timeHeight = options.m_nTimeRegionHeight;
        MemorySurface surface({left + width + rw, paneHeight + timeHeight}, look.plotBack);
        platform::ui::DrawingContext& dc = surface.dc();

        // The time strip first: it gives the panes' vertical grid.
        MemorySurface strip({left + width + rw, timeHeight}, look.timeBack);
        // This list starts empty and is filled by DrawTime. Both scale calls below receive it, so
        // moving the strip after them would leave them without vertical grid positions.
        std::vector<uint32_t> grid;
        axis.DrawTime({left + 6, paneHeight, left + 6 + width, paneHeight + timeHeight}, nullptr,
                      &strip.dc(), nullptr, look.timeBack, Rgb(128, 128, 130), look.label, grid,
                      nullptr);

        const Rect plot = pane.GetDrawRegionRect(1);
        const Rect rightScale = pane.GetDrawRIndexRect();
        const Rect leftScale = pane.GetDrawLIndexRect();
        dc.fillRect({0, 0, left, paneHeight}, look.scaleBack);
        dc.fillRect({left + width, 0, left + width + rw, paneHeight}, look.scaleBack);
        CDrawObject* osc = pane.GetDrawObject(0);
        // The shaded zones go down before the grid and the curve, which would otherwise be painted
        // over.
        osc->DrawBullBear(plot, &dc);

        int32_t gridDrawn = 0;
        CIndex right;
        right.m_nDataKind = 2;
        right.DrawIndex(&dc, rightScale, plot, &options, pane.m_fYScaleR, pane.m_lMaxR,
                        pane.m_lMinR, 0, look.grid, look.grid, 1, "", 0, 0, &grid, 1, &gridDrawn, 1,
                        0);
        CIndex leftIndex;
        leftIndex.m_nDataKind = 2;
        leftIndex.DrawSubIndex(&dc, leftScale, plot, &options, pane.m_fYScaleL, pane.m_lMaxL,
                               pane.m_lMinL, 0, look.grid, look.grid, 1, "", 0, 0, &grid, 1,
                               &gridDrawn, 0, 0);
        // The series' own line style is drawn by its style; here a plain polyline stands in
        // for it so that the zones and levels can be read against the values.
        {
            platform::ui::ScopedPen pen(dc, platform::ui::Pen::solid(Rgb(0, 120, 255), 2));
            const std::vector<int32_t> values = Oscillator();
            for (int32_t i = 0; i < kBars; ++i) {
                // Each point sits at the middle of its bar, so bar 0 is 4 pixels from the left
                // edge. The object's drawn minimum lands on the bottom edge, and larger values
                // rise from there by the object's own scale.
                const platform::ui::Point p{
                    plot.left + static_cast<int32_t>((i + 0.5f) * kSpacing),
                    plot.bottom -
                        static_cast<int32_t>(
                            static_cast<float>(values[static_cast<size_t>(i)] - osc->GetMinDraw()) *
                            osc->GetYScale())};
                // The first point only positions the pen. The cast makes both branches of the
                // conditional void.
                i == 0 ? static_cast<void>(dc.moveTo(p)) : dc.lineTo(p);
            }
        }
        for (int32_t key : {0, 1}) {
            pane.GetDrawObject(key)->DrawChart(plot, &dc, 0, 0, 0, 0);
        }
        dc.bitBlt({0, paneHeight, left + width + rw, paneHeight + timeHeight}, &strip, {0, 0},
                  platform::ui::BlitOp::Copy);
        // The deep copy lets the image outlive the surface, which ends with this function.
        return surface.image().copy();
    }
};

TEST(PaneShots, ScalesGridTimeLabelsBaseLinesAndZones) {
    for (const Look& look : kLooks) {
        PaneScene scene(look);
        const QImage image = scene.Draw();
        charttest::SaveShot(image, std::string("pane_") + look.name);
        const DBASELINE& lines = scene.pane.GetDrawObject(0)->GetAllProp()->m_LineProps.m_BaseLine;
        // The counts are lower bounds, not exact pixel numbers, so small drawing differences pass
        // while a missing zone, level or grid fails.
        EXPECT_GT(charttest::CountColour(image, lines.m_crUpperZone), 100) << look.name;
        EXPECT_GT(charttest::CountColour(image, lines.m_crLowerZone), 100) << look.name;
        EXPECT_GT(charttest::CountColour(image, lines.m_crLine[0]), 100) << look.name;
        EXPECT_GT(charttest::CountColour(image, look.grid), 50) << look.name;
        EXPECT_EQ(scene.pane.m_bScaleSetL, 1);
    }
}

TEST(PaneShots, SelectionMarksDrawnTwiceLeaveNoTrace) {
    PaneScene scene(kLooks[1]);
    CDrawObject* osc = scene.pane.GetDrawObject(0);
    MemorySurface surface({700, 260}, Rgb(0, 0, 0));
    const Rect plot = scene.pane.GetDrawRegionRect(1);
    osc->DrawChart(plot, &surface.dc(), 0, 0, 0, 0);
    // The picture is copied because the surface is drawn on again. The first ActivateBaseLine must
    // change it, otherwise the final comparison would also pass if nothing had been drawn; the
    // second must restore every pixel.
    const QImage before = surface.image().copy();
    osc->SetSelectedPart(1000);
    osc->ActivateBaseLine(&surface.dc(), plot, 0);
    EXPECT_NE(surface.image(), before);
    osc->ActivateBaseLine(&surface.dc(), plot, 0);
    EXPECT_EQ(surface.image(), before);
}

}  // namespace
