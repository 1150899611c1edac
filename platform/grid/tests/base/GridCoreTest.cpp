// The grid core: counts and rows that carry their cells, covered ranges, the stable sort, the
// geometry of frozen, hidden and scrolled rows, and the painter's cell coverage.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/grid/GridCore.h"
#include "platform/grid/GridGeometry.h"
#include "platform/grid/GridPainter.h"
#include "platform/ui/RecordingContext.h"

namespace {

using namespace platform::grid;
using platform::ui::FillRectCall;
using platform::ui::FixedPitchMeasurer;
using platform::ui::RecordingContext;
using platform::ui::TextCall;

std::string Column(const GridCore& core, int32_t col) {
    std::string out;
    for (int32_t r = 1; r <= core.rowCount(); ++r) {
        out += (r > 1 ? "," : "") + core.value(r, col);
    }
    return out;
}

GridCore CoreWithColumn(const std::vector<std::string>& values) {
    GridCore core;
    core.setColCount(2);
    core.setRowCount(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        core.setValue(static_cast<int32_t>(i) + 1, 1, values[i]);
        core.setValue(static_cast<int32_t>(i) + 1, 2, std::to_string(i));  // written order
    }
    return core;
}

TEST(GridCoreSort, NumbersCompareAsNumbersTextsAsTextsAndEqualKeysKeepTheirOrder) {
    struct Case {
        std::vector<std::string> values;
        SortOrder order;
        std::string sorted;   // column 1 afterwards
        std::string written;  // column 2: where each row came from
    };
    const Case cases[] = {
        // "10" after "9": numbers, not texts.
        {{"10", "9", "100", "-1.5"}, SortOrder::Ascending, "-1.5,9,10,100", "3,1,0,2"},
        {{"10", "9", "100", "-1.5"}, SortOrder::Descending, "100,10,9,-1.5", "2,0,1,3"},
        // Equal keys keep the written order in both directions.
        {{"2", "1", "2", "1"}, SortOrder::Ascending, "1,1,2,2", "1,3,0,2"},
        {{"2", "1", "2", "1"}, SortOrder::Descending, "2,2,1,1", "0,2,1,3"},
        // Texts byte-wise, after every number; "1.50" equals "1.5".
        {{"b", "1.50", "a", "1.5"}, SortOrder::Ascending, "1.50,1.5,a,b", "1,3,2,0"},
        // The large key a dash gets sorts last among numbers.
        {{"999999999999999", "5", "12"}, SortOrder::Ascending, "5,12,999999999999999", "1,2,0"},
    };
    for (const Case& c : cases) {
        GridCore core = CoreWithColumn(c.values);
        const auto order = core.sortRows(1, core.rowCount(), 1, c.order);
        EXPECT_EQ(c.sorted, Column(core, 1)) << Column(core, 2);
        EXPECT_EQ(c.written, Column(core, 2));
        ASSERT_EQ(c.values.size(), order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(std::to_string(order[i]), core.value(static_cast<int32_t>(i) + 1, 2));
        }
    }
}

TEST(GridCoreSort, RowsOutsideTheRangeStayAndRowsCarryHeightsAndHiddenFlags) {
    GridCore core = CoreWithColumn({"3", "1", "2", "0"});
    core.setRowHeight(1, 1, 33);
    core.hideRows(2, 2, true);
    core.sortRows(1, 3, 1, SortOrder::Ascending);  // row 4 ("0") is outside
    EXPECT_EQ("1,2,3,0", Column(core, 1));
    EXPECT_TRUE(core.isRowHidden(1));  // "1" was hidden
    EXPECT_EQ(33, core.rowHeight(3));  // "3" had height 33
    EXPECT_FALSE(core.isRowHidden(2));
}

TEST(GridCoreSort, NumberParsingAcceptsOnlyWholeNumbers) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12", 12.0},
        {" -3.5 ", -3.5},
        {"+.5", 0.5},
        {"1e3", 1000.0},
        {"1.", 1.0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1,000", std::nullopt},
        {"12ab", std::nullopt},
        {"1e", std::nullopt},
        {".", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(expected, ParseGridNumber(text)) << text;
    }
}

TEST(GridCoreRows, InsertAndRemoveCarryCellsCoveredRangesAndSelectionStaysInside) {
    GridCore core;
    core.setColCount(3);
    core.setRowCount(4);
    core.setValue(2, 1, "two");
    core.setCoveredCells({3, 1, 4, 2});
    core.insertRows(1, 2);
    EXPECT_EQ("two", core.value(4, 1));
    EXPECT_EQ(GridRange({5, 1, 6, 2}), core.coveredCells(6, 2));
    EXPECT_EQ(std::nullopt, core.coveredCells(3, 1));
    core.removeRows(5, 5);  // cuts into the covered range: it goes
    EXPECT_TRUE(core.coveredRanges().empty());
    EXPECT_EQ(5, core.rowCount());
    core.addSelection({5, 1, 5, 3});
    core.removeRows(4, 5);
    EXPECT_TRUE(core.selection().empty());
    // Out-of-range writes and reads change and give nothing.
    core.setValue(99, 1, "x");
    core.storeStyle(1, 99, CellStyle{});
    EXPECT_EQ("", core.value(99, 1));
}

// Guards: a text copied over a cell's longer, equal or empty text keeping a tail of the old one,
// a short copy of some length losing a byte, a part of the cell's own text garbled by the copy
// over it, a write outside the grid landing anywhere, or the copy losing the cell's other style
// fields.
TEST(GridCoreCells, AnAssignedTextReplacesTheCellsTextWhateverItHeld) {
    GridCore core;
    core.setColCount(2);
    core.setRowCount(2);
    CellStyle bold;
    bold.value = "a text long enough to live outside the string itself";
    bold.fontWeight = 700;
    core.storeStyle(1, 1, bold);
    const struct {
        int32_t row;
        int32_t col;
        const char* text;
    } cases[] = {
        {1, 1, "short"},  // over a longer text
        {1, 1, "other"},  // over a text of the same length
        {1, 1, ""},       // emptied
        {1, 1, "again a text long enough to live outside the string"},
        {2, 2, "first"},  // a cell that held no text
    };
    for (const auto& c : cases) {
        core.assignValue(c.row, c.col, c.text);
        EXPECT_EQ(c.text, core.value(c.row, c.col)) << c.text;
    }
    // Every length a short copy treats apart (none, up to 3, 4 to 7, 8 to 16, longer), from a
    // text of its own and from the cell's own text's tail, copied over its head (overlapping).
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    for (std::size_t length = 0; length <= 20; ++length) {
        core.assignValue(1, 1, "0123456789012345678901234");
        core.assignValue(1, 1, alphabet.substr(0, length));
        EXPECT_EQ(alphabet.substr(0, length), core.value(1, 1)) << length;
        core.assignValue(1, 1, "0123456789012345678901234");
        core.assignValue(1, 1, std::string_view(core.value(1, 1)).substr(25 - length));
        EXPECT_EQ(std::string("0123456789012345678901234").substr(25 - length), core.value(1, 1))
            << length;
    }
    EXPECT_EQ(700, core.style(1, 1).fontWeight);
    core.assignValue(3, 1, "outside");
    core.assignValue(1, 3, "outside");
    EXPECT_EQ("", core.value(3, 1));
    EXPECT_EQ("", core.value(1, 3));
}

// The covered ranges are found through an index by row: after any mix of new ranges, row and
// column changes and sorts, every cell's covering range is the one a plain walk of the ranges in
// setting order finds; and each of thousands of two-row records finds its own ranges.
TEST(GridCoreCovered, TheRowIndexAgreesWithAWalkOfTheRanges) {
    GridCore core;
    core.setColCount(8);
    core.setRowCount(60);
    uint32_t seed = 7;
    const auto next = [&](int32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(bound));
    };
    for (int step = 0; step < 3000; ++step) {
        const int32_t kind = next(100);
        if (kind < 80) {
            const int32_t top = next(66), left = next(9);
            core.setCoveredCells({top, left, top + next(3), left + next(2)});
        } else if (kind < 85) {
            core.insertRows(1 + next(core.rowCount()), 1 + next(2));
        } else if (kind < 90 && core.rowCount() > 20) {
            const int32_t from = 1 + next(core.rowCount() - 3);
            core.removeRows(from, from + next(2));
        } else if (kind < 93) {
            core.insertCols(1 + next(core.colCount()), 1);
        } else if (kind < 95) {
            core.sortRows(1, core.rowCount(), 1, SortOrder::Ascending);
        } else {
            core.setRowCount(40 + next(30));
        }
        if (step % 97 != 0)
            continue;
        const std::vector<GridRange> ranges = core.coveredRanges();
        for (int32_t r = 0; r <= core.rowCount() + 2; ++r) {
            for (int32_t c = 0; c <= core.colCount(); ++c) {
                std::optional<GridRange> walked;
                for (const GridRange& range : ranges) {
                    if (range.contains(r, c)) {
                        walked = range;
                        break;
                    }
                }
                ASSERT_EQ(walked, core.coveredCells(r, c))
                    << "step " << step << " cell " << r << "," << c;
            }
        }
    }
}

