#pragma once
// How readable a text is against its ground in a picture: the contrast ratio of two colours as
// the web's accessibility guidelines define it (relative luminance of linear sRGB, (L1 + 0.05) /
// (L2 + 0.05)), from 1 (the same colour) to 21 (black on white). Body text wants at least 4.5.
// Header only.

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <map>

namespace kxtest {

inline double RelativeLuminance(QRgb colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

inline double ContrastRatio(QRgb a, QRgb b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text drawn in `area` of the picture against `ground`: that of the pixel
// farthest from the ground (a glyph's solid stroke; smoothed edges lie between). 1 when the area
// holds only the ground.
inline double TextContrastIn(const QImage& image, const QRect& area, QRgb ground) {
    double best = 1.0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, ContrastRatio(image.pixel(x, y), ground));
    return best;
}

// The colour most pixels of `area` have: the ground a text is drawn on.
inline QRgb GroundIn(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFF];
    QRgb ground = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            ground = colour;
        }
    return ground;
}

}  // namespace kxtest
