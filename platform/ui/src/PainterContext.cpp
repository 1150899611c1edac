#include "platform/ui/PainterContext.h"

#include <QColor>
#include <QColorSpace>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPen>
#include <QString>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Text.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Icon.h"
#include "platform/ui/QtColor.h"
#include "platform/ui/Surfaces.h"

namespace platform::ui {

namespace {

QRect ToQRect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

Rect ImageRect(const QImage& image) {
    return {0, 0, image.width(), image.height()};
}

QString LineText(const std::u16string& text) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()),
                                static_cast<qsizetype>(text.size()));
}

// Mixes a combined hash so that both its low bits (the slot) and its high bits (the tag) vary.
std::uint64_t MixHash(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// A cache of values made from their keys, bounded by two generations: when the newer one is full
// it becomes the older and the oldest goes; a value found in the older one moves to the newer.
// Each generation is flat, so a lookup touches few cache lines even when the cache is cold (a
// paint after a pause): an open-addressed index of 8-byte slots (part of the hash and the entry's
// place) over the entries, stored one after another. The caller looks up with a Key::Probe, which
// views its text instead of copying it: Key(probe) makes the key kept, key.matches(probe) compares,
// Key::Hash(probe) hashes. A value's reference stays valid until its generation is dropped.
template <typename Key, typename Value>
class TwoGenerations {
public:
    explicit TwoGenerations(std::size_t generation) : generation_(generation) {}

    template <typename Make>
    const Value& get(const typename Key::Probe& probe, Make&& make) {
        const std::uint64_t hash = MixHash(Key::Hash(probe));
        if (Entry* found = newer_.find(hash, probe)) {
            return found->value;
        }
        Value value;
        if (Entry* old = older_.find(hash, probe)) {
            // Its entry stays behind in the older generation, never found again: the newer one
            // is searched first, and the older one goes before this entry could leave the newer.
            value = std::move(old->value);
        } else {
            value = make();
        }
        if (newer_.size() >= generation_) {
            std::swap(older_, newer_);
            newer_.clear();
        }
        return newer_.insert(generation_, hash, Key(probe), std::move(value));
    }

private:
    struct Entry {
        Key key;
        Value value;
    };
    struct Slot {
        std::uint32_t tag = 0;    // the hash's high half
        std::uint32_t entry = 0;  // the entry's place plus one; 0: free
    };
    class Generation {
    public:
        std::size_t size() const { return entries_.size(); }

        Entry* find(std::uint64_t hash, const typename Key::Probe& probe) {
            if (slots_.empty()) {
                return nullptr;
            }
            const std::size_t mask = slots_.size() - 1;
            const auto tag = static_cast<std::uint32_t>(hash >> 32);
            for (std::size_t i = hash & mask; slots_[i].entry != 0; i = (i + 1) & mask) {
                if (slots_[i].tag == tag) {
                    Entry& entry = entries_[slots_[i].entry - 1];
                    if (entry.key.matches(probe)) {
                        return &entry;
                    }
                }
            }
            return nullptr;
        }

        // The generation holds at most `capacity` entries; its storage is made for that many at
        // once, so no entry moves before the generation is dropped.
        Value& insert(std::size_t capacity, std::uint64_t hash, Key key, Value value) {
            if (slots_.empty()) {
                std::size_t room = 16;
                while (room < 2 * capacity) {
                    room *= 2;
                }
                slots_.resize(room);
                entries_.reserve(capacity);
            }
            entries_.push_back(Entry{std::move(key), std::move(value)});
            const std::size_t mask = slots_.size() - 1;
            std::size_t i = hash & mask;
            while (slots_[i].entry != 0) {
                i = (i + 1) & mask;
            }
            slots_[i] = Slot{static_cast<std::uint32_t>(hash >> 32),
                             static_cast<std::uint32_t>(entries_.size())};
            return entries_.back().value;
        }

        void clear() {
            entries_.clear();
            std::fill(slots_.begin(), slots_.end(), Slot{});
        }

    private:
        std::vector<Slot> slots_;
        std::vector<Entry> entries_;
    };

    std::size_t generation_;
    Generation newer_;
    Generation older_;
};

// The shaped glyphs of the lines drawn so far, per resolved font and line text, with their
// positions from the line's baseline origin. Shaping a line (itemizing, choosing the font of
// each script, looking up glyphs) is most of what drawing a short text costs, and screens that
// repaint live prices draw the same texts again and again: a price cell or button repainted when
// its highlight or tick arrow ends, or a price that comes back. Drawing the kept glyphs lays the
// same pixels as shaping the line anew. Two generations bound the memory.
class ShapedLines {
public:
    const std::vector<QGlyphRun>& runsOf(const ResolvedFont& font, const std::u16string& text) {
        return lines_.get(Key::Probe{&font, text}, [&] { return shape(font, text); });
    }

private:
    static constexpr std::size_t kGeneration = 2048;
    struct Key {
        struct Probe {
            const ResolvedFont* font;
            std::u16string_view text;
        };
        explicit Key(const Probe& probe) : font(probe.font), text(probe.text) {}
        bool matches(const Probe& probe) const { return font == probe.font && text == probe.text; }
        static std::uint64_t Hash(const Probe& probe) {
            return std::hash<std::u16string_view>()(probe.text) ^
                   (reinterpret_cast<std::uintptr_t>(probe.font) * 31);
        }
        const ResolvedFont* font;
        std::u16string text;
    };

    // The line shaped as the painter shapes a line it draws at a point: one line, no wrapping,
    // positions moved so that the baseline is at 0.
    static std::vector<QGlyphRun> shape(const ResolvedFont& font, const std::u16string& text) {
        QTextLayout layout(QString(reinterpret_cast<const QChar*>(text.data()),
                                   static_cast<qsizetype>(text.size())),
                           font.font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const qreal ascent = line.isValid() ? line.ascent() : 0;
        std::vector<QGlyphRun> runs;
        for (QGlyphRun& run : layout.glyphRuns()) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions) {
                p.ry() -= ascent;
            }
            run.setPositions(positions);
            runs.push_back(std::move(run));
        }
        return runs;
    }

    TwoGenerations<Key, std::vector<QGlyphRun>> lines_{kGeneration};
};

ShapedLines& Shaped() {
    static ShapedLines lines;
    return lines;
}

// Draws a line of text with its left end at x on the baseline.
void DrawLine(QPainter& painter, const ResolvedFont& font, int32_t x, int32_t baseline,
              const std::u16string& text) {
    for (const QGlyphRun& run : Shaped().runsOf(font, text)) {
        painter.drawGlyphRun(QPointF(x, baseline), run);
    }
}

// Lines of text drawn on a solid ground colour, kept as the pixels they leave there. Drawing the
// glyphs of a line (blending each glyph's coverage with the colours) is most of what painting a
// cell of a live price grid costs, and such cells show the same few texts on the same grounds
// again and again: a price coming back, a highlight or tick arrow ending. A line is drawn once
// with the painter on an image of the ground colour, with room around it that no glyph reaches;
// what differs from the ground is kept, and laid down again in place of drawing the line: the
// same pixels, since each pixel of a glyph blends with the ground alone. A line whose glyphs
// reach the edge of that room is not kept (drawn each time). Two generations bound the memory,
// as for the shaped lines.
class GroundLines {
public:
    struct Pixels {
        QImage image;   // null when the line is not kept or leaves the ground as it is
        QPoint offset;  // of the image from the line box's top-left
        bool kept = true;
    };

