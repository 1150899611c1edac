/*
 * Works out the final look of a grid cell at paint time and writes the colour state that this
 * depends on into cell styles. ComposeInto layers block colours, selection colours, formatted
 * text, comparison colours and a bold font over the style the grid core composes, so a later layer
 * wins over an earlier one. Whether a cell keeps its own colours over its block's depends on a
 * stamp in its user attributes equalling the current block epoch, which SetHighlight and
 * MarkOwnColors write and RecolourBlocks moves on. The formatted texts and the numbering of
 * visible blocks are caches filled during const calls.
 */
#include "GridCellComposer.h"

#include <strings.h>
#include <utility>

using platform::grid::CellStyle;

namespace {

constexpr int32_t kAttrTextMark = 2;  // "1" while a highlight colours the text
constexpr int32_t kAttrBackMark = 3;  // "1" while a highlight colours the background
// The block epoch in which a cell's own text or background colour was stored.
constexpr int32_t kAttrOwnTextEpoch = 51090;
constexpr int32_t kAttrOwnBackEpoch = 51091;
// Must differ from the live epoch text, so that a cell stamped with it takes its block's colours.
constexpr const char* kNoEpoch = "0";

// The controls that show only while their reference cell holds the condition text.
bool IsConditionalControl(uint16_t control) {
    switch (control) {
        case 52515:  // radio buttons
        case 52516:
        case 52523:  // check boxes
        case 52524:
        case 55000:  // bitmap button
        case 55002:  // the grid's own radio buttons
            return true;
        default:
            return false;
    }
}

}  // namespace

GridCellComposer::GridCellComposer(const GridDescriptions& descriptions, GridColorOf color,
                                   GridFontOf gridFont)
    : desc_(descriptions), color_(std::move(color)), gridFont_(std::move(gridFont)) {}

// Inside a merged range the value is read from the range's top row, while the column stays as
// given: with rows 4 to 6 merged, asking for row 5 reads row 4.
std::string GridCellComposer::ValueAt(const platform::grid::GridCore& core, int32_t row,
                                      int32_t col) {
    if (const auto covering = core.coveredCells(row, col)) {
        row = covering->top;
    }
    return core.value(row, col);
}

CellStyle GridCellComposer::Colors(int textIndex, int backIndex) const {
    return GridColorStyle(color_, textIndex, backIndex);
}

CellStyle GridCellComposer::Compose(const platform::grid::GridCore& core, int32_t row,
                                    int32_t col) const {
    CellStyle style;
    ComposeInto(core, row, col, style);
    return style;
}

void GridCellComposer::ComposeInto(const platform::grid::GridCore& core, int32_t row, int32_t col,
                                   CellStyle& style) const {
    // Has to come first, because the marks and epoch stamps tested below are read from the
    // composed style.
    core.composeStyleInto(row, col, style);
    const bool marked =
        style.userAttribute(kAttrTextMark) == "1" || style.userAttribute(kAttrBackMark) == "1";
    const tagGridBaseCellInfo* cell = nullptr;
    int32_t refRow = 0;
    // Grid rows and columns count from 1 for the table description, hence the minus ones. Row 0,
    // column 0 and a list's header rows get no description, so they leave before formatting,
    // comparison and bold.
    if (row > 0 && col > 0) {
        if (!desc_.IsList()) {
            cell = desc_.table.At(row - 1, col - 1);
            refRow = cell ? cell->nRefRow + row - 1 : 0;
        } else if (row >= desc_.headerRows) {
            cell = desc_.CellInfo(row, col);
            // Relative to the first body row; referenceValue adds headerRows back. With 2 header
            // rows, row 5 and nRefRow 1 this gives 4, and the value is read from grid row 6.
            refRow = cell ? cell->nRefRow + row - desc_.headerRows : 0;
        }
    }
    if (desc_.IsList() && desc_.style.bBlockColor && row >= desc_.headerRows && col >= 1 &&
        static_cast<uint32_t>(col) <= desc_.body.nCols) {
        // The block's colours, unless the cell holds own colours stored since the last colouring.
        const tagGridBlockColors& set = BlockColors(core, row);
        // Text and background are tested separately, so a cell can keep its own text colour and
        // still take the block's background.
        if (style.userAttribute(kAttrOwnTextEpoch) != blockEpochText_) {
            style.textColor = color_(set.nTextColor);
        }
        if (style.userAttribute(kAttrOwnBackEpoch) != blockEpochText_) {
            style.backColor = color_(set.nBackColor);
        }
    }
    bool selected = false;
    if (core.isSelected(row, col) && row >= desc_.headerRows) {
        // Set even when the selection colours are not applied below, since it also switches off
        // the comparison colours.
        selected = true;
        const auto covering = core.coveredCells(row, col);
        const int32_t height = covering ? covering->bottom - covering->top + 1 : 1;
        // A merged cell taller than one block keeps its colours when selected, and so does a
        // highlighted cell.
        if (height <= desc_.SubRows() && !marked) {
            style.textColor = color_(desc_.style.nSelTextColor);
            style.backColor = color_(desc_.style.nSelBackColor);
        }
    }
    if (!cell) {
        return;
    }
    const auto referenceValue = [&] {
        return ValueAt(core, desc_.headerRows + refRow, 1 + cell->nRefCol);
    };
    if (cell->bFormat) {
        style.value = FormattedValue(row, col, *cell, style.valueOr());
    }
    if (!marked && !selected && cell->nCompareMode != 0 && col - 1 == cell->nCompareCol) {
        // Compares the value held by the core, not style.value, which may already be the formatted
        // text.
        const ValueColor vc = ValueColorOf(*cell, col - 1, core.value(row, col), referenceValue());
        if (vc.target == ValueColorTarget::Text) {
            style.textColor = color_(vc.colorIndex);
        } else if (vc.target == ValueColorTarget::Back) {
            style.backColor = color_(vc.colorIndex);
        }
    }
    if (cell->nBold != 0) {
        const std::string ref = referenceValue();
        // Any other reference value, including an empty one, leaves the font as composed. With
        // nBold 700, "1" gives weight 700 and "0" gives weight 0.
        if (ref == "1" || ref == "0") {
            const platform::ui::LogicalFont font = gridFont_();
            style.fontFace = font.face;
            style.fontHeight = font.height;
            style.fontWeight = ref == "1" ? cell->nBold : 0;
        }
    }
}

