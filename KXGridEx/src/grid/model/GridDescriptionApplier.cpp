/*
 * Turns the descriptions of a grid into setup steps and hands them one by one to a sink;
 * ApplyGridSetupStep then carries out on a grid core those steps the core can do. With
 * GridApply::Everything, Header, Body and Table send structure, sizes, texts and controls as well
 * as colours; in another mode they mainly send colours and borders again. The order of the steps
 * is part of the result, because later steps build on or replace earlier ones: counts come before
 * sizes, and a cell's colours before its control. Grid row 0 and column 0 exist but are not
 * counted, so described columns start at 1.
 */
#include "KXGridEx/grid/GridDescriptionApplier.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using platform::grid::Border;
using platform::grid::CellStyle;
using platform::grid::GridRange;
using platform::grid::Side;

namespace {

// Held in 64 bits so that row sums and comparisons with it are done in 64 bits and cannot overflow
// before they are clamped.
constexpr int64_t kMaxCoordinate = std::numeric_limits<int32_t>::max();

// A grid coordinate worked out in 64 bits, kept inside the int range.
int32_t Coordinate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kMaxCoordinate, kMaxCoordinate));
}

// A description's count as the grid takes it; past the int range it counts as 0.
int32_t CountOf(uint32_t count) {
    // A count of 4294967295, which is -1 stored unsigned, thus gives an empty grid instead of a
    // negative count.
    return count > static_cast<uint32_t>(kMaxCoordinate) ? 0 : static_cast<int32_t>(count);
}

// How many columns of a table row the loops visit: no more than the count claims, no more than
// the row holds.
template <typename Row>
int32_t ColumnsHeld(const Row& row, int32_t count) {
    // Also used with a table's list of rows, where count is the number of rows. Counts come from
    // CountOf or a positive constant, so the result is never negative.
    return static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(row.size())));
}

// The range a cell with bCover covers: from the cell down and right by the cover counts;
// negative counts cover nothing beyond the cell.
GridRange CoverOf(int64_t row, int64_t col, int coverRows, int coverCols) {
    // A cell at row 3, column 2 with 1 cover row and 2 cover columns gives rows 3 to 4 and columns
    // 2 to 4. The sums are made in 64 bits and only then clamped.
    return {Coordinate(row), Coordinate(col), Coordinate(row + std::max(0, coverRows)),
            Coordinate(col + std::max(0, coverCols))};
}

// The control ids of the grid library that SetControlType knows beyond the kit's own.
constexpr uint16_t kBitmapButton = 55000;
constexpr uint16_t kBorderEdit = 55001;
constexpr uint16_t kRadioButton = 55002;

// The borders a header or table cell gives itself (style -1: none), in the order of Side.
template <typename Cell, typename MakeBorder>
void SetOwnBorders(CellStyle& s, const Cell& cell, const MakeBorder& borderOf) {
    const std::pair<int, int> borders[] = {{cell.nLeftStyle, cell.nLeftColor},
                                           {cell.nTopStyle, cell.nTopColor},
                                           {cell.nRightStyle, cell.nRightColor},
                                           {cell.nBottomStyle, cell.nBottomColor}};
    for (int side = 0; side < 4; ++side) {
        // A style of -1 leaves the side as the caller set it, so Header and Table put their
        // default outer borders into the style before calling this. The index is cast to Side,
        // which is why the array must keep that order.
        if (borders[side].first != -1)
            s.setBorder(static_cast<Side>(side),
                        borderOf(borders[side].first, borders[side].second));
    }
}

}  // namespace

// Sets the two colours and nothing else, so the style can be filled further by the caller. The
// colour function is called without a test and must be present.
CellStyle GridColorStyle(const GridColorOf& color, int textIndex, int backIndex) {
    CellStyle s;
    s.textColor = color(textIndex);
    s.backColor = color(backIndex);
    return s;
}

