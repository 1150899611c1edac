/*
 * Keeps the contents of a list with text, checkbox, combo and picture cells, and paints its cells
 * and header. An item holds texts and, unless it was inserted without them, one record per text
 * with colours, states and combo choices; most setters go through Cell and refuse when there is no
 * record. Checkbox changes and the caption's check state update each other through FollowCaption
 * and SwitchCaption. For painting, DrawCell takes colours from DrawColours and picks one drawing
 * routine by the record's type, while DrawHeader walks the columns on its own.
 */
#include "ChartEngineEx/controls/XListCtrlModel.h"

#include <algorithm>

#include "platform/core/Text.h"

using namespace platform::ui;

namespace chart_list {

XListColours XListColours::System() {
    // The values are matched by position, so this order must follow the one XListColours expects.
    return {GetSystemColor(SystemColor::ButtonFace),   GetSystemColor(SystemColor::ButtonHighlight),
            GetSystemColor(SystemColor::ButtonShadow), GetSystemColor(SystemColor::ButtonText),
            GetSystemColor(SystemColor::GrayText),     GetSystemColor(SystemColor::Window),
            GetSystemColor(SystemColor::WindowText),   GetSystemColor(SystemColor::Highlight),
            GetSystemColor(SystemColor::HighlightText)};
}

namespace {

std::string Bounded(std::string_view text) {
    return std::string(platform::TruncateToCp932Bytes(text, kMaxTextBytes));
}

// The first n characters (code points) of a UTF-8 text.
std::string FirstChars(std::string_view text, std::size_t n) {
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. The loop stops at
        // the first byte of character n + 1, so a character is never split: two characters of
        // "aéb" are three bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == n)
                break;
            ++chars;
        }
        ++i;
    }
    return std::string(text.substr(0, i));
}

}  // namespace

XListModel::XListModel(const XListColours& colours) : colours_(colours) {}

// The list's colours are written into the record when it is made, so the record keeps them as its
// own values.
XLISTCTRLDATA XListModel::NewRecord() const {
    XLISTCTRLDATA record;
    record.crText = colours_.windowText;
    record.crBackground = colours_.window;
    return record;
}

int32_t XListModel::InsertColumn(int32_t column, std::string_view caption, int32_t width,
                                 ColumnAlign align) {
    if (GetColumns() >= kMaxColumns)
        return -1;
    column = std::clamp(column, 0, GetColumns());
    columns_.insert(
        columns_.begin() + column,
        XListColumn{Bounded(caption), std::clamp(width, 0, 32000), align, CaptionState::Nothing});
    // Existing items grow along with the columns, so their texts, and their records if they have
    // some, stay at least as long as the column list. InRange checks only the column count and
    // relies on this.
    for (Item& item : items_) {
        item.texts.insert(item.texts.begin() + column, std::string());
        if (!item.cells.empty())
            item.cells.insert(item.cells.begin() + column, NewRecord());
    }
    return column;
}

// The pointer leads into the column vector and must not be kept across InsertColumn, which can
// move the elements.
const XListColumn* XListModel::Column(int32_t column) const {
    return column >= 0 && column < GetColumns() ? &columns_[static_cast<std::size_t>(column)]
                                                : nullptr;
}

// Adds the widths to the left of the column. For widths 50, 30 and 20, column 2 starts at 80, and
// a column past the end gives the full 100, which TotalWidth uses.
int32_t XListModel::ColumnLeft(int32_t column) const {
    int32_t x = 0;
    for (int32_t c = 0; c < column && c < GetColumns(); ++c)
        x += columns_[static_cast<std::size_t>(c)].width;
    return x;
}

int32_t XListModel::TotalWidth() const {
    return ColumnLeft(GetColumns());
}

int32_t XListModel::InsertItem(int32_t item, std::string_view text, ColorRef textColour,
                               ColorRef background, int32_t image) {
    if (item < 0)
        return -1;
    // Positions past the end append; negative ones were refused above.
    item = std::min(item, GetItemCount());
    Item row;
    // One text is made even when there are no columns yet, so that texts[0] and cells[0] exist.
    row.texts.assign(static_cast<std::size_t>(std::max(GetColumns(), 1)), std::string());
    row.texts[0] = Bounded(text);
    row.cells.assign(row.texts.size(), NewRecord());
    // kNoColor stands for the list's own colour, and the real value is stored in its place.
    row.cells[0].crText = textColour == kNoColor ? colours_.windowText : textColour;
    row.cells[0].crBackground = background == kNoColor ? colours_.window : background;
    row.cells[0].nImage = image;
    items_.insert(items_.begin() + item, std::move(row));
    // Keeps the selection on the same item: with item 2 selected, inserting at 1 moves it to 3. No
    // selection is -1 and stays so, as item is at least 0.
    if (selected_ >= item)
        ++selected_;
    return item;
}

