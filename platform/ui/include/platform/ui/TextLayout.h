#pragma once
// Where the drawing context puts text: the line breaking, ellipsis, prefix and alignment rules of
// the Windows design's DrawText, as plain arithmetic over a width measure, so they are tested
// without a screen and every backend (painter, recorder) draws the same lines.
//
// Rules, for a rectangle R and a line height h (the font's cell height):
//   - Lines: without SingleLine the text breaks at "\r\n", "\r" and "\n"; with SingleLine those
//     characters are left out and everything is one line.
//   - WordBreak (ignored with SingleLine): a line wider than R breaks after its last space run or
//     next to a CJK character that fits; the spaces at a break are dropped. A word with no break
//     before it that fits stays whole and runs past R. Closing marks ("、。」）" and the like)
//     never start a line, opening marks never end one.
//   - Prefix: unless NoPrefix, "&&" shows one "&" and "&x" shows x underlined (the first mark of
//     a line counts); a lone "&" at the end of a line is dropped.
//   - EndEllipsis: a line wider than R is cut at a character boundary and ends in "..." so that it
//     fits; when not even "..." fits, the line is "...".
//   - Horizontal: Left (default), Center ((R.width - w) / 2 in from the left) or Right.
//   - Vertical: lines stack from R.top, h apart. VCenter and Bottom act only with SingleLine
//     (top + (R.height - h) / 2, or R.bottom - h).
//   - CalcRect: nothing is drawn; the bounds are R.left, R.top, R.left + the widest line,
//     R.top + lines * h.
//   - The result height is lines * h, or with VCenter/Bottom the distance from R.top to the
//     bottom of the line.
//   - An empty text is one empty line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

enum class TextFormat : uint32_t {
    Left = 0,
    Center = 1u << 0,
    Right = 1u << 1,
    VCenter = 1u << 2,
    Bottom = 1u << 3,
    WordBreak = 1u << 4,
    SingleLine = 1u << 5,
    CalcRect = 1u << 6,
    NoPrefix = 1u << 7,
    EndEllipsis = 1u << 8,
};

constexpr TextFormat operator|(TextFormat a, TextFormat b) {
    return static_cast<TextFormat>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(TextFormat format, TextFormat flag) {
    return (static_cast<uint32_t>(format) & static_cast<uint32_t>(flag)) != 0;
}

// Font measures in pixels, as the Windows design's text metrics give them.
struct TextMetrics {
    int32_t height = 0;  // ascent + descent: the line height
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0;  // height - em size
    int32_t externalLeading = 0;  // extra space the font asks for between lines
    int32_t averageCharWidth = 0;
    int32_t maxCharWidth = 0;
    friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

// Width of text in one font. Implementations must be monotonic in practice: a longer prefix is
// never narrower.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual int32_t width(std::u16string_view text) const = 0;
    virtual const TextMetrics& metrics() const = 0;
};

// Measures every character as a fixed number of pixels: `narrow` for code points below U+1100 and
// the half-width forms U+FF61..U+FFDC, twice that for the rest (CJK; a surrogate pair counts as
// one character). For tests and for layouts that must not depend on installed fonts.
class FixedPitchMeasurer final : public TextMeasurer {
public:
    FixedPitchMeasurer(int32_t narrow, int32_t height);
    int32_t width(std::u16string_view text) const override;
    const TextMetrics& metrics() const override { return metrics_; }

private:
    int32_t narrow_;
    TextMetrics metrics_;
};

struct TextLine {
    std::u16string text;     // as drawn: prefix marks removed, "..." added
    Point origin;            // top-left of the line box
    int32_t width = 0;       // measured width of text
    int32_t underline = -1;  // index in text of the character a "&" marks; -1 for none
    friend bool operator==(const TextLine&, const TextLine&) = default;
};

struct TextLayout {
    std::vector<TextLine> lines;
    Rect bounds;             // what CalcRect reports
    int32_t height = 0;      // the result height (see above)
    bool overflows = false;  // some line box reaches outside the rectangle
};

TextLayout LayoutText(std::u16string_view text, const Rect& rect, TextFormat format,
                      const TextMeasurer& measurer);

}  // namespace platform::ui
