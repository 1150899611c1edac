#pragma once
// The list control's Qt-free half: the per-cell records, the rules that change them (check boxes,
// caption states, choice cells, the colour rule) and the painters of its cells, its header and
// its drop list, all drawing through platform::ui::DrawingContext.
//
// Rules:
//   - Every item owns one XLISTCTRLDATA per column (its "records"); an item whose records could
//     not be made has none, and every operation on it does nothing.
//   - Item and column arguments are checked: out of range an operation does nothing and returns
//     false, -1 or an empty text.
//   - Texts are bounded: a cell text keeps at most kMaxTextBytes CP932 bytes, a tooltip at most
//     kMaxToolTipChars characters (cut whole); the rows of a drop list are clamped to
//     1..kMaxComboRows, so heights computed from them never overflow.
//   - Colour rule: when column 0 of an item holds anything but an unchecked box, its cells (all
//     but colour cells) draw black on kHighlight; otherwise in their own colours.
//   - Painting never changes the model: a text-choice cell without text shows its initial entry
//     without taking it as its text.
//
// Layer: model. Qt-free.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

namespace chart_list {

using platform::ui::ColorRef;
using platform::ui::Rect;

inline constexpr std::size_t kMaxTextBytes = 1023;
inline constexpr std::size_t kMaxToolTipChars = 80;
inline constexpr int32_t kMaxComboRows = 100;
inline constexpr int32_t kMaxColumns = 256;

inline constexpr ColorRef kHighlight = 0x00A4A4FF;      // red 255, green 164, blue 164
inline constexpr ColorRef kHighlightText = 0x00000000;  // black
inline constexpr ColorRef kGridLine = 0x00C8C8C8;
inline constexpr ColorRef kHeaderCaption = 0x00FF0000;  // blue

enum class ComboType : int32_t { None = 0, Text = 1, Colour = 2, LineThickness = 3 };

// Caption states of a header item (its image index).
enum class CaptionState : int32_t { Nothing = 0, Unchecked = 1, Checked = 2, DropArrow = 3 };

struct XListColours {
    ColorRef face;         // 3D face, button face
    ColorRef highlight3D;  // 3D highlight
    ColorRef shadow;       // 3D shadow, button shadow
    ColorRef buttonText;
    ColorRef grayText;
    ColorRef window;
    ColorRef windowText;
    ColorRef selection;      // the system highlight (drop-list rows)
    ColorRef selectionText;  // the system highlight text
    static XListColours System();
};

// An item as a caller describes it to InsertItem and SetItem: which of its fields count (mask),
// the cell it addresses, its text and its picture index.
struct ListItem {
    static constexpr uint32_t kText = 0x0001;
    static constexpr uint32_t kImage = 0x0002;
    uint32_t mask = 0;
    int32_t iItem = 0;
    int32_t iSubItem = 0;
    std::string text;
    int32_t iImage = -1;
};

// The parts of a cell GetSubItemRect answers: the whole cell, its picture, the rest.
inline constexpr int32_t kSubItemBounds = 0;
inline constexpr int32_t kSubItemIcon = 1;
inline constexpr int32_t kSubItemLabel = 2;

struct XLISTCTRLDATA {
    bool bEnabled = true;
    bool bBold = false;
    int32_t nImage = -1;
    std::string strToolTip;
    ComboType nComboType = ComboType::None;
    bool bComboPressed = false;
    std::vector<std::string> saComboItems;  // the offered texts (a copy of the caller's)
    bool hasComboItems = false;
    int32_t nComboRows = 10;
    int32_t nComboSel = 0;
    ColorRef crText = 0;
    ColorRef crBackground = 0;
    int32_t nCheckedState = -1;
    uint32_t dwItemData = 0;
};

enum class ColumnAlign : uint8_t { Left, Center, Right };

struct XListColumn {
    std::string caption;
    int32_t width = 0;
    ColumnAlign align = ColumnAlign::Left;
    CaptionState state = CaptionState::Nothing;
};

class XListModel {
public:
    explicit XListModel(const XListColours& colours = XListColours::System());