int32_t XListModel::InsertItemWithoutRecords(int32_t item, std::string_view text) {
    if (item < 0)
        return -1;
    item = std::min(item, GetItemCount());
    // The cells stay empty, so Cell returns null for this item. Its text can still be read and
    // set, but colours, checkboxes, combos and item data are refused.
    Item row;
    row.texts.assign(static_cast<std::size_t>(std::max(GetColumns(), 1)), std::string());
    row.texts[0] = Bounded(text);
    items_.insert(items_.begin() + item, std::move(row));
    return item;
}

bool XListModel::DeleteItem(int32_t item) {
    if (item < 0 || item >= GetItemCount())
        return false;
    items_.erase(items_.begin() + item);
    // Deleting the selected item clears the selection; deleting one above it shifts the number
    // down, so it still names the same item.
    if (selected_ == item)
        selected_ = -1;
    else if (selected_ > item)
        --selected_;
    return true;
}

void XListModel::DeleteAllItems() {
    items_.clear();
    selected_ = -1;
}

bool XListModel::InRange(int32_t item, int32_t subItem) const {
    return item >= 0 && item < GetItemCount() && subItem >= 0 && subItem < GetColumns();
}

bool XListModel::HasRecords(int32_t item) const {
    return item >= 0 && item < GetItemCount() &&
           !items_[static_cast<std::size_t>(item)].cells.empty();
}

// Null means either a position out of range or an item without records. The pointer leads into
// nested vectors, so use it before items or columns are inserted or deleted.
XLISTCTRLDATA* XListModel::Cell(int32_t item, int32_t subItem) {
    if (!InRange(item, subItem) || !HasRecords(item))
        return nullptr;
    return &items_[static_cast<std::size_t>(item)].cells[static_cast<std::size_t>(subItem)];
}

const XLISTCTRLDATA* XListModel::Cell(int32_t item, int32_t subItem) const {
    // The cast only lets both overloads share one lookup; the other overload changes nothing.
    return const_cast<XListModel*>(this)->Cell(item, subItem);
}

// Needs only a valid position, so it also works on items without records, unlike the overload with
// colours.
bool XListModel::SetItemText(int32_t item, int32_t subItem, std::string_view text) {
    if (!InRange(item, subItem))
        return false;
    items_[static_cast<std::size_t>(item)].texts[static_cast<std::size_t>(subItem)] = Bounded(text);
    return true;
}

bool XListModel::SetItemText(int32_t item, int32_t subItem, std::optional<std::string_view> text,
                             ColorRef textColour, ColorRef background) {
    XLISTCTRLDATA* cell = Cell(item, subItem);
    if (cell == nullptr)
        return false;
    // A missing text keeps the current one, while the colours are still written. kNoColor
    // therefore resets a colour to the list default instead of leaving it alone.
    if (text)
        SetItemText(item, subItem, *text);
    cell->crText = textColour == kNoColor ? colours_.windowText : textColour;
    cell->crBackground = background == kNoColor ? colours_.window : background;
    return true;
}

// A position out of range and an empty cell both give an empty string.
std::string XListModel::GetItemText(int32_t item, int32_t subItem) const {
    if (!InRange(item, subItem))
        return {};
    return items_[static_cast<std::size_t>(item)].texts[static_cast<std::size_t>(subItem)];
}

bool XListModel::SetItemColor(int32_t item, int32_t subItem, ColorRef colour) {
    XLISTCTRLDATA* cell = Cell(item, subItem);
    if (cell == nullptr)
        return false;
    cell->crBackground = colour;
    return true;
}

ColorRef XListModel::GetComboColor(int32_t item, int32_t subItem) const {
    const XLISTCTRLDATA* cell = Cell(item, subItem);
    // Returns 0 when there is no record, which is also the value of black.
    return cell != nullptr ? cell->crBackground : 0;
}

bool XListModel::SetBold(int32_t item, int32_t subItem, bool bold) {
    XLISTCTRLDATA* cell = Cell(item, subItem);
    if (cell == nullptr)
        return false;
    cell->bBold = bold;
    return true;
}

bool XListModel::GetBold(int32_t item, int32_t subItem) const {
    const XLISTCTRLDATA* cell = Cell(item, subItem);
    return cell != nullptr && cell->bBold;
}