TEST(GridCoreCovered, ThousandsOfTwoRowRecordsEachFindTheirRanges) {
    GridCore core;
    core.setColCount(26);
    core.setRowCount(8000);
    for (int32_t row = 1; row < 8000; row += 2) {
        for (int32_t col = 1; col <= 20; ++col)
            core.setCoveredCells({row, col, row + 1, col});
    }
    EXPECT_EQ(4000u * 20u, core.coveredRanges().size());
    int32_t found = 0;
    for (int32_t row = 1; row <= 8000; ++row) {
        for (int32_t col = 1; col <= 26; ++col)
            found += core.coveredCells(row, col).has_value() ? 1 : 0;
    }
    EXPECT_EQ(8000 * 20, found);
}

TEST(GridCoreStyles, ComposedStyleLayersStandardHeaderAndCellAndOverrideKeepsUnsetFields) {
    GridCore core;
    core.setColCount(1);
    core.setRowCount(1);
    core.standardStyle().textColor = 1;
    core.standardStyle().vertAlign = kAlignVCenter;
    core.colHeaderStyle().textColor = 2;
    CellStyle cell;
    cell.backColor = 3;
    cell.setUserAttribute(2, "1");
    core.storeStyle(1, 1, cell);
    CellStyle value;
    value.value = "v";
    core.storeStyle(1, 1, value);  // override: the colour stays
    const CellStyle body = core.composedStyle(1, 1);
    EXPECT_EQ(1u, body.textColor);
    EXPECT_EQ(3u, body.backColor);
    EXPECT_EQ("v", body.valueOr());
    EXPECT_EQ("1", body.userAttribute(2));
    EXPECT_EQ(2u, core.composedStyle(0, 1).textColor);
    core.storeStyle(1, 1, value, StyleMode::Replace);
    EXPECT_FALSE(core.style(1, 1).backColor.has_value());
    core.setCoveredCells({1, 0, 1, 1});
    core.setCoveredCells({1, 1, 1, 1});  // a one-cell range only removes
    EXPECT_TRUE(core.coveredRanges().empty());
}