    const Pixels& pixelsOf(const ResolvedFont& font, const std::u16string& text, QRgb ink,
                           QRgb ground, QImage::Format format) {
        return lines_.get(Key::Probe{&font, text, ink, ground, format},
                          [&] { return draw(font, text, ink, ground, format); });
    }

private:
    static constexpr std::size_t kGeneration = 1024;
    // The widest and tallest image a line is drawn on to be kept.
    static constexpr int kLargest = 2048;
    struct Key {
        struct Probe {
            const ResolvedFont* font;
            std::u16string_view text;
            QRgb ink;
            QRgb ground;
            QImage::Format format;
        };
        explicit Key(const Probe& probe)
            : font(probe.font),
              text(probe.text),
              ink(probe.ink),
              ground(probe.ground),
              format(probe.format) {}
        bool matches(const Probe& probe) const {
            return font == probe.font && ink == probe.ink && ground == probe.ground &&
                   format == probe.format && text == probe.text;
        }
        static std::uint64_t Hash(const Probe& probe) {
            std::uint64_t h = std::hash<std::u16string_view>()(probe.text);
            h = h * 31 + reinterpret_cast<std::uintptr_t>(probe.font);
            h = h * 31 + probe.ink;
            h = h * 31 + probe.ground;
            return h * 31 + static_cast<std::uint64_t>(probe.format);
        }
        const ResolvedFont* font;
        std::u16string text;
        QRgb ink;
        QRgb ground;
        QImage::Format format;
    };

    static Pixels draw(const ResolvedFont& font, const std::u16string& text, QRgb ink, QRgb ground,
                       QImage::Format format) {
        const TextMetrics& metrics = font.measurer.metrics();
        const int room = std::max(8, metrics.height);
        const int width = font.measurer.width(text) + 2 * room;
        const int height = metrics.height + 2 * room;
        Pixels pixels;
        if (width > kLargest || height > kLargest) {
            // A line this long or this tall is drawn each time rather than kept.
            pixels.kept = false;
            return pixels;
        }
        QImage image(width, height, format);
        if (image.isNull()) {
            pixels.kept = false;
            return pixels;
        }
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.fillRect(image.rect(), QColor::fromRgb(ground));
            painter.setFont(font.font);
            painter.setPen(QColor::fromRgb(ink));
            DrawLine(painter, font, room, room + metrics.ascent, text);
        }
        // The part that differs from the ground. Most of the image is ground: a row of it is
        // passed over in one comparison with a row of the ground colour, and a row with ink is
        // searched from each end only as far as the part found so far reaches.
        const auto groundPixel = reinterpret_cast<const uint32_t*>(image.constScanLine(0))[0];
        const std::vector<uint32_t> groundLine(static_cast<std::size_t>(width), groundPixel);
        const std::size_t lineBytes = static_cast<std::size_t>(width) * sizeof(uint32_t);
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            if (std::memcmp(line, groundLine.data(), lineBytes) == 0) {
                continue;
            }
            top = std::min(top, y);
            bottom = y;
            int first = 0;
            while (first < left && line[first] == groundPixel) {
                ++first;
            }
            left = std::min(left, first);
            int last = width - 1;
            while (last > right && line[last] == groundPixel) {
                --last;
            }
            right = std::max(right, last);
        }
        if (right < 0) {
            return pixels;
        }
        if (left == 0 || top == 0 || right == width - 1 || bottom == height - 1) {
            pixels.kept = false;
            return pixels;
        }
        pixels.image = image.copy(left, top, right - left + 1, bottom - top + 1);
        pixels.offset = QPoint(left - room, top - room);
        return pixels;
    }

    TwoGenerations<Key, Pixels> lines_{kGeneration};
};

GroundLines& OnGround() {
    static GroundLines lines;
    return lines;
}

}  // namespace

PainterContext::PainterContext(QImage& image)
    : DrawingContext(ImageRect(image)),
      owned_(std::in_place, &image),
      painter_(&*owned_),
      image_(&image) {
    setUp();
}

PainterContext::PainterContext(QPainter& painter, const Rect& surface)
    : DrawingContext(surface), painter_(&painter) {
    painter_->save();
    setUp();
}

PainterContext::~PainterContext() {
    if (!owned_) {
        painter_->restore();
    }
}

void PainterContext::setUp() {
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    painter_->setClipping(false);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    appliedComposition_ = QPainter::CompositionMode_SourceOver;
    appliedClipVersion_ = clipVersion();
}

void PainterContext::useComposition(QPainter::CompositionMode mode) {
    if (appliedComposition_ != mode) {
        painter_->setCompositionMode(mode);
        appliedComposition_ = mode;
    }
}

void PainterContext::useCopy() {
    useComposition(QPainter::CompositionMode_SourceOver);
}

namespace {

QPainter::CompositionMode CompositionOf(RasterOp op) {
    switch (op) {
        case RasterOp::XorPen:
            return QPainter::RasterOp_SourceXorDestination;
        case RasterOp::NotXorPen:
            return QPainter::RasterOp_NotSourceXorDestination;
        case RasterOp::Not:
            return QPainter::RasterOp_NotDestination;
        case RasterOp::CopyPen:
            break;
    }
    return QPainter::CompositionMode_SourceOver;
}

QPainter::CompositionMode CompositionOf(BlitOp op) {
    switch (op) {
        case BlitOp::Invert:
            return QPainter::RasterOp_SourceXorDestination;
        case BlitOp::And:
            return QPainter::RasterOp_SourceAndDestination;
        case BlitOp::Or:
            return QPainter::RasterOp_SourceOrDestination;
        case BlitOp::Copy:
            break;
    }
    return QPainter::CompositionMode_Source;
}

// One pixel (0xAARRGGBB) combined with an RGB colour (0x00RRGGBB); the alpha byte is kept.
inline uint32_t Combine(uint32_t pixel, uint32_t rgb, RasterOp op) {
    switch (op) {
        case RasterOp::CopyPen:
            return (pixel & 0xFF000000u) | rgb;
        case RasterOp::XorPen:
            return pixel ^ rgb;
        case RasterOp::NotXorPen:
            return (pixel & 0xFF000000u) | (~(pixel ^ rgb) & 0x00FFFFFFu);
        case RasterOp::Not:
            return (pixel & 0xFF000000u) | (~pixel & 0x00FFFFFFu);
    }
    return pixel;
}

// Sets count pixels of a row from pixel on to what `make` makes of each, eight at a time while
// eight are left: a loop of a fixed eight the compiler turns into vector instructions at the
// optimisation level of the build, where a loop of any length stays one pixel per step.
template <typename Make>
inline void RewriteRun(uint32_t* pixel, int32_t count, Make make) {
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        for (int32_t k = 0; k < 8; ++k) {
            pixel[x + k] = make(pixel[x + k]);
        }
    }
    for (; x < count; ++x) {
        pixel[x] = make(pixel[x]);
    }
}