GridDescriptionApplier::GridDescriptionApplier(const GridDescriptions& descriptions,
                                               GridSetupContext context)
    : desc_(descriptions), context_(std::move(context)) {
    // An apply asks for the same few colours for every cell (the text, ground and four borders
    // of each): each index is looked up once, and the theme does not change during an apply.
    if (context_.color) {
        using Known = std::vector<std::pair<int, platform::ui::ColorRef>>;
        // The list of known colours is held by a shared pointer, so copies of the function share
        // it and the lambda can add to it without being mutable. It is never emptied: after a
        // theme change a new applier is needed to get the new colours. A plain search is enough
        // for the few indexes in use.
        context_.color = [lookup = std::move(context_.color),
                          known = std::make_shared<Known>()](int index) {
            for (const auto& [seen, color] : *known) {
                if (seen == index) {
                    return color;
                }
            }
            const platform::ui::ColorRef color = lookup(index);
            known->emplace_back(index, color);
            return color;
        };
    }
}

CellStyle GridDescriptionApplier::Colors(int textIndex, int backIndex) const {
    return GridColorStyle(context_.color, textIndex, backIndex);
}

Border GridDescriptionApplier::BorderOf(int style, int colorIndex) const {
    return Border{style, context_.color(colorIndex)};
}

// The extra is added after scaling, so it does not grow with the rate: size 20 at rate 1.5 with
// extra 1 gives 31. The fraction is cut off, not rounded: 25 at 1.25 gives 31.
int32_t GridDescriptionApplier::Scaled(int size, int extra) const {
    const double scaled = static_cast<double>(size) * context_.rate + extra;
    // Written as a negated comparison because a NaN compares false with everything; a plain test
    // for zero or less would let it through to the cast.
    if (!(scaled > 0)) {
        return 0;  // negative, or no number at all
    }
    // The limit is tested on the double, since converting a double outside the int range is
    // undefined.
    if (scaled >= kMaxCellExtent) {
        return kMaxCellExtent;
    }
    return static_cast<int32_t>(scaled);
}

// With Everything this rebuilds the grid from nothing, so it has to run before the steps that add
// body rows. Otherwise it leaves counts, widths, titles and covers alone and sends the styles
// again.
void GridDescriptionApplier::Header(GridApply mode, const GridSetupSink& out) const {
    using namespace gridsetup;
    const tagGridHeaderInfo& info = desc_.header;
    const bool all = mode == GridApply::Everything;
    if (all) {
        // At least one header row is kept even when the description gives none, so the row numbers
        // below never go negative.
        const int32_t headerRows = std::max(1, CountOf(info.nRows));
        // Both counts go to zero first, so rows and columns of an earlier setup are dropped before
        // the new ones are made.
        out(RowCount{0});
        out(ColCount{0});
        out(HeaderRows{headerRows});
        // Row 0 is not part of the count: 3 header rows are rows 0 to 2, which makes a row count
        // of 2 and 2 frozen rows.
        out(RowCount{headerRows - 1});
        out(FrozenRows{headerRows - 1});
        out(ColCount{CountOf(info.nCols)});
        // Column 0 is hidden, and the description's first column becomes grid column 1.
        out(HideCols{0, 0});
        out(RowHeights{0, headerRows - 1, Scaled(info.nRowHeight)});
    }
    CellStyle header;
    header.control = platform::grid::kControlHeader;
    header.horzAlign = platform::grid::kAlignCenter;
    header.vertAlign = platform::grid::kAlignVCenter;
    header.textColor = context_.color(102);
    header.backColor = context_.color(103);
    header.wrapText = true;
    out(ColHeaderStyle{header});
    for (size_t r = 0; r < info.ppCells.size(); ++r) {
        const int32_t row = Coordinate(static_cast<int64_t>(r));
        // The limit is one below the largest int because the grid column is c + 1.
        const int32_t cols = static_cast<int32_t>(
            std::min<size_t>(info.ppCells[r].size(), static_cast<size_t>(kMaxCoordinate - 1)));
        for (int32_t c = 0; c < cols; ++c) {
            const tagGridHeaderCellInfo& cell = info.ppCells[r][static_cast<size_t>(c)];
            const int32_t col = c + 1;
            // Column widths are read from the first header row alone; nWidth in further header
            // rows has no effect.
            if (r == 0 && all) {
                out(ColWidths{col, col, Scaled(cell.nWidth)});
            }
            // One invisible cell in any header row hides its whole column.
            if (all && !cell.bVisible) {
                out(HideCols{col, col});
            }
            CellStyle s = Colors(cell.nTextColor, cell.nBackColor);
            s.control = platform::grid::kControlHeader;
            if (all) {
                s.value = std::string(cell.szTitle.view());
                s.horzAlign = cell.nHorzAlign;
                // A static heading is turned into a header control; other kinds keep the control
                // they ask for.
                s.control = cell.wControl == platform::grid::kControlStatic
                                ? platform::grid::kControlHeader
                                : cell.wControl;
            }
            // Only the outer top and left edges get a default line. SetOwnBorders runs afterwards,
            // so a border the cell describes itself replaces it.
            if (r == 0) {
                s.setBorder(Side::Top, BorderOf(platform::grid::kBorderSolid, cell.nTopColor));
            }
            if (c == 0) {
                s.setBorder(Side::Left, BorderOf(platform::grid::kBorderSolid, 104));
            }
            SetOwnBorders(s, cell, [this](int style, int color) { return BorderOf(style, color); });
            out(Styles{GridRange::cell(row, col), std::move(s)});
            if (all && cell.bCover) {
                out(Cover{CoverOf(row, col, cell.nCoverRows, cell.nCoverCols)});
            }
        }
    }
    if (info.bHideColHeader) {
        out(HideRows{0, 0});
    }
}

