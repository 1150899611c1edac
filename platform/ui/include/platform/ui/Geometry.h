#pragma once
// Points, sizes and rectangles in integer pixels, with the rules the drawing context and the window
// layer keep: a rectangle is half-open (it covers left <= x < right, top <= y < bottom), so its
// width is right - left and a rectangle with right <= left or bottom <= top is empty.

#include <cstdint>
#include <iosfwd>

namespace platform::ui {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int32_t cx = 0;
    int32_t cy = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    static constexpr Rect fromPointSize(Point origin, Size size) {
        return {origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
    }
    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    constexpr Size size() const { return {width(), height()}; }
    constexpr Point topLeft() const { return {left, top}; }
    constexpr Point bottomRight() const { return {right, bottom}; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    // Half-open: the right and bottom edges are outside.
    constexpr bool contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // True when other lies wholly inside this rectangle (edges may touch).
    constexpr bool containsRect(const Rect& other) const {
        return other.left >= left && other.top >= top && other.right <= right &&
               other.bottom <= bottom;
    }
    constexpr Rect offsetBy(int32_t dx, int32_t dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    // Grows each side outwards by dx (left and right) and dy (top and bottom); negative values
    // shrink.
    constexpr Rect inflatedBy(int32_t dx, int32_t dy) const {
        return {left - dx, top - dy, right + dx, bottom + dy};
    }
    constexpr Rect deflatedBy(int32_t dx, int32_t dy) const { return inflatedBy(-dx, -dy); }
    // The common part; an all-zero rectangle when the two do not overlap.
    constexpr Rect intersectedWith(const Rect& other) const {
        const Rect r{left > other.left ? left : other.left, top > other.top ? top : other.top,
                     right < other.right ? right : other.right,
                     bottom < other.bottom ? bottom : other.bottom};
        return r.isEmpty() ? Rect{} : r;
    }
    // The smallest rectangle holding both; an empty operand is ignored.
    constexpr Rect unitedWith(const Rect& other) const {
        if (isEmpty()) {
            return other.isEmpty() ? Rect{} : other;
        }
        if (other.isEmpty()) {
            return *this;
        }
        return {left < other.left ? left : other.left, top < other.top ? top : other.top,
                right > other.right ? right : other.right,
                bottom > other.bottom ? bottom : other.bottom};
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& out, const Point& p);
std::ostream& operator<<(std::ostream& out, const Size& s);
std::ostream& operator<<(std::ostream& out, const Rect& r);

}  // namespace platform::ui
