#pragma once
// A region of pixels made from a polygon with the alternate (even-odd) fill rule, as runs of
// pixels per row. It is what polygon() fills and what hit tests ask, so a point is "in" exactly
// when the fill paints its pixel:
//   - pixel (x, y) is inside when its centre (x + 0.5, y + 0.5) is crossed by an odd number of
//     the polygon's edges to its left;
//   - a centre exactly on an edge counts as inside when the edge is a left edge of an inside run
//     and outside when it is a right edge, so neighbouring polygons sharing an edge never paint
//     the same pixel (a horizontal edge never passes through a centre).
// Coordinates are exact: edge crossings are computed in 64-bit integers, never in floating
// point. The region is cut to a limit rectangle when made, so a polygon with far-away points
// costs only the rows it covers inside the limit.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

class PolygonRegion {
public:
    // One run of pixels [left, right) of row y.
    struct Span {
        int32_t y = 0;
        int32_t left = 0;
        int32_t right = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };

    PolygonRegion() = default;

    // The closed polygon through the points (the last joins the first), within limit. Fewer
    // than three points make an empty region.
    static PolygonRegion FromPolygon(const Point* points, std::size_t count, const Rect& limit);
    static PolygonRegion FromPolygon(const std::vector<Point>& points, const Rect& limit) {
        return FromPolygon(points.data(), points.size(), limit);
    }
    // Appends to spans the runs FromPolygon's region of the polygon holds, in its order, without
    // making the region: for a caller that walks the runs once, as a fill does, and keeps the
    // vector's room from one polygon to the next.
    static void AppendSpans(const Point* points, std::size_t count, const Rect& limit,
                            std::vector<Span>& spans);

    bool isEmpty() const { return spans_.empty(); }
    // The smallest rectangle around the region's pixels; empty for an empty region.
    const Rect& bounds() const { return bounds_; }
    // Runs by row, top to bottom, and left to right within a row.
    const std::vector<Span>& spans() const { return spans_; }
    bool contains(Point point) const;

    // The pixels of the region that lie next to its outside: those whose neighbour width pixels
    // left or right, or height pixels up or down, is not in the region. Empty when width or
    // height is below 1.
    PolygonRegion frame(int32_t width, int32_t height) const;

private:
    static PolygonRegion FromRows(int32_t top, int32_t left, int32_t width,
                                  const std::vector<uint8_t>& mask, int32_t rows);
    void index();

    std::vector<Span> spans_;
    std::vector<uint32_t> rowFirst_;  // per row of bounds_: index of its first span (+1 extra)
    Rect bounds_;
};

}  // namespace platform::ui