bool XListModel::SetItemImage(int32_t item, int32_t subItem, int32_t image) {
    XLISTCTRLDATA* cell = Cell(item, subItem);
    if (cell == nullptr)
        return false;
    // The index is stored unchecked; DrawImage skips one that is negative or past the image count.
    cell->nImage = image;
    return true;
}

bool XListModel::SetItemLine(int32_t item, int32_t subItem, int32_t line) {
    XLISTCTRLDATA* cell = Cell(item, subItem);
    if (cell == nullptr)
        return false;
    // The line choice shares its field with the combo selection, and GetComboBox returns it for
    // the LineThickness type.
    cell->nComboSel = line;
    return true;
}

bool XListModel::SetItemToolTipText(int32_t item, int32_t subItem, std::string_view text) {
    XLISTCTRLDATA* cell = Cell(item, subItem);
    if (cell == nullptr)
        return false;
    cell->strToolTip = Bounded(text);
    return true;
}

std::string XListModel::GetItemToolTipText(int32_t item, int32_t subItem) const {
    const XLISTCTRLDATA* cell = Cell(item, subItem);
    // Tooltips are limited twice: by bytes when stored and by characters when read.
    return cell != nullptr ? FirstChars(cell->strToolTip, kMaxToolTipChars) : std::string();
}

void XListModel::DeleteAllToolTips() {
    for (Item& item : items_)
        for (XLISTCTRLDATA& cell : item.cells)
            cell.strToolTip.clear();
}

// Item data and the enabled flag live in the record of column 0, so they need at least one column
// and an item with records.
bool XListModel::SetItemData(int32_t item, uint32_t data) {
    XLISTCTRLDATA* cell = Cell(item, 0);
    if (cell == nullptr)
        return false;
    cell->dwItemData = data;
    return true;
}

uint32_t XListModel::GetItemData(int32_t item) const {
    const XLISTCTRLDATA* cell = Cell(item, 0);
    return cell != nullptr ? cell->dwItemData : 0;
}

bool XListModel::SetEnabled(int32_t item, bool enabled) {
    XLISTCTRLDATA* cell = Cell(item, 0);
    if (cell == nullptr)
        return false;
    cell->bEnabled = enabled;
    return true;
}

bool XListModel::GetEnabled(int32_t item) const {
    const XLISTCTRLDATA* cell = Cell(item, 0);
    // An item without records reports not enabled.
    return cell != nullptr && cell->bEnabled;
}

bool XListModel::SetCheckbox(int32_t item, int32_t subItem, int32_t state) {
    XLISTCTRLDATA* cell = Cell(item, subItem);
    if (cell == nullptr)
        return false;
    // -1 means the cell has no box, 0 unchecked and 1 checked. Values beyond are clamped, so 5 is
    // stored as checked.
    cell->nCheckedState = std::clamp(state, -1, 1);
    FollowCaption(subItem);
    return true;
}

int32_t XListModel::GetCheckbox(int32_t item, int32_t subItem) const {
    const XLISTCTRLDATA* cell = Cell(item, subItem);
    // A missing record looks the same as a cell without a box.
    return cell != nullptr ? cell->nCheckedState : -1;
}

int32_t XListModel::CountCheckedItems(int32_t subItem) const {
    int32_t count = 0;
    for (int32_t item = 0; item < GetItemCount(); ++item)
        count += GetCheckbox(item, subItem) == 1 ? 1 : 0;
    return count;
}

bool XListModel::ToggleCheckbox(int32_t item, int32_t subItem) {
    XLISTCTRLDATA* cell = Cell(item, subItem);
    // A cell without a box is left alone, so a toggle cannot create one.
    if (cell == nullptr || cell->nCheckedState == -1)
        return false;
    cell->nCheckedState = cell->nCheckedState == 0 ? 1 : 0;
    FollowCaption(subItem);
    return true;
}

bool XListModel::SetComboBox(int32_t item, int32_t subItem, ComboType type,
                             const std::vector<std::string>* texts, int32_t rows, int32_t initial,
                             ColorRef colour) {
    XLISTCTRLDATA* cell = Cell(item, subItem);
    // The text list is required even for ComboType::None, although its entries are then not used.
    if (cell == nullptr || texts == nullptr)
        return false;
    const int32_t count = static_cast<int32_t>(std::min<std::size_t>(texts->size(), INT32_MAX));
    // An initial choice out of range falls back to the first entry.
    if (initial < 0 || initial >= count)
        initial = 0;
    cell->nComboType = type;
    // Setting None changes only the type; the old entries and selection remain in the record.
    if (type != ComboType::None) {
        cell->saComboItems.clear();
        for (const std::string& text : *texts)
            cell->saComboItems.push_back(Bounded(text));
        cell->hasComboItems = true;
        cell->nComboRows = std::clamp(rows, 1, kMaxComboRows);
        cell->nComboSel = initial;
        if (type == ComboType::Colour)
            cell->crBackground = colour;
        // An empty list leaves initial at 0 with a count of 0, and this test keeps it from being
        // used as an index. The cell pointer stays valid across the call, since that overload only
        // replaces a text.
        if (initial < count)
            SetItemText(item, subItem, (*texts)[static_cast<std::size_t>(initial)]);
    }
    return true;
}