// A paint composes cell after cell into one kept style: nothing of one cell may stay for the
// next, whatever fields either sets; a field read alone (the value, the font) is what the whole
// composition gives.
TEST(GridCoreStyles, ComposingIntoAKeptStyleLeavesNothingOfThePreviousCell) {
    GridCore core;
    core.setColCount(3);
    core.setRowCount(2);
    core.standardStyle().fontFace = "MS Gothic";
    core.standardStyle().fontHeight = -12;
    core.standardStyle().value = "standard";
    core.standardStyle().setUserAttribute(9, "from the standard style");
    core.colHeaderStyle().fontWeight = 700;
    core.colHeaderStyle().value = "header";
    CellStyle full;
    full.value = std::string(40, 'x');  // longer than a text holds in place
    full.textColor = 1;
    full.backColor = 2;
    full.setBorder(Side::Top, {kBorderDot, 3});
    full.control = kControlPushButton;
    full.horzAlign = kAlignRight;
    full.vertAlign = kAlignBottom;
    full.readOnly = false;
    full.wrapText = true;
    full.extraFlag = true;
    full.choiceList = "a\nb";
    full.maxLength = 5;
    full.fontFace = "Other face of a long name";
    full.fontHeight = -20;
    full.fontWeight = 400;
    full.setUserAttribute(7, "seven").setUserAttribute(9, "own");
    core.storeStyle(1, 1, full);
    core.storeStyle(0, 2, full);
    CellStyle some;
    some.value = "";
    some.fontHeight = -9;
    some.setUserAttribute(2, "0");
    core.storeStyle(2, 3, some);
    // The rule in its words: the standard style, the column header's over it in row 0, the
    // cell's own over both.
    const auto layered = [&](int32_t row, int32_t col) {
        CellStyle style = core.standardStyle();
        if (row == 0) {
            style.overrideWith(core.colHeaderStyle());
        }
        style.overrideWith(core.style(row, col));
        return style;
    };
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t row = 0; row <= 2; ++row) {
        for (int32_t col = 0; col <= 3; ++col) {
            cells.emplace_back(row, col);
        }
    }
    CellStyle kept;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [row, col] : cells) {
            core.composeStyleInto(row, col, kept);
            const CellStyle expected = layered(row, col);
            ASSERT_EQ(expected, kept) << "cell " << row << "," << col << " pass " << pass;
            EXPECT_EQ(expected, core.composedStyle(row, col));
            EXPECT_EQ(expected.valueOr(), core.composedValue(row, col));
            EXPECT_EQ(FontOfStyle(expected), ComposedFont(core, row, col));
        }
        std::reverse(cells.begin(), cells.end());
    }
}