void GridDescriptionApplier::ControlType(const tagGridBaseCellInfo& cell, int32_t row, int32_t col,
                                         int32_t headerRows, const GridSetupSink& out) const {
    // ControlStyle may send a ButtonImages step of its own; being an argument it is worked out
    // first, so the images go out before the style that uses them.
    out(gridsetup::Styles{GridRange::cell(row, col),
                          ControlStyle(cell, row, col, headerRows, out)});
}

// Returns only what the control kind decides, leaving colours and borders unset. That lets
// ControlType send it over a style already stored and lets Table merge it into the cell's full
// style.
CellStyle GridDescriptionApplier::ControlStyle(const tagGridBaseCellInfo& cell, int32_t row,
                                               int32_t col, int32_t headerRows,
                                               const GridSetupSink& out) const {
    CellStyle s;
    s.horzAlign = cell.nHorzAlign;
    s.vertAlign = cell.nVertAlign;
    switch (cell.wControl) {
        // A static cell gets just its alignment; its control stays unset, and the kControlStatic
        // that Body or Table gave it holds.
        case platform::grid::kControlStatic:
            break;
        case platform::grid::kControlPushButton:
            s.control = cell.wControl;
            s.choiceList = std::string(cell.ctrl.szText.view());
            break;
        case kBitmapButton:
            // All bitmap-button cells share one set of images: the first cell's, until a theme
            // change loads them again.
            out(gridsetup::ButtonImages{cell.ctrl.nImageNormal, cell.ctrl.nImagePressed,
                                        cell.ctrl.nImageFocus, true});
            s.control = cell.wControl;
            s.extraFlag = true;
            break;
        case kBorderEdit: {
            s.control = cell.wControl;
            s.readOnly = false;
            s.maxLength = cell.wMaxLength;
            // The cell remembers which description record it came from, so that it can be found
            // again from the grid cell. The column is stored from 0: grid column 3 is saved as
            // "2".
            const int32_t infoRow =
                GridDescriptions::InfoRowOf(desc_.IsList(), headerRows, desc_.SubRows(), row);
            s.setUserAttribute(kGridAttrInfoRow, std::to_string(infoRow));
            s.setUserAttribute(kGridAttrInfoCol, std::to_string(col - 1));
            break;
        }
        case 20131:
        case 52517:
        case 52523:
        case 52524:
        case 52528:
        case 52529:
        case kRadioButton:
            s.control = cell.wControl;
            s.readOnly = false;
            // The cell's own text serves as the choice list only when no reference is given; with
            // a non-zero nRefCol or nRefRow the list is left unset here.
            if (cell.ctrl.nRefCol == 0 && cell.ctrl.nRefRow == 0) {
                s.choiceList = std::string(cell.ctrl.szText.view());
            }
            break;
        // Any other control id is passed on as it is and made editable, without a choice list.
        default:
            s.control = cell.wControl;
            s.readOnly = false;
            break;
    }
    return s;
}

