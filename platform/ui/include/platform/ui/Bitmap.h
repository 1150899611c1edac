#pragma once
// Pictures: bitmaps loaded from the install folder's image files, shared by everyone who draws
// them. A Bitmap never changes after it is made, so holders share it through
// std::shared_ptr<const Bitmap>: a control keeps drawing a picture it was given even after the
// theme tables have moved on to other pictures.

#include <QImage>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace platform::ui {

class Bitmap {
public:
    // Reads a picture file (BMP, PNG, ...) at its own size. nullptr when the file is missing or
    // not a picture; *error (when given) then names the file and the reason.
    static std::shared_ptr<const Bitmap> load(const std::string& path,
                                              std::string* error = nullptr);
    // Takes an image made in memory; nullptr for a null image.
    static std::shared_ptr<const Bitmap> fromImage(const QImage& image);

    explicit Bitmap(QImage image);  // prefer load/fromImage
    Size size() const { return {image_.width(), image_.height()}; }
    const QImage& image() const { return image_; }
    // The disabled look: each pixel's luminance, lightened halfway to white, alpha kept. Made on
    // first use. UI thread only.
    const QImage& grayedImage() const;

private:
    QImage image_;
    mutable QImage grayed_;
};

// The disabled look of an image (see Bitmap::grayedImage).
QImage GrayedImage(const QImage& image);

}  // namespace platform::ui