int32_t XListModel::GetComboBox(int32_t item, int32_t subItem, ComboType type) const {
    const XLISTCTRLDATA* cell = Cell(item, subItem);
    if (cell == nullptr)
        return -1;
    // Line thickness answers with the stored choice, while a text combo is answered by looking for
    // the cell's current text among its entries.
    if (type == ComboType::LineThickness)
        return cell->nComboSel;
    if (type != ComboType::Text)
        return -1;
    const std::string text = GetItemText(item, subItem);
    int32_t index = 0;
    for (const std::string& offered : cell->saComboItems) {
        // Empty entries are not counted: with "", "A" and "B" offered, the text "B" gives 1, not
        // 2. The result is therefore not always a position in saComboItems.
        if (offered.empty())
            continue;
        if (offered == text)
            return index;
        ++index;
    }
    return -1;
}

bool XListModel::SetHeaderCheckedState(int32_t column, CaptionState state) {
    if (column < 0 || column >= GetColumns())
        return false;
    columns_[static_cast<std::size_t>(column)].state = state;
    return true;
}

// Gives the state as a number, or -1 for an unknown column.
int32_t XListModel::GetHeaderCheckedState(int32_t column) const {
    const XListColumn* c = Column(column);
    return c != nullptr ? static_cast<int32_t>(c->state) : -1;
}

// Flips the caption's box and carries the new state to the boxes below it. Captions in another
// state refuse.
bool XListModel::SwitchCaption(int32_t column) {
    const XListColumn* c = Column(column);
    if (c == nullptr || (c->state != CaptionState::Unchecked && c->state != CaptionState::Checked))
        return false;
    const CaptionState next =
        c->state == CaptionState::Unchecked ? CaptionState::Checked : CaptionState::Unchecked;
    columns_[static_cast<std::size_t>(column)].state = next;
    // Relies on Unchecked being 1 and Checked being 2 in the enumeration, so that subtracting 1
    // gives the cell values 0 and 1.
    const int32_t boxState = static_cast<int32_t>(next) - 1;
    for (int32_t item = 0; item < GetItemCount(); ++item) {
        XLISTCTRLDATA* cell = Cell(item, column);
        // Cells without a box keep their -1.
        if (cell != nullptr && cell->nCheckedState != -1)
            cell->nCheckedState = boxState;
    }
    return true;
}

void XListModel::FollowCaption(int32_t column) {
    const XListColumn* c = Column(column);
    if (c == nullptr || c->state == CaptionState::Nothing)
        return;
    // The caption counts as checked only when each item has the value 1 in this column. A cell
    // without a box or without a record gives -1 and so makes it unchecked. The loop ends at the
    // first such item.
    bool all = true;
    for (int32_t item = 0; item < GetItemCount() && all; ++item)
        all = GetCheckbox(item, column) == 1;
    columns_[static_cast<std::size_t>(column)].state =
        all ? CaptionState::Checked : CaptionState::Unchecked;
}

std::string XListModel::ShownText(int32_t item, int32_t subItem) const {
    std::string text = GetItemText(item, subItem);
    const XLISTCTRLDATA* cell = Cell(item, subItem);
    // An empty text combo shows its selected entry instead. The bounds test covers a selection
    // that does not fit the entries, as SetItemLine writes the same field without a check.
    if (text.empty() && cell != nullptr && cell->nComboType == ComboType::Text &&
        cell->nComboSel >= 0 &&
        static_cast<std::size_t>(cell->nComboSel) < cell->saComboItems.size())
        text = cell->saComboItems[static_cast<std::size_t>(cell->nComboSel)];
    return text;
}

XListModel::CellColours XListModel::DrawColours(int32_t item, int32_t subItem) const {
    CellColours out{colours_.windowText, colours_.window};
    if (const XLISTCTRLDATA* cell = Cell(item, subItem))
        out = {cell->crText, cell->crBackground};
    // GetEnabled is also false for items without records, so HasRecords is needed to keep those
    // from turning grey.
    if (!GetEnabled(item) && HasRecords(item))
        out.text = colours_.grayText;
    const XLISTCTRLDATA* cell = Cell(item, subItem);
    // Returning here keeps the highlight colours from replacing the colour that the cell is meant
    // to show.
    if (cell != nullptr && cell->nComboType == ComboType::Colour)
        return out;
    if (GetCheckbox(item, 0) != 0)
        out = {kHighlightText, kHighlight};
    return out;
}