// Combines count pixels of a row from pixel on with the colour.
template <RasterOp Op>
inline void CombineRun(uint32_t* pixel, int32_t count, uint32_t rgb) {
    RewriteRun(pixel, count, [rgb](uint32_t old) { return Combine(old, rgb, Op); });
}

// Combines every pixel of area (inside the image) with the colour: the operation is chosen once
// and the rows are walked by address, so a one-pixel-wide column (a vertical line) costs one step
// per row and a row is a run of vector steps.
template <RasterOp Op>
void CombineRows(QImage& image, const Rect& area, uint32_t rgb) {
    const auto stride = static_cast<std::size_t>(image.bytesPerLine()) / sizeof(uint32_t);
    uint32_t* line = reinterpret_cast<uint32_t*>(image.bits()) +
                     static_cast<std::size_t>(area.top) * stride + area.left;
    const int32_t width = area.width();
    if (width == 1) {
        for (int32_t y = area.top; y < area.bottom; ++y, line += stride) {
            *line = Combine(*line, rgb, Op);
        }
        return;
    }
    for (int32_t y = area.top; y < area.bottom; ++y, line += stride) {
        CombineRun<Op>(line, width, rgb);
    }
}

void CombineArea(QImage& image, const Rect& area, uint32_t rgb, RasterOp op) {
    switch (op) {
        case RasterOp::CopyPen:
            return CombineRows<RasterOp::CopyPen>(image, area, rgb);
        case RasterOp::XorPen:
            return CombineRows<RasterOp::XorPen>(image, area, rgb);
        case RasterOp::NotXorPen:
            return CombineRows<RasterOp::NotXorPen>(image, area, rgb);
        case RasterOp::Not:
            return CombineRows<RasterOp::Not>(image, area, rgb);
    }
}

// Combines the dashes of a styled line with the colour, walking count pixels pitch apart from
// pixel on; the pattern (dash, gap, dash, ...) is entered at its part `part`, `into` pixels in.
template <RasterOp Op>
void CombineDashes(uint32_t* pixel, std::ptrdiff_t pitch, int64_t count, const int32_t* pattern,
                   std::size_t length, std::size_t part, int64_t into, uint32_t rgb) {
    if (length == 2 && pattern[0] == 1 && pattern[1] == 1) {
        // Dots (the dotted price and rubber-band lines): every other pixel, from the first one
        // when the pattern is entered at its dot, else from the second.
        const std::ptrdiff_t step = 2 * pitch;
        uint32_t* at = part == 0 ? pixel : pixel + pitch;
        for (int64_t i = part == 0 ? 0 : 1; i < count; i += 2, at += step) {
            *at = Combine(*at, rgb, Op);
        }
        return;
    }
    for (int64_t done = 0; done < count; part = part + 1 == length ? 0 : part + 1, into = 0) {
        const int64_t run = std::min<int64_t>(pattern[part] - into, count - done);
        if (part % 2 == 0) {
            uint32_t* at = pixel;
            for (int64_t i = 0; i < run; ++i, at += pitch) {
                *at = Combine(*at, rgb, Op);
            }
        }
        pixel += pitch * run;
        done += run;
    }
}

void CombineDashesWith(RasterOp op, uint32_t* pixel, std::ptrdiff_t pitch, int64_t count,
                       const int32_t* pattern, std::size_t length, std::size_t part, int64_t into,
                       uint32_t rgb) {
    switch (op) {
        case RasterOp::CopyPen:
            return CombineDashes<RasterOp::CopyPen>(pixel, pitch, count, pattern, length, part,
                                                    into, rgb);
        case RasterOp::XorPen:
            return CombineDashes<RasterOp::XorPen>(pixel, pitch, count, pattern, length, part, into,
                                                   rgb);
        case RasterOp::NotXorPen:
            return CombineDashes<RasterOp::NotXorPen>(pixel, pitch, count, pattern, length, part,
                                                      into, rgb);
        case RasterOp::Not:
            return CombineDashes<RasterOp::Not>(pixel, pitch, count, pattern, length, part, into,
                                                rgb);
    }
}

// Combines the runs' pixels inside box with the colour; a copy makes them opaque.
template <RasterOp Op>
void CombineSpans(QImage& image, const std::vector<PolygonRegion::Span>& spans, const Rect& box,
                  uint32_t rgb) {
    const auto stride = static_cast<std::size_t>(image.bytesPerLine()) / sizeof(uint32_t);
    uint32_t* bits = reinterpret_cast<uint32_t*>(image.bits());
    for (const PolygonRegion::Span& span : spans) {
        if (span.y < box.top || span.y >= box.bottom) {
            continue;
        }
        const int32_t left = std::max(span.left, box.left);
        const int32_t right = std::min(span.right, box.right);
        if (left >= right) {
            continue;
        }
        uint32_t* run = bits + static_cast<std::size_t>(span.y) * stride + left;
        if constexpr (Op == RasterOp::CopyPen) {
            // A copy does not read what it covers; the pixels become opaque.
            RewriteRun(run, right - left,
                       [opaque = 0xFF000000u | rgb](uint32_t) { return opaque; });
        } else {
            CombineRun<Op>(run, right - left, rgb);
        }
    }
}

// Combines area of the image with the source's pixels from `from` on, each result opaque as
// Qt's raster operations leave it.
template <typename Combiner>
void BlitRows(QImage& image, const Rect& area, const QImage& source, Point from, Combiner combine) {
    const auto stride = static_cast<std::size_t>(image.bytesPerLine()) / sizeof(uint32_t);
    const auto sourceStride = static_cast<std::size_t>(source.bytesPerLine()) / sizeof(uint32_t);
    uint32_t* line = reinterpret_cast<uint32_t*>(image.bits()) +
                     static_cast<std::size_t>(area.top) * stride + area.left;
    const uint32_t* in = reinterpret_cast<const uint32_t*>(source.constBits()) +
                         static_cast<std::size_t>(from.y) * sourceStride + from.x;
    const int32_t width = area.width();
    for (int32_t y = 0; y < area.height(); ++y, line += stride, in += sourceStride) {
        int32_t x = 0;
        // Four pixels read before any is written, so the compiler may combine them at once.
        for (; x + 4 <= width; x += 4) {
            const uint32_t d0 = line[x], d1 = line[x + 1], d2 = line[x + 2], d3 = line[x + 3];
            const uint32_t s0 = in[x], s1 = in[x + 1], s2 = in[x + 2], s3 = in[x + 3];
            line[x] = combine(d0, s0) | 0xFF000000u;
            line[x + 1] = combine(d1, s1) | 0xFF000000u;
            line[x + 2] = combine(d2, s2) | 0xFF000000u;
            line[x + 3] = combine(d3, s3) | 0xFF000000u;
        }
        for (; x < width; ++x) {
            line[x] = combine(line[x], in[x]) | 0xFF000000u;
        }
    }
}

}  // namespace

