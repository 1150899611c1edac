/*
 * Converts point sizes into the negative pixel height stored in a LogicalFont and hashes fonts
 * from their fields.
 */
#include "platform/ui/LogicalFont.h"

#include <functional>
#include <utility>

#include "platform/ui/MulDiv.h"

namespace platform::ui {

int32_t PointsToPixels(int32_t points) {
    return MulDiv(points, kScreenDpi, 72);
}

int32_t FontHeightFromPoints(int32_t points) {
    // If the screen had 96 dpi, 9 points would give 12 pixels and so a height of -12.
    return -PointsToPixels(points);
}

LogicalFont LogicalFont::fromPoints(std::string face, int32_t points, int32_t weight) {
    LogicalFont font;
    font.height = FontHeightFromPoints(points);
    font.weight = weight;
    font.face = std::move(face);
    return font;
}

std::size_t LogicalFontHash::operator()(const LogicalFont& font) const noexcept {
    std::size_t h = std::hash<std::string>{}(font.face);
    // Height takes bits 0-31, weight 32-47, italic 48, underline 49 and pitchAndFamily starts at
    // 50. The uint32_t cast stops a negative height from sign-extending over the fields above it.
    const uint64_t packed = static_cast<uint32_t>(font.height) |
                            (static_cast<uint64_t>(static_cast<uint16_t>(font.weight)) << 32) |
                            (static_cast<uint64_t>(font.italic) << 48) |
                            (static_cast<uint64_t>(font.underline) << 49) |
                            (static_cast<uint64_t>(font.pitchAndFamily) << 50);
    h ^= std::hash<uint64_t>{}(packed) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

}  // namespace platform::ui