bool XListModel::SetCurSel(int32_t item) {
    // A refused position leaves the current selection as it was.
    if (item < 0 || item >= GetItemCount())
        return false;
    selected_ = item;
    return true;
}

// Painting -------------------------------------------------------------------------------------

void DrawGridLines(DrawingContext& dc, const Rect& r) {
    // Only the right and bottom edges are drawn, so neighbouring cells share single lines instead
    // of doubling them.
    ScopedPen pen(dc, Pen::solid(kGridLine));
    dc.moveTo({r.right - 1, r.top});
    dc.lineTo({r.right - 1, r.bottom - 1});
    dc.moveTo({r.left, r.bottom - 1});
    dc.lineTo({r.right, r.bottom - 1});
}

void DrawCheckMark(DrawingContext& dc, const Rect& box, ColorRef colour) {
    ScopedPen pen(dc, Pen::solid(colour));
    // The mark is drawn from right to left in strokes three pixels high. For a box at 0, 0 the
    // long arm runs from x = 14, y = 1 down to x = 7, y = 8.
    int32_t x = box.left + 14;
    int32_t y = box.top + 1;
    for (int32_t i = 0; i < 8; ++i, --x, ++y) {
        dc.moveTo({x, y});
        dc.lineTo({x, y + 3});
    }
    // After the loop y is one past the lowest stroke, so going back 2 starts the short arm one
    // pixel higher. It then climbs from x = 6, y = 7 to x = 3, y = 4.
    y -= 2;
    for (int32_t i = 0; i < 4; ++i, --x, --y) {
        dc.moveTo({x, y});
        dc.lineTo({x, y + 3});
    }
}

// Gives a square at the right end of the field, one pixel taller than it and pushed 3 pixels right
// before being shrunk by 1 on each side. A field of 100 by 16 at 0, 0 yields 87 to 102 across and
// 1 to 16 down.
Rect ComboButtonRect(const Rect& changed) {
    const int32_t side = changed.height() + 1;
    const int32_t right = changed.right + 3;
    const int32_t bottom = changed.bottom + 1;
    return Rect{right - side, bottom - side, right, bottom}.inflatedBy(-1, -1);
}

Rect DrawDropButton(DrawingContext& dc, const Rect& changed, bool pressed,
                    const XListColours& colours) {
    const Rect button = ComboButtonRect(changed);
    Rect face = button;
    int32_t ax = 0;
    int32_t ay = 0;
    // The raised face is inset by 2 and the pressed one by 1. With the differing offsets the arrow
    // lands one pixel further right and down when pressed.
    if (!pressed) {
        dc.drawEdge(face, Edge::Etched);
        face = face.inflatedBy(-2, -2);
        dc.fillRect(face, colours.face);
        ax = face.left + 5;
        ay = face.top + 6;
    } else {
        dc.frameRect(face, colours.shadow);
        face = face.inflatedBy(-1, -1);
        dc.fillRect(face, colours.face);
        ax = face.left + 7;
        ay = face.top + 8;
    }
    ScopedPen pen(dc, Pen::solid(0));
    // Three rows of 5, 3 and 1 pixels, each starting one pixel further right, form a triangle
    // pointing down.
    for (int32_t i = 0, len = 5; len > 0; ++i, len -= 2) {
        dc.moveTo({ax + i, ay + i});
        dc.lineTo({ax + i + len, ay + i});
    }
    return button;
}

void DrawThicknessLines(DrawingContext& dc, const Rect& area, int32_t k, int32_t left,
                        int32_t right, ColorRef colour) {
    // Codes 0 to 5 draw one line more than the code, except 4, which is a single dotted line.
    // Other codes draw one solid line. The dotted pen has colour 0 and does not use the colour
    // passed in.
    const bool dotted = k == 4;
    const int32_t lines = dotted ? 1 : (k >= 0 && k <= 5 ? k + 1 : 1);
    const int32_t counted = dotted ? 0 : (k >= 0 && k <= 5 ? k : 0);
    ScopedPen pen(dc, dotted ? Pen{PenStyle::Dot, 1, 0} : Pen::solid(colour));
    // Centres the group: in an area from 0 to 20, code 3 starts at 9 and fills rows 9 to 12.
    int32_t y = (area.bottom + 1 + area.top - counted) / 2;
    for (int32_t i = 0; i < lines; ++i, ++y) {
        dc.moveTo({left, y});
        dc.lineTo({right, y});
    }
}

