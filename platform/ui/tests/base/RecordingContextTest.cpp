// The drawing context's state rules (guards, clip, current position) and what the recorder keeps,
// with a fixed-pitch measure (6 px per narrow character, 12 px lines).

#include <gtest/gtest.h>

#include "platform/ui/RecordingContext.h"

namespace platform::ui {
namespace {

class RecordingContextTest : public ::testing::Test {
protected:
    // Declared before dc_ because members are initialised in declaration order and dc_ is
    // constructed from the measurer.
    FixedPitchMeasurer measurer_{6, 12};
    RecordingContext dc_{Rect{0, 0, 200, 100}, measurer_};
};

// Three levels are nested: values selected directly, values held by single guards, and a saved
// state inside those. Each closing brace must bring back what its own level found, not the
// defaults.
TEST_F(RecordingContextTest, GuardsRestoreEverySelectedValueOnExitInNestedScopes) {
    const LogicalFont base = LogicalFont::fromPoints("MS UI Gothic", 9);
    dc_.selectFont(base);
    dc_.selectPen(Pen::solid(Rgb(1, 2, 3)));
    dc_.setTextColor(Rgb(9, 9, 9));
    {
        ScopedPen pen(dc_, Pen::solid(Rgb(255, 0, 0), 2));
        ScopedBrush brush(dc_, Brush::none());
        ScopedFont font(dc_, LogicalFont::fromPoints("Tahoma", 8, kWeightBold));
        ScopedClip clip(dc_, Rect{10, 10, 50, 50});
        {
            // Everything changed in this block goes through plain setters, so this one guard has
            // to undo pen, text colour, background mode, clip and position together.
            ScopedDrawingState saved(dc_);
            dc_.selectPen(Pen::none());
            dc_.setTextColor(Rgb(0, 255, 0));
            dc_.setBackgroundMode(BackgroundMode::Transparent);
            dc_.intersectClip(Rect{20, 0, 200, 30});
            dc_.moveTo({7, 7});
            // The outer clip {10, 10, 50, 50} cut with {20, 0, 200, 30} leaves the larger left and
            // top and the smaller right and bottom: {20, 10, 50, 30}.
            EXPECT_EQ(dc_.clipBox(), (Rect{20, 10, 50, 30}));
        }
        EXPECT_EQ(dc_.pen(), Pen::solid(Rgb(255, 0, 0), 2));
        EXPECT_EQ(dc_.textColor(), Rgb(9, 9, 9));
        EXPECT_EQ(dc_.backgroundMode(), BackgroundMode::Opaque);
        EXPECT_EQ(dc_.clip(), (Rect{10, 10, 50, 50}));
        // The moveTo to (7, 7) is undone too, since the current position belongs to the saved
        // state.
        EXPECT_EQ(dc_.currentPosition(), (Point{0, 0}));
        EXPECT_EQ(dc_.font().face, "Tahoma");
        EXPECT_EQ(dc_.brush(), Brush::none());
    }
    EXPECT_EQ(dc_.pen(), Pen::solid(Rgb(1, 2, 3)));
    // No brush was selected before the guard, so the value that comes back is the default one.
    EXPECT_EQ(dc_.brush(), Brush{});
    EXPECT_EQ(dc_.font(), base);
    // Having no clip differs from a clip as large as the surface: clip() is empty while clipBox()
    // still reports the whole 200 x 100 area.
    EXPECT_FALSE(dc_.clip().has_value());
    EXPECT_EQ(dc_.clipBox(), (Rect{0, 0, 200, 100}));
}

TEST_F(RecordingContextTest, ClipBoxIsTheClipWithinTheSurfaceAndEmptyWhenDisjoint) {
    struct Case {
        Rect first;
        Rect second;
        Rect box;
    };
    const Case cases[] = {
        {{10, 10, 50, 50}, {30, 30, 80, 80}, {30, 30, 50, 50}},
        {{-20, -20, 50, 50}, {-20, -20, 500, 500}, {0, 0, 50, 50}},  // cut to the surface
        {{10, 10, 20, 20}, {30, 30, 40, 40}, {}},                    // nothing left
        {{150, 50, 400, 400}, {0, 0, 400, 400}, {150, 50, 200, 100}},
    };
    for (const Case& c : cases) {
        // intersectClip narrows whatever clip is in force, so without this reset each case would
        // also be cut by the rectangles of the cases before it.
        dc_.setClip(std::nullopt);
        dc_.intersectClip(c.first);
        dc_.intersectClip(c.second);
        EXPECT_EQ(dc_.clipBox(), c.box) << c.first << " & " << c.second;
    }
}

TEST_F(RecordingContextTest, CallsCarryTheStateTheyWereDrawnIn) {
    dc_.selectPen(Pen::solid(Rgb(10, 20, 30)));
    dc_.selectBrush(Brush::solid(Rgb(40, 50, 60)));
    dc_.rectangle({1, 2, 3, 4});
    {
        ScopedClip clip(dc_, Rect{0, 0, 20, 20});
        dc_.fillRect({5, 5, 6, 6}, Rgb(1, 1, 1));
    }
    dc_.moveTo({0, 0});
    dc_.lineTo({10, 0});
    dc_.lineTo({10, 0});  // no length: nothing drawn
    // A line with the null pen leaves no call behind but still moves the position, which is why
    // the last recorded line starts at (10, 10) and not at (10, 0).
    dc_.selectPen(Pen::none());
    dc_.lineTo({10, 10});  // null pen: only moves
    EXPECT_EQ(dc_.currentPosition(), (Point{10, 10}));
    dc_.selectPen(Pen::solid(0));
    dc_.lineTo({10, 20});

    const auto& calls = dc_.calls();
    // Four calls remain: the rectangle, the fill and two of the four lines. The size is asserted
    // first because the checks below index into the list.
    ASSERT_EQ(calls.size(), 4u) << dc_.dump();
    EXPECT_EQ(
        std::get<RectangleCall>(calls[0].call),
        (RectangleCall{{1, 2, 3, 4}, Pen::solid(Rgb(10, 20, 30)), Brush::solid(Rgb(40, 50, 60))}));
    // The fill keeps the clip that was set when it was made, although the guard has since removed
    // it; the line after it has none.
    EXPECT_EQ(calls[1].clip, (Rect{0, 0, 20, 20}));
    EXPECT_FALSE(calls[2].clip.has_value());
    EXPECT_EQ(dc_.callsOf<LineCall>(),
              (std::vector<LineCall>{{{0, 0}, {10, 0}, Pen::solid(Rgb(10, 20, 30))},
                                     {{10, 10}, {10, 20}, Pen::solid(0)}}));
}

TEST_F(RecordingContextTest, TextIsRecordedWithItsLinesAndMeasureOnlyRecordsNothing) {
    const LogicalFont font = LogicalFont::fromPoints("MS UI Gothic", 9);
    ScopedFont scoped(dc_, font);
    dc_.setTextColor(Rgb(200, 0, 0));
    dc_.setBackgroundMode(BackgroundMode::Transparent);

    // The text breaks at the space. "USD/JPY" takes 7 * 6 = 42 pixels, more than the 40 allowed,
    // but a word is not split, so the bounds grow to 42 and two lines give a height of 24.
    const DrawTextResult measured = dc_.drawText("USD/JPY 112.345", {0, 0, 40, 0},
                                                 TextFormat::WordBreak | TextFormat::CalcRect);
    EXPECT_TRUE(dc_.calls().empty()) << dc_.dump();
    EXPECT_EQ(measured.bounds, (Rect{0, 0, 42, 24}));  // "USD/JPY" is wider than the box
    EXPECT_EQ(measured.height, 24);

    const DrawTextResult drawn = dc_.drawText(
        "価格", {0, 0, 100, 30}, TextFormat::SingleLine | TextFormat::VCenter | TextFormat::Right);
    // The height counts from the top of the rectangle to the bottom of the text: (30 - 12) / 2 = 9
    // above the line, plus 12 for the line.
    EXPECT_EQ(drawn.height, 21);
    const auto texts = dc_.callsOf<TextCall>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "価格");
    EXPECT_EQ(texts[0].font, font);
    EXPECT_EQ(texts[0].textColor, Rgb(200, 0, 0));
    EXPECT_EQ(texts[0].backgroundMode, BackgroundMode::Transparent);
    ASSERT_EQ(texts[0].lines.size(), 1u);
    // Two wide characters take 24 pixels, so right alignment starts them at 100 - 24 = 76.
    EXPECT_EQ(texts[0].lines[0].origin, (Point{76, 9}));

