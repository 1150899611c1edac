/*
 * Paints radio-button pictures into a QImage, converts them to platform bitmaps and keeps them in
 * function-local statics, so later calls share the bitmap already made. ThemedPicture lets the
 * application's QStyle draw the indicator and returns null when there is no style. ThreeDPicture
 * needs no style: it picks a system colour for each pixel from its distance to the centre.
 */
#include "GridRadioPictures.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "platform/ui/Color.h"

namespace gridradio {

namespace {

QRgb Opaque(platform::ui::ColorRef color) {
    // qRgb sets the alpha to 255, so a painted pixel covers fully while untouched ones stay
    // transparent.
    return qRgb(platform::ui::RedOf(color), platform::ui::GreenOf(color),
                platform::ui::BlueOf(color));
}

}  // namespace

std::shared_ptr<const platform::ui::Bitmap> ThemedPicture(bool selected) {
    QStyle* style = QApplication::style();
    if (style == nullptr) {
        return nullptr;
    }
    // Kept per style: the application may change its style while it runs.
    static std::map<std::pair<const QStyle*, bool>, std::shared_ptr<const platform::ui::Bitmap>>
        made;
    // Looking up a new key inserts a null pointer; the reference lets the assignment below fill
    // that same map entry.
    std::shared_ptr<const platform::ui::Bitmap>& picture = made[{style, selected}];
    if (!picture) {
        QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionButton option;
        option.rect = QRect(0, 0, kPictureSize, kPictureSize);
        option.palette = QApplication::palette();
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, &painter, nullptr);
        // The painter must be finished with the image before its pixels are converted.
        painter.end();
        picture = platform::ui::Bitmap::fromImage(image);
    }
    return picture;
}

std::shared_ptr<const platform::ui::Bitmap> ThreeDPicture(bool selected) {
    static std::array<std::shared_ptr<const platform::ui::Bitmap>, 2> made;
    std::shared_ptr<const platform::ui::Bitmap>& picture = made[selected ? 1 : 0];
    if (picture) {
        return picture;
    }
    using platform::ui::GetSystemColor;
    using platform::ui::SystemColor;
    QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Rings by the distance of each pixel's centre from the picture's centre; the upper-left
    // half of each ring is the shaded side, the lower-right half the lit side.
    const double centre = (kPictureSize - 1) / 2.0;
    // With a 12 pixel picture the centre is 5.5. Pixel (5, 0) lies about 5.52 away and above the
    // diagonal, so it takes ButtonShadow; its opposite (6, 11) takes ButtonHighlight.
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            const double r = std::hypot(x - centre, y - centre);
            const bool upperLeft = x + y < kPictureSize - 1;
            // Corner pixels keep the transparent fill: (0, 0) is about 7.78 from the centre.
            if (r >= 6.0) {
                continue;
            }
            SystemColor colour = SystemColor::Window;
            if (r >= 5.0) {
                colour = upperLeft ? SystemColor::ButtonShadow : SystemColor::ButtonHighlight;
            } else if (r >= 4.0) {
                // The dot is the central 4 x 4 block without its corners, 12 pixels: offsets (0.5,
                // 1.5) lie about 1.58 away, but (1.5, 1.5) about 2.12.
                colour = upperLeft ? SystemColor::DarkShadow : SystemColor::ButtonLight;
            } else if (selected && r < 2.0) {
                colour = SystemColor::WindowText;
            }
            image.setPixel(x, y, Opaque(GetSystemColor(colour)));
        }
    }
    picture = platform::ui::Bitmap::fromImage(image);
    return picture;
}

}  // namespace gridradio
