// The chart tooltip window: what each show places where, the right-edge correction on a second
// monitor, and what clicks, keys and mouse moves over the tip pass on to the owner.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "ChartEngineEx/controls/CMSToolTipCtrl.h"
#include "ControlsTestSupport.h"
#include "kxtest/WindowInput.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;
using controls_test::Received;
using controls_test::RecordingParent;

namespace {

// Measures with the measurer of the resolved font, so expected sizes follow whatever font the
// machine supplies. The height is the font's line height and does not depend on the text.
Size TipExtent(const LogicalFont& font, const std::string& text) {
    const ResolvedFont& resolved = ResolveFont(font);
    return {resolved.measurer.width(QString::fromStdString(text).toStdU16String()),
            resolved.measurer.metrics().height};
}

// In a data tip a row reads label, 14 14, value, 15 15, 16 16. Holding the pairs in strings of
// their own also keeps a following digit, as in 1.2345, from being read as part of the hex escape.
const std::string kTipRowEnd("\x16\x16", 2);
const std::string kTipLabelEnd("\x14\x14", 2);
const std::string kTipValueEnd("\x15\x15", 2);

// The owner's client area starts at screen (100, 100) and is 400 by 300, so an owner coordinate
// becomes a screen coordinate by adding 100. The tip is declared last and is therefore destroyed
// before the owner it was created on.
struct TipOnOwnerWindow {
    TipOnOwnerWindow() {
        kxtest::TestApp();
        owner.setGeometry(100, 100, 400, 300);
        owner.show();
        kxtest::PumpUntil([&] { return owner.isVisible(); });
        tip.Create(&owner);
    }
    Rect placed() const { return WindowRectOnScreen(&tip); }
    platform::QtMessagePump pump;
    RecordingParent owner;
    CMSToolTipCtrl tip;
};

// The first two rectangles have no width and the third has no height; either is enough to suppress
// the tip. Once a tip is up, a further show changes nothing until hide() is called.
TEST(ChartToolTip, AShowWhileVisibleIsIgnoredAndAnEmptyRectangleShowsNothing) {
    TipOnOwnerWindow f;
    f.tip.ShowToolTip({0, 0, 0, 25}, "x", 20, 0);
    f.tip.ShowValueTip({5, 5, 5, 6}, "x", 0);
    f.tip.ShowDataTip({5, 5, 15, 5}, "a" + kTipLabelEnd + "b" + kTipValueEnd + kTipRowEnd, 20);
    EXPECT_FALSE(f.tip.isVisible());
    f.tip.ShowToolTip({60, 90, 85, 115}, "First", 20, 0);
    ASSERT_TRUE(f.tip.isVisible());
    const Rect first = f.placed();
    f.tip.ShowToolTip({10, 10, 35, 35}, "A much longer second text", 20, 0);
    EXPECT_EQ(first, f.placed());
    f.tip.hide();
    f.tip.ShowToolTip({10, 10, 35, 35}, "Second", 20, 0);
    EXPECT_NE(first, f.placed());
}

// Mode 0 puts the tip above the rectangle: left 100 + 60 = 160, bottom 100 + 90 = 190, and 18
// pixels high whatever the font. The width is the text plus 3.
TEST(ChartToolTip, ToolTipAboveOrLeftOfItsRectangle) {
    TipOnOwnerWindow f;
    const std::string text = "Trend line";
    const Size size = TipExtent(CMSToolTipCtrl::TipFont(), text);
    f.tip.ShowToolTip({60, 90, 85, 115}, text, 20, 0);
    EXPECT_EQ(Rect({160, 172, 160 + size.cx + 3, 190}), f.placed());
    // The zone is relative and carries the offset of 20: left is -20 - 1, right is 25 - 20, and
    // top and bottom lie one pixel outside the rectangle's height of 25.
    EXPECT_EQ(Rect({-21, -1, 5, 26}), f.tip.hoverZone());
    f.tip.hide();
    // Mode 1 puts the tip to the left, where the offset becomes a gap: it ends at 160 - 10 = 150
    // and its top lines up with the rectangle's top at 190.
    f.tip.ShowToolTip({60, 90, 85, 115}, text, 10, 1);
    EXPECT_EQ(Rect({150 - size.cx - 3, 190, 150, 208}), f.placed());
    f.tip.hide();
    // Past the owner's right edge it moves left to end there.
    f.tip.ShowToolTip({390, 90, 400, 115}, text, 20, 0);
    EXPECT_EQ(WindowRectOnScreen(&f.owner).right, f.placed().right);
}

// Mode 1 keeps the strip's horizontal extent and grows it up and down by 4 plus half the text
// height; with a height of 12 the strip 250 to 251 becomes 240 to 261. Mode 2 does the same
// sideways with the text width. The halves are integer divisions, so an odd size loses a pixel.
TEST(ChartToolTip, ValueTipsStretchOverTheirStrip) {
    TipOnOwnerWindow f;
    const std::string text = "1.2345";
    const Size size = TipExtent(CMSToolTipCtrl::TipFont(), text);
    f.tip.ShowValueTip({350, 150, 400, 151}, text, 1);
    EXPECT_EQ(Rect({450, 250 - 4 - size.cy / 2, 500, 251 + 4 + size.cy / 2}), f.placed());
    f.tip.hide();
    f.tip.ShowValueTip({200, 280, 201, 300}, text, 2);
    EXPECT_EQ(Rect({300 - 4 - size.cx / 2, 380, 301 + 4 + size.cx / 2, 400}), f.placed());
}

// Text between the value's end and the row's end is dropped, and so is whatever follows the last
// row end. Label and value are measured as one string joined by two blanks.
TEST(ChartToolTip, DataTipRowsSplitAtTheSeparatorPairs) {
    TipOnOwnerWindow f;
    const std::string text = "Open" + kTipLabelEnd + "1.2345" + kTipValueEnd + "ignored" +
                             kTipRowEnd + "High" + kTipLabelEnd + "1.24" + kTipValueEnd +
                             kTipRowEnd + "after the end";
    const LogicalFont font = CMSToolTipCtrl::TipFont();
    const int32_t width =
        std::max(TipExtent(font, "Open  1.2345").cx, TipExtent(font, "High  1.24").cx);
    const int32_t line = TipExtent(font, "High  1.24").cy;
    f.tip.ShowDataTip({295, 295, 305, 305}, text, 20);
    // Data tips take screen coordinates, unlike the tips above: left is 295 + 20 and top is 305 +
    // 20, with no owner origin added.
    EXPECT_EQ(Rect({315, 325, 315 + width + 6, 325 + 2 * line + 9}), f.placed());
    std::vector<std::string> rows;
    // Two, not three: a piece without a closing separator is not counted as a row.
    EXPECT_EQ(2, CMSToolTipCtrl::SplitToArray(text, kTipRowEnd, rows));
    std::string rest = rows[0], head;
    ASSERT_TRUE(CMSToolTipCtrl::SplitHead(rest, head, kTipLabelEnd));
    EXPECT_EQ("Open", head);
    EXPECT_FALSE(CMSToolTipCtrl::SplitHead(rest, head, "~~"));
}

TEST(ChartToolTip, PositionTipsBesideThePointAndTallerWhenTheTextEndsWithALineFeed) {
    TipOnOwnerWindow f;
    const LogicalFont lf = LogicalFont::fromPoints("MS UI Gothic", 9);
    // A line's width is its text plus 2 plus a tenth of its character count, cut to an integer.
    // Ten characters 60 wide give 63; seven characters 40 wide give 42.7, so 42. The wider line
    // plus 2 is the tip's width.
    const Size a = TipExtent(lf, "Buy 1.2345");
    const Size b = TipExtent(lf, "Sell 10");
    // Each line's rule, and the border's two pixels.
    const int32_t width =
        std::max(int32_t(10 * 0.1 + 2.0 + a.cx), int32_t(7 * 0.1 + 2.0 + b.cx)) + 2;
    f.tip.ShowPositionTip(200, 150, "Buy 1.2345\nSell 10", 1, 0, Rgb(255, 255, 200), lf);
    const int32_t plainHeight = 2 * b.cy;
    // Mode 1 sits left of the point and ends one pixel short of it, at 100 + 199. It is centred on
    // y = 250 with 2 spare pixels above and below.
    EXPECT_EQ(Rect({100 + 200 - width - 5, 100 + 150 - plainHeight / 2 - 2, 100 + 199,
                    100 + 150 + plainHeight / 2 + 2}),
              f.placed());
    f.tip.hide();
    f.tip.ShowPositionTip(200, 150, "Buy 1.2345\nSell 10", 2, 0, Rgb(255, 255, 200), lf);
    const Rect without = f.placed();
    // Mode 2 starts 20 pixels right of and below the point, 100 + 200 + 20 and 100 + 150 + 20, and
    // is 6 pixels higher than its text.
    EXPECT_EQ(Rect({320, 270, 320 + width, 276 + plainHeight}), without);
    f.tip.hide();
    // The closing line feed does not open a third line; the tip grows by 4 pixels, not by a line
    // of text.
    f.tip.ShowPositionTip(200, 150, "Buy 1.2345\nSell 10\n", 2, 0, Rgb(255, 255, 200), lf);
    EXPECT_EQ(without.height() + 2 * 2, f.placed().height());  // 2 pixels per line
}

TEST(ChartToolTip, SummaryTipCountsEveryRowAndLeavesNoBlankAfterSP) {
    TipOnOwnerWindow f;
    const LogicalFont lf = LogicalFont::fromPoints("MS UI Gothic", 9);
    // The pairs change roles here: 16 16 closes a column and 14 14 closes a row.
    auto row = [&](std::vector<std::string> columns) {
        std::string r;
        for (const std::string& c : columns)
            r += c + kTipRowEnd;
        return r + kTipLabelEnd;
    };
    // The second row's fourth column, "x", is left out of the expected width below: three columns
    // count.
    const std::string plainRows = row({"Buy", "10", "1.2345"}) + row({"Sell", "3", "1.2400", "x"});
    const std::string detail = "Pos 1" + kTipValueEnd + kTipRowEnd.substr(0, 0) + "5" + kTipRowEnd +
                               "1.2300" + kTipRowEnd + kTipLabelEnd;
    const std::string text = plainRows + detail;
    const Size space = TipExtent(lf, " ");
    const int32_t plainWidth = std::max(TipExtent(lf, "Buy").cx, TipExtent(lf, "Sell").cx) +
                               std::max(TipExtent(lf, "10").cx, TipExtent(lf, "3").cx) +
                               std::max(TipExtent(lf, "1.2345").cx, TipExtent(lf, "1.2400").cx) +
                               2 * space.cx;
    // The detail row is measured by itself, not aligned with the plain columns, so the tip takes
    // the wider of the two results.
    const int32_t detailWidth = TipExtent(lf, "Pos 1").cx + TipExtent(lf, "5").cx +
                                TipExtent(lf, "1.2300").cx + 2 * space.cx;
    f.tip.ShowPositionSummaryTip(10, 20, text, 2, 0, Rgb(230, 230, 255), lf);
    EXPECT_EQ(Rect({130, 140, 136 + std::max(plainWidth, detailWidth), 146 + 3 * space.cy}),
              f.placed());
    f.tip.hide();
    // A plain row with "SP" takes one blank off the width.
    const std::string withSP = row({"SP", "10"}) + row({"Buy", "3"});
    // Two columns would normally have one blank between them; the row with "SP" takes it away, so
    // the sum has none.
    const int32_t spWidth = std::max(TipExtent(lf, "SP").cx, TipExtent(lf, "Buy").cx) +
                            std::max(TipExtent(lf, "10").cx, TipExtent(lf, "3").cx);
    f.tip.ShowPositionSummaryTip(10, 20, withSP, 2, 0, Rgb(230, 230, 255), lf);
    EXPECT_EQ(136 + spWidth, f.placed().right);
}

TEST(ChartToolTip, RightEdgeCorrectedOnASecondMonitor) {
    TipOnOwnerWindow f;
    ScopedFakeMonitors monitors({{0, 0, 800, 600}, {800, 0, 1600, 900}});
    const std::string text = "Open" + kTipLabelEnd + "1.2345" + kTipValueEnd + kTipRowEnd;
    // Unmoved, the tip would start at 1580 + 20 = 1600, right on the second monitor's edge, so it
    // is shifted left to end there.
    f.tip.ShowDataTip({1580, 500, 1590, 510}, text, 20);
    EXPECT_EQ(1600, f.placed().right);
    f.tip.hide();
    // Starting on the first monitor, it ends at the first monitor's edge.
    f.tip.ShowDataTip({770, 100, 780, 110}, text, 20);
    EXPECT_EQ(800, f.placed().right);
    f.tip.hide();
    f.tip.ShowDataTip({300, 100, 310, 110}, text, 20);  // fits: not moved
    EXPECT_EQ(320, f.placed().left);
}

TEST(ChartToolTip, AClickOnTheTipReachesTheOwnerAsAClientOrNonClientButton) {
    TipOnOwnerWindow f;
    // Over the owner's client area: the same button message in owner client coordinates.
    f.tip.ShowPositionTip(200, 150, "Buy 1.2345", 2, 0, Rgb(255, 255, 200),
                          LogicalFont::fromPoints("MS UI Gothic", 9));
    ASSERT_TRUE(f.tip.isVisible());
    // The tip stands at client (220, 170), so a press at (3, 4) inside it must arrive as (223,
    // 174).
    kxtest::MousePress(&f.tip, {3, 4}, Qt::RightButton);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !f.owner.of(WM_RBUTTONDOWN).empty(); }));
    EXPECT_FALSE(f.tip.isVisible());
    const Received right = f.owner.of(WM_RBUTTONDOWN)[0];
    EXPECT_EQ(220 + 3, PointXOf(right.lParam));
    EXPECT_EQ(170 + 4, PointYOf(right.lParam));
    kxtest::MouseRelease(&f.tip, {3, 4}, Qt::RightButton);

    // Above the owner's client area: the non-client message with the hit code and screen point.
    f.tip.ShowToolTip({10, 0, 35, 25}, "Tip", 20, 0);
    ASSERT_TRUE(f.tip.isVisible());
    // Read before the press, because a press hides the tip. The tip's bottom is at the owner's
    // client top, so the point pressed lies outside the client area.
    const Rect placed = f.placed();
    kxtest::MousePress(&f.tip, {2, 2}, Qt::LeftButton);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !f.owner.of(WM_NCLBUTTONDOWN).empty(); }));
    const Received left = f.owner.of(WM_NCLBUTTONDOWN)[0];
    EXPECT_EQ(platform::WParam(HTNOWHERE), left.wParam);
    EXPECT_EQ(placed.left + 2, PointXOf(left.lParam));
    EXPECT_EQ(placed.top + 2, PointYOf(left.lParam));
    kxtest::MouseRelease(&f.tip, {2, 2}, Qt::LeftButton);
}

