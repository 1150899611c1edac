#pragma once
// The description records of CKXGrid: what a screen fills in to describe a grid's header, body,
// table and style. Colours are colour indexes of the theme manager, sizes are pixels at the
// reference font size; CKXGrid turns both into real values when it applies a description.
//
// Texts are UTF-8. A text field holds at most the number of CP932 bytes the field had in the
// original layout (its size minus the terminator) and is only written through set(), which cuts
// a longer text at a character boundary, so no write can run past a field.
// Cell tables are owned by their description (ppCells[row][column]); a Set operation of
// CKXGrid replaces the table.
//
// Layer: model. Qt-free, built into KXGridEx-base and tested under the sanitizer build; it includes
// no Qt header and no header of the Qt layer.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

// A text field of at most Capacity - 1 CP932 bytes.
template <std::size_t Capacity>
class GridText {
public:
    static constexpr std::size_t kMaxCp932Bytes = Capacity - 1;

    GridText() { data_[0] = '\0'; }
    GridText(std::string_view text) { set(text); }  // NOLINT: fields are assigned from texts
    GridText& operator=(std::string_view text) {
        set(text);
        return *this;
    }
    // Stores the longest prefix of text that fits; returns false when it was cut.
    bool set(std::string_view text);
    const char* c_str() const { return data_; }
    std::string_view view() const { return data_; }
    bool empty() const { return data_[0] == '\0'; }
    friend bool operator==(const GridText& a, std::string_view b) { return a.view() == b; }

private:
    // A CP932 byte becomes at most 3 UTF-8 bytes (half-width katakana).
    char data_[kMaxCp932Bytes * 3 + 1];
};

// The CP932-bounded prefix (defined in the library; used by GridText::set).
std::string_view GridTextPrefix(std::string_view text, std::size_t maxCp932Bytes);

template <std::size_t Capacity>
bool GridText<Capacity>::set(std::string_view text) {
    const std::string_view kept = GridTextPrefix(text, kMaxCp932Bytes);
    const std::size_t n = kept.size() < sizeof(data_) - 1 ? kept.size() : sizeof(data_) - 1;
    std::memcpy(data_, kept.data(), n);
    data_[n] = '\0';
    return n == text.size();
}

struct tagGridHeaderCellInfo {
    bool bVisible = true;
    GridText<51> szTitle;
    int nWidth = 40;
    int nHorzAlign = 1;
    uint16_t wControl = 52513;
    bool bSort = false;
    int nTextColor = 102;
    int nBackColor = 103;
    int nLeftStyle = 0, nLeftColor = 104;
    int nTopStyle = 0, nTopColor = 105;
    int nRightStyle = 0, nRightColor = 106;
    int nBottomStyle = 0, nBottomColor = 107;
    bool bCover = false;
    int nCoverRows = 0, nCoverCols = 0;
};

struct tagGridCtrlInfo {
    bool bCondition = false;
    int nRefCol = 0;
    int nRefRow = 0;
    int nImageNormal = 0, nImagePressed = 0, nImageFocus = 0;
    int nReserved = 0;
    GridText<61> szText;
    GridText<31> szCondition;
    int nCaptionColor = 0;
    platform::ui::Rect rcImage;  // written by the grid: where the picture was drawn last
    int nImageHeight = 0;        // written by the grid
};

inline constexpr std::size_t kListColorCount = 12;

struct tagGridBaseCellInfo {
    bool bVisible = false;
    int nRowHeight = 0;
    int nWidth = 40;
    int nHorzAlign = 1;
    int nVertAlign = 4;
    uint16_t wControl = 52513;
    int nCursor = 0;
    bool bWrapText = false;
    bool bExtraFlag = false;
    int nTextColor = 127;
    int nBackColor = 128;
    int nLeftStyle = -1, nLeftColor = 0;
    int nTopStyle = -1, nTopColor = 0;
    int nRightStyle = 0, nRightColor = 131;
    int nBottomStyle = 0, nBottomColor = 132;
    bool bFormat = false;
    int nDecimals = 0;
    bool bComma = false;
    bool bTrimDecimals = false;
    bool bPlusSign = false;
    GridText<13> szSuffix;
    int nBold = 0;
    uint16_t wMaxLength = 0;
    int nInputKind = 0;
    int nColorKind = 0;
    int nCompareCol = 0;
    int nRefCol = -1;
    int nRefRow = 0;
    int nLinkCol = -1;
    int nCompareMode = 0;
    int nUpColor = -1, nZeroColor = -1, nDownColor = -1;
    int nUpBackColor = -1, nDownBackColor = -1;
    std::array<int, kListColorCount> nListColors{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    GridText<124> szValueList;
    bool bCover = false;
    int nCoverRows = 0, nCoverCols = 0;
    tagGridCtrlInfo ctrl;

    // The defaults of a table cell (column 0 takes colours 141-146, the others 147-152).
    void SetTableDefaults(bool firstColumn);
};

struct tagGridTableCellInfo : tagGridBaseCellInfo {
    GridText<52> szText;
};

template <typename Cell>
using GridCellTable = std::vector<std::vector<Cell>>;

struct tagGridHeaderInfo {
    bool bHideColHeader = false;
    uint32_t nCols = 0;
    uint32_t nRows = 0;
    int nRowHeight = 20;
    GridCellTable<tagGridHeaderCellInfo> ppCells;
};

template <typename Cell>
struct tagGridCellsInfo {
    uint32_t nCols = 0;
    uint32_t nRows = 0;
    int nRowHeight = 20;
    int nBlinkTextColor = 123;
    int nBlinkBackColor = 124;
    GridCellTable<Cell> ppCells;