GridCore Layout() {
    // Rows 0..10 of 20 px (row 1 frozen), columns 0..4 of 50 px; column 0 hidden.
    GridCore core;
    core.setColCount(4);
    core.setRowCount(10);
    core.setDefaultRowHeight(20);
    core.setDefaultColWidth(50);
    core.setRowHeight(0, core.rowCount(), 20);
    core.hideCols(0, 0, true);
    core.setFrozenRows(1);
    return core;
}

TEST(GridGeometry, FrozenRowsStayHiddenRowsTakeNoRoomAndHitTestsMatchRectangles) {
    GridCore core = Layout();
    core.hideRows(4, 4, true);
    GridGeometry g;
    g.update(core);
    g.setTopRow(core, 3);
    EXPECT_EQ(platform::ui::Rect({0, 0, 50, 20}), g.cellRect(0, 1));
    EXPECT_EQ(platform::ui::Rect({50, 20, 100, 40}), g.cellRect(1, 2));  // frozen
    EXPECT_TRUE(g.cellRect(2, 1).isEmpty());                             // scrolled out
    EXPECT_EQ(platform::ui::Rect({0, 40, 50, 60}), g.cellRect(3, 1));
    EXPECT_TRUE(g.cellRect(4, 1).isEmpty());  // hidden
    EXPECT_EQ(platform::ui::Rect({0, 60, 50, 80}), g.cellRect(5, 1));
    EXPECT_TRUE(g.cellRect(1, 0).isEmpty());
    for (int32_t y : {0, 19, 20, 39, 40, 59, 60, 79, 179}) {
        const auto row = g.rowAtY(y);
        ASSERT_TRUE(row.has_value()) << y;
        const auto rect = g.cellRect(*row, 1);
        EXPECT_TRUE(rect.top <= y && y < rect.bottom) << "y " << y << " row " << *row;
    }
    EXPECT_EQ(std::nullopt, g.rowAtY(180));  // past the last row
    EXPECT_EQ(1, g.colAtX(0));
    EXPECT_EQ(4, g.colAtX(199));
    EXPECT_EQ(std::nullopt, g.colAtX(200));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 4, 5}), g.rowsInView(70));
    // A row count change is seen without a new geometry object.
    core.setRowCount(2);
    g.update(core);
    EXPECT_EQ(2, g.topRow());
}

