#pragma once
// An image list: a row of equal pictures cut from one strip, as a tool bar keeps the pictures of
// its buttons and lends them to menu items with the same command. Pictures are cut out once and
// shared; an image list never changes after it is made. UI thread only.

#include <memory>
#include <vector>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

class ImageList {
public:
    // The pictures of the strip, each imageSize wide and high, from left to right; a strip whose
    // width is not a multiple of the width loses the rest. Empty for a null strip.
    ImageList(const std::shared_ptr<const Bitmap>& strip, Size imageSize);

    int32_t count() const { return static_cast<int32_t>(images_.size()); }
    Size imageSize() const { return imageSize_; }
    // The picture at index; null when there is none.
    const Bitmap* image(int32_t index) const;

private:
    Size imageSize_;
    std::vector<std::shared_ptr<const Bitmap>> images_;
};

}  // namespace platform::ui
