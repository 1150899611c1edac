#include "platform/ui/PolygonRegion.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace platform::ui {

namespace {

// Crossing arithmetic is done in 128 bits: with coordinates anywhere in the 32-bit range the
// products of doubled coordinate differences need up to 66 bits.
using Wide = __int128;

// floor(n / d) for d > 0.
Wide FloorDiv(Wide n, Wide d) {
    const Wide q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// ceil(n / d) for d > 0.
Wide CeilDiv(Wide n, Wide d) {
    return -FloorDiv(-n, d);
}

// The same in 64 bits, for polygons whose coordinates keep the products small.
int64_t CeilDiv64(int64_t n, int64_t d) {
    const int64_t q = n / d;
    return (n % d != 0 && n > 0) ? q + 1 : q;
}

// Coordinates within this bound keep every product of the crossing arithmetic below 2^62.
constexpr int64_t kNarrow = int64_t{1} << 28;

// A non-horizontal edge with its rows [y0, y1) in doubled units and its crossing terms. In 64
// bits the crossing pixel of the next row follows from this row's without a division: the
// numerator grows by 4 * dx per row over the fixed denominator 4 * dy, kept as pixel and
// remainder (numerator = pixel * denominator - remainder, 0 <= remainder < denominator).
struct PolygonEdge {
    int64_t y0x2, y1x2;  // doubled top and bottom
    int64_t ax, ay, dx, dy;
    bool started = false;
    int64_t pixel = 0, remainder = 0;
    int64_t stepPixel = 0, stepRemainder = 0;  // 4 * dx = stepPixel * 4 * dy + stepRemainder
};

}  // namespace

PolygonRegion PolygonRegion::FromPolygon(const Point* points, std::size_t count,
                                         const Rect& limit) {
    PolygonRegion region;
    AppendSpans(points, count, limit, region.spans_);
    region.index();
    return region;
}

void PolygonRegion::AppendSpans(const Point* points, std::size_t count, const Rect& limit,
                                std::vector<Span>& spans) {
    if (points == nullptr || count < 3 || limit.isEmpty()) {
        return;
    }
    int64_t minY = std::numeric_limits<int64_t>::max();
    int64_t maxY = std::numeric_limits<int64_t>::min();
    for (std::size_t i = 0; i < count; ++i) {
        minY = std::min<int64_t>(minY, points[i].y);
        maxY = std::max<int64_t>(maxY, points[i].y);
    }
    const int64_t top = std::max<int64_t>(minY, limit.top);
    const int64_t bottom = std::min<int64_t>(maxY, limit.bottom);
    if (top >= bottom) {
        return;
    }
    // The edges once, each oriented downwards; whether 64 bits hold every product. The edges
    // and a row's crossings of a small polygon (the usual case: marks, bars, arrows) stay on the
    // stack.
    constexpr std::size_t kSmall = 16;
    PolygonEdge smallEdges[kSmall];
    int64_t smallCrossings[kSmall];
    std::vector<PolygonEdge> largeEdges;
    std::vector<int64_t> largeCrossings;
    PolygonEdge* edges = smallEdges;
    int64_t* xs = smallCrossings;
    const bool large = count > kSmall;
    if (large) {
        largeEdges.resize(count);
        largeCrossings.resize(count);
        edges = largeEdges.data();
        xs = largeCrossings.data();
    }
    std::size_t edgeCount = 0;
    bool narrow = true;
    for (std::size_t i = 0; i < count; ++i) {
        Point a = points[i];
        Point b = points[(i + 1) % count];
        narrow = narrow && std::abs(int64_t{a.x}) < kNarrow && std::abs(int64_t{a.y}) < kNarrow;
        if (a.y == b.y) {
            continue;
        }
        if (a.y > b.y) {
            std::swap(a, b);
        }
        PolygonEdge& e = edges[edgeCount++];
        e.y0x2 = 2 * int64_t{a.y};
        e.y1x2 = 2 * int64_t{b.y};
        e.ax = a.x;
        e.ay = a.y;
        e.dx = int64_t{b.x} - a.x;
        e.dy = int64_t{b.y} - a.y;
    }
    spans.reserve(spans.size() + static_cast<std::size_t>(bottom - top));
    for (int64_t y = top; y < bottom; ++y) {
        std::size_t crossings = 0;
        // The row's centre line is y + 0.5; all arithmetic is doubled to stay in integers.
        const int64_t yc2 = 2 * y + 1;
        for (std::size_t k = 0; k < edgeCount; ++k) {
            PolygonEdge& e = edges[k];
            if (yc2 < e.y0x2 || yc2 >= e.y1x2) {
                continue;
            }
            // x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y), as num / den with den > 0; the
            // pixel is ceil((2 * num - den) / (2 * den)). The crossing lies between a.x and
            // b.x, so the pixel fits in 64 bits.
            const int64_t den = 2 * e.dy;
            int64_t pixel = 0;
            if (narrow) {
                const int64_t d = 2 * den;
                if (!e.started) {
                    // The edge's first row inside the limit: one division.
                    const int64_t n = 2 * ((yc2 - 2 * e.ay) * e.dx + e.ax * den) - den;
                    e.pixel = CeilDiv64(n, d);
                    e.remainder = e.pixel * d - n;
                    const int64_t step = 4 * e.dx;
                    e.stepPixel = step >= 0 ? step / d : -CeilDiv64(-step, d);
                    e.stepRemainder = step - e.stepPixel * d;
                    e.started = true;
                } else {
                    e.pixel += e.stepPixel;
                    e.remainder -= e.stepRemainder;
                    if (e.remainder < 0) {
                        e.remainder += d;
                        ++e.pixel;
                    }
                }
                pixel = e.pixel;
            } else {
                const Wide num = Wide{yc2 - 2 * e.ay} * e.dx + Wide{e.ax} * den;
                pixel = static_cast<int64_t>(CeilDiv(2 * num - den, 2 * den));
            }
            if (large) {
                xs[crossings++] = pixel;
                continue;
            }
            // A small polygon's row crosses few edges: each crossing is put in order as it comes.
            std::size_t at = crossings++;
            while (at > 0 && xs[at - 1] > pixel) {
                xs[at] = xs[at - 1];
                --at;
            }
            xs[at] = pixel;
        }
        if (large) {
            std::sort(xs, xs + crossings);
        }
        for (std::size_t i = 0; i + 1 < crossings; i += 2) {
            const int64_t left = std::max<int64_t>(xs[i], limit.left);
            const int64_t right = std::min<int64_t>(xs[i + 1], limit.right);
            if (left < right) {
                spans.push_back({static_cast<int32_t>(y), static_cast<int32_t>(left),
                                 static_cast<int32_t>(right)});
            }
        }
    }
}

void PolygonRegion::index() {
    rowFirst_.clear();
    if (spans_.empty()) {
        bounds_ = {};
        return;
    }
    int32_t left = spans_.front().left;
    int32_t right = spans_.front().right;
    for (const Span& span : spans_) {
        left = std::min(left, span.left);
        right = std::max(right, span.right);
    }
    bounds_ = {left, spans_.front().y, right, spans_.back().y + 1};
    rowFirst_.assign(static_cast<std::size_t>(bounds_.height()) + 1, 0);
    std::size_t next = 0;
    for (int32_t row = 0; row <= bounds_.height(); ++row) {
        while (next < spans_.size() && spans_[next].y < bounds_.top + row) {
            ++next;
        }
        rowFirst_[static_cast<std::size_t>(row)] = static_cast<uint32_t>(next);
    }
}

bool PolygonRegion::contains(Point point) const {
    if (!bounds_.contains(point)) {
        return false;
    }
    const auto row = static_cast<std::size_t>(point.y - bounds_.top);
    for (uint32_t i = rowFirst_[row]; i < rowFirst_[row + 1]; ++i) {
        if (point.x >= spans_[i].left && point.x < spans_[i].right) {
            return true;
        }
    }
    return false;
}

PolygonRegion PolygonRegion::FromRows(int32_t top, int32_t left, int32_t width,
                                      const std::vector<uint8_t>& mask, int32_t rows) {
    PolygonRegion region;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* row = mask.data() + static_cast<std::size_t>(r) * width;
        int32_t x = 0;
        while (x < width) {
            while (x < width && row[x] == 0) {
                ++x;
            }
            const int32_t start = x;
            while (x < width && row[x] != 0) {
                ++x;
            }
            if (start < x) {
                region.spans_.push_back({top + r, left + start, left + x});
            }
        }
    }
    region.index();
    return region;
}

PolygonRegion PolygonRegion::frame(int32_t width, int32_t height) const {
    if (isEmpty() || width < 1 || height < 1) {
        return {};
    }
    const int32_t w = bounds_.width();
    const int32_t h = bounds_.height();
    std::vector<uint8_t> inside(static_cast<std::size_t>(w) * h, 0);
    for (const Span& span : spans_) {
        uint8_t* row = inside.data() + static_cast<std::size_t>(span.y - bounds_.top) * w;
        std::fill(row + (span.left - bounds_.left), row + (span.right - bounds_.left), 1);
    }
    auto in = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h &&
               inside[static_cast<std::size_t>(y) * w + x] != 0;
    };
    std::vector<uint8_t> ring(inside.size(), 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (in(x, y) &&
                !(in(x - width, y) && in(x + width, y) && in(x, y - height) && in(x, y + height))) {
                ring[static_cast<std::size_t>(y) * w + x] = 1;
            }
        }
    }
    return FromRows(bounds_.top, bounds_.left, w, ring, h);
}

}  // namespace platform::ui