// Rows from and endRow count body rows from 0, endRow excluded. Because the first record is
// applied at from, that row must be the first of a group of sub-rows, or the records would land on
// the wrong rows. SubRows must be at least 1, as the loop steps by it.
void GridDescriptionApplier::BodyCells(int64_t from, int64_t endRow,
                                       const GridSetupSink& out) const {
    using namespace gridsetup;
    const tagGridBodyInfo& body = desc_.body;
    const int64_t h = desc_.headerRows;
    const int64_t subRows = desc_.SubRows();
    const int32_t cols = CountOf(body.nCols);
    for (int64_t start = from; start < endRow; start += subRows) {
        for (int64_t k = 0; k < subRows; ++k) {
            // With 1 header row and 2 sub-rows, the second sub-row of the group starting at body
            // row 4 is grid row 6.
            const int64_t row = h + start + k;
            // A group that starts before endRow is finished even if it runs past it; only the
            // grid's row count cuts it short.
            if (row > context_.rowCount) {
                break;
            }
            if (k >= static_cast<int64_t>(body.ppCells.size())) {
                continue;  // a sub-row the table does not describe
            }
            const auto& records = body.ppCells[static_cast<size_t>(k)];
            const int32_t held = ColumnsHeld(records, cols);
            for (int32_t c = 0; c < held; ++c) {
                const tagGridBaseCellInfo& cell = records[static_cast<size_t>(c)];
                const int32_t gridRow = Coordinate(row);
                // Control, cover and wrapping go out as separate steps after the colours sent by
                // Body, each holding only the fields it sets.
                ControlType(cell, gridRow, c + 1, desc_.headerRows, out);
                if (cell.bCover) {
                    out(Cover{CoverOf(row, c + 1, cell.nCoverRows, cell.nCoverCols)});
                }
                if (cell.bWrapText) {
                    CellStyle w;
                    w.wrapText = true;
                    w.extraFlag = cell.bExtraFlag;
                    out(Styles{GridRange::cell(gridRow, c + 1), std::move(w)});
                }
            }
        }
    }
}

