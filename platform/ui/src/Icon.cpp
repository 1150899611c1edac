/*
 * Loads an icon from a file at a wanted size and paints two standard icons in code. Icon::load()
 * goes through the pictures in the file, keeps the best fit and scales it to exactly the wanted
 * size. StandardIconImage() paints an icon once for each size and then serves it from a cache that
 * lives as long as the program.
 */
#include "platform/ui/Icon.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <map>
#include <utility>

namespace platform::ui {

namespace {

// The result has exactly the wanted size even if that distorts it: a 32x16 picture asked for at
// 16x16 is squeezed sideways.
QImage Scaled(const QImage& image, Size size) {
    if (image.width() == size.cx && image.height() == size.cy) {
        return image;
    }
    return image.scaled(size.cx, size.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A yellow warning triangle with a dark exclamation mark.
void PaintExclamation(QPainter& p, qreal s) {
    QPainterPath triangle;
    const qreal r = s * 0.06;  // corner rounding
    triangle.moveTo(s * 0.5, s * 0.06 + r * 0.3);
    triangle.lineTo(s * 0.97, s * 0.90);
    triangle.quadTo(s * 0.99, s * 0.95, s * 0.93, s * 0.95);
    triangle.lineTo(s * 0.07, s * 0.95);
    triangle.quadTo(s * 0.01, s * 0.95, s * 0.03, s * 0.90);
    triangle.closeSubpath();
    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0.0, QColor(255, 224, 102));
    fill.setColorAt(1.0, QColor(245, 180, 0));
    // The outline grows with the icon but stays at least one pixel wide: 1 at size 16, 2 at size
    // 48.
    p.setPen(QPen(QColor(176, 122, 0), std::max<qreal>(1.0, s / 24.0)));
    p.setBrush(fill);
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 32, 16));
    const qreal w = s * 0.11;
    p.drawRoundedRect(QRectF(s * 0.5 - w / 2, s * 0.33, w, s * 0.34), w / 2, w / 2);
    p.drawEllipse(QRectF(s * 0.5 - w * 0.6, s * 0.74, w * 1.2, w * 1.2));
}

// A blue disc with a white question mark.
void PaintQuestion(QPainter& p, qreal s) {
    const QRectF disc(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QRadialGradient fill(s * 0.35, s * 0.3, s * 0.8);
    fill.setColorAt(0.0, QColor(92, 166, 240));
    fill.setColorAt(1.0, QColor(20, 92, 190));
    p.setPen(QPen(QColor(16, 70, 150), std::max<qreal>(1.0, s / 24.0)));
    p.setBrush(fill);
    p.drawEllipse(disc);
    QFont font(QStringLiteral("DejaVu Sans"));
    // QFont needs a positive pixel size; at s = 1 the product 0.68 would be cut to 0.
    font.setPixelSize(std::max(1, static_cast<int>(s * 0.68)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, -s * 0.02, s, s), Qt::AlignCenter, QStringLiteral("?"));
}

}  // namespace

std::shared_ptr<const Icon> Icon::load(const std::string& path, Size size, std::string* error) {
    QImageReader reader(QString::fromStdString(path));
    QImage best;
    // A format that cannot report its count gives 0, so at least one read is tried. The first
    // picture is read without a jump.
    for (int i = 0, n = std::max(1, reader.imageCount()); i < n; ++i) {
        if (i > 0 && !reader.jumpToImage(i)) {
            break;
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            continue;
        }
        const bool exact = image.width() == size.cx && image.height() == size.cy;
        const bool larger = image.width() >= size.cx && image.height() >= size.cy;
        const bool bestLarger =
            !best.isNull() && best.width() >= size.cx && best.height() >= size.cy;
        // An exact match wins, then the narrowest picture that covers the size, then the widest
        // smaller one. For 24x24 among square pictures of 16, 32 and 48, 16 is taken first, 32
        // replaces it and 48 is refused as wider.
        if (best.isNull() || exact || (larger && (!bestLarger || image.width() < best.width())) ||
            (!larger && !bestLarger && image.width() > best.width())) {
            best = image;
        }
        if (exact) {
            break;
        }
    }
    if (best.isNull()) {
        if (error != nullptr) {
            *error = "cannot read icon " + path + ": " + reader.errorString().toStdString();
        }
        return nullptr;
    }
    return std::make_shared<const Icon>(
        Scaled(best, size).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

Icon::Icon(QImage image) : image_(std::move(image)) {}

const QImage& StandardIconImage(StandardIcon icon, int32_t size) {
    // Map entries do not move when others are added and none is erased, so returned references
    // stay valid.
    static std::map<std::pair<StandardIcon, int32_t>, QImage> cache;
    // Sizes below 1 share the 1x1 entry.
    const auto key = std::make_pair(icon, std::max(1, size));
    auto it = cache.find(key);
    if (it != cache.end()) {
        return it->second;
    }
    QImage image(key.second, key.second, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is moved into the cache.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (icon == StandardIcon::Exclamation) {
            PaintExclamation(p, key.second);
        } else {
            PaintQuestion(p, key.second);
        }
    }
    return cache.emplace(key, std::move(image)).first->second;
}

}  // namespace platform::ui
