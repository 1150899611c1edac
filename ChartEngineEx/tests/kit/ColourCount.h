#pragma once
// Pixel counts over a drawn chart image, for tests that check what a paint put on it.

#include <QImage>
#include <cstdint>

#include "platform/ui/Color.h"

namespace charttest {

// How many pixels of the image have that colour (alpha ignored).
int32_t CountColour(const QImage& image, platform::ui::ColorRef colour);

}  // namespace charttest