bool PainterContext::blitsByHand(const QImage& source) {
    const auto plain = [](QImage::Format f) {
        return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
    };
    // A blit within one image goes through Qt, which reads a copy of the source.
    return directImage() != nullptr && plain(image_->format()) && plain(source.format()) &&
           source.constBits() != image_->constBits();
}

void PainterContext::useRasterOp() {
    useComposition(CompositionOf(rasterOp()));
}

QImage* PainterContext::directImage() {
    if (image_ == nullptr) {
        return nullptr;
    }
    const QImage::Format format = image_->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        return nullptr;
    }
    return image_;
}

const PainterContext::PixelTarget* PainterContext::pixelTarget() {
    if (pixelTargetKnown_) {
        return pixelTarget_ ? &*pixelTarget_ : nullptr;
    }
    pixelTargetKnown_ = true;
    const QImage::Format format = keptPixelsFormat();
    QPaintEngine* engine = painter_->paintEngine();
    if (format == QImage::Format_Invalid || painter_->opacity() != 1.0 || engine == nullptr) {
        return nullptr;
    }
    auto* image = static_cast<QImage*>(engine->paintDevice());
    PixelTarget target;
    // The engine writes to the pixels it took when it began; they are not detached here.
    target.bits = const_cast<uchar*>(image->constBits());
    target.bytesPerLine = image->bytesPerLine();
    target.format = format;
    const QTransform t = painter_->deviceTransform();
    target.offset = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    target.bounds = image->rect();
    const QRegion systemClip = engine->systemClip();
    if (!systemClip.isEmpty()) {
        target.allowed.assign(systemClip.begin(), systemClip.end());
    }
    pixelTarget_ = std::move(target);
    return &*pixelTarget_;
}

std::optional<QRect> PainterContext::directArea(const Rect& area) {
    const PixelTarget* target = pixelTarget();
    if (target == nullptr) {
        return std::nullopt;
    }
    const QRect device = ToQRect(area).translated(target->offset);
    if (!target->bounds.contains(device)) {
        return std::nullopt;
    }
    if (!target->allowed.empty() &&
        std::none_of(target->allowed.begin(), target->allowed.end(),
                     [&](const QRect& part) { return part.contains(device); })) {
        return std::nullopt;
    }
    return device;
}

bool PainterContext::fillDirect(const Rect& rect, ColorRef color) {
    const Rect area = clip() ? rect.intersectedWith(*clip()) : rect;
    if (area.isEmpty()) {
        return true;
    }
    const std::optional<QRect> device = directArea(area);
    if (!device) {
        return false;
    }
    // An opaque colour over any pixel is the colour itself, with a full alpha byte.
    const uint32_t pixel = QColorOf(color).rgb() | 0xFF000000u;
    const PixelTarget& target = *pixelTarget_;
    uchar* row = target.bits + device->top() * target.bytesPerLine;
    for (int y = 0; y < device->height(); ++y, row += target.bytesPerLine) {
        RewriteRun(reinterpret_cast<uint32_t*>(row) + device->left(), device->width(),
                   [pixel](uint32_t) { return pixel; });
    }
    return true;
}

bool PainterContext::copyDirect(Point dest, const QImage& image, const QRect& source) {
    const Rect area = Rect::fromPointSize(dest, {source.width(), source.height()});
    if (clip() && area.intersectedWith(*clip()) != area) {
        return false;
    }
    const std::optional<QRect> device = directArea(area);
    if (!device || image.format() != pixelTarget_->format || source.isEmpty() ||
        !image.rect().contains(source)) {
        return false;
    }
    const PixelTarget& target = *pixelTarget_;
    uchar* row = target.bits + device->top() * target.bytesPerLine;
    const std::size_t bytes = static_cast<std::size_t>(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y, row += target.bytesPerLine) {
        const auto* from =
            reinterpret_cast<const uint32_t*>(image.constScanLine(source.top() + y)) +
            source.left();
        std::memcpy(reinterpret_cast<uint32_t*>(row) + device->left(), from, bytes);
    }
    return true;
}

void PainterContext::ropFill(const Rect& rect, ColorRef color) {
    if (rect.isEmpty()) {
        return;
    }
    if (rasterOp() != RasterOp::CopyPen) {
        if (QImage* image = directImage()) {
            // Qt's raster operations on fills go pixel by pixel through a generic path; on our
            // own image the operation is a plain loop.
            const Rect area = rect.intersectedWith(clipBox());
            if (!area.isEmpty()) {
                CombineArea(*image, area, QColorOf(color).rgb() & 0x00FFFFFFu, rasterOp());
            }
            return;
        }
    } else if (fillDirect(rect, color)) {
        return;
    }
    syncClip();
    useRasterOp();
    painter_->fillRect(ToQRect(rect), QColorOf(color));
}

void PainterContext::fillSpans(const std::vector<PolygonRegion::Span>& spans, ColorRef color,
                               RasterOp op) {
    const Rect box = clipBox();
    if (box.isEmpty() || spans.empty()) {
        return;
    }
    if (QImage* image = directImage()) {
        const uint32_t rgb = QColorOf(color).rgb() & 0x00FFFFFFu;
        switch (op) {
            case RasterOp::CopyPen:
                return CombineSpans<RasterOp::CopyPen>(*image, spans, box, rgb);
            case RasterOp::XorPen:
                return CombineSpans<RasterOp::XorPen>(*image, spans, box, rgb);
            case RasterOp::NotXorPen:
                return CombineSpans<RasterOp::NotXorPen>(*image, spans, box, rgb);
            case RasterOp::Not:
                return CombineSpans<RasterOp::Not>(*image, spans, box, rgb);
        }
        return;
    }
    syncClip();
    useComposition(CompositionOf(op));
    const QColor qcolor = QColorOf(color);
    for (const PolygonRegion::Span& span : spans) {
        painter_->fillRect(span.left, span.y, span.right - span.left, 1, qcolor);
    }
}

void PainterContext::invertChecker(const Rect& area) {
    const Rect rect = area.intersectedWith(clipBox());
    if (rect.isEmpty()) {
        return;
    }
    QImage* image = directImage();
    if (image == nullptr) {
        syncClip();
        useComposition(QPainter::RasterOp_NotDestination);
    }
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        int32_t x = rect.left + ((rect.left + y) & 1);
        if (image != nullptr) {
            auto* line = reinterpret_cast<uint32_t*>(image->scanLine(y));
            for (; x < rect.right; x += 2) {
                line[x] = Combine(line[x], 0, RasterOp::Not);
            }
        } else {
            for (; x < rect.right; x += 2) {
                painter_->fillRect(x, y, 1, 1, Qt::black);
            }
        }
    }
}

void PainterContext::syncClip() {
    if (appliedClipVersion_ == clipVersion()) {
        return;
    }
    appliedClipVersion_ = clipVersion();
    if (clip()) {
        painter_->setClipRect(ToQRect(*clip()), Qt::ReplaceClip);
    } else {
        painter_->setClipping(false);
    }
}