TEST(GridPainter, EachCellOnceACoveredRangeAsOneCellAndOnlyCellsInTheArea) {
    GridCore core = Layout();
    core.setValue(2, 1, "covered");
    core.setCoveredCells({2, 1, 3, 2});
    for (int32_t r = 1; r <= core.rowCount(); ++r) {
        core.setValue(r, 4, "r" + std::to_string(r));
    }
    GridGeometry g;
    g.update(core);
    FixedPitchMeasurer measurer(6, 12);
    RecordingContext dc({0, 0, 300, 400}, measurer);
    GridPaintHooks hooks;
    const int32_t all = PaintGrid(dc, core, g, {0, 0, 300, 400}, 0x123456, hooks);
    EXPECT_EQ(11 * 4 - 3, all);  // the covered range's four cells are drawn as one
    int32_t coveredTexts = 0;
    for (const TextCall& t : dc.callsOf<TextCall>()) {
        if (t.text == "covered") {
            ++coveredTexts;
            EXPECT_EQ(platform::ui::Rect({2, 41, 98, 79}), t.rect);  // both rows, both columns
        }
    }
    EXPECT_EQ(1, coveredTexts);
    const auto fills = dc.callsOf<FillRectCall>();
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(0x123456u, fills.back().color);  // the area outside the cells
    // A one-cell area draws that cell only.
    dc.clear();
    const int32_t one = PaintGrid(dc, core, g, g.cellRect(6, 4), 0, hooks);
    EXPECT_EQ(1, one) << dc.dump();
    const auto texts = dc.callsOf<TextCall>();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ("r6", texts[0].text);
}

// The hooks keep what a paint works with (the style of the cell drawn, the rows and columns
// visited) for the next: a paint of plain cells after one of fully styled cells draws what a
// first paint draws.
TEST(GridPainter, APaintAfterAnotherDrawsWhatAFirstPaintDraws) {
    GridCore plain = Layout();
    for (int32_t r = 1; r <= plain.rowCount(); ++r) {
        plain.setValue(r, 2, "r" + std::to_string(r));
    }
    GridCore styled = Layout();
    CellStyle full;
    full.value = std::string(30, 'w');
    full.textColor = 4;
    full.backColor = 5;
    full.horzAlign = kAlignCenter;
    full.wrapText = true;
    full.fontFace = "A long face name, longer than fits in place";
    full.fontWeight = 700;
    for (Side side : {Side::Left, Side::Top, Side::Right, Side::Bottom}) {
        full.setBorder(side, {kBorderSolid, 6});
    }
    styled.storeStyleRange({0, 0, styled.rowCount(), styled.colCount()}, full);
    styled.setCoveredCells({2, 1, 3, 2});
    GridGeometry plainGeometry;
    plainGeometry.update(plain);
    GridGeometry styledGeometry;
    styledGeometry.update(styled);
    FixedPitchMeasurer measurer(6, 12);
    const platform::ui::Rect area{0, 0, 300, 400};
    GridPaintHooks first;
    RecordingContext expected(area, measurer);
    PaintGrid(expected, plain, plainGeometry, area, 0x123456, first);
    GridPaintHooks reused;
    RecordingContext before(area, measurer);
    PaintGrid(before, styled, styledGeometry, area, 0x123456, reused);
    RecordingContext after(area, measurer);
    PaintGrid(after, plain, plainGeometry, area, 0x123456, reused);
    EXPECT_EQ(expected.dump(), after.dump());
}

}  // namespace

// What a paint of an area draws: each cell (or covered range) with its place, in drawing order,
// and the fills of the area outside the cells.
struct PaintedArea {
    std::vector<std::pair<GridRange, platform::ui::Rect>> cells;
    std::vector<FillRectCall> outside;
    bool operator==(const PaintedArea&) const = default;
};

class NotingHooks : public GridPaintHooks {
public:
    void drawCell(platform::ui::DrawingContext&, int32_t row, int32_t col,
                  const platform::ui::Rect& rect, const CellStyle&) override {
        cells.push_back({GridRange::cell(row, col), rect});
    }
    std::vector<std::pair<GridRange, platform::ui::Rect>> cells;
};