    // Three narrow characters and two wide ones: 3 * 6 + 2 * 12 = 42.
    EXPECT_EQ(dc_.textExtent("abc日本"), (Size{42, 12}));
    EXPECT_EQ(dc_.textMetrics().height, 12);
}

// The expected width is 6 for the letter and 12 for each of the two replacements, 30 in all.
TEST_F(RecordingContextTest, InvalidUtf8TextIsMeasuredWithReplacementCharacters) {
    // Each bad byte becomes U+FFFD, a wide character in the fixed-pitch measure.
    EXPECT_EQ(dc_.textExtent("a\xff\xfe"), (Size{30, 12}));
}

TEST_F(RecordingContextTest, EdgesReturnTheRectangleInsideThem) {
    struct Case {
        Edge edge;
        EdgeSides sides;
        Rect inner;
    };
    // The inner rectangle shrinks only on the sides asked for: by two pixels for Raised, Sunken
    // and Etched, by one for RaisedOuter and SunkenInner. Etched on the bottom alone therefore
    // moves just 30 to 28.
    const Case cases[] = {
        {Edge::Raised, EdgeSides::All, {12, 12, 48, 28}},
        {Edge::Sunken, EdgeSides::All, {12, 12, 48, 28}},
        {Edge::RaisedOuter, EdgeSides::All, {11, 11, 49, 29}},
        {Edge::SunkenInner, EdgeSides::Left | EdgeSides::Top, {11, 11, 50, 30}},
        {Edge::Etched, EdgeSides::Bottom, {10, 10, 50, 28}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dc_.drawEdge({10, 10, 50, 30}, c.edge, c.sides), c.inner)
            << static_cast<int>(c.edge) << ' ' << static_cast<int>(c.sides);
    }
    EXPECT_EQ(dc_.callsOf<EdgeCall>().size(), std::size(cases));
}

}  // namespace
}  // namespace platform::ui
