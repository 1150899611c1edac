/*
 * Keeps pictures as shared, read-only images in premultiplied ARGB, with a greyed copy for each on
 * demand. load reads a file and hands the result to fromImage, which does the conversion; a
 * picture that cannot be read gives null.
 */
#include "platform/ui/Bitmap.h"

#include <QImageReader>
#include <QString>
#include <utility>

namespace platform::ui {

std::shared_ptr<const Bitmap> Bitmap::load(const std::string& path, std::string* error) {
    QImageReader reader(QString::fromStdString(path));
    QImage image = reader.read();
    if (image.isNull()) {
        if (error != nullptr) {
            *error = "cannot read picture " + path + ": " + reader.errorString().toStdString();
        }
        return nullptr;
    }
    return fromImage(image);
}

std::shared_ptr<const Bitmap> Bitmap::fromImage(const QImage& image) {
    if (image.isNull()) {
        return nullptr;
    }
    return std::make_shared<const Bitmap>(
        image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

Bitmap::Bitmap(QImage image) : image_(std::move(image)) {}

const QImage& Bitmap::grayedImage() const {
    // The null image doubles as the mark that no greyed copy exists yet, so the conversion runs at
    // the first request and later calls return the stored copy.
    if (grayed_.isNull()) {
        grayed_ = GrayedImage(image_);
    }
    return grayed_;
}

QImage GrayedImage(const QImage& source) {
    // The weights below need colours not yet scaled by alpha, hence the plain ARGB format here.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int luminance = (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
            // Halfway to white: black gives 127 and pure red, with luminance 76, gives 165.
            const int light = (luminance + 255) / 2;
            line[x] = qRgba(light, light, light, qAlpha(p));
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace platform::ui
