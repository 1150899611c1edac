/*
 * Cuts a horizontal strip into equally sized bitmaps and hands them out by index, with null for an
 * index out of range.
 */
#include "platform/ui/ImageList.h"

namespace platform::ui {

ImageList::ImageList(const std::shared_ptr<const Bitmap>& strip, Size imageSize)
    : imageSize_(imageSize) {
    if (!strip || imageSize.cx <= 0 || imageSize.cy <= 0)
        return;
    const QImage& whole = strip->image();
    // Only whole pictures count: a 50-pixel strip cut at 16 gives three.
    for (int32_t x = 0; x + imageSize.cx <= whole.width(); x += imageSize.cx)
        images_.push_back(Bitmap::fromImage(whole.copy(x, 0, imageSize.cx, imageSize.cy)));
}

const Bitmap* ImageList::image(int32_t index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return images_[static_cast<std::size_t>(index)].get();
}

}  // namespace platform::ui