namespace {

TextFormat AlignOf(const XListModel& model, int32_t subItem) {
    const XListColumn* column = model.Column(subItem);
    // An unknown column is treated as left-aligned, which needs no flag of its own.
    const ColumnAlign align = column != nullptr ? column->align : ColumnAlign::Left;
    const TextFormat base = TextFormat::VCenter | TextFormat::SingleLine | TextFormat::NoPrefix;
    switch (align) {
        case ColumnAlign::Center:
            return base | TextFormat::Center;
        case ColumnAlign::Right:
            return base | TextFormat::Right;
        default:
            return base;
    }
}

int32_t DrawImage(DrawingContext& dc, const XLISTCTRLDATA* cell, const Rect& r, ColorRef background,
                  const CellImages& images, int32_t spacing) {
    // The background is painted even when no picture follows, because DrawCellText later fills
    // only the part to the right of the returned width.
    dc.fillRect(r, background);
    if (cell == nullptr || images.images == nullptr || cell->nImage < 0 ||
        cell->nImage >= images.count || r.width() < 1)
        return 0;
    const Bitmap* image = images.images[cell->nImage];
    if (image == nullptr)
        return 0;
    const int32_t x = r.left + spacing;
    const int32_t y = r.top + (r.height() - images.size.cy) / 2;
    // Keeps a picture wider than a narrow column from running into the next cell.
    ScopedClip clip(dc, r);
    dc.drawBitmapAt(image, {x, y});
    // The caller moves the text right by this amount; a spacing of 3 and a 16 pixel picture give
    // 19.
    return spacing + images.size.cx;
}

void DrawCellText(DrawingContext& dc, const XListModel& model, int32_t item, int32_t subItem,
                  const Rect& r, ColorRef text, ColorRef background) {
    dc.fillRect(r, background);
    const std::string shown = model.GetItemText(item, subItem);
    if (!shown.empty()) {
        // Works on a copy of the current font, so a bold cell changes only the weight and the
        // context gets its font back at the end of the block.
        LogicalFont font = dc.font();
        if (model.GetBold(item, subItem))
            font.weight = 700;
        ScopedFont scopedFont(dc, font);
        const ColorRef oldText = dc.setTextColor(text);
        const BackgroundMode oldMode = dc.setBackgroundMode(BackgroundMode::Transparent);
        dc.drawText(shown, r, AlignOf(model, subItem));
        dc.setBackgroundMode(oldMode);
        dc.setTextColor(oldText);
    }
    // The lines come last because the fill above would cover them, and they are drawn for empty
    // cells as well.
    DrawGridLines(dc, r);
}

void DrawCheckbox(DrawingContext& dc, const XListModel& model, int32_t item, int32_t subItem,
                  const Rect& r, ColorRef text, ColorRef background) {
    const XListColours& colours = model.colours();
    dc.fillRect(r, background);
    DrawGridLines(dc, r);
    const std::string shown = model.GetItemText(item, subItem);
    // The box is as high as the cell less 2. It stands 10 pixels from the left when text follows
    // and is centred otherwise: in an empty cell 60 wide and 20 high it covers 21 to 39.
    const int32_t side = r.height() - 2;
    Rect box{r.left + 10, r.top, r.left + 10 + side, r.bottom - 1};
    if (shown.empty()) {
        box.left = r.left + (r.width() - side) / 2;
        box.right = box.left + side;
    }
    // The check mark's offsets count from the box before it is shrunk, so that rectangle is kept
    // aside.
    const Rect outer = box;
    box = box.inflatedBy(-2, -2);
    dc.fillRect(box, colours.window);
    dc.drawEdge(box, Edge::Etched);
    if (model.GetCheckbox(item, subItem) == 1)
        DrawCheckMark(dc, outer, model.GetEnabled(item) ? ColorRef{0} : colours.grayText);
    if (!shown.empty()) {
        const ColorRef oldText = dc.setTextColor(text);
        const BackgroundMode oldMode = dc.setBackgroundMode(BackgroundMode::Transparent);
        dc.drawText(shown, Rect{box.right + 4, r.top, r.right, r.bottom},
                    TextFormat::VCenter | TextFormat::SingleLine | TextFormat::NoPrefix);
        dc.setBackgroundMode(oldMode);
        dc.setTextColor(oldText);
    }
}

void DrawComboText(DrawingContext& dc, const XListModel& model, const XLISTCTRLDATA& cell,
                   int32_t item, int32_t subItem, const Rect& bounds, ColorRef background) {
    const XListColours& colours = model.colours();
    dc.fillRect(bounds, background);
    DrawGridLines(dc, bounds);
    const Rect r = ChoiceRect(bounds);
    const Rect button = ComboButtonRect(r);
    // ShownText is used rather than the plain text, so a cell without its own text shows the
    // selected entry.
    const std::string shown = model.ShownText(item, subItem);
    if (!shown.empty()) {
        // The text ends before the button, leaving the button's area to DrawDropButton.
        const Rect textRect{r.left + 2, r.top - 1, button.left - 1, r.bottom};
        dc.fillRect(Rect{r.left, r.top, button.left, r.bottom - 2}, colours.window);
        const ColorRef oldText =
            dc.setTextColor(model.GetEnabled(item) ? colours.windowText : colours.grayText);
        const BackgroundMode oldMode = dc.setBackgroundMode(BackgroundMode::Transparent);
        dc.drawText(shown, textRect,
                    TextFormat::VCenter | TextFormat::SingleLine | TextFormat::NoPrefix);
        dc.setBackgroundMode(oldMode);
        dc.setTextColor(oldText);
    }
    DrawDropButton(dc, r, cell.bComboPressed, colours);
}

void DrawComboColour(DrawingContext& dc, const XListModel& model, const XLISTCTRLDATA& cell,
                     const Rect& bounds) {
    // The record's background colour fills the whole field, and the button is drawn over its right
    // end.
    const Rect r = ChoiceRect(bounds);
    dc.fillRect(Rect{r.left, r.top + 1, r.right, r.bottom - 1}, cell.crBackground);
    DrawDropButton(dc, r, cell.bComboPressed, model.colours());
}

void DrawComboLineThick(DrawingContext& dc, const XListModel& model, const XLISTCTRLDATA& cell,
                        const Rect& bounds, ColorRef background) {
    const Rect r = ChoiceRect(bounds);
    // Leaves room for the button, which is about as wide as the field is high: a field 18 pixels
    // high gives up 16 on the right.
    const Rect area{r.left, r.top + 1, r.right - (r.height() - 2), r.bottom - 1};
    dc.fillRect(area, background);
    dc.frameRect(Rect{area.left, area.top, area.right - 1, area.bottom - 1},
                 model.colours().shadow);
    DrawThicknessLines(dc, area, cell.nComboSel, area.left + 5, area.right - 4, 0);
    DrawDropButton(dc, r, cell.bComboPressed, model.colours());
}

}  // namespace

