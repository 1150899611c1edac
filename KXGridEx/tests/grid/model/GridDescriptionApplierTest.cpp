// The description applier: descriptions in, the grid they set up out. Each case carries out the
// steps on a GridCore, as the grid does, and checks what the grid holds afterwards; sizes, counts,
// colour blocks and covers that the records cannot mean must still give a grid that works.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "KXGridEx/grid/GridDescriptionApplier.h"
#include "platform/grid/GridGeometry.h"

namespace {

using platform::grid::CellStyle;
using platform::grid::GridCore;
using platform::grid::Side;

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr size_t kStepBudget = 100000;

// Colour index n is the colour n.
GridColorOf IndexColors() {
    return [](int index) { return static_cast<platform::ui::ColorRef>(index); };
}

// A grid set up the way CKXGrid does it, with the widget's own steps kept for inspection.
struct SetUpGrid {
    GridDescriptions desc;
    GridCore core;
    double rate = 1.0;
    std::vector<GridSetupStep> widgetSteps;
    size_t stepCount = 0;

    GridSetupSink Sink() {
        return [this](const GridSetupStep& step) {
            // A set-up that runs away (a loop whose step wrapped round) stops here and fails.
            if (++stepCount > kStepBudget) {
                throw std::runtime_error("the set-up made more than " +
                                         std::to_string(kStepBudget) + " steps");
            }
            if (const auto* rows = std::get_if<gridsetup::HeaderRows>(&step)) {
                desc.headerRows = rows->rows;
            } else if (!ApplyGridSetupStep(core, step)) {
                widgetSteps.push_back(step);
            }
        };
    }
    GridDescriptionApplier Applier() {
        return GridDescriptionApplier(desc, {core.rowCount(), rate, IndexColors()});
    }
    // Header, style (initial rows), body: the order of a list screen.
    void ApplyList(int initRows) {
        Applier().Header(GridApply::Everything, Sink());
        desc.style.SetDefaults();
        desc.style.nInitRows = initRows;
        Applier().Style(Sink());
        Applier().Body(0, -1, GridApply::Everything, Sink());
    }
    void ApplyTable() { Applier().Table(GridApply::Everything, Sink()); }

