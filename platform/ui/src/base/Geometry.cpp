/*
 * Writes points, sizes and rectangles to a stream as readable text, such as (3, 4) for a point and
 * 10x20 for a size.
 */
#include "platform/ui/Geometry.h"

#include <ostream>

namespace platform::ui {

std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << '(' << p.x << ", " << p.y << ')';
}

std::ostream& operator<<(std::ostream& out, const Size& s) {
    return out << s.cx << 'x' << s.cy;
}

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}

}  // namespace platform::ui