void PainterContext::usePen(const Pen& pen) {
    if (appliedPen_ == pen) {
        return;
    }
    appliedPen_ = pen;
    if (pen.style == PenStyle::Null) {
        painter_->setPen(Qt::NoPen);
        return;
    }
    // One-pixel pens are cosmetic with flat ends, so the end point is left out; wider pens have
    // round ends and joins as the Windows design's geometric pens do.
    QPen qpen(QColorOf(pen.color));
    if (pen.width <= 1) {
        qpen.setWidth(0);
        qpen.setCapStyle(Qt::FlatCap);
    } else {
        qpen.setWidth(pen.width);
        qpen.setCapStyle(Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
    }
    if (pen.style == PenStyle::Dash) {
        qpen.setDashPattern({6.0, 2.0});
    } else if (pen.style == PenStyle::Dot) {
        qpen.setDashPattern({1.0, 1.0});
    } else if (pen.style == PenStyle::DashDot) {
        qpen.setDashPattern({6.0, 2.0, 1.0, 2.0});
    } else if (pen.style == PenStyle::DashDotDot) {
        qpen.setDashPattern({6.0, 2.0, 1.0, 2.0, 1.0, 2.0});
    }
    painter_->setPen(qpen);
}

void PainterContext::useBrush(const Brush& brush) {
    if (appliedBrush_ == brush) {
        return;
    }
    appliedBrush_ = brush;
    if (brush.style == BrushStyle::Null) {
        painter_->setBrush(Qt::NoBrush);
    } else {
        painter_->setBrush(QColorOf(brush.color));
    }
}

void PainterContext::solidFill(const Rect& rect, ColorRef color) {
    if (!rect.isEmpty()) {
        useCopy();
        painter_->fillRect(ToQRect(rect), QColorOf(color));
    }
}

void PainterContext::doFillRect(const Rect& rect, ColorRef color) {
    if (rect.isEmpty() || fillDirect(rect, color)) {
        return;
    }
    syncClip();
    solidFill(rect, color);
}

void PainterContext::doFrameRect(const Rect& rect, ColorRef color) {
    if (rect.isEmpty()) {
        return;
    }
    syncClip();
    useCopy();
    const QColor c = QColorOf(color);
    const int w = rect.width();
    const int h = rect.height();
    painter_->fillRect(rect.left, rect.top, w, 1, c);
    if (h > 1) {
        painter_->fillRect(rect.left, rect.bottom - 1, w, 1, c);
    }
    if (h > 2) {
        painter_->fillRect(rect.left, rect.top + 1, 1, h - 2, c);
        if (w > 1) {
            painter_->fillRect(rect.right - 1, rect.top + 1, 1, h - 2, c);
        }
    }
}

void PainterContext::doRectangle(const Rect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    syncClip();
    const Pen& p = pen();
    const Brush& b = brush();
    if (p.style == PenStyle::Null) {
        if (b.style == BrushStyle::Solid) {
            ropFill({rect.left, rect.top, rect.right - 1, rect.bottom - 1}, b.color);
        }
        return;
    }
    if (p.style == PenStyle::Solid) {
        const int32_t w = std::max<int32_t>(1, p.width);
        if (b.style == BrushStyle::Solid) {
            ropFill(rect.deflatedBy(w, w), b.color);
        }
        // Each ring as four runs that share no pixel, so XOR touches every pixel once.
        for (int32_t i = 0; i < w; ++i) {
            const Rect r = rect.deflatedBy(i, i);
            if (r.isEmpty()) {
                break;
            }
            ropFill({r.left, r.top, r.right, r.top + 1}, p.color);
            if (r.height() > 1) {
                ropFill({r.left, r.bottom - 1, r.right, r.bottom}, p.color);
            }
            if (r.height() > 2) {
                ropFill({r.left, r.top + 1, r.left + 1, r.bottom - 1}, p.color);
                if (r.width() > 1) {
                    ropFill({r.right - 1, r.top + 1, r.right, r.bottom - 1}, p.color);
                }
            }
        }
        return;
    }
    // Styled pens: the brush inside the outline, then the outline as four edges from the
    // top-left corner, each without its end point, so each edge's pattern starts at a corner
    // and no pixel is drawn twice.
    if (b.style == BrushStyle::Solid) {
        ropFill(rect.deflatedBy(1, 1), b.color);
    }
    const Point corners[] = {{rect.left, rect.top},
                             {rect.right - 1, rect.top},
                             {rect.right - 1, rect.bottom - 1},
                             {rect.left, rect.bottom - 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Point from = corners[i];
        const Point to = corners[(i + 1) % 4];
        if (from != to) {
            drawLine(from, to);
        }
    }
}

void PainterContext::doEllipse(const Rect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    syncClip();
    usePen(pen());
    useBrush(brush());
    useRasterOp();
    painter_->drawEllipse(QRect(rect.left, rect.top, rect.width() - 1, rect.height() - 1));
}

Rect PainterContext::doDrawEdge(const Rect& rect, Edge edge, EdgeSides sides) {
    syncClip();
    const auto bits = static_cast<uint8_t>(edge);
    const auto s = static_cast<uint8_t>(sides);
    const bool left = s & static_cast<uint8_t>(EdgeSides::Left);
    const bool top = s & static_cast<uint8_t>(EdgeSides::Top);
    const bool right = s & static_cast<uint8_t>(EdgeSides::Right);
    const bool bottom = s & static_cast<uint8_t>(EdgeSides::Bottom);
    Rect r = rect;
    // One ring: the top-left colour first, then the bottom-right colour, which takes the corners
    // it shares (top-right and bottom-left) as GDI's edges do.
    auto ring = [&](ColorRef topLeft, ColorRef bottomRight) {
        if (r.isEmpty()) {
            return;
        }
        if (top) {
            solidFill({r.left, r.top, r.right - (right ? 1 : 0), r.top + 1}, topLeft);
        }
        if (left) {
            solidFill({r.left, r.top, r.left + 1, r.bottom - (bottom ? 1 : 0)}, topLeft);
        }
        if (bottom) {
            solidFill({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        }
        if (right) {
            solidFill({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
        }
        r = {r.left + (left ? 1 : 0), r.top + (top ? 1 : 0), r.right - (right ? 1 : 0),
             r.bottom - (bottom ? 1 : 0)};
    };
    if (bits & static_cast<uint8_t>(Edge::RaisedOuter)) {
        ring(GetSystemColor(SystemColor::ButtonLight), GetSystemColor(SystemColor::DarkShadow));
    } else if (bits & static_cast<uint8_t>(Edge::SunkenOuter)) {
        ring(GetSystemColor(SystemColor::ButtonShadow),
             GetSystemColor(SystemColor::ButtonHighlight));
    }
    if (bits & static_cast<uint8_t>(Edge::RaisedInner)) {
        ring(GetSystemColor(SystemColor::ButtonHighlight),
             GetSystemColor(SystemColor::ButtonShadow));
    } else if (bits & static_cast<uint8_t>(Edge::SunkenInner)) {
        ring(GetSystemColor(SystemColor::DarkShadow), GetSystemColor(SystemColor::ButtonLight));
    }
    return EdgeInterior(rect, edge, sides);
}

void PainterContext::doDrawBitmap(const Bitmap* bitmap, const Rect& dest, ImageState state) {
    if (bitmap == nullptr || dest.isEmpty()) {
        return;
    }
    syncClip();
    useCopy();
    const QImage& image = state == ImageState::Grayed ? bitmap->grayedImage() : bitmap->image();
    painter_->drawImage(ToQRect(dest), image);
}

void PainterContext::doDrawBitmapAt(const Bitmap* bitmap, Point origin, ImageState state) {
    if (bitmap == nullptr) {
        return;
    }
    syncClip();
    useCopy();
    const QImage& image = state == ImageState::Grayed ? bitmap->grayedImage() : bitmap->image();
    painter_->drawImage(QPoint(origin.x, origin.y), image);
}

void PainterContext::doDrawIcon(const Icon* icon, const Rect& dest) {
    if (icon == nullptr || dest.isEmpty()) {
        return;
    }
    syncClip();
    useCopy();
    const QImage& image = icon->image();
    if (image.width() == dest.width() && image.height() == dest.height()) {
        painter_->drawImage(QPoint(dest.left, dest.top), image);
    } else {
        painter_->drawImage(ToQRect(dest),
                            image.scaled(dest.width(), dest.height(), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation));
    }
}

void PainterContext::doDrawStandardIcon(StandardIcon icon, const Rect& dest) {
    if (dest.isEmpty()) {
        return;
    }
    syncClip();
    useCopy();
    const int32_t size = std::min(dest.width(), dest.height());
    const Point origin{dest.left + (dest.width() - size) / 2,
                       dest.top + (dest.height() - size) / 2};
    painter_->drawImage(QPoint(origin.x, origin.y), StandardIconImage(icon, size));
}

const TextMeasurer& PainterContext::measurerFor(const LogicalFont& font) {
    resolved_ = &ResolveFont(font);
    return resolved_->measurer;
}

void PainterContext::drawLine(Point from, Point to) {
    // Runs along an axis go through ropFill, which takes the clip itself (or needs none when it
    // writes the pixels); the painter's clip is set only for what the painter draws.
    const Pen& p = pen();
    if (p.style != PenStyle::Solid && p.width <= 1 && (from.x == to.x || from.y == to.y)) {
        // Styled one-pixel lines along an axis: the pattern starts with its first dash at the
        // start point, as the Windows design's styled pens do (Qt's starts it a pixel later).
        const int32_t* pattern = nullptr;
        std::size_t length = 0;
        static constexpr int32_t kDash[] = {6, 2};
        static constexpr int32_t kDot[] = {1, 1};
        static constexpr int32_t kDashDot[] = {6, 2, 1, 2};
        static constexpr int32_t kDashDotDot[] = {6, 2, 1, 2, 1, 2};
        switch (p.style) {
            case PenStyle::Dash:
                pattern = kDash, length = std::size(kDash);
                break;
            case PenStyle::Dot:
                pattern = kDot, length = std::size(kDot);
                break;
            case PenStyle::DashDot:
                pattern = kDashDot, length = std::size(kDashDot);
                break;
            default:
                pattern = kDashDotDot, length = std::size(kDashDotDot);
                break;
        }
        // Only the pixels inside the clip box are walked, whatever the line's length: the
        // pattern's phase at the first of them follows from its distance to the start point.
        const int32_t stepX = to.x > from.x ? 1 : to.x < from.x ? -1 : 0;
        const int32_t stepY = to.y > from.y ? 1 : to.y < from.y ? -1 : 0;
        const int64_t count =
            std::max(std::abs(int64_t{to.x} - from.x), std::abs(int64_t{to.y} - from.y));
        const Rect box = clipBox();
        // The steps i (0 <= i < count) whose pixel from + step * i lies in [low, high).
        const auto visible = [count](int32_t start, int32_t step, int32_t low, int32_t high,
                                     int64_t& first, int64_t& last) {
            if (step == 0) {
                if (start < low || start >= high) {
                    last = first;
                }
                return;
            }
            const int64_t a = step > 0 ? int64_t{low} - start : int64_t{start} - high + 1;
            const int64_t b = step > 0 ? int64_t{high} - start : int64_t{start} - low + 1;
            first = std::max(first, a);
            last = std::min({last, b, count});
        };
        int64_t first = 0;
        int64_t last = count;
        visible(from.x, stepX, box.left, box.right, first, last);
        visible(from.y, stepY, box.top, box.bottom, first, last);
        if (first >= last) {
            return;
        }
        int64_t period = 0;
        for (std::size_t i = 0; i < length; ++i) {
            period += pattern[i];
        }
        std::size_t part = 0;
        int64_t into = first % period;  // how far into the pattern the first visible pixel is
        while (into >= pattern[part]) {
            into -= pattern[part];
            ++part;
        }
        // On our own image the dashes of a raster operation are written directly, pixel after
        // pixel along the line, the operation chosen once for the line (copies go through the
        // painter as ropFill sends them).
        if (QImage* image = rasterOp() != RasterOp::CopyPen ? directImage() : nullptr) {
            const uint32_t rgb = QColorOf(p.color).rgb() & 0x00FFFFFFu;
            const auto stride = static_cast<std::ptrdiff_t>(image->bytesPerLine() / 4);
            const std::ptrdiff_t pitch = stepX + stepY * stride;
            uint32_t* start = reinterpret_cast<uint32_t*>(image->bits()) +
                              static_cast<std::ptrdiff_t>(from.y) * stride + from.x + pitch * first;
            CombineDashesWith(rasterOp(), start, pitch, last - first, pattern, length, part, into,
                              rgb);
            return;
        }
        for (int64_t done = first; done < last; part = (part + 1) % length, into = 0) {
            const int64_t run = std::min<int64_t>(pattern[part] - into, last - done);
            if (part % 2 == 0) {
                const auto at = [&](int64_t i) {
                    return Point{static_cast<int32_t>(from.x + stepX * i),
                                 static_cast<int32_t>(from.y + stepY * i)};
                };
                const Point a = at(done);
                const Point b = at(done + run - 1);
                ropFill({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
                         std::max(a.y, b.y) + 1},
                        p.color);
            }
            done += run;
        }
        return;
    }
    if (p.style != PenStyle::Solid || p.width > 1) {
        syncClip();
        usePen(p);
        useRasterOp();
        painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
        return;
    }
    if (from.x == to.x || from.y == to.y) {
        // Horizontal and vertical one-pixel lines are pixel runs without their end point.
        Rect run;
        if (from.y == to.y) {
            run = from.x < to.x ? Rect{from.x, from.y, to.x, from.y + 1}
                                : Rect{to.x + 1, from.y, from.x + 1, from.y + 1};
        } else {
            run = from.y < to.y ? Rect{from.x, from.y, from.x + 1, to.y}
                                : Rect{from.x, to.y + 1, from.x + 1, from.y + 1};
        }
        ropFill(run, p.color);
        return;
    }
    // Other one-pixel lines. QPainter's flat-ended line leaves out the end point only when the
    // line runs towards larger x (lines that are at least as wide as high) or larger y (steeper
    // ones); otherwise it leaves out the start point, which would open a gap at the corners of a
    // line chain. Those lines are drawn with both ends and the end's column (or row), which holds
    // no other pixel of the line, clipped away.
    const int32_t dx = to.x - from.x;
    const int32_t dy = to.y - from.y;
    const bool wide = std::abs(dx) >= std::abs(dy);
    useRasterOp();
    if ((wide && dx > 0) || (!wide && dy > 0)) {
        syncClip();
        usePen(p);
        painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
        return;
    }
    constexpr int32_t kFar = 1 << 24;
    const Rect beforeEnd =
        wide ? Rect{to.x + 1, -kFar, kFar, kFar} : Rect{-kFar, to.y + 1, kFar, kFar};
    const Rect limit = clip() ? clip()->intersectedWith(beforeEnd) : beforeEnd;
    painter_->setClipRect(ToQRect(limit), Qt::ReplaceClip);
    appliedClipVersion_ = ~uint64_t{0};
    QPen both(QColorOf(p.color), 0);
    both.setCapStyle(Qt::SquareCap);
    painter_->setPen(both);
    appliedPen_.reset();
    painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void PainterContext::drawTextLayout(std::string_view, const Rect& rect, TextFormat,
                                    const TextLayout& layout) {
    if (resolved_ == nullptr || resolved_->logical != font()) {
        resolved_ = &ResolveFont(font());
    }
    const ResolvedFont& resolved = *resolved_;
    const TextMetrics& metrics = resolved.measurer.metrics();
    syncClip();
    if (layout.overflows) {
        // Text never paints outside its rectangle.
        const Rect limit = clip() ? clip()->intersectedWith(rect) : rect;
        painter_->setClipRect(ToQRect(limit), Qt::ReplaceClip);
        appliedClipVersion_ = ~uint64_t{0};
    }
    if (appliedFont_ != &resolved) {
        painter_->setFont(resolved.font);
        appliedFont_ = &resolved;
    }
    const bool opaque = backgroundMode() == BackgroundMode::Opaque;
    painter_->setPen(QColorOf(textColor()));
    appliedPen_.reset();
    for (const TextLine& line : layout.lines) {
        if (opaque && line.width > 0) {
            solidFill(Rect::fromPointSize(line.origin, {line.width, metrics.height}),
                      backgroundColor());
        }
        if (line.text.empty()) {
            continue;
        }
        useCopy();
        const int baseline = line.origin.y + metrics.ascent;
        DrawLine(*painter_, resolved, line.origin.x, baseline, line.text);
        if (line.underline >= 0 && static_cast<std::size_t>(line.underline) < line.text.size()) {
            const auto index = static_cast<std::size_t>(line.underline);
            const std::u16string_view text = line.text;
            const int32_t x0 = resolved.measurer.width(text.substr(0, index));
            const int32_t x1 = resolved.measurer.width(text.substr(0, index + 1));
            solidFill({line.origin.x + x0, baseline + 1, line.origin.x + x1, baseline + 2},
                      textColor());
        }
    }
}

QImage::Format PainterContext::keptPixelsFormat() const {
    const QPaintEngine* engine = painter_->paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster) {
        return QImage::Format_Invalid;
    }
    const QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) {
        return QImage::Format_Invalid;
    }
    const auto* image = static_cast<const QImage*>(device);
    const QImage::Format format = image->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        image->colorSpace().isValid() || image->devicePixelRatio() != 1.0) {
        return QImage::Format_Invalid;
    }
    const QTransform t = painter_->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy())) {
        return QImage::Format_Invalid;
    }
    return format;
}

void PainterContext::drawTextLayoutOnGround(std::string_view utf8, const Rect& rect,
                                            TextFormat format, const TextLayout& layout,
                                            ColorRef groundColor, const Rect& ground) {
    const QImage::Format imageFormat = keptPixelsFormat();
    if (imageFormat == QImage::Format_Invalid) {
        drawTextLayout(utf8, rect, format, layout);
        return;
    }
    if (resolved_ == nullptr || resolved_->logical != font()) {
        resolved_ = &ResolveFont(font());
    }
    const ResolvedFont& resolved = *resolved_;
    // Where the text may change pixels: within the clip, which lies on the ground (else the
    // text is drawn), and within rect when a line reaches outside it.
    Rect limit = clipBox();
    if (limit.intersectedWith(ground) != limit) {
        drawTextLayout(utf8, rect, format, layout);
        return;
    }
    if (layout.overflows) {
        limit = limit.intersectedWith(rect);
    }
    if (limit.isEmpty()) {
        return;
    }
    const QRgb ink = QColorOf(textColor()).rgb();
    const QRgb groundRgb = QColorOf(groundColor).rgb();
    for (const TextLine& line : layout.lines) {
        if (line.text.empty()) {
            continue;
        }
        const GroundLines::Pixels& pixels =
            OnGround().pixelsOf(resolved, line.text, ink, groundRgb, imageFormat);
        if (!pixels.kept || line.underline >= 0) {
            drawTextLayout(utf8, rect, format,
                           TextLayout{{line}, layout.bounds, layout.height, layout.overflows});
            continue;
        }
        if (pixels.image.isNull()) {
            continue;
        }
        const Rect placed = Rect::fromPointSize(
            {line.origin.x + pixels.offset.x(), line.origin.y + pixels.offset.y()},
            {pixels.image.width(), pixels.image.height()});
        const Rect area = placed.intersectedWith(limit);
        if (area.isEmpty()) {
            continue;
        }
        // The kept pixels are opaque: laid over the cell they are copied.
        const QRect source(area.left - placed.left, area.top - placed.top, area.width(),
                           area.height());
        if (copyDirect({area.left, area.top}, pixels.image, source)) {
            continue;
        }
        syncClip();
        useCopy();
        painter_->drawImage(QPoint(area.left, area.top), pixels.image, source);
    }
}

void PainterContext::doArc(const Rect& rect, Point start, Point end) {
    if (rect.isEmpty() || pen().style == PenStyle::Null) {
        return;
    }
    syncClip();
    usePen(pen());
    useRasterOp();
    // Qt measures arc angles on the ellipse's parameter (the angle before the circle is
    // stretched to the ellipse), so each ray's angle is turned into that parameter.
    const double a = (rect.width() - 1) / 2.0;
    const double b = (rect.height() - 1) / 2.0;
    const double cx = rect.left + a;
    const double cy = rect.top + b;
    auto parameter = [&](Point p) {
        const double dx = p.x - cx;
        const double dy = cy - p.y;  // y up, as angles run
        return std::atan2(dy * a, dx * b);
    };
    const double from = parameter(start);
    double span = parameter(end) - from;
    constexpr double kTurn = 2.0 * 3.14159265358979323846;
    while (span <= 0.0) {
        span += kTurn;
    }
    const auto sixteenths = [](double radians) {
        return static_cast<int>(std::lround(radians * 180.0 * 16.0 / 3.14159265358979323846));
    };
    painter_->setBrush(Qt::NoBrush);
    appliedBrush_.reset();
    painter_->drawArc(QRect(rect.left, rect.top, rect.width() - 1, rect.height() - 1),
                      sixteenths(from), sixteenths(span));
}

void PainterContext::doPolygon(const Point* points, std::size_t count) {
    const Brush& b = brush();
    if (b.style == BrushStyle::Solid) {
        // The runs of the region the fill rule makes, filled once: no region is kept.
        polygonSpans_.clear();
        PolygonRegion::AppendSpans(points, count, clipBox(), polygonSpans_);
        fillSpans(polygonSpans_, b.color, rasterOp());
    }
    if (pen().style == PenStyle::Null) {
        return;
    }
    // The outline is the closed chain of edges, each without its end point, so no pixel of a
    // corner is drawn twice.
    for (std::size_t i = 0; i < count; ++i) {
        const Point from = points[i];
        const Point to = points[(i + 1) % count];
        if (from != to) {
            drawLine(from, to);
        }
    }
}

void PainterContext::doFillRegion(const PolygonRegion& region, const Brush& brush) {
    if (brush.style == BrushStyle::Solid) {
        fillSpans(region.spans(), brush.color, rasterOp());
    }
}

void PainterContext::doFrameRegion(const PolygonRegion& region, const Brush& brush, int32_t width,
                                   int32_t height) {
    if (brush.style == BrushStyle::Solid) {
        fillSpans(region.frame(width, height).spans(), brush.color, rasterOp());
    }
}

void PainterContext::doFocusRect(const Rect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    invertChecker({rect.left, rect.top, rect.right, rect.top + 1});
    if (rect.height() > 1) {
        invertChecker({rect.left, rect.bottom - 1, rect.right, rect.bottom});
    }
    if (rect.height() > 2) {
        invertChecker({rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1});
        if (rect.width() > 1) {
            invertChecker({rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1});
        }
    }
}

void PainterContext::doSetPixel(Point at, ColorRef color) {
    syncClip();
    solidFill({at.x, at.y, at.x + 1, at.y + 1}, color);
}

void PainterContext::invertTextLayout(std::string_view, const Rect& rect, TextFormat,
                                      const TextLayout& layout) {
    const Rect area = rect.intersectedWith(clipBox());
    if (area.isEmpty()) {
        return;
    }
    if (resolved_ == nullptr || resolved_->logical != font()) {
        resolved_ = &ResolveFont(font());
    }
    const ResolvedFont& resolved = *resolved_;
    const int32_t ascent = resolved.measurer.metrics().ascent;
    // The off-screen block: black, with the glyphs in the text colour.
    QImage block(area.width(), area.height(), QImage::Format_RGB32);
    block.fill(Qt::black);
    {
        QPainter painter(&block);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(resolved.font);
        painter.setPen(QColorOf(textColor()));
        painter.translate(-area.left, -area.top);
        for (const TextLine& line : layout.lines) {
            if (!line.text.empty()) {
                painter.drawText(QPoint(line.origin.x, line.origin.y + ascent),
                                 LineText(line.text));
            }
        }
    }
    if (QImage* image = directImage()) {
        for (int32_t y = 0; y < area.height(); ++y) {
            const auto* from = reinterpret_cast<const uint32_t*>(block.constScanLine(y));
            auto* to = reinterpret_cast<uint32_t*>(image->scanLine(area.top + y)) + area.left;
            for (int32_t x = 0; x < area.width(); ++x) {
                to[x] ^= from[x] & 0x00FFFFFFu;
            }
        }
        return;
    }
    syncClip();
    useComposition(QPainter::RasterOp_SourceXorDestination);
    painter_->drawImage(QPoint(area.left, area.top), block);
}

void PainterContext::doTextOut(Point origin, std::string_view utf8) {
    if (resolved_ == nullptr || resolved_->logical != font()) {
        resolved_ = &ResolveFont(font());
    }
    const ResolvedFont& resolved = *resolved_;
    const std::u16string text = platform::Utf8ToUtf16Lossy(utf8);
    const TextMetrics& metrics = resolved.measurer.metrics();
    syncClip();
    if (backgroundMode() == BackgroundMode::Opaque) {
        solidFill(Rect::fromPointSize(origin, {resolved.measurer.width(text), metrics.height}),
                  backgroundColor());
    }
    if (text.empty()) {
        return;
    }
    if (appliedFont_ != &resolved) {
        painter_->setFont(resolved.font);
        appliedFont_ = &resolved;
    }
    useCopy();
    painter_->setPen(QColorOf(textColor()));
    appliedPen_.reset();
    DrawLine(*painter_, resolved, origin.x, origin.y + metrics.ascent, text);
}

void PainterContext::doDrawSilhouette(const Bitmap* bitmap, Point origin, ColorRef color) {
    if (bitmap == nullptr) {
        return;
    }
    const QImage source = bitmap->image().convertToFormat(QImage::Format_ARGB32);
    QImage shape(source.size(), QImage::Format_ARGB32);
    const QRgb ink = QColorOf(color).rgb() | 0xFF000000u;
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(shape.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            out[x] = qAlpha(in[x]) != 0 ? ink : 0u;
        }
    }
    syncClip();
    useCopy();
    painter_->drawImage(QPoint(origin.x, origin.y), shape);
}

void PainterContext::doBitBlt(const Rect& dest, const MemorySurface* surface, const Bitmap* bitmap,
                              Point sourceOrigin, BlitOp op) {
    const QImage* source = surface != nullptr  ? &surface->image()
                           : bitmap != nullptr ? &bitmap->image()
                                               : nullptr;
    if (source == nullptr || dest.isEmpty()) {
        return;
    }
    // The part of dest the source covers.
    const Rect sourceRect = Rect::fromPointSize(sourceOrigin, {dest.width(), dest.height()})
                                .intersectedWith({0, 0, source->width(), source->height()});
    if (sourceRect.isEmpty()) {
        return;
    }
    const Point to{dest.left + sourceRect.left - sourceOrigin.x,
                   dest.top + sourceRect.top - sourceOrigin.y};
    if (op != BlitOp::Copy && blitsByHand(*source)) {
        // The mask operations on 32-bit images: Qt's raster operations go pixel by pixel through
        // a generic path, here each row is one plain loop.
        const Rect area = Rect::fromPointSize(to, {sourceRect.width(), sourceRect.height()})
                              .intersectedWith(clipBox());
        if (!area.isEmpty()) {
            const Point from{sourceRect.left + area.left - to.x, sourceRect.top + area.top - to.y};
            switch (op) {
                case BlitOp::And:
                    BlitRows(*image_, area, *source, from,
                             [](uint32_t d, uint32_t s) { return d & s; });
                    break;
                case BlitOp::Or:
                    BlitRows(*image_, area, *source, from,
                             [](uint32_t d, uint32_t s) { return d | s; });
                    break;
                default:
                    BlitRows(*image_, area, *source, from,
                             [](uint32_t d, uint32_t s) { return d ^ s; });
                    break;
            }
        }
        return;
    }
    syncClip();
    useComposition(CompositionOf(op));
    const QRect from = ToQRect(sourceRect);
    if (image_ != nullptr && source->constBits() == image_->constBits()) {
        // A blit within one image reads a copy, so the source is not changed while it is read.
        painter_->drawImage(QPoint(to.x, to.y), source->copy(from));
    } else {
        painter_->drawImage(QPoint(to.x, to.y), *source, from);
    }
}

}  // namespace platform::ui
