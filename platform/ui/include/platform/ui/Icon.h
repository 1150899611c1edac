#pragma once
// Icons: the program's frame icon read from an .ico file at the size a caption needs (16 x 16),
// and the standard message glyphs (exclamation, question) drawn by the layer itself at any size,
// the same on every machine.

#include <QImage>
#include <memory>
#include <string>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

inline constexpr Size kSmallIconSize{16, 16};
inline constexpr Size kLargeIconSize{32, 32};

class Icon {
public:
    // Reads an icon file and keeps the image of the wanted size: the one of exactly that size,
    // else the smallest larger one scaled down, else the largest one scaled up. nullptr when the
    // file is missing or holds no image; *error (when given) names the file and the reason.
    static std::shared_ptr<const Icon> load(const std::string& path, Size size = kSmallIconSize,
                                            std::string* error = nullptr);

    explicit Icon(QImage image);  // prefer load
    Size size() const { return {image_.width(), image_.height()}; }
    const QImage& image() const { return image_; }

private:
    QImage image_;
};

// The standard glyph at size x size pixels (antialiased, transparent background); made once per
// size. UI thread only.
const QImage& StandardIconImage(StandardIcon icon, int32_t size);

}  // namespace platform::ui