// Returns a reference into the cache, so the caller must copy the text before another call can
// reformat the entry or clear the map.
const std::string& GridCellComposer::FormattedValue(int32_t row, int32_t col,
                                                    const tagGridBaseCellInfo& cell,
                                                    const std::string& value) const {
    // A bound on the texts kept: past it they are all dropped and formatted again as painted.
    constexpr size_t kMostKept = 4096;
    // Row in the high half, column in the low half: row 1, column 2 gives 4294967298. The casts to
    // uint32_t stop a negative column from sign-extending into the row's bits.
    const uint64_t key =
        static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32 | static_cast<uint32_t>(col);
    if (const auto found = formatted_.find(key); found != formatted_.end()) {
        const FormattedText& kept = found->second;
        // A hit counts only if the value and these format settings are unchanged; otherwise the
        // entry is overwritten in place, which does not grow the map.
        if (kept.value == value && kept.suffix == cell.szSuffix.view() &&
            kept.decimals == cell.nDecimals && kept.comma == cell.bComma &&
            kept.trimDecimals == cell.bTrimDecimals && kept.plusSign == cell.bPlusSign) {
            return kept.shown;
        }
    } else if (formatted_.size() >= kMostKept) {
        formatted_.clear();
    }
    FormattedText& kept = formatted_[key];
    kept.value = value;
    kept.suffix = cell.szSuffix.view();
    kept.decimals = cell.nDecimals;
    kept.comma = cell.bComma;
    kept.trimDecimals = cell.bTrimDecimals;
    kept.plusSign = cell.bPlusSign;
    kept.shown = FormatDisplayValue(cell, value);
    return kept.shown;
}

// A colour index of -1 leaves that colour, its mark and its stamp untouched.
void GridCellComposer::SetHighlight(CellStyle& own, const HighlightColors& colors) const {
    const bool text = colors.textColor != -1;
    const bool back = colors.backColor != -1;
    if (text) {
        own.textColor = color_(colors.textColor);
        own.setUserAttribute(kAttrTextMark, "1");
    }
    if (back) {
        own.backColor = color_(colors.backColor);
        own.setUserAttribute(kAttrBackMark, "1");
    }
    // The highlight's colours are the cell's own (MarkOwnColors of what it sets).
    if (text) {
        own.setUserAttribute(kAttrOwnTextEpoch, blockEpochText_);
    }
    if (back) {
        own.setUserAttribute(kAttrOwnBackEpoch, blockEpochText_);
    }
}

// Call after the colours are set, since a colour absent from the style gets no stamp.
void GridCellComposer::MarkOwnColors(CellStyle& style) const {
    if (style.textColor) {
        style.setUserAttribute(kAttrOwnTextEpoch, blockEpochText_);
    }
    if (style.backColor) {
        style.setUserAttribute(kAttrOwnBackEpoch, blockEpochText_);
    }
}

CellStyle GridCellComposer::NoOwnColors() {
    CellStyle s;
    s.setUserAttribute(kAttrOwnTextEpoch, kNoEpoch);
    s.setUserAttribute(kAttrOwnBackEpoch, kNoEpoch);
    return s;
}