    const XListColours& colours() const { return colours_; }

    // Columns (the header's items). Index of the new column, -1 when there are kMaxColumns.
    // Items inserted before get a record for the new column.
    int32_t InsertColumn(int32_t column, std::string_view caption, int32_t width,
                         ColumnAlign align = ColumnAlign::Left);
    int32_t GetColumns() const { return static_cast<int32_t>(columns_.size()); }
    const XListColumn* Column(int32_t column) const;
    const std::vector<XListColumn>& Columns() const { return columns_; }
    int32_t ColumnLeft(int32_t column) const;
    int32_t TotalWidth() const;

    int32_t GetItemCount() const { return static_cast<int32_t>(items_.size()); }
    // -1 for a negative item; an item past the end is appended. Column 0 takes the colours
    // (kNoColor: the window-text and window colours) and the image.
    int32_t InsertItem(int32_t item, std::string_view text, ColorRef textColour = 0xFFFFFFFF,
                       ColorRef background = 0xFFFFFFFF, int32_t image = -1);
    // Test seam and failure path: an item without records (as after a failed allocation).
    int32_t InsertItemWithoutRecords(int32_t item, std::string_view text);
    bool DeleteItem(int32_t item);
    void DeleteAllItems();

    bool HasRecords(int32_t item) const;
    XLISTCTRLDATA* Cell(int32_t item, int32_t subItem);
    const XLISTCTRLDATA* Cell(int32_t item, int32_t subItem) const;

    bool SetItemText(int32_t item, int32_t subItem, std::string_view text);
    // Text when given (nullopt keeps it); kNoColor colours become window text / window.
    bool SetItemText(int32_t item, int32_t subItem, std::optional<std::string_view> text,
                     ColorRef textColour, ColorRef background);
    std::string GetItemText(int32_t item, int32_t subItem) const;
    std::string GetComboText(int32_t item, int32_t subItem) const {
        return GetItemText(item, subItem);
    }

    bool SetItemColor(int32_t item, int32_t subItem, ColorRef colour);
    ColorRef GetComboColor(int32_t item, int32_t subItem) const;
    bool SetBold(int32_t item, int32_t subItem, bool bold);
    bool GetBold(int32_t item, int32_t subItem) const;
    bool SetItemImage(int32_t item, int32_t subItem, int32_t image);
    bool SetItemLine(int32_t item, int32_t subItem, int32_t line);
    bool SetItemToolTipText(int32_t item, int32_t subItem, std::string_view text);
    std::string GetItemToolTipText(int32_t item, int32_t subItem) const;
    void DeleteAllToolTips();
    bool SetItemData(int32_t item, uint32_t data);
    uint32_t GetItemData(int32_t item) const;
    bool SetEnabled(int32_t item, bool enabled);
    bool GetEnabled(int32_t item) const;

    // Sets the state and lets the caption follow.
    bool SetCheckbox(int32_t item, int32_t subItem, int32_t state);
    int32_t GetCheckbox(int32_t item, int32_t subItem) const;
    int32_t CountCheckedItems(int32_t subItem) const;
    // A click on a box: 0 <-> 1, then the caption follows. False when the cell has no box.
    bool ToggleCheckbox(int32_t item, int32_t subItem);

    // texts null: false. The initial index is clamped to 0 when outside the texts; rows to
    // 1..kMaxComboRows.
    bool SetComboBox(int32_t item, int32_t subItem, ComboType type,
                     const std::vector<std::string>* texts, int32_t rows, int32_t initial,
                     ColorRef colour);
    int32_t GetComboBox(int32_t item, int32_t subItem, ComboType type) const;

