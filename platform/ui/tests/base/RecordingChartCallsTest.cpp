// The recorder keeps the chart's drawing calls (arcs, polygons, regions, the focus outline,
// pixels, text at a point, silhouettes and blits) with the raster operation in effect, so tests
// of the chart see whether a mark was drawn with XOR.
#include <gtest/gtest.h>

#include "platform/ui/PolygonRegion.h"
#include "platform/ui/RecordingContext.h"

namespace {

using namespace platform::ui;

const Point kTriangle[] = {{0, 0}, {10, 0}, {5, 8}};

TEST(RecordingChartCallsTest, EveryCallCarriesTheRasterOperation) {
    FixedPitchMeasurer measurer(6, 12);
    RecordingContext dc({0, 0, 100, 100}, measurer);
    dc.moveTo({0, 0});
    dc.lineTo({10, 0});
    {
        ScopedRasterOp xorMode(dc, RasterOp::XorPen);
        dc.lineTo({10, 10});
        dc.rectangle({1, 1, 5, 5});
        dc.polygon(kTriangle, std::size(kTriangle));
        dc.fillRect({0, 0, 2, 2}, 0);  // copies, but the state it was made in is kept
    }
    dc.ellipse({0, 0, 4, 4});
    ASSERT_EQ(dc.calls().size(), 6u) << dc.dump();
    const RasterOp expected[] = {RasterOp::CopyPen, RasterOp::XorPen, RasterOp::XorPen,
                                 RasterOp::XorPen,  RasterOp::XorPen, RasterOp::CopyPen};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(dc.calls()[i].rasterOp, expected[i]) << i << '\n' << dc.dump();
    }
    EXPECT_NE(dc.dump().find("polygon (0, 0) (10, 0) (5, 8)"), std::string::npos) << dc.dump();
    EXPECT_NE(dc.dump().find("rop xor"), std::string::npos);
    EXPECT_EQ(dc.rasterOp(), RasterOp::CopyPen);  // the guard put copy back
}

TEST(RecordingChartCallsTest, ChartCallsAreKeptWithTheirArguments) {
    FixedPitchMeasurer measurer(6, 12);
    RecordingContext dc({0, 0, 100, 100}, measurer);
    const PolygonRegion region =
        PolygonRegion::FromPolygon(kTriangle, std::size(kTriangle), dc.surface());
    dc.selectPen(Pen{PenStyle::DashDot, 1, Rgb(1, 2, 3)});
    dc.arc({0, 0, 20, 20}, {20, 10}, {10, 0});
    dc.fillRegion(region, Brush::solid(Rgb(9, 9, 9)));
    dc.frameRegion(region, Brush::solid(Rgb(8, 8, 8)), 2, 1);
    dc.frameRegion(region, Brush::solid(Rgb(8, 8, 8)), 0, 1);  // no frame: nothing
    dc.focusRect({1, 2, 30, 12});
    dc.setPixel({4, 5}, Rgb(7, 7, 7));
    dc.textOut({3, 4}, "151.234");
    dc.polygon(kTriangle, 1);  // fewer than two points: nothing
    dc.bitBlt({0, 0, 8, 8}, static_cast<const MemorySurface*>(nullptr), {0, 0}, BlitOp::And);
    ASSERT_EQ(dc.calls().size(), 6u) << dc.dump();
    EXPECT_EQ(
        dc.callsOf<ArcCall>().at(0),
        (ArcCall{{0, 0, 20, 20}, {20, 10}, {10, 0}, Pen{PenStyle::DashDot, 1, Rgb(1, 2, 3)}}));
    const auto regions = dc.callsOf<RegionCall>();
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].spans, region.spans());
    EXPECT_EQ(regions[0].frameWidth, 0);
    EXPECT_EQ(regions[1].frameWidth, 2);
    EXPECT_EQ(dc.callsOf<FocusRectCall>().at(0).rect, (Rect{1, 2, 30, 12}));
    EXPECT_EQ(dc.callsOf<PixelCall>().at(0), (PixelCall{{4, 5}, Rgb(7, 7, 7)}));
    EXPECT_EQ(dc.callsOf<TextOutCall>().at(0).text, "151.234");
    EXPECT_NE(dc.dump().find("dashdot"), std::string::npos) << dc.dump();
}

}  // namespace
