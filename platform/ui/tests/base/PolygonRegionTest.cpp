// The alternate-fill region of a polygon against golden masks from an independent scanline
// reference (tests/data/polygons/make_polygons.py), its hit test, its limit and its frame.
#include "platform/ui/PolygonRegion.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "PolygonGolden.h"

namespace {

using platform::ui::Point;
using platform::ui::PolygonRegion;
using platform::ui::Rect;

std::string Dump(const PolygonRegion& region, int32_t width, int32_t height) {
    std::string out;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            out += region.contains({x, y}) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

TEST(PolygonRegionTest, EqualsTheGoldenMasksAtEveryPixel) {
    for (const char* name : polygontest::kGoldenNames) {
        const polygontest::Golden golden = polygontest::LoadGolden(name);
        ASSERT_EQ(static_cast<int32_t>(golden.rows.size()), golden.height) << name;
        const PolygonRegion region =
            PolygonRegion::FromPolygon(golden.points, {0, 0, golden.width, golden.height});
        int32_t mismatches = 0;
        for (int32_t y = 0; y < golden.height; ++y) {
            for (int32_t x = 0; x < golden.width; ++x) {
                mismatches += region.contains({x, y}) != golden.inside(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(mismatches, 0) << name << '\n' << Dump(region, golden.width, golden.height);
    }
}

// Random polygons, many self-crossing and some reaching past the limit, against a count made
// pixel by pixel: a pixel is inside when an odd number of edges cross its row's centre line at
// or left of its centre (compared exactly in integers). The last rounds take more points than
// the scan keeps on the stack. The runs a fill takes without making the region are the region's.
TEST(PolygonRegionTest, MatchesAPixelByPixelCountOnRandomPolygons) {
    std::mt19937 rng(7);
    auto between = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    const auto inside = [](const std::vector<Point>& points, int64_t x, int64_t y) {
        int crossings = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            Point a = points[i];
            Point b = points[(i + 1) % points.size()];
            if (a.y > b.y) {
                std::swap(a, b);
            }
            if (a.y == b.y || 2 * y + 1 < 2 * int64_t{a.y} || 2 * y + 1 >= 2 * int64_t{b.y}) {
                continue;
            }
            const int64_t dy = int64_t{b.y} - a.y;
            const int64_t dx = int64_t{b.x} - a.x;
            crossings +=
                2 * int64_t{a.x} * dy + (2 * y + 1 - 2 * int64_t{a.y}) * dx <= (2 * x + 1) * dy ? 1
                                                                                                : 0;
        }
        return crossings % 2 == 1;
    };
    for (int round = 0; round < 360; ++round) {
        std::vector<Point> points(
            static_cast<std::size_t>(round < 300 ? between(3, 9) : between(17, 40)));
        for (Point& p : points) {
            p = {between(-40, 120), between(-40, 120)};
        }
        const Rect limit{between(0, 20), between(0, 20), between(60, 80), between(60, 80)};
        const PolygonRegion region = PolygonRegion::FromPolygon(points, limit);
        int32_t mismatches = 0;
        for (int32_t y = limit.top; y < limit.bottom; ++y) {
            for (int32_t x = limit.left; x < limit.right; ++x) {
                mismatches += region.contains({x, y}) != inside(points, x, y) ? 1 : 0;
            }
        }
        ASSERT_EQ(mismatches, 0) << "round " << round;
        // Appended after what the vector holds, which stays.
        std::vector<PolygonRegion::Span> spans = {{-1, 0, 1}};
        PolygonRegion::AppendSpans(points.data(), points.size(), limit, spans);
        ASSERT_EQ(spans.front(), (PolygonRegion::Span{-1, 0, 1}));
        spans.erase(spans.begin());
        ASSERT_EQ(spans, region.spans()) << "round " << round;
    }
}

TEST(PolygonRegionTest, RectangleFollowsTheHalfOpenRule) {
    // A rectangle's polygon covers exactly the pixels of the half-open rectangle, so two
    // polygons that share an edge never share a pixel.
    const PolygonRegion left = PolygonRegion::FromPolygon(
        std::vector<Point>{{2, 3}, {6, 3}, {6, 7}, {2, 7}}, {0, 0, 20, 20});
    const PolygonRegion right = PolygonRegion::FromPolygon(
        std::vector<Point>{{6, 3}, {9, 3}, {9, 7}, {6, 7}}, {0, 0, 20, 20});
    EXPECT_EQ(left.bounds(), (Rect{2, 3, 6, 7}));
    EXPECT_EQ(right.bounds(), (Rect{6, 3, 9, 7}));
    EXPECT_TRUE(left.contains({5, 6}));
    EXPECT_FALSE(left.contains({6, 6}));
    EXPECT_TRUE(right.contains({6, 6}));
    EXPECT_FALSE(left.contains({2, 7}));
}

TEST(PolygonRegionTest, FarPointsCostOnlyTheRowsInsideTheLimit) {
    // Chart points can lie far off the pane (values outside the visible range); the region is
    // cut to the limit before any row is walked, and the 64-bit crossings do not overflow.
    const std::vector<Point> huge{{-2000000000, -2000000000},
                                  {2000000000, -2000000000},
                                  {2000000000, 2000000000},
                                  {-2000000000, 2000000000}};
    const PolygonRegion region = PolygonRegion::FromPolygon(huge, {10, 20, 30, 25});
    EXPECT_EQ(region.bounds(), (Rect{10, 20, 30, 25}));
    EXPECT_EQ(region.spans().size(), 5u);
    EXPECT_TRUE(PolygonRegion::FromPolygon(huge, {}).isEmpty());
    EXPECT_TRUE(
        PolygonRegion::FromPolygon(std::vector<Point>{{0, 0}, {5, 5}}, {0, 0, 9, 9}).isEmpty());
}

TEST(PolygonRegionTest, FrameKeepsThePixelsNextToTheOutside) {
    const PolygonRegion square = PolygonRegion::FromPolygon(
        std::vector<Point>{{0, 0}, {6, 0}, {6, 5}, {0, 5}}, {0, 0, 10, 10});
    const PolygonRegion ring = square.frame(1, 1);
    // 6 x 5 pixels less the 4 x 3 inside.
    int32_t count = 0;
    for (const auto& span : ring.spans()) {
        count += span.right - span.left;
    }
    EXPECT_EQ(count, 30 - 12);
    EXPECT_TRUE(ring.contains({0, 0}));
    EXPECT_FALSE(ring.contains({1, 1}));
    EXPECT_TRUE(ring.contains({5, 2}));
    // Two pixels wide on the left and right, one high at the top and bottom.
    const PolygonRegion wide = square.frame(2, 1);
    EXPECT_TRUE(wide.contains({1, 2}));
    EXPECT_FALSE(wide.contains({2, 2}));
    EXPECT_TRUE(wide.contains({4, 2}));
    EXPECT_TRUE(square.frame(0, 1).isEmpty());
}

}  // namespace