// Applies the body from firstRow on; both row arguments count from 0 below the header, and a
// lastRow of -1 means up to the last row of the grid. New rows can thus be set up without touching
// those above them.
void GridDescriptionApplier::Body(uint32_t firstRow, int32_t lastRow, GridApply mode,
                                  const GridSetupSink& out) const {
    using namespace gridsetup;
    const tagGridBodyInfo& body = desc_.body;
    const tagGridStyleInfo& style = desc_.style;
    const tagGridHeaderInfo& header = desc_.header;
    const bool all = mode == GridApply::Everything;
    const int64_t h = desc_.headerRows;
    const int64_t first = firstRow;
    const int64_t rowCount = context_.rowCount;
    // With 1 header row, lastRow 9 is grid row 10 and endRow becomes 10, so body rows 0 to 9 are
    // covered. With -1 and a row count of 20, endRow is 20.
    const int64_t last = lastRow != -1 ? lastRow + h : rowCount;
    if (all && first + h <= last) {
        out(RowHeights{Coordinate(first + h), Coordinate(last), Scaled(body.nRowHeight)});
    }
    const int64_t endRow = last - h + 1;  // body rows below the last one
    const int64_t subRows = desc_.SubRows();
    const int32_t cols = CountOf(body.nCols);
    // A header of height 0 counts as hidden too. The first body row must then draw the top line
    // itself.
    const bool headerHidden = header.bHideColHeader || header.nRowHeight == 0;
    // Two ways to colour the body: with bBlockColor whole blocks of rows alternate between two
    // sets, and the colours and borders in the cell records are not read; without it each cell
    // uses its own record.
    if (style.bBlockColor) {
        const int64_t block = desc_.BlockHeight();
        for (int64_t u = first; u < endRow; u += block) {
            // The colour set follows from the body row number and not from where this call began,
            // so rows added later continue the pattern: with blocks of 2, body row 6 is in block 3
            // and takes the odd set. The first row should lie on a block edge, since each pass
            // covers a full block from u.
            const tagGridBlockColors& set = (u / block) % 2 == 0 ? style.evenBlock : style.oddBlock;
            CellStyle s = Colors(set.nTextColor, set.nBackColor);
            s.setBorder(Side::Right, BorderOf(set.nRightStyle, set.nRightColor));
            s.setBorder(Side::Bottom, BorderOf(set.nBottomStyle, set.nBottomColor));
            if (set.nLeftStyle != -1) {
                s.setBorder(Side::Left, BorderOf(set.nLeftStyle, set.nLeftColor));
            }
            if (set.nTopStyle != -1) {
                s.setBorder(Side::Top, BorderOf(set.nTopStyle, set.nTopColor));
            }
            if (all) {
                s.control = platform::grid::kControlStatic;
            }
            const int32_t top = Coordinate(u + h);
            // The last block may be shorter: with 1 header row, blocks of 2 and a row count of 5,
            // the block at body row 4 covers grid row 5 alone.
            const int32_t bottom = Coordinate(std::min(u + h + block - 1, rowCount));
            out(Styles{{top, 1, bottom, cols}, std::move(s)});
            // Cells draw their right and bottom lines, so the left edge of column 1 needs one of
            // its own. It is sent after the block's style and takes the place of a left border
            // given there.
            CellStyle left;
            left.setBorder(Side::Left, BorderOf(set.nRightStyle, set.nRightColor));
            out(Styles{{top, 1, bottom, 1}, std::move(left)});
            // Only the first block touches the top of the body; its top line is drawn like the
            // set's bottom lines.
            if (u == 0 && headerHidden) {
                CellStyle topBorder;
                topBorder.setBorder(Side::Top, BorderOf(set.nBottomStyle, set.nBottomColor));
                out(Styles{{top, 1, top, cols}, std::move(topBorder)});
            }
        }
        if (all) {
            // Must follow the block styles: these set kControlStatic for the whole block, and sent
            // afterwards they would replace the cells' own controls.
            BodyCells(first, endRow, out);
        } else {
            // Theme images change with the theme: reload from the first bitmap-button record.
            for (const auto& row : body.ppCells) {
                const auto found = std::find_if(row.begin(), row.end(), [](const auto& cell) {
                    return cell.wControl == kBitmapButton && !(cell.ctrl.szCondition == "国旗");
                });
                if (found != row.end()) {
                    // One set of images serves all bitmap buttons, so the search ends at the first
                    // record found. The last field is false here, where ControlStyle sends true,
                    // because images already loaded have to be replaced.
                    out(ButtonImages{found->ctrl.nImageNormal, found->ctrl.nImagePressed,
                                     found->ctrl.nImageFocus, false});
                    break;
                }
            }
        }
    } else if (first != endRow) {
        for (int64_t start = first; start < endRow; start += subRows) {
            for (int64_t k = 0; k < subRows; ++k) {
                const int64_t row = h + start + k;
                if (row > rowCount) {
                    break;
                }
                if (k >= static_cast<int64_t>(body.ppCells.size())) {
                    continue;
                }
                const auto& records = body.ppCells[static_cast<size_t>(k)];
                const int32_t held = ColumnsHeld(records, cols);
                for (int32_t c = 0; c < held; ++c) {
                    const tagGridBaseCellInfo& cell = records[static_cast<size_t>(c)];
                    // Every cell gets its own style step, as each record may differ in colours and
                    // borders.
                    CellStyle s = Colors(cell.nTextColor, cell.nBackColor);
                    s.setBorder(Side::Right, BorderOf(cell.nRightStyle, cell.nRightColor));
                    s.setBorder(Side::Bottom, BorderOf(cell.nBottomStyle, cell.nBottomColor));
                    if (cell.nLeftStyle != -1) {
                        s.setBorder(Side::Left, BorderOf(cell.nLeftStyle, cell.nLeftColor));
                    }
                    if (cell.nTopStyle != -1) {
                        // The cell's own top border comes first; only without one does the first
                        // body row under a hidden header borrow the look of its bottom border.
                        s.setBorder(Side::Top, BorderOf(cell.nTopStyle, cell.nTopColor));
                    } else if (start == 0 && k == 0 && headerHidden) {
                        s.setBorder(Side::Top, BorderOf(cell.nBottomStyle, cell.nBottomColor));
                    }
                    if (all) {
                        s.control = platform::grid::kControlStatic;
                    }
                    out(Styles{GridRange::cell(Coordinate(row), c + 1), std::move(s)});
                }
            }
        }
        // Comes after all colours for the same reason as with blocks: the steps above set every
        // cell to kControlStatic.
        if (all) {
            BodyCells(first, endRow, out);
        }
    }
}