TEST(ChartToolTip, LeavingTheHoverZoneTellsTheWindowBeforeTheMoveAndKeysGoToTheOwner) {
    TipOnOwnerWindow f;
    f.tip.ShowPositionTip(200, 150, "Buy 1.2345\nSell 10", 2, 0, Rgb(255, 255, 200),
                          LogicalFont::fromPoints("MS UI Gothic", 9));
    kxtest::MouseMove(&f.tip, {3, 3});  // inside the zone: nothing
    EXPECT_TRUE(f.tip.isVisible());
    const Rect placed = f.placed();
    // The move is addressed to the tip although its x lies 5 pixels past the right edge.
    kxtest::MouseMove(&f.tip, {placed.width() + 5, 3});  // outside: the tip hides
    // The move comes after the hide notice, so once it has arrived both messages are on record and
    // their order can be compared.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !f.owner.of(WM_MOUSEMOVE).empty(); }));
    EXPECT_FALSE(f.tip.isVisible());
    std::vector<uint32_t> order;  // without the hit tests asked on the way
    for (const Received& r : f.owner.received)
        if (r.message != WM_NCHITTEST)
            order.push_back(r.message);
    EXPECT_EQ((std::vector<uint32_t>{WM_TOOLTIP_HIDE, WM_MOUSEMOVE}), order);

    // Starts a fresh record for the key half of the test.
    f.owner.received.clear();
    f.tip.ShowPositionTip(200, 150, "Buy", 2, 0, Rgb(255, 255, 200),
                          LogicalFont::fromPoints("MS UI Gothic", 9));
    kxtest::KeyClick(&f.tip, Qt::Key_Delete);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !f.owner.of(WM_KEYDOWN).empty(); }));
    EXPECT_FALSE(f.tip.isVisible());
}

}  // namespace