void DrawCell(DrawingContext& dc, const XListModel& model, int32_t item, int32_t subItem,
              const Rect& bounds, const CellImages& images, int32_t spacing) {
    const XListModel::CellColours colours = model.DrawColours(item, subItem);
    const XLISTCTRLDATA* cell = model.Cell(item, subItem);
    // A cell without a record counts as ComboType::None, which is why the cases below may
    // dereference the pointer.
    const ComboType type = cell != nullptr ? cell->nComboType : ComboType::None;
    switch (type) {
        case ComboType::Text:
            DrawComboText(dc, model, *cell, item, subItem, bounds, colours.background);
            return;
        case ComboType::Colour:
            DrawComboColour(dc, model, *cell, bounds);
            return;
        case ComboType::LineThickness:
            DrawComboLineThick(dc, model, *cell, bounds, colours.background);
            return;
        default:
            break;
    }
    // Combo types were handled first, so a cell with both a combo and a checkbox is drawn as a
    // combo.
    if (cell != nullptr && cell->nCheckedState != -1) {
        DrawCheckbox(dc, model, item, subItem, bounds, colours.text, colours.background);
        return;
    }
    Rect r = bounds;
    // The picture is placed using the full cell, and only then does the left edge move to leave
    // the rest for the text.
    r.left += DrawImage(dc, cell, r, colours.background, images, spacing);
    DrawCellText(dc, model, item, subItem, r, colours.text, colours.background);
}

void DrawEmptyList(DrawingContext& dc, const Rect& client, int32_t headerBottom,
                   const XListColours& colours) {
    // The message starts 10 pixels below the header, and nothing is drawn when that leaves no
    // room.
    const Rect area{client.left, client.top + headerBottom + 10, client.right, client.bottom};
    if (area.isEmpty())
        return;
    dc.fillRect(area, colours.window);
    const ColorRef oldText = dc.setTextColor(colours.windowText);
    const ColorRef oldBack = dc.setBackgroundColor(colours.window);
    dc.drawText(kEmptyListText, area,
                TextFormat::Center | TextFormat::WordBreak | TextFormat::NoPrefix);
    dc.setBackgroundColor(oldBack);
    dc.setTextColor(oldText);
}

