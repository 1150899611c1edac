// Text placement rules of the drawing context (line breaks, word wrap, ellipsis, prefixes,
// alignment, measure-only), checked with a fixed-pitch measure: 6 px per narrow character, 12 px
// per wide one, 12 px lines.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Text.h"
#include "platform/ui/TextLayout.h"

namespace platform::ui {
namespace {

// The underline is an index into the line's own text after the ampersands are removed, and -1
// means that no character is underlined. In "abc &def" wrapped to two lines it is 0, counted from
// the start of "def".
struct ExpectedLine {
    std::u16string text;
    int32_t x;
    int32_t y;
    int32_t underline = -1;
};

// The table fills the members by position, so their order here must match the rows. Rows that
// leave out the last member expect no overflow.
struct LayoutCase {
    const char* name;
    std::u16string text;
    Rect rect;
    TextFormat format;
    std::vector<ExpectedLine> lines;
    // Measured from the top of the rectangle to the bottom of the last line, so vertical alignment
    // adds to it. Centred in 20 pixels, a 12-pixel line starts 4 down and the height is 16; at the
    // bottom it is 8 + 12 = 20.
    int32_t height;
    // The bounds start at the rectangle's left top corner whatever the alignment: "abc" gives {10,
    // 20, 28, 32} in kBox whether it is drawn left, centred or right.
    Rect bounds;
    // True when the text is wider or higher than the rectangle. Four lines of 12 pixels in a box
    // 20 high overflow, and so does any text measured in a box of height 0.
    bool overflows = false;
};

// Writes a whole layout as text for failure messages, so that a wrong line can be judged together
// with the lines around it.
std::string Describe(const TextLayout& layout) {
    std::ostringstream out;
    for (const TextLine& line : layout.lines) {
        out << "  \"" << platform::Utf16ToUtf8Lossy(line.text) << "\" at " << line.origin << " w "
            << line.width << " underline " << line.underline << '\n';
    }
    out << "  height " << layout.height << " bounds " << layout.bounds << " overflows "
        << layout.overflows << '\n';
    return out.str();
}

constexpr Rect kBox{10, 20, 110, 40};  // 100 x 20
constexpr TextFormat kSingle = TextFormat::SingleLine;
constexpr TextFormat kEllipsis = TextFormat::SingleLine | TextFormat::EndEllipsis;
constexpr TextFormat kWrap = TextFormat::WordBreak;
const std::u16string kAlphabet = u"abcdefghijklmnopqrstuvwxyz";  // 156 px

// Positions follow from the 6-pixel pitch. "abc" is 18 wide, so in kBox it is centred at 10 + (100
// - 18) / 2 = 51 and right-aligned at 110 - 18 = 92. Halves are rounded down: 12 pixels centred in
// 31 start at 9. In the wrapping rows "the quick" is 54 wide and fits in 60, while adding " brown"
// would make 90.
TEST(TextLayoutTest, FlagCombinationsPlaceLinesAsDrawTextDoes) {
    const FixedPitchMeasurer measurer(6, 12);
    // clang-format off
    const LayoutCase cases[] = {
        {"left", u"abc", kBox, kSingle, {{u"abc", 10, 20}}, 12, {10, 20, 28, 32}},
        {"centre", u"abc", kBox, kSingle | TextFormat::Center, {{u"abc", 51, 20}}, 12, {10, 20, 28, 32}},
        {"right", u"abc", kBox, kSingle | TextFormat::Right, {{u"abc", 92, 20}}, 12, {10, 20, 28, 32}},
        {"vertical centre", u"abc", kBox, kSingle | TextFormat::VCenter, {{u"abc", 10, 24}}, 16, {10, 20, 28, 32}},
        {"bottom", u"abc", kBox, kSingle | TextFormat::Bottom, {{u"abc", 10, 28}}, 20, {10, 20, 28, 32}},
        {"vertical centre needs single line", u"abc", kBox, TextFormat::VCenter, {{u"abc", 10, 20}}, 12, {10, 20, 28, 32}},
        {"centre and vertical centre", u"ab", Rect{0, 0, 31, 31}, kSingle | TextFormat::Center | TextFormat::VCenter,
         {{u"ab", 9, 9}}, 21, {0, 0, 12, 12}},
        // Ellipsis: the longest prefix that fits with "..." (18 px); in 100 px that is 13 letters.
        {"ellipsis", kAlphabet, kBox, kEllipsis, {{u"abcdefghijklm...", 10, 20}}, 12, {10, 20, 106, 32}},
        {"ellipsis not needed", u"abc", kBox, kEllipsis, {{u"abc", 10, 20}}, 12, {10, 20, 28, 32}},
        {"ellipsis right-aligned", kAlphabet, Rect{0, 0, 60, 12}, kEllipsis | TextFormat::Right,
         {{u"abcdefg...", 0, 0}}, 12, {0, 0, 60, 12}},
        {"ellipsis centred", kAlphabet, Rect{0, 0, 63, 12}, kEllipsis | TextFormat::Center,
         {{u"abcdefg...", 1, 0}}, 12, {0, 0, 60, 12}},
        {"ellipsis on wide characters", u"日本語テキスト", Rect{0, 0, 50, 12}, kEllipsis,
         {{u"日本...", 0, 0}}, 12, {0, 0, 42, 12}},
        {"ellipsis keeps surrogate pairs whole", u"😀😀😀", Rect{0, 0, 30, 12}, kEllipsis,
         {{u"😀...", 0, 0}}, 12, {0, 0, 30, 12}},
        {"ellipsis wider than the box", kAlphabet, Rect{0, 0, 10, 12}, kEllipsis,
         {{u"...", 0, 0}}, 12, {0, 0, 18, 12}, true},
        {"no ellipsis: the line runs past the box", kAlphabet, Rect{0, 0, 60, 12}, kSingle,
         {{kAlphabet, 0, 0}}, 12, {0, 0, 156, 12}, true},
        // Lines and wrapping.
        {"line breaks", u"one\r\ntwo\nthree\rfour", kBox, TextFormat::Left,
         {{u"one", 10, 20}, {u"two", 10, 32}, {u"three", 10, 44}, {u"four", 10, 56}}, 48, {10, 20, 40, 68}, true},
        {"single line drops breaks", u"one\r\ntwo", kBox, kSingle, {{u"onetwo", 10, 20}}, 12, {10, 20, 46, 32}},
        {"word wrap at spaces", u"the quick brown fox", Rect{0, 0, 60, 40}, kWrap,
         {{u"the quick", 0, 0}, {u"brown fox", 0, 12}}, 24, {0, 0, 54, 24}},
        {"word wrap drops the spaces at a break", u"ab    cd", Rect{0, 0, 24, 40}, kWrap,
         {{u"ab", 0, 0}, {u"cd", 0, 12}}, 24, {0, 0, 12, 24}},
        {"a word longer than the box stays whole", u"abcdefghijklmnop qr", Rect{0, 0, 60, 40}, kWrap,
         {{u"abcdefghijklmnop", 0, 0}, {u"qr", 0, 12}}, 24, {0, 0, 96, 24}, true},
        {"wide characters wrap anywhere", u"あいうえおかきくけこ", Rect{0, 0, 50, 40}, kWrap,
         {{u"あいうえ", 0, 0}, {u"おかきく", 0, 12}, {u"けこ", 0, 24}}, 36, {0, 0, 48, 36}},
        {"a closing mark never starts a line", u"あいう。えお", Rect{0, 0, 36, 40}, kWrap,
         {{u"あい", 0, 0}, {u"う。え", 0, 12}, {u"お", 0, 24}}, 36, {0, 0, 36, 36}},
        {"an opening mark never ends a line", u"あい「うえ」", Rect{0, 0, 36, 40}, kWrap,
         {{u"あい", 0, 0}, {u"「う", 0, 12}, {u"え」", 0, 24}}, 36, {0, 0, 24, 36}},
        {"Latin next to wide characters breaks between them", u"USD/JPYの価格", Rect{0, 0, 48, 40}, kWrap,
         {{u"USD/JPY", 0, 0}, {u"の価格", 0, 12}}, 24, {0, 0, 42, 24}},
        {"wrap and centre", u"the quick brown fox", Rect{0, 0, 64, 40}, kWrap | TextFormat::Center,
         {{u"the quick", 5, 0}, {u"brown fox", 5, 12}}, 24, {0, 0, 54, 24}},
        {"wrap ignored on a single line", u"the quick brown fox", Rect{0, 0, 60, 40}, kWrap | kSingle,
         {{u"the quick brown fox", 0, 0}}, 12, {0, 0, 114, 12}, true},
        {"wrap with ellipsis cuts a long word", u"abcdefghijklmnop qr", Rect{0, 0, 60, 40},
         kWrap | TextFormat::EndEllipsis, {{u"abcdefg...", 0, 0}, {u"qr", 0, 12}}, 24, {0, 0, 60, 24}},
        // Prefixes.
        {"prefix underlines the marked character", u"&File", kBox, kSingle, {{u"File", 10, 20, 0}}, 12, {10, 20, 34, 32}},
        {"double ampersand shows one", u"A&&B", kBox, kSingle, {{u"A&B", 10, 20}}, 12, {10, 20, 28, 32}},
        {"mark after a literal ampersand", u"&&&x", kBox, kSingle, {{u"&x", 10, 20, 1}}, 12, {10, 20, 22, 32}},
        {"only the first mark underlines", u"&a&b", kBox, kSingle, {{u"ab", 10, 20, 0}}, 12, {10, 20, 22, 32}},
        {"lone mark at the end is dropped", u"ab&", kBox, kSingle, {{u"ab", 10, 20}}, 12, {10, 20, 22, 32}},
        {"no prefix keeps ampersands", u"&File", kBox, kSingle | TextFormat::NoPrefix, {{u"&File", 10, 20}}, 12, {10, 20, 40, 32}},
        {"underline lost with the cut text", u"abcdefghij&klmnop", Rect{0, 0, 60, 12}, kEllipsis,
         {{u"abcdefg...", 0, 0}}, 12, {0, 0, 60, 12}},
        {"underline follows its wrapped line", u"abc &def", Rect{0, 0, 24, 40}, kWrap,
         {{u"abc", 0, 0}, {u"def", 0, 12, 0}}, 24, {0, 0, 18, 24}},
        // Measure only: lines are placed from the top; the bounds hug the text.
        {"measure single line ignores vertical centre", u"abc", kBox, kSingle | TextFormat::VCenter | TextFormat::CalcRect,
         {{u"abc", 10, 20}}, 12, {10, 20, 28, 32}},
        {"measure wrapped text", u"the quick brown fox", Rect{0, 0, 60, 0}, kWrap | TextFormat::CalcRect,
         {{u"the quick", 0, 0}, {u"brown fox", 0, 12}}, 24, {0, 0, 54, 24}, true},
        {"measure empty text: one line", u"", kBox, TextFormat::CalcRect, {{u"", 10, 20}}, 12, {10, 20, 10, 32}},
    };
    // clang-format on
    for (const LayoutCase& c : cases) {
        // Adds the row's name to each failure reported in this pass of the loop.
        SCOPED_TRACE(c.name);
        const TextLayout layout = LayoutText(c.text, c.rect, c.format, measurer);
        // Stops the test on a wrong line count, because the loop below reads layout.lines by the
        // index of the expected lines.
        ASSERT_EQ(layout.lines.size(), c.lines.size()) << Describe(layout);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const TextLine& got = layout.lines[i];
            const ExpectedLine& want = c.lines[i];
            EXPECT_EQ(got.text, want.text) << "line " << i << '\n' << Describe(layout);
            EXPECT_EQ(got.origin, (Point{want.x, want.y})) << "line " << i << '\n'
                                                           << Describe(layout);
            // The width must belong to the text as shown, so after a cut it includes the three
            // dots and not the characters removed.
            EXPECT_EQ(got.width, measurer.width(got.text)) << "line " << i;
            EXPECT_EQ(got.underline, want.underline) << "line " << i << '\n' << Describe(layout);
        }
        EXPECT_EQ(layout.height, c.height) << Describe(layout);
        EXPECT_EQ(layout.bounds, c.bounds) << Describe(layout);
        EXPECT_EQ(layout.overflows, c.overflows) << Describe(layout);
    }
}

// A measure that counts its calls and gives every character 6 px, to bound the work of ellipsis and
// wrapping on long text.
class CountingMeasurer final : public TextMeasurer {
public:
    // The method is const in the base class, so the counter has to be mutable to be raised here.
    int32_t width(std::u16string_view text) const override {
        ++calls;
        // Counts UTF-16 units, which equals the number of characters for the plain Latin text used
        // with this measurer.
        return static_cast<int32_t>(text.size()) * 6;
    }
    const TextMetrics& metrics() const override { return metrics_; }
    mutable int calls = 0;

private:
    TextMetrics metrics_{12, 10, 2, 0, 0, 6, 6};
};

// The limits on the call count are loose on purpose of the check: halving a range of 10000
// characters takes about 14 steps, while measuring one character more each time would take about
// 97 steps to reach the cut, well above 40.
TEST(TextLayoutTest, EllipsisAndWrapMeasureLogarithmicallyNotPerCharacter) {
    const std::u16string longText(10000, u'x');
    CountingMeasurer measurer;
    const TextLayout cut = LayoutText(longText, Rect{0, 0, 600, 12}, kEllipsis, measurer);
    ASSERT_EQ(cut.lines.size(), 1u);
    EXPECT_EQ(cut.lines[0].text.size(), 97u + 3u);  // 97 x 6 + 18 = 600
    EXPECT_LT(measurer.calls, 40);

    // The measurer is used again, so the calls made for the ellipsis must not count against the
    // wrapping.
    measurer.calls = 0;
    std::u16string words;
    for (int i = 0; i < 200; ++i) {
        words += u"word ";
    }
    // The rectangle has no height. Wrapping depends on the width alone, so all the lines are still
    // produced.
    const TextLayout wrapped = LayoutText(words, Rect{0, 0, 600, 0}, kWrap, measurer);
    // The text ends with a space, and the exact count also shows that this space does not open an
    // eleventh line.
    EXPECT_EQ(wrapped.lines.size(), 10u);  // 20 words of 30 px (with their spaces) per line
    // Allows 40 measurements for each of the ten lines, so the work must not grow with the length
    // of the text still to be wrapped.
    EXPECT_LT(measurer.calls, 10 * 40);
}

}  // namespace
}  // namespace platform::ui
