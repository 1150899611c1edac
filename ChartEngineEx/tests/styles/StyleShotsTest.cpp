// The drawing styles on real pixels: a gallery of candles with signal and corporate-action
// marks, log candles, averaged candles, OHLC bars, lines with the cloud and the up/down form,
// and coloured volume bars, in a light and a dark look. With KX_CHART_SHOTS naming a folder the
// pictures are written there as styles_<light|dark>.png. Also the candles' selection squares on
// pixels: drawing them twice gives back the picture as it was.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "kit/ShotWriter.h"
#include "panes/model/PaneTestSeries.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/Surfaces.h"

using platform::ui::ColorRef;
using platform::ui::MemorySurface;
using platform::ui::Rect;
using platform::ui::Rgb;

namespace {

constexpr int32_t kGalleryBars = 48;
constexpr int32_t kGalleryWidth = 480;
constexpr int32_t kGalleryRow = 150;

// A wandering price, oldest first, with two extra digits.
std::vector<std::vector<int32_t>> GalleryPrices() {
    std::vector<std::vector<int32_t>> ohlc(4);
    double close = 10000;
    for (int32_t i = 0; i < kGalleryBars; ++i) {
        const double open = close;
        close = open + 300.0 * std::sin(i * 0.45) + 120.0 * std::cos(i * 1.7);
        const double high = std::max(open, close) + 80 + 40 * std::fabs(std::sin(i * 0.9));
        const double low = std::min(open, close) - 80 - 40 * std::fabs(std::cos(i * 1.3));
        ohlc[0].push_back(static_cast<int32_t>(open));
        ohlc[1].push_back(static_cast<int32_t>(high));
        ohlc[2].push_back(static_cast<int32_t>(low));
        ohlc[3].push_back(static_cast<int32_t>(close));
    }
    return ohlc;
}

struct Row {
    std::unique_ptr<PaneTestSeries> series;
    CDrawObject object;
};

void PlaceSeries(CDrawObject& object, int32_t style, int32_t min, int32_t max, int32_t height) {
    object.m_nChartStyle = style;
    object.SetChartInit();
    object.SetTimeDataCnt(kGalleryBars);
    object.SetDrawStartP(0);
    object.SetDispCnt(kGalleryBars);
    object.SetXScale(static_cast<float>(kGalleryWidth) / kGalleryBars);
    object.SetYScale(static_cast<float>(height) / static_cast<float>(max - min));
    object.SetMin(min);
    object.SetMax(max);
    object.SetMinMaxMask(object.GetMask());  // values drawn in their own units
}

QImage StyleGallery(ColorRef back, CProperties& options) {
    const auto prices = GalleryPrices();
    int32_t lo = 1 << 30;
    int32_t hi = -(1 << 30);
    for (int32_t i = 0; i < kGalleryBars; ++i) {
        lo = std::min(lo, prices[2][static_cast<size_t>(i)]);
        hi = std::max(hi, prices[1][static_cast<size_t>(i)]);
    }
    lo -= 200;
    hi += 400;
    MemorySurface surface({kGalleryWidth * 2 + 30, kGalleryRow * 3 + 40}, back);
    platform::ui::DrawingContext& dc = surface.dc();
    auto cell = [&](int32_t col, int32_t row) {
        return Rect{10 + col * (kGalleryWidth + 10), 10 + row * (kGalleryRow + 10),
                    10 + col * (kGalleryWidth + 10) + kGalleryWidth,
                    10 + row * (kGalleryRow + 10) + kGalleryRow};
    };

    // Candles with signalSeries and a corporate action.
    PaneTestSeries candles(&options, 0, prices, 100, 2);
    std::vector<int32_t> signalBits(kGalleryBars, 0);
    signalBits[8] = 0x09;
    signalBits[20] = 0x44;
    signalBits[33] = 0x02;
    PaneTestSeries signalSeries(&options, 0, {signalBits});
    candles.cell.GetSignalArray()->push_back(&signalSeries.cell);
    candles.cell.m_bSignal = 1;
    CDrawObject japan = candles.Template(1, 0);
    PlaceSeries(japan, 1, lo, hi, kGalleryRow);
    japan.m_nDispMinMaxOpt = 1;
    japan.SetDownFillFlag(1);
    japan.DrawChart(cell(0, 0), &dc, 1, 0, 0, 0);
    // A corporate-action mark (code 4) over the fifteenth candle.
    japan.DrawRight(&dc, 0x00640004, cell(0, 0).top + 60, cell(0, 0).left + 14 * 10 + 5);

    // OHLC bars and averaged candles.
    PaneTestSeries plain(&options, 0, prices, 100, 2);
    CDrawObject america = plain.Template(2, 0);
    PlaceSeries(america, 2, lo, hi, kGalleryRow);
    america.DrawChart(cell(1, 0), &dc, 1, 0, 0, 0);
    PaneTestSeries averaged(&options, 0, prices, 100, 2);
    CDrawObject avg = averaged.Template(8, 0);
    PlaceSeries(avg, 8, lo, hi, kGalleryRow);
    avg.SetUpFillFlag(1);
    avg.DrawChart(cell(0, 1), &dc, 1, 0, 0, 0);
    PaneTestSeries logged(&options, 0, prices, 100, 2);
    CDrawObject log = logged.Template(4, 0);
    PlaceSeries(log, 4, lo, hi, kGalleryRow);
    log.DrawChart(cell(1, 1), &dc, 1, 0, 0, 0);

    // A line coloured by its side of a base, and a MACD-like pair with a zero-based fill.
    PaneTestSeries line(&options, 0, {prices[3]}, 100, 2);
    CDrawObject updown = line.Template(0, 0);
    PlaceSeries(updown, 0, lo, hi, kGalleryRow);
    updown.SetBaseValueProperty(prices[3][24], 1, 1);
    updown.DrawChart(cell(0, 2), &dc, 1, 0, 0, 0);

    std::vector<int32_t> volume(kGalleryBars);
    for (int32_t i = 0; i < kGalleryBars; ++i) {
        volume[static_cast<size_t>(i)] =
            200 + static_cast<int32_t>(150 * std::fabs(std::sin(i * 0.7)));
    }
    options.m_pPriceDataCell = &plain.cell;
    PaneTestSeries volumes(&options, 1, {volume});
    CDrawObject bars = volumes.Template(3, 0);
    PlaceSeries(bars, 3, 0, 400, kGalleryRow);
    bars.GetLineProps()->m_nLineCnt = 1;
    bars.GetLineProps()->m_Line[0].m_crLine = Rgb(230, 60, 60);
    bars.GetLineProps()->m_Line[1].m_crLine = Rgb(60, 110, 230);
    bars.GetAllProp()->m_BarProp.m_n3D = 1;
    bars.DrawChart(cell(1, 2), &dc, 1, 0, 0, 0);
    return surface.image().copy();
}

TEST(StyleShotsTest, GalleryInBothLooks) {
    struct Look {
        const char* name;
        ColorRef back;
    };
    for (const Look& look : {Look{"light", Rgb(255, 255, 255)}, Look{"dark", Rgb(0, 0, 0)}}) {
        CProperties options;
        const QImage image = StyleGallery(look.back, options);
        // Every row holds drawing: some pixel differs from the background in each cell.
        for (int32_t row = 0; row < 3; ++row) {
            for (int32_t col = 0; col < 2; ++col) {
                int32_t painted = 0;
                for (int32_t y = 10 + row * (kGalleryRow + 10);
                     y < 10 + row * (kGalleryRow + 10) + kGalleryRow; y += 2) {
                    for (int32_t x = 10 + col * (kGalleryWidth + 10);
                         x < 10 + col * (kGalleryWidth + 10) + kGalleryWidth; x += 2) {
                        painted += image.pixel(x, y) != image.pixel(0, 0) ? 1 : 0;
                    }
                }
                EXPECT_GT(painted, 100) << look.name << " row " << row << " col " << col;
            }
        }
        charttest::SaveShot(image, std::string("styles_") + look.name);
    }
}

TEST(StyleShotsTest, CandleSquaresTwiceLeaveThePicture) {
    CProperties options;
    PaneTestSeries candles(&options, 0, GalleryPrices(), 100, 2);
    CDrawObject japan = candles.Template(1, 0);
    PlaceSeries(japan, 1, 9000, 12000, 200);
    MemorySurface surface({kGalleryWidth, 220}, Rgb(0, 0, 0));
    japan.DrawChart({0, 10, kGalleryWidth, 210}, &surface.dc(), 1, 0, 0, 0);
    const QImage before = surface.image().copy();
    japan.Activate(&surface.dc(), {0, 10, kGalleryWidth, 210});
    EXPECT_NE(surface.image(), before);
    japan.Activate(&surface.dc(), {0, 10, kGalleryWidth, 210});
    EXPECT_EQ(surface.image(), before);
}

}  // namespace