// Header -----------------------------------------------------------------------------------------

int32_t DrawHeaderItem(DrawingContext& dc, Rect r, const XListColumn& column,
                       const HeaderImages& images) {
    // w is the room taken beside the caption: positive for a picture on the left, negative for an
    // arrow on the right. The function returns the visible width of the caption, or 0 when none is
    // drawn.
    int32_t w = 0;
    const int32_t state = static_cast<int32_t>(column.state);
    if (state == 1 || state == 2) {
        // The state is the index, so the picture array needs entries at 1 and 2.
        const Bitmap* image = images.images[state];
        if (image != nullptr && images.size.cx > 0 && r.width() >= 1) {
            const int32_t y = (r.top + r.bottom) / 2 - images.size.cy / 2;
            ScopedClip clip(dc, Rect{r.left, r.top, r.right, r.bottom});
            dc.drawBitmapAt(image, {r.left, y});
            w = images.size.cx;
        }
    } else if (state == 3) {
        // This is the same square that ComboButtonRect would give for the header cell, here used
        // only to place the arrow.
        const Rect square =
            Rect{r.right + 3 - (r.height() + 1), r.top, r.right + 3, r.top + r.height() + 1}
                .inflatedBy(-1, -1);
        ScopedPen pen(dc, Pen::solid(0));
        for (int32_t i = 0, len = 5; len > 0; ++i, len -= 2) {
            dc.moveTo({square.left + 3 + i, square.top + 6 + i});
            dc.lineTo({square.left + 3 + i + len, square.top + 6 + i});
        }
        w = -6;
    }
    // The sign picks the side that gives way, so an arrow shortens the caption area by 6 on the
    // right.
    if (w < 0)
        r.right += w;
    else
        r.left += w;
    // This colour is not restored here; DrawHeader puts the original back after the last column.
    dc.setTextColor(kHeaderCaption);
    if (r.width() < 1 || column.caption.empty())
        return 0;
    dc.drawText(column.caption, r,
                TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine |
                    TextFormat::EndEllipsis | TextFormat::NoPrefix);
    return std::max(0, std::min(r.width(), dc.textExtent(column.caption).cx));
}

void DrawHeader(DrawingContext& dc, const Rect& client, const Rect& clip,
                const std::vector<XListColumn>& columns, const HeaderImages& images,
                int32_t spacing, const XListColours& colours) {
    if (clip.isEmpty())
        return;
    // Only the clip area is filled, while the columns below are drawn over their full extent.
    dc.fillRect(clip, colours.face);
    const ColorRef oldBack = dc.setBackgroundColor(colours.face);
    const ColorRef oldText = dc.setTextColor(colours.buttonText);
    const BackgroundMode oldMode = dc.setBackgroundMode(BackgroundMode::Transparent);
    int32_t x = client.left;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Rect item{x, client.top, x + columns[i].width, client.bottom};
        DrawHeaderItem(dc, item.inflatedBy(-spacing, 0), columns[i], images);
        // A divider goes between columns but not after the last, where the outer frame follows. A
        // dark line beside a light one makes it look engraved.
        if (i + 1 < columns.size()) {
            {
                // The inner block ends this pen's scope before the light pen is selected.
                ScopedPen pen(dc, Pen::solid(colours.shadow));
                dc.moveTo({item.right - 1, item.top + 2});
                dc.lineTo({item.right - 1, item.bottom - 2});
            }
            ScopedPen pen(dc, Pen::solid(colours.highlight3D));
            dc.moveTo({item.right, item.top + 2});
            dc.lineTo({item.right, item.bottom - 2});
        }
        x = item.right;
    }
    const int32_t total = x - client.left;
    if (total > 0) {
        const Rect frame{client.left, client.top, client.left + total, client.bottom};
        // The light pen draws the left and top edges in one stroke, ending at the top right
        // corner.
        ScopedPen light(dc, Pen::solid(colours.highlight3D));
        dc.moveTo({frame.left, frame.bottom - 1});
        dc.lineTo({frame.left, frame.top});
        dc.lineTo({frame.right - 1, frame.top});
        // The dark pen continues from that corner without a moveTo, so no line or move may be
        // added between the two.
        ScopedPen dark(dc, Pen::solid(colours.shadow));
        dc.lineTo({frame.right - 1, frame.bottom - 1});
        dc.lineTo({frame.left - 1, frame.bottom - 1});
    }
    dc.setBackgroundMode(oldMode);
    dc.setTextColor(oldText);
    dc.setBackgroundColor(oldBack);
}

}  // namespace chart_list
