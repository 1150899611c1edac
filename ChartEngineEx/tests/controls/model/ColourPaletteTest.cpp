// The colour pop-up's palette without its window: the table, the layout on the screen, the cell
// under a point, the arrow keys and the drawing of the cells.
#include <gtest/gtest.h>

#include "ChartEngineEx/controls/ColourPalette.h"
#include "platform/ui/RecordingContext.h"

using namespace platform::ui;

namespace {

// Checks the palette's arithmetic with a fixed text size and screen, so that the expected
// rectangles can be worked out by hand. Each test lays the palette out first, because the cell
// rectangles, hit tests and drawing follow from that layout. Cells are named by row and column,
// with two special values for the custom box and for no cell. The drawing goes to a recording
// context, whose calls are then compared with the cell rectangles the palette itself reports.
constexpr Size kPaletteText{40, 12};
constexpr Size kPaletteScreen{1024, 768};

TEST(ColourPalette, TableHoldsFortyNamedColoursRowByRow) {
    EXPECT_EQ(Rgb(0, 0, 0), s_ColourTable[0].crColour);
    EXPECT_STREQ("Brown", s_ColourTable[1].szName);
    EXPECT_EQ(Rgb(165, 42, 0), s_ColourTable[1].crColour);
    EXPECT_EQ(Rgb(255, 104, 32), s_ColourTable[9].crColour);
    EXPECT_STREQ("Pale green ", s_ColourTable[35].szName);
    EXPECT_EQ(Rgb(104, 131, 139), s_ColourTable[37].crColour);
    EXPECT_EQ(Rgb(255, 255, 255), s_ColourTable[39].crColour);
    ColourPalette palette;
    palette.layout({0, 0}, kPaletteText, kPaletteScreen, 20);
    // Eight colours to a row: entry 9 is row 1, column 1, and entry 39 is row 4, column 7.
    for (int32_t i = 0; i < kColourCount; ++i)
        EXPECT_EQ(s_ColourTable[size_t(i)].crColour, palette.colourAt({i / 8, i % 8})) << i;
}

TEST(ColourPalette, LayoutKeepsThePopupOnTheScreen) {
    struct Case {
        const char* name;
        Point origin;
        Rect expected;
    };
    // 8 cells of 18 + 2 margins = 148 wide; 5 rows + margins + box (12 + 8 + 2) + margin = 118.
    const Case cases[] = {
        {"fits", {100, 100}, {100, 100, 248, 218}},
        {"past the right edge", {950, 100}, {876, 100, 1024, 218}},
        {"left of 0", {-30, 100}, {0, 100, 148, 218}},
        {"near the bottom: above the owner", {100, 700}, {100, 700 - 118 - 20, 248, 700 - 20}},
    };
    for (const Case& c : cases) {
        ColourPalette palette;
        EXPECT_EQ(c.expected, palette.layout(c.origin, kPaletteText, kPaletteScreen, 20)) << c.name;
    }
    ColourPalette palette;
    palette.layout({0, 0}, {300, 12}, kPaletteScreen, 20);  // a wide custom text widens the pop-up
    // 300 for the text and a margin of 2 on each side; the eight cells would need just 148.
    EXPECT_EQ(304, palette.windowRect().width());
    EXPECT_EQ(Rect({2, 2, 302, 24}), palette.customBoxRect());
}

TEST(ColourPalette, CellUnderAPointTruncatesTowardZero) {
    ColourPalette palette;
    palette.layout({0, 0}, kPaletteText, kPaletteScreen, 20);
    // Text height 12 + 8 + 2 = 22, so the box covers y 2 to 24 and the first cell starts at 26.
    const int32_t box = palette.customBoxRect().height();  // 22
    Rect cell;
    ASSERT_TRUE(palette.calcCellRect({0, 0}, cell));
    EXPECT_EQ(Rect({2, 2 + box + 2, 20, 2 + box + 2 + 18}), cell);
    EXPECT_EQ(kCustomBoxCell, palette.cellAt({20, 10}));
    EXPECT_EQ((PaletteCell{0, 0}), palette.cellAt({cell.left + 1, cell.top + 1}));
    // The last cell of the grid: x offset 7 * 18 + 17 = 143 is still in column 7, and y offset 4 *
    // 18 + 10 = 82 is in row 4.
    EXPECT_EQ((PaletteCell{4, 7}),
              palette.cellAt({cell.left + 7 * 18 + 17, cell.top + 4 * 18 + 10}));
    // Beside the box (x in the left margin), just above the grid: y - m - box is negative but
    // above -18, so the truncating division gives row 0.
    EXPECT_EQ((PaletteCell{0, 0}), palette.cellAt({1, 2 + box - 5}));
    EXPECT_EQ(kNoCell, palette.cellAt({cell.left + 8 * 18 + 1, cell.top}));  // right of the grid
    EXPECT_EQ(kNoCell, palette.cellAt({cell.left, cell.top + 5 * 18}));      // below it
}

// Left and Right stay in their row and wrap at its ends. Down from the last row and Up from the
// first go to the custom box, and the column is not kept: Down from the box lands on {0, 0}. With
// no cell chosen, Down and Right start at the first cell, Left at the last one and Up at the first
// cell of the last row.
TEST(ColourPalette, ArrowsWrapInTheRowAndReachTheCustomBox) {
    ColourPalette palette;
    palette.layout({0, 0}, kPaletteText, kPaletteScreen, 20);
    struct Case {
        PaletteKey key;
        PaletteCell from, to;
    };
    const Case cases[] = {
        {PaletteKey::Down, kNoCell, {0, 0}},        {PaletteKey::Down, kCustomBoxCell, {0, 0}},
        {PaletteKey::Down, {4, 3}, kCustomBoxCell}, {PaletteKey::Down, {1, 3}, {2, 3}},
        {PaletteKey::Up, kNoCell, {4, 0}},          {PaletteKey::Up, {0, 5}, kCustomBoxCell},
        {PaletteKey::Up, {3, 5}, {2, 5}},           {PaletteKey::Right, kNoCell, {0, 0}},
        {PaletteKey::Right, {2, 7}, {2, 0}},        {PaletteKey::Right, {2, 1}, {2, 2}},
        {PaletteKey::Left, kNoCell, {4, 7}},        {PaletteKey::Left, {3, 0}, {3, 7}},
        {PaletteKey::Left, {3, 4}, {3, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.to, palette.cellAfterKey(c.key, c.from))
            << int(c.key) << " from " << c.from.row << "," << c.from.col;
}

TEST(ColourPalette, InitialColourMarksItsCellOrNone) {
    ColourPalette palette;
    palette.layout({0, 0}, kPaletteText, kPaletteScreen, 20);
    EXPECT_EQ((PaletteCell{1, 1}), palette.locate(Rgb(255, 104, 32)));
    // A colour that is not in the table belongs to the custom box, not to no cell.
    EXPECT_EQ(kCustomBoxCell, palette.locate(Rgb(1, 2, 3)));

    const FixedPitchMeasurer measure(6, 12);
    RecordingContext dc({0, 0, 200, 200}, measure);
    // The second argument is the hot cell and the third the initial one; here neither is in the
    // grid.
    palette.paint(dc, kNoCell, palette.locate(Rgb(1, 2, 3)));
    // No cell is filled with the highlight colour or given a sunken edge.
    for (const FillRectCall& fill : dc.callsOf<FillRectCall>())
        if (fill.rect.width() == 18) {
            EXPECT_EQ(GetSystemColor(SystemColor::ButtonFace), fill.color);
        }
    for (const EdgeCall& edge : dc.callsOf<EdgeCall>())
        EXPECT_EQ(Edge::Raised, edge.edge);
    // The 40 swatches come in table order, each inside its cell.
    const auto swatches = dc.callsOf<RectangleCall>();
    ASSERT_EQ(40u, swatches.size());
    for (size_t i = 0; i < swatches.size(); ++i) {
        EXPECT_EQ(s_ColourTable[i].crColour, swatches[i].brush.color) << i;
        Rect cell;
        palette.calcCellRect({int32_t(i / 8), int32_t(i % 8)}, cell);
        // The swatch leaves 3 pixels free on each side: the first cell {2, 26, 20, 44} holds a
        // swatch of {5, 29, 17, 41}.
        EXPECT_EQ(cell.deflatedBy(3, 3), swatches[i].rect) << i;
    }

    // Without this the edges of the first painting would be found again below.
    dc.clear();
    palette.paint(dc, {2, 2}, {1, 1});
    const auto edges = dc.callsOf<EdgeCall>();
    Rect initial, hot;
    palette.calcCellRect({1, 1}, initial);
    palette.calcCellRect({2, 2}, hot);
    // Looked up by value, so the test does not depend on the order in which the cells are drawn.
    EXPECT_NE(edges.end(), std::find(edges.begin(), edges.end(),
                                     EdgeCall{initial, Edge::Sunken, EdgeSides::All}));
    EXPECT_NE(edges.end(),
              std::find(edges.begin(), edges.end(), EdgeCall{hot, Edge::Raised, EdgeSides::All}));
}

}  // namespace