    // The cell record, or null outside the table.
    Cell* At(int64_t row, int64_t col) {
        if (row < 0 || col < 0 || row >= static_cast<int64_t>(ppCells.size()) ||
            col >= static_cast<int64_t>(ppCells[static_cast<std::size_t>(row)].size())) {
            return nullptr;
        }
        return &ppCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    }
    const Cell* At(int64_t row, int64_t col) const {
        return const_cast<tagGridCellsInfo*>(this)->At(row, col);
    }
};

using tagGridBodyInfo = tagGridCellsInfo<tagGridBaseCellInfo>;
using tagGridTableInfo = tagGridCellsInfo<tagGridTableCellInfo>;

// One colour set of block colouring: text, background, then style and colour of the left, top,
// right and bottom borders.
struct tagGridBlockColors {
    int nTextColor = 0;
    int nBackColor = 0;
    int nLeftStyle = 0, nLeftColor = 0;
    int nTopStyle = 0, nTopColor = 0;
    int nRightStyle = 0, nRightColor = 0;
    int nBottomStyle = 0, nBottomColor = 0;
};

struct tagGridStyleInfo {
    int nColSelect = 0;
    bool bTrackColWidth = false;
    int nFrozenCols = 0;
    int nInitRows = 0;
    int nReserved = 0;
    bool bSort = false;
    bool bBlockColor = false;
    int nBlockRows = 0;
    int nSelTextColor = 0;
    int nSelBackColor = 0;
    tagGridBlockColors evenBlock;
    tagGridBlockColors oddBlock;

    // Clears the record and writes the defaults of a new list grid.
    void SetDefaults();
};

// The descriptions of one grid with its kind and header-row count, and the way back from a grid
// cell to the record that describes it.
//
// Mapping: the record column is the grid column - 1. A table grid's record row is the grid row -
// headerRows. A list grid's record row is 0 when the body has one sub-row or the row is the first
// body row, else the grid row modulo the sub-row count; grid rows and body rows both map this way
// because the header-row count is a multiple of the sub-row count whenever there are several.
struct GridDescriptions {
    int kind = 0;        // 0 list grid; anything else a table grid
    int headerRows = 1;  // grid rows above the first body row
    tagGridStyleInfo style{};
    tagGridHeaderInfo header;
    tagGridBodyInfo body;
    tagGridTableInfo table;

    bool IsList() const { return kind == 0; }
    // The body's sub-rows per record: its nRows, at least 1 (a count past the int range is 1).
    int32_t SubRows() const;
    // The record row of a grid row by the mapping above.
    int32_t InfoRowOf(int32_t gridRow) const {
        return InfoRowOf(IsList(), headerRows, SubRows(), gridRow);
    }
    static int32_t InfoRowOf(bool list, int32_t headerRows, int32_t subRows, int32_t gridRow);
    // The record of a grid cell (body cell of a list grid, table cell of a table grid), or null
    // outside the records.
    tagGridBaseCellInfo* CellInfo(int32_t gridRow, int32_t gridCol);
    const tagGridBaseCellInfo* CellInfo(int32_t gridRow, int32_t gridCol) const;
    // Grid rows per colour block (sub-rows x nBlockRows, at least one record); 64-bit, since
    // both factors are the caller's.
    int64_t BlockHeight() const;
};

// Fills a header, body or table description for rows x cols with the defaults.
void ResetGridHeaderInfo(tagGridHeaderInfo& info, uint32_t rows, uint32_t cols);
void ResetGridBodyInfo(tagGridBodyInfo& info, uint32_t rows, uint32_t cols);
void ResetGridTableInfo(tagGridTableInfo& info, uint32_t rows, uint32_t cols);

#pragma GCC visibility pop