    bool SetHeaderCheckedState(int32_t column, CaptionState state);
    int32_t GetHeaderCheckedState(int32_t column) const;
    // A click on a caption in state 1 or 2: switches it and sets every box of the column to the
    // new state less 1 (cells without a box stay without). False for other states.
    bool SwitchCaption(int32_t column);
    // After a box changed: a caption with a state becomes 2 when every item's cell of the column
    // is checked, 1 otherwise.
    void FollowCaption(int32_t column);

    // The text shown by a cell: a text-choice cell without text shows its initial entry.
    std::string ShownText(int32_t item, int32_t subItem) const;
    // Colours a cell draws with, after the disabled-row grey and the colour rule.
    struct CellColours {
        ColorRef text;
        ColorRef background;
    };
    CellColours DrawColours(int32_t item, int32_t subItem) const;

    // Selection (one item).
    int32_t GetCurSel() const { return selected_; }
    bool SetCurSel(int32_t item);

private:
    struct Item {
        std::vector<std::string> texts;
        std::vector<XLISTCTRLDATA> cells;  // empty: no records
    };
    bool InRange(int32_t item, int32_t subItem) const;
    XLISTCTRLDATA NewRecord() const;

    XListColours colours_;
    std::vector<XListColumn> columns_;
    std::vector<Item> items_;
    int32_t selected_ = -1;
};

// Cell painting --------------------------------------------------------------------------------

// The drop button's square for a choice cell's rectangle R (already changed to
// (R.left + 1, R.top, R.right - 2, R.bottom + 1)), shrunk by 1.
Rect ComboButtonRect(const Rect& changed);
// The changed rectangle of a choice cell.
constexpr Rect ChoiceRect(const Rect& r) {
    return {r.left + 1, r.top, r.right - 2, r.bottom + 1};
}

// Small pictures of a cell (nImage); null when the control has none.
struct CellImages {
    int32_t count = 0;
    platform::ui::Size size;
    const platform::ui::Bitmap* const* images = nullptr;
};

// Draws one cell as the custom draw does. spacing: the header's inner spacing.
void DrawCell(platform::ui::DrawingContext& dc, const XListModel& model, int32_t item,
              int32_t subItem, const Rect& bounds, const CellImages& images, int32_t spacing = 0);
void DrawGridLines(platform::ui::DrawingContext& dc, const Rect& r);
// The check mark of a checked box (outer box rectangle before it is shrunk).
void DrawCheckMark(platform::ui::DrawingContext& dc, const Rect& box, ColorRef colour);
// The drop button; returns its rectangle.
Rect DrawDropButton(platform::ui::DrawingContext& dc, const Rect& changed, bool pressed,
                    const XListColours& colours);
// Lines of a line-thickness choice k inside area, as the cell and the drop list draw them.
void DrawThicknessLines(platform::ui::DrawingContext& dc, const Rect& area, int32_t k, int32_t left,
                        int32_t right, ColorRef colour);

// The empty list's text and where it goes.
inline constexpr std::string_view kEmptyListText = "There are no items to show in this view.";
void DrawEmptyList(platform::ui::DrawingContext& dc, const Rect& client, int32_t headerBottom,
                   const XListColours& colours);

// Header painting ------------------------------------------------------------------------------

struct HeaderImages {
    platform::ui::Size size;                            // 0, 0: no image list
    const platform::ui::Bitmap* images[3] = {nullptr};  // images 0-2 of resource 5076
};

// Paints the header's items into client (clip is the part to paint). spacing: inner spacing.
void DrawHeader(platform::ui::DrawingContext& dc, const Rect& client, const Rect& clip,
                const std::vector<XListColumn>& columns, const HeaderImages& images,
                int32_t spacing, const XListColours& colours);
// One item: the image (or arrow), then the caption; returns the caption's drawn width.
int32_t DrawHeaderItem(platform::ui::DrawingContext& dc, Rect r, const XListColumn& column,
                       const HeaderImages& images);

}  // namespace chart_list

#pragma GCC visibility pop
