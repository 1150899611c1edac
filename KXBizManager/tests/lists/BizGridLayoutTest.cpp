// The business grid types against a reviewed dump of their descriptions
// (data/grids/biz_grid_layouts.txt; KX_UPDATE_GOLDEN=1 rewrites it), the body rows each type
// makes, and the relay-order rows written into a relay-leg grid.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "KXBizManager/lists/BizGridLayouts.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/GridEnvironment.h"
#include "kxtest/TestApp.h"

namespace {

// Puts business types on fresh grids through SetGridBizType and checks what that leaves behind:
// the description as text, the number of body rows, the hidden columns and the cells filled by
// relay orders. Each test calls kxtest::TestApp() and then takes its grids from NewGrid, which
// builds them with the environment made here. Dump turns a grid's header, style and body
// descriptions into text; the golden comparison and the check that unknown types change nothing
// both rest on it.
GridEnvironment FakeEnvironment() {
    return kxtest::PlainGridEnvironment();
}

// The grid comes back initialized but without a business type. Tests take a new one for each case,
// so settings of an earlier type cannot show up in a later result.
std::unique_ptr<CKXGrid> NewGrid() {
    auto grid = std::make_unique<CKXGrid>(nullptr, FakeEnvironment());
    grid->Initialize(0, false, "");
    return grid;
}

// Keeps a title with a line break on one line of the dump, so that one cell stays one line there.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

// Every description field a business type sets, one line per cell.
std::string Dump(CKXGrid& grid) {
    std::ostringstream out;
    const tagGridHeaderInfo& header = grid.GetGridHeaderInfo();
    out << "header rows=" << header.nRows << " cols=" << header.nCols << "\n";
    for (uint32_t r = 0; r < header.nRows; ++r) {
        for (uint32_t c = 0; c < header.nCols; ++c) {
            const tagGridHeaderCellInfo& h = header.ppCells[r][c];
            out << " h[" << r << "][" << c << "] title=\"" << Escaped(h.szTitle.view())
                << "\" visible=" << h.bVisible << " width=" << h.nWidth << " align=" << h.nHorzAlign
                << " cover=" << h.bCover << "/" << h.nCoverRows << "/" << h.nCoverCols << "\n";
        }
    }
    out << "style initRows=" << grid.GetGridStyleInfo(false).nInitRows << "\n";
    tagGridBodyInfo& body = grid.GetGridBodyInfo();
    out << "body rows=" << body.nRows << " cols=" << body.nCols << "\n";
    for (uint32_t r = 0; r < body.nRows; ++r) {
        for (uint32_t c = 0; c < body.nCols; ++c) {
            const tagGridBaseCellInfo& b = body.ppCells[r][c];
            out << " b[" << r << "][" << c << "] width=" << b.nWidth << " align=" << b.nHorzAlign
                << " control=" << b.wControl << " maxLen=" << b.wMaxLength
                << " input=" << b.nInputKind << " wrap=" << b.bWrapText << " comma=" << b.bComma
                << " format=" << b.bFormat << " cover=" << b.bCover << "/" << b.nCoverRows << "/"
                << b.nCoverCols;
            // Colour details are printed only for cells with a colour rule, so a change to them in
            // a cell whose nColorKind is 0 does not show in the dump.
            if (b.nColorKind != 0) {
                out << " colour=" << b.nColorKind << " mode=" << b.nCompareMode
                    << " compareCol=" << b.nCompareCol << " refCol=" << b.nRefCol << " list=\""
                    << b.szValueList.view() << "\" listColours=" << b.nListColors[0] << ","
                    << b.nListColors[1];
            }
            if (b.wControl == kControlBitmapButton) {
                out << " button=" << b.ctrl.bCondition << " refCol=" << b.ctrl.nRefCol
                    << " images=" << b.ctrl.nImageNormal << "," << b.ctrl.nImagePressed
                    << " text=\"" << b.ctrl.szText.view() << "\" condition=\""
                    << b.ctrl.szCondition.view() << "\" captionColour=" << b.ctrl.nCaptionColor;
            }
            out << "\n";
        }
    }
    // The rows the grid itself reports, as opposed to the rows of the description printed above.
    out << "bodyRows=" << grid.GetBodyRows() << "\n";
    return out.str();
}

TEST(BizGridLayout, TypesMatchTheReviewedDump) {
    kxtest::TestApp();
    const std::string goldenPath =
        std::string(KX_SOURCE_DIR) + "/tests/data/grids/biz_grid_layouts.txt";
    // All different on purpose: a width that lands in the wrong column changes the dump, which
    // equal widths would hide.
    const int32_t widths[] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113};
    std::string dump;
    for (int32_t type = 0; type <= 4; ++type) {
        auto grid = NewGrid();
        SetGridBizType(*grid, type, widths, 0);
        dump += "== type " + std::to_string(type) + "\n" + Dump(*grid);
    }
    // The temporary stream is closed at the end of its statement, so the read below sees the new
    // file. An update run therefore compares the dump with itself, and the change has to be judged
    // from the file's diff.
    if (const char* update = std::getenv("KX_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream(goldenPath, std::ios::binary) << dump;
    }
    std::ifstream in(goldenPath, std::ios::binary);
    // Without this a missing file would only show up as a comparison with an empty text.
    ASSERT_TRUE(in) << goldenPath;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(golden.str(), dump);
}

TEST(BizGridLayout, RowsVisibilityAndUnknownTypes) {
    kxtest::TestApp();
    const int32_t widths[] = {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
    struct Case {
        int32_t type, initRows;
        // Types 0 and 1 make 3 rows when initRows is 0 and otherwise the number asked for, 7 or 2
        // here. The cases of types 2, 3 and 4 end at 10 rows whether 3, 0 or 7 was asked.
        int expectedBodyRows;
    } cases[] = {{0, 0, 3}, {0, 7, 7}, {1, 0, 3}, {1, 2, 2}, {2, 3, 10}, {3, 0, 10}, {4, 7, 10}};
    for (const Case& c : cases) {
        auto grid = NewGrid();
        SetGridBizType(*grid, c.type, widths, c.initRows);
        EXPECT_EQ(c.expectedBodyRows, grid->GetBodyRows()) << "type " << c.type;
    }

    // Core columns count from 1, while the visible list and the texts expected below count from 0,
    // so core column 10 is reported as "9 ".
    const auto hiddenCols = [](CKXGrid& grid) {
        std::string hidden;
        for (int32_t col = 1; col <= grid.core().colCount(); ++col) {
            if (grid.core().isColHidden(col)) {
                hidden += std::to_string(col - 1) + " ";
            }
        }
        return hidden;
    };
    auto grid = NewGrid();
    SetGridBizType(*grid, 2, widths, 0);
    EXPECT_EQ("9 10 ", hiddenCols(*grid));  // "結果" and "表示区分"
    // An explicit true also shows the two columns that are hidden by default.
    const bool all[11] = {true, true, true, true, true, true, true, true, true, true, true};
    grid = NewGrid();
    SetGridBizType(*grid, 2, widths, 0, all);
    EXPECT_EQ("", hiddenCols(*grid));
    const bool some[8] = {false, true, false, true, false, true, false, true};
    grid = NewGrid();
    SetGridBizType(*grid, 4, widths, 0, some);  // the relay grid always shows every column
    EXPECT_EQ("", hiddenCols(*grid));
    // A short visible list: the columns past its end take their defaults.
    grid = NewGrid();
    // Only {false, true} is passed: column 0 is hidden by the list, column 1 is shown, and 9 and
    // 10 are hidden by default.
    SetGridBizType(*grid, 2, widths, 0, std::span<const bool>(some, 2));
    EXPECT_EQ("0 9 10 ", hiddenCols(*grid));

    for (int32_t type : {-1, 5, 9}) {
        grid = NewGrid();
        // A known type goes on first, so an unknown one that cleared or half-changed the grid
        // would make the two dumps differ.
        SetGridBizType(*grid, 1, widths, 0);
        const std::string before = Dump(*grid);
        SetGridBizType(*grid, type, widths, 0);
        EXPECT_EQ(before, Dump(*grid)) << "type " << type;
    }
}

TEST(BizGridLayout, RelayOrderRows) {
    kxtest::TestApp();
    kxtest::FakeMasterData master;
    // The arguments are the code's group, the code and its text; orderStatusType "1" has to come
    // out as this text in the first cell.
    master.AddCode("注文種別", "1", "注文中");
    master.AddCode("売買", "2", "売");
    const int32_t widths[] = {60, 60, 60, 60, 60, 60, 60, 60};
    auto grid = NewGrid();
    SetGridBizType(*grid, 4, widths, 0);
    CRelayOrderInfo relay;
    relay.cOrderId = "R9";  // not in any order list
    relay.orderStatusType = "1";
    relay.trailType = "1";
    relay.compositeType = "2";
    relay.buySellType = "2";
    relay.currencyPair = "USD/JPY";
    relay.orderPrice = "0";
    relay.orderAmount = "3";
    relay.executionAmount = "1";
    // One relay order fills two grid rows: given row 2, it writes rows 2 and 3.
    SetRelayOrderDataToGridRow(*grid, 2, &relay);
    // A null order is accepted, and its row's first cell stays empty.
    SetRelayOrderDataToGridRow(*grid, 0, nullptr);
    EXPECT_EQ("", grid->GetCellValue(0, 0));
    EXPECT_EQ("注文中", grid->GetCellValue(2, 0));
    EXPECT_EQ("トレール", grid->GetCellValue(3, 0));
    EXPECT_EQ("USD/JPY", grid->GetCellValue(2, 1));
    EXPECT_EQ("売", grid->GetCellValue(3, 1));
    EXPECT_EQ("-", grid->GetCellValue(2, 3));
    // The ordered amount stands in the upper row, with the executed amount under it.
    EXPECT_EQ("3", grid->GetCellValue(2, 4));
    EXPECT_EQ("1", grid->GetCellValue(3, 4));
    EXPECT_EQ("-", grid->GetCellValue(2, 5));
    EXPECT_EQ("-", grid->GetCellValue(2, 6));
    EXPECT_EQ("R9", grid->GetCellValue(2, 7));
    EXPECT_EQ(0u, grid->HighlightCount());
}

}  // namespace