// Table rows are grid rows from 1 on, so record r goes to row r + 1, and row 1 counts as the
// header row. Unlike the body of a list, each cell's colours, text and control go out in one
// style.
void GridDescriptionApplier::Table(GridApply mode, const GridSetupSink& out) const {
    using namespace gridsetup;
    const tagGridTableInfo& table = desc_.table;
    const bool all = mode == GridApply::Everything;
    constexpr int32_t kHeaderRows = 1;
    out(HeaderRows{kHeaderRows});
    const int32_t rows = CountOf(table.nRows);
    const int32_t cols = CountOf(table.nCols);
    if (all) {
        out(ColCount{cols});
        out(RowCount{rows});
        // The first row is one unit higher than the others, added after scaling: a height of 20 at
        // rate 1.5 gives 31 for row 1 and 30 below it.
        out(RowHeights{1, 1, Scaled(table.nRowHeight, 1)});
        if (rows >= 2) {
            out(RowHeights{2, rows, Scaled(table.nRowHeight)});
        }
    }
    const int32_t rowsHeld = ColumnsHeld(table.ppCells, rows);
    for (int32_t r = 0; r < rowsHeld; ++r) {
        const int32_t row = r + 1;
        const auto& records = table.ppCells[static_cast<size_t>(r)];
        // A height in the row's first record replaces the common height just sent, so it has to
        // come later. It is used as given, without the extra unit of row 1.
        if (all && !records.empty() && records.front().nRowHeight > 0) {
            out(RowHeights{row, row, Scaled(records.front().nRowHeight)});
        }
        const int32_t held = ColumnsHeld(records, cols);
        for (int32_t c = 0; c < held; ++c) {
            const tagGridTableCellInfo& cell = records[static_cast<size_t>(c)];
            const int32_t col = c + 1;
            if (all && !cell.bVisible) {
                out(HideCols{col, col});
            }
            CellStyle s = Colors(cell.nTextColor, cell.nBackColor);
            if (r == 0) {
                if (all) {
                    out(ColWidths{col, col, Scaled(cell.nWidth)});
                }
                // The table's outer top and left edges get a solid line by default, which
                // SetOwnBorders below replaces where the cell names a style for that side.
                s.setBorder(Side::Top, BorderOf(platform::grid::kBorderSolid, cell.nTopColor));
            }
            if (c == 0) {
                s.setBorder(Side::Left, BorderOf(platform::grid::kBorderSolid, cell.nLeftColor));
            }
            SetOwnBorders(s, cell, [this](int style, int color) { return BorderOf(style, color); });
            if (all) {
                // The cell's whole style in one step: its colours and borders, its text, what its
                // control kind gives it and its wrapping, each over the one before.
                s.value = std::string(cell.szText.view());
                s.control = platform::grid::kControlStatic;
                // Fields that ControlStyle leaves unset keep their value, so a static cell stays
                // kControlStatic from the line above. A bitmap button's images are sent from
                // within this call, before the cell's own style.
                s.overrideWith(ControlStyle(cell, row, col, kHeaderRows, out));
                s.wrapText = cell.bWrapText;
            }
            out(Styles{GridRange::cell(row, col), std::move(s)});
            if (all && cell.bCover) {
                out(Cover{CoverOf(row, col, cell.nCoverRows, cell.nCoverCols)});
            }
        }
    }
}

// Has to run after Header: that sets the row count to the header rows alone, and the last step
// here raises it to hold the initial body rows.
void GridDescriptionApplier::Style(const GridSetupSink& out) const {
    using namespace gridsetup;
    const tagGridStyleInfo& style = desc_.style;
    if (!style.bTrackColWidth) {
        out(StopColWidthTracking{});
    }
    // Zero or less sends nothing, so the frozen columns stay as they are.
    if (style.nFrozenCols > 0) {
        out(FrozenCols{style.nFrozenCols});
    }
    // Row 0 is not counted, hence the minus 1: 2 header rows and 20 initial rows give a count of
    // 21, rows 0 to 21.
    out(RowCount{Coordinate(static_cast<int64_t>(desc_.headerRows) + style.nInitRows - 1)});
}