    // What the grid holds, for a failing case.
    std::string Dump() const {
        std::ostringstream out;
        out << "rows " << core.rowCount() << " cols " << core.colCount() << " frozen rows "
            << core.frozenRows() << " header rows " << desc.headerRows << " steps " << stepCount
            << "\nwidths";
        for (int32_t c = 0; c <= std::min(core.colCount(), 8); ++c) {
            out << ' ' << core.colWidth(c) << (core.isColHidden(c) ? "h" : "");
        }
        out << "\nheights";
        for (int32_t r = 0; r <= std::min(core.rowCount(), 8); ++r) {
            out << ' ' << core.rowHeight(r) << (core.isRowHidden(r) ? "h" : "");
        }
        out << "\ncovered";
        for (const auto& range : core.coveredRanges()) {
            out << " (" << range.top << ',' << range.left << ")-(" << range.bottom << ','
                << range.right << ')';
        }
        return out.str();
    }
};

// Sizes: a record's pixels times the font rate, within 0 and the largest window. A size past the
// int range once reached the grid as a wrapped negative number (a vanished column), and two huge
// columns made the grid's total width overflow.
TEST(GridDescriptionApplier, SizesAreScaledAndKeptWithinTheLargestWindow) {
    struct Case {
        const char* name;
        int width;
        int rowHeight;
        double rate;
        int32_t expectedWidth;
        int32_t expectedHeaderHeight;
        int32_t expectedTableFirstRow;  // the table's first row is one pixel taller
    };
    const double noNumber = std::nan("");
    const Case cases[] = {
        {"reference size", 80, 20, 1.0, 80, 20, 21},
        {"scaled and cut towards zero", 81, 21, 1.5, 121, 31, 32},
        {"negative sizes", -40, -3, 1.0, 0, 0, 0},
        {"past the largest window", 40000, 33000, 1.0, kMaxCellExtent, kMaxCellExtent,
         kMaxCellExtent},
        {"past the int range once scaled", kIntMax, kIntMax, 1.25, kMaxCellExtent, kMaxCellExtent,
         kMaxCellExtent},
        {"no rate at all", 80, 20, noNumber, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpGrid list;
        list.rate = c.rate;
        ResetGridHeaderInfo(list.desc.header, 1, 2);
        list.desc.header.nRowHeight = c.rowHeight;
        for (auto& cell : list.desc.header.ppCells[0]) {
            cell.nWidth = c.width;
        }
        ResetGridBodyInfo(list.desc.body, 1, 2);
        list.ApplyList(3);
        EXPECT_EQ(c.expectedWidth, list.core.colWidth(1)) << list.Dump();
        EXPECT_EQ(c.expectedWidth, list.core.colWidth(2)) << list.Dump();
        EXPECT_EQ(c.expectedHeaderHeight, list.core.rowHeight(0)) << list.Dump();
        // The grid still adds up: both columns fit in its width.
        platform::grid::GridGeometry geometry;
        geometry.update(list.core);
        EXPECT_EQ(2 * c.expectedWidth, geometry.totalWidth()) << list.Dump();

        SetUpGrid table;
        table.rate = c.rate;
        ResetGridTableInfo(table.desc.table, 2, 1);
        table.desc.table.nRowHeight = c.rowHeight;
        table.desc.table.ppCells[0][0].nWidth = c.width;
        table.ApplyTable();
        EXPECT_EQ(c.expectedTableFirstRow, table.core.rowHeight(1)) << table.Dump();
        EXPECT_EQ(c.expectedHeaderHeight, table.core.rowHeight(2)) << table.Dump();
        EXPECT_EQ(c.expectedWidth, table.core.colWidth(1)) << table.Dump();

        // A font change sets the same sizes again.
        list.core.setColWidth(1, 2, 5);
        list.Applier().Sizes(list.Sink());
        EXPECT_EQ(c.expectedWidth, list.core.colWidth(1)) << list.Dump();
    }
}

// Counts: the grid gets the counts the description gives, but only the cells its table holds are
// read, and loops never walk columns or rows that no record describes. A body claiming two
// thousand million columns once made every apply walk them all, row after row.
TEST(GridDescriptionApplier, CountsThatDisagreeWithTheCellTableDescribeOnlyTheCellsItHolds) {
    struct Case {
        const char* name;
        uint32_t headerCols;  // the header's nCols after its table was made
        uint32_t bodyCols;    // the body's nCols after its table (1 x 2) was made
        uint32_t bodySubRows;
        int32_t expectedCols;
    };
    const Case cases[] = {
        {"as made", 2, 2, 1, 2},
        {"more columns than cells", 4, 2'000'000'000u, 1, 4},
        {"fewer columns than cells", 1, 1, 1, 1},
        {"a count past the int range", 0x80000000u, 0xFFFFFFFFu, 1, 0},
        {"sub-rows past the int range", 2, 2, 0xFFFFFFFFu, 2},
        {"more sub-rows than the table holds", 2, 2, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpGrid grid;
        ResetGridHeaderInfo(grid.desc.header, 1, 2);
        grid.desc.header.nCols = c.headerCols;
        ResetGridBodyInfo(grid.desc.body, 1, 2);
        grid.desc.body.nCols = c.bodyCols;
        grid.desc.body.nRows = c.bodySubRows;
        grid.desc.body.ppCells[0][0].wControl = 52514;  // a push button
        grid.desc.body.ppCells[0][1].wControl = 52514;
        const auto started = std::chrono::steady_clock::now();
        grid.ApplyList(6);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        // Per body row a few steps per described cell, never one per claimed column.
        EXPECT_LT(grid.stepCount, 200u) << grid.Dump();
        EXPECT_EQ(c.expectedCols, grid.core.colCount()) << grid.Dump();
        EXPECT_EQ(6, grid.core.rowCount()) << grid.Dump();
        // Column 1 is described wherever the grid has it: the first sub-row of each record.
        if (grid.core.colCount() >= 1) {
            EXPECT_EQ(52514, grid.core.style(1, 1).control.value_or(0)) << grid.Dump();
        }
        for (int32_t col = 3; col <= grid.core.colCount(); ++col) {
            EXPECT_EQ(platform::grid::kControlStatic,
                      grid.core.style(1, col).control.value_or(platform::grid::kControlStatic))
                << "column " << col;
        }
    }
}

// Colour blocks: B = sub-rows x nBlockRows grid rows per block, even and odd sets alternating. A
// block count whose product passed the int range once wrapped negative and the apply never ended.
TEST(GridDescriptionApplier, ColourBlocksAlternateAndAHugeBlockIsOneBlock) {
    struct Case {
        const char* name;
        uint32_t subRows;
        int blockRows;
        const char* expected;  // per body row: e = even set, o = odd set
    };
    const Case cases[] = {
        {"one record per block", 1, 1, "eoeoeo"},
        {"two records per block", 1, 2, "eeooee"},
        {"two sub-rows", 2, 1, "eeooee"},
        {"no block rows counts as one", 1, 0, "eoeoeo"},
        {"a block past the int range", 2, 0x40000000, "eeeeee"},
        {"the largest block count", 1, kIntMax, "eeeeee"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpGrid grid;
        ResetGridHeaderInfo(grid.desc.header, c.subRows, 2);
        ResetGridBodyInfo(grid.desc.body, c.subRows, 2);
        grid.Applier().Header(GridApply::Everything, grid.Sink());
        grid.desc.style.SetDefaults();
        grid.desc.style.nBlockRows = c.blockRows;
        grid.desc.style.nInitRows = 6;
        grid.Applier().Style(grid.Sink());
        grid.Applier().Body(0, -1, GridApply::Everything, grid.Sink());
        std::string shown;
        for (int32_t row = 0; row < 6; ++row) {
            const auto back = grid.core.style(grid.desc.headerRows + row, 2).backColor;
            shown += back == grid.desc.style.evenBlock.nBackColor  ? 'e'
                     : back == grid.desc.style.oddBlock.nBackColor ? 'o'
                                                                   : '?';
        }
        EXPECT_EQ(c.expected, shown) << grid.Dump();
        // The first column's left line is the set's right-border pen.
        EXPECT_EQ(grid.desc.style.evenBlock.nRightColor,
                  grid.core.style(grid.desc.headerRows, 1).border(Side::Left)->color);
    }
}

// Covers reach down and right from their cell by the cover counts; counts past the int range stop
// at the largest coordinate instead of wrapping round, and negative counts cover nothing.
TEST(GridDescriptionApplier, CoversReachDownAndRightAndNeverWrap) {
    struct Case {
        const char* name;
        int coverRows, coverCols;
        bool covered;
        int32_t bottom, right;  // of the header range from cell (0, 1)
    };
    const Case cases[] = {
        {"two columns", 0, 1, true, 0, 2},
        {"two rows", 1, 0, true, 1, 1},
        {"past the int range", kIntMax, kIntMax, true, kIntMax, kIntMax},
        {"negative counts", -3, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpGrid grid;
        ResetGridHeaderInfo(grid.desc.header, 1, 3);
        grid.desc.header.ppCells[0][0].bCover = true;
        grid.desc.header.ppCells[0][0].nCoverRows = c.coverRows;
        grid.desc.header.ppCells[0][0].nCoverCols = c.coverCols;
        grid.Applier().Header(GridApply::Everything, grid.Sink());
        const auto range = grid.core.coveredCells(0, 1);
        ASSERT_EQ(c.covered, range.has_value()) << grid.Dump();
        if (range) {
            EXPECT_EQ((platform::grid::GridRange{0, 1, c.bottom, c.right}), *range) << grid.Dump();
        }
    }
}

// Control kinds: which style each control id gives a body cell, and what a bitmap button asks of
// the widget.
TEST(GridDescriptionApplier, ControlKindsBecomeCellStyles) {
    struct Case {
        const char* name;
        uint16_t control;
        int refCol;
        bool expectControl;
        bool readOnly;
        const char* choiceList;  // null: none
    };
    const Case cases[] = {
        {"static text", 52513, 0, false, true, nullptr},
        {"push button: its caption", 52514, 0, true, true, "OK"},
        {"check box with its choice list", 52523, 0, true, false, "OK"},
        {"combo box with a reference: no list", 52529, 2, true, false, nullptr},
        {"own radio buttons", 55002, 0, true, false, "OK"},
        {"a control the grid does not know", 61234, 0, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpGrid grid;
        ResetGridHeaderInfo(grid.desc.header, 1, 1);
        ResetGridBodyInfo(grid.desc.body, 1, 1);
        tagGridBaseCellInfo& cell = grid.desc.body.ppCells[0][0];
        cell.wControl = c.control;
        cell.ctrl.nRefCol = c.refCol;
        cell.ctrl.szText = "OK";
        grid.ApplyList(2);
        const CellStyle style = grid.core.composedStyle(1, 1);
        EXPECT_EQ(c.expectControl ? c.control : platform::grid::kControlStatic,
                  style.control.value_or(0));
        EXPECT_EQ(c.readOnly, style.readOnly.value_or(true));
        EXPECT_EQ(c.choiceList != nullptr, style.choiceList.has_value());
        if (c.choiceList) {
            EXPECT_EQ(c.choiceList, style.choiceList.value_or(""));
        }
        EXPECT_TRUE(grid.widgetSteps.empty());
    }
}

// Edit cells find their record by (sub-row, column); bitmap buttons load the first cell's images
// while none are loaded, and a theme change loads them again from the first record that shows no
// flag.
TEST(GridDescriptionApplier, EditRecordsAndBitmapButtonImages) {
    SetUpGrid grid;
    ResetGridHeaderInfo(grid.desc.header, 2, 3);
    ResetGridBodyInfo(grid.desc.body, 2, 3);
    grid.desc.body.ppCells[1][2].wControl = 55001;
    grid.desc.body.ppCells[1][2].wMaxLength = 7;
    auto& flag = grid.desc.body.ppCells[0][0];
    flag.wControl = 55000;
    flag.ctrl.szCondition = "国旗";
    flag.ctrl.nImageNormal = 1;
    auto& button = grid.desc.body.ppCells[0][1];
    button.wControl = 55000;
    button.ctrl.nImageNormal = 5;
    button.ctrl.nImagePressed = 6;
    button.ctrl.nImageFocus = -1;
    grid.ApplyList(4);
    ASSERT_EQ(2, grid.desc.headerRows) << grid.Dump();
    EXPECT_EQ(1, grid.core.frozenRows());
    // Body row 1 is the second sub-row of the first record.
    const CellStyle edit = grid.core.style(grid.desc.headerRows + 1, 3);
    EXPECT_EQ("1", edit.userAttribute(1));
    EXPECT_EQ("2", edit.userAttribute(4));
    EXPECT_EQ(7, edit.maxLength.value_or(0));
    EXPECT_FALSE(edit.readOnly.value_or(true));

    std::vector<gridsetup::ButtonImages> loads;
    for (const auto& step : grid.widgetSteps) {
        if (const auto* images = std::get_if<gridsetup::ButtonImages>(&step)) {
            loads.push_back(*images);
        }
    }
    // One ask per bitmap-button cell of the two records, each only while none are loaded.
    ASSERT_EQ(4u, loads.size());
    EXPECT_EQ(1, loads[0].normal);
    EXPECT_TRUE(loads[0].whenNone);

    grid.widgetSteps.clear();
    grid.Applier().Body(0, -1, GridApply::ColorsOnly, grid.Sink());
    ASSERT_EQ(1u, grid.widgetSteps.size());
    const auto& reload = std::get<gridsetup::ButtonImages>(grid.widgetSteps.front());
    EXPECT_EQ(5, reload.normal);
    EXPECT_EQ(6, reload.pressed);
    EXPECT_EQ(-1, reload.focus);
    EXPECT_FALSE(reload.whenNone);
}

// Colours only (after a theme change) touches colours and borders: no counts, sizes, controls or
// titles.
TEST(GridDescriptionApplier, ColoursOnlyLeavesLayoutControlsAndTextsAlone) {
    SetUpGrid grid;
    ResetGridHeaderInfo(grid.desc.header, 1, 2);
    grid.desc.header.ppCells[0][0].szTitle = "Pair";
    grid.desc.header.ppCells[0][1].bVisible = false;
    ResetGridBodyInfo(grid.desc.body, 1, 2);
    grid.desc.body.ppCells[0][0].wControl = 52514;
    grid.ApplyList(3);
    grid.core.setColWidth(1, 1, 99);
    const int shift = 1000;
    grid.desc.style.evenBlock.nBackColor = 1109;
    const size_t before = grid.stepCount;
    GridDescriptionApplier(grid.desc,
                           {grid.core.rowCount(), 2.0, [](int index) { return index + shift; }})
        .Header(GridApply::ColorsOnly, grid.Sink());
    GridDescriptionApplier(grid.desc,
                           {grid.core.rowCount(), 2.0, [](int index) { return index + shift; }})
        .Body(0, -1, GridApply::ColorsOnly, grid.Sink());
    EXPECT_GT(grid.stepCount, before);
    EXPECT_EQ(3, grid.core.rowCount());
    EXPECT_EQ(99, grid.core.colWidth(1));
    EXPECT_TRUE(grid.core.isColHidden(2));
    EXPECT_EQ("Pair", grid.core.value(0, 1));
    EXPECT_EQ(1102, grid.core.style(0, 1).textColor.value_or(0));
    EXPECT_EQ(2109, grid.core.style(1, 2).backColor.value_or(0));
    EXPECT_EQ(52514, grid.core.style(1, 1).control.value_or(0));
}

}  // namespace