// A stamp from an earlier epoch still counts here, although ComposeInto no longer honours it.
bool GridCellComposer::HasOwnColorStamp(const CellStyle& style) {
    const auto stamped = [&](int32_t id) {
        const std::string_view stamp = style.userAttribute(id);
        return !stamp.empty() && stamp != kNoEpoch;
    };
    return stamped(kAttrOwnTextEpoch) || stamped(kAttrOwnBackEpoch);
}

// Touches no cell: going from epoch 3 to 4 makes every stamp of "3" stale, so those cells take
// their block's colours when next composed.
void GridCellComposer::RecolourBlocks() {
    ++blockEpoch_;
    blockEpochText_ = std::to_string(blockEpoch_);
}

// Numbers blocks without counting hidden ones, so the even and odd colours keep alternating on
// screen. BlockHeight must not be zero.
int64_t GridCellComposer::VisibleBlockOf(const platform::grid::GridCore& core, int32_t row) const {
    const int64_t height = desc_.BlockHeight();
    const int64_t block = (static_cast<int64_t>(row) - desc_.headerRows) / height;
    if (!hiddenBodyRows_) {
        return block;
    }
    // Renumbers only when the core's layout version has changed, as this walks all the blocks.
    if (!numbered_ || numberedVersion_ != core.layoutVersion()) {
        visibleBlocks_.clear();
        int64_t visible = 0;
        for (int64_t top = desc_.headerRows; top <= core.rowCount(); top += height) {
            // A block is judged by its top row. With three blocks and the middle one hidden the
            // list is 0, 1, 1, so the third block takes the odd colours right after the even
            // first.
            visibleBlocks_.push_back(visible);
            if (!core.isRowHidden(static_cast<int32_t>(top))) {
                ++visible;
            }
        }
        numberedVersion_ = core.layoutVersion();
        numbered_ = true;
    }
    if (block < 0 || block >= static_cast<int64_t>(visibleBlocks_.size())) {
        return block;
    }
    return visibleBlocks_[static_cast<size_t>(block)];
}

const tagGridBlockColors& GridCellComposer::BlockColors(const platform::grid::GridCore& core,
                                                        int32_t row) const {
    return VisibleBlockOf(core, row) % 2 == 0 ? desc_.style.evenBlock : desc_.style.oddBlock;
}

// Undoes SetHighlight. Where no description is found the colours stay as they are, but both marks
// are still reset so that selection and comparison colours apply again.
void GridCellComposer::SetNormalColors(CellStyle& own, int32_t row, int32_t col) const {
    const auto colors = [&](int textIndex, int backIndex) {
        own.textColor = color_(textIndex);
        own.backColor = color_(backIndex);
    };
    if (!desc_.IsList()) {
        if (const tagGridTableCellInfo* cell = desc_.table.At(row - 1, col - 1)) {
            colors(cell->nTextColor, cell->nBackColor);
        }
    } else if (desc_.style.bBlockColor) {
        // In the body's columns the block's colours are worked out when the cell is composed:
        // the highlight's only have to go. A column past them stores its block's colours.
        if (col >= 1 && static_cast<uint32_t>(col) <= desc_.body.nCols) {
            own.setUserAttribute(kAttrOwnTextEpoch, kNoEpoch);
            own.setUserAttribute(kAttrOwnBackEpoch, kNoEpoch);
        } else {
            const tagGridBlockColors& set =
                ((row - desc_.headerRows) / desc_.BlockHeight()) % 2 == 0 ? desc_.style.evenBlock
                                                                          : desc_.style.oddBlock;
            colors(set.nTextColor, set.nBackColor);
        }
    } else if (const tagGridBaseCellInfo* cell = desc_.CellInfo(row, col)) {
        colors(cell->nTextColor, cell->nBackColor);
    }
    own.setUserAttribute(kAttrTextMark, "0");
    own.setUserAttribute(kAttrBackMark, "0");
}

bool GridCellComposer::HidesControl(const platform::grid::GridCore& core, int32_t row, int32_t col,
                                    uint16_t control) const {
    if (!desc_.IsList() || row < desc_.headerRows || control == platform::grid::kControlStatic) {
        return false;
    }
    const tagGridBaseCellInfo* cell = desc_.CellInfo(row, col);
    if (!cell || !cell->ctrl.bCondition || !IsConditionalControl(cell->wControl)) {
        return false;
    }
    // The reference row is an offset from this row, while the reference column is absolute and
    // counts from zero.
    const std::string ref = ValueAt(core, row + cell->ctrl.nRefRow, 1 + cell->ctrl.nRefCol);
    // Case is ignored, so a condition of "Y" also shows the control for "y". An empty condition
    // shows it only while the reference cell is empty.
    return strcasecmp(ref.c_str(), cell->ctrl.szCondition.c_str()) != 0;
}
