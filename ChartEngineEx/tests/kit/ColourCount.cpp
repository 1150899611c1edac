/*
 * Tests each pixel for an exact match, so a shade that is off by one in a channel is not counted.
 */
#include "kit/ColourCount.h"

namespace charttest {

int32_t CountColour(const QImage& image, platform::ui::ColorRef colour) {
    const QRgb wanted = qRgb(platform::ui::RedOf(colour), platform::ui::GreenOf(colour),
                             platform::ui::BlueOf(colour));
    int32_t count = 0;
    for (int32_t y = 0; y < image.height(); ++y) {
        for (int32_t x = 0; x < image.width(); ++x) {
            // qRgb sets alpha to 255, so both sides drop that byte before comparing.
            count += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace charttest