// Sends only the heights and widths again, for a changed rate, without touching texts, styles or
// counts. The sizes are worked out as in Header, Body and Table, so a change to one of those must
// be made here as well.
void GridDescriptionApplier::Sizes(const GridSetupSink& out) const {
    using namespace gridsetup;
    if (!desc_.IsList()) {
        const tagGridTableInfo& table = desc_.table;
        const int32_t rows = CountOf(table.nRows);
        out(RowHeights{1, 1, Scaled(table.nRowHeight, 1)});
        if (rows >= 2) {
            out(RowHeights{2, rows, Scaled(table.nRowHeight)});
        }
        const int32_t rowsHeld = ColumnsHeld(table.ppCells, rows);
        for (int32_t r = 0; r < rowsHeld; ++r) {
            const auto& records = table.ppCells[static_cast<size_t>(r)];
            if (!records.empty() && records.front().nRowHeight > 0) {
                // Sent after the common heights, since a row's own height replaces the common one,
                // as in Table.
                out(RowHeights{r + 1, r + 1, Scaled(records.front().nRowHeight)});
            }
        }
        // Widths come from the first row's records alone, as they do in Table and Header.
        if (!table.ppCells.empty()) {
            const auto& first = table.ppCells.front();
            const int32_t held = ColumnsHeld(first, CountOf(table.nCols));
            for (int32_t c = 0; c < held; ++c) {
                out(ColWidths{c + 1, c + 1, Scaled(first[static_cast<size_t>(c)].nWidth)});
            }
        }
        return;
    }
    const int32_t h = desc_.headerRows;
    out(RowHeights{0, h - 1, Scaled(desc_.header.nRowHeight)});
    if (!desc_.header.ppCells.empty()) {
        const auto& first = desc_.header.ppCells.front();
        const int32_t held = ColumnsHeld(first, static_cast<int32_t>(kMaxCoordinate - 1));
        for (int32_t c = 0; c < held; ++c) {
            out(ColWidths{c + 1, c + 1, Scaled(first[static_cast<size_t>(c)].nWidth)});
        }
    }
    // A list without body rows has a row count below h, and the range would run backwards; then no
    // step is sent.
    if (h <= context_.rowCount) {
        out(RowHeights{h, context_.rowCount, Scaled(desc_.body.nRowHeight)});
    }
}

// Returns true when the core took the step. On false nothing was done and the caller has to carry
// the step out itself; HeaderRows, ButtonImages and StopColWidthTracking end up there.
bool ApplyGridSetupStep(platform::grid::GridCore& core, const GridSetupStep& step) {
    using namespace gridsetup;
    return std::visit(
        [&core](const auto& s) -> bool {
            using T = std::decay_t<decltype(s)>;
            // The branch is chosen at compile time for each step type. A type added to the steps
            // without a branch here still compiles and returns false, so the caller must know it.
            if constexpr (std::is_same_v<T, RowCount>) {
                core.setRowCount(s.count);
            } else if constexpr (std::is_same_v<T, ColCount>) {
                core.setColCount(s.count);
            } else if constexpr (std::is_same_v<T, FrozenRows>) {
                core.setFrozenRows(s.rows);
            } else if constexpr (std::is_same_v<T, FrozenCols>) {
                core.setFrozenCols(s.cols);
            } else if constexpr (std::is_same_v<T, RowHeights>) {
                core.setRowHeight(s.from, s.to, s.height);
            } else if constexpr (std::is_same_v<T, ColWidths>) {
                core.setColWidth(s.from, s.to, s.width);
            } else if constexpr (std::is_same_v<T, HideRows>) {
                core.hideRows(s.from, s.to, true);
            } else if constexpr (std::is_same_v<T, HideCols>) {
                core.hideCols(s.from, s.to, true);
            } else if constexpr (std::is_same_v<T, Styles>) {
                core.storeStyleRange(s.range, s.style);
            } else if constexpr (std::is_same_v<T, ColHeaderStyle>) {
                // Merged into the present header style, so fields the step leaves unset keep their
                // values.
                core.colHeaderStyle().overrideWith(s.style);
            } else if constexpr (std::is_same_v<T, Cover>) {
                core.setCoveredCells(s.range);
            } else {
                return false;  // the widget's own steps
            }
            return true;
        },
        step);
}