// The reference: a walk over every row and column in view, each cell's rectangle tested against
// the area.
PaintedArea WalkEveryCell(const GridCore& core, const GridGeometry& g, platform::ui::Rect area) {
    PaintedArea out;
    if (area.isEmpty()) {
        return out;
    }
    int32_t right = 0;
    int32_t bottom = 0;
    std::vector<GridRange> done;
    for (int32_t row : g.rowsInView(area.bottom)) {
        for (int32_t col : g.colsInView(area.right)) {
            platform::ui::Rect rect = g.cellRect(row, col);
            if (rect.isEmpty()) {
                continue;
            }
            right = std::max(right, rect.right);
            bottom = std::max(bottom, rect.bottom);
            GridRange at = GridRange::cell(row, col);
            if (const auto covering = core.coveredCells(row, col)) {
                if (std::find(done.begin(), done.end(), *covering) != done.end()) {
                    continue;
                }
                done.push_back(*covering);
                rect = g.rangeRect(*covering);
                at = GridRange::cell(covering->top, covering->left);
            }
            if (!rect.intersectedWith(area).isEmpty()) {
                out.cells.push_back({at, rect});
            }
        }
    }
    if (right < area.right) {
        out.outside.push_back({{right, area.top, area.right, area.bottom}, 0x123456});
    }
    if (bottom < area.bottom) {
        out.outside.push_back(
            {{area.left, bottom, std::min(right, area.right), area.bottom}, 0x123456});
    }
    return out;
}

// A repaint visits only the rows and columns that meet its area, found by binary search; it must
// draw what a walk over every cell in view draws, in the same order, with the same outside fills:
// with frozen, hidden and scrolled rows and columns, and covered ranges partly scrolled out,
// partly frozen or wholly in view.
TEST(GridPainter, AnAreaDrawsWhatAWalkOverEveryCellDraws) {
    GridCore core;
    core.setRowCount(30);
    core.setColCount(12);
    for (int32_t r = 0; r <= 30; ++r) {
        core.setRowHeight(r, r, 12 + (r * 7) % 11);
    }
    for (int32_t c = 0; c <= 12; ++c) {
        core.setColWidth(c, c, 30 + (c * 13) % 29);
    }
    core.hideRows(9, 9, true);
    core.hideCols(6, 6, true);
    core.setFrozenRows(1);
    core.setFrozenCols(1);
    core.setCoveredCells({4, 4, 6, 5});    // rows 4-6: partly above the scrolled top row
    core.setCoveredCells({12, 1, 13, 3});  // frozen column 1 with scrolled-out column 2
    core.setCoveredCells({15, 7, 16, 9});  // across the hidden column's neighbours
    core.setCoveredCells({0, 8, 1, 10});   // in the frozen rows
    core.setCoveredCells({8, 6, 10, 6});   // the hidden row and column
    struct View {
        int32_t topRow, leftCol;
        platform::ui::Rect surface;
    };
    for (const View& view : {View{2, 2, {0, 0, 420, 330}}, View{5, 3, {0, 0, 420, 330}},
                             View{5, 3, {0, 0, 2000, 2000}}, View{30, 12, {0, 0, 300, 200}}}) {
        GridGeometry g;
        g.update(core);
        g.setTopRow(core, view.topRow);
        g.setLeftCol(core, view.leftCol);
        std::vector<platform::ui::Rect> areas = {view.surface, {0, 0, 1, 1}, {5, 5, 5, 40}};
        for (int32_t row : g.rowsInView(view.surface.bottom)) {
            for (int32_t col : g.colsInView(view.surface.right)) {
                areas.push_back(g.cellRect(row, col));
            }
        }
        for (int32_t y = -7; y < view.surface.bottom; y += 23) {
            for (int32_t x = -9; x < view.surface.right; x += 31) {
                for (const auto& [w, h] : {std::pair{1, 1}, {45, 9}, {9, 60}, {130, 75}}) {
                    areas.push_back({x, y, x + w, y + h});
                }
            }
        }
        for (const platform::ui::Rect& area : areas) {
            FixedPitchMeasurer measurer(6, 12);
            RecordingContext dc(view.surface, measurer);
            NotingHooks hooks;
            const int32_t drawn = PaintGrid(dc, core, g, area, 0x123456, hooks);
            PaintedArea painted{hooks.cells, dc.callsOf<FillRectCall>()};
            const PaintedArea expected = WalkEveryCell(core, g, area.intersectedWith(view.surface));
            ASSERT_EQ(expected, painted)
                << "top row " << view.topRow << ", left column " << view.leftCol << ", area "
                << area.left << "," << area.top << "," << area.right << "," << area.bottom;
            EXPECT_EQ(static_cast<int32_t>(expected.cells.size()), drawn);
        }
    }
}
