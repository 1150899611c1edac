/*
 * Lays out, hit-tests and paints a popup grid of colours, eight to a row, with an optional custom
 * text box above it. layout sets the grid size and the rectangles that the other methods read, so
 * it has to run before hit testing or painting and again after the custom text changes. Positions
 * are PaletteCell values: grid cells count from zero, while negative ones stand for the custom box
 * or no cell. The current hot and initial cells are not stored here but passed in by the caller at
 * each paint.
 */
#include "ChartEngineEx/controls/ColourPalette.h"

using namespace platform::ui;

namespace {

// Marks a literal as 0x00BBGGRR: 0x00002AA5 is red A5, green 2A and blue 0.
constexpr ColorRef C(uint32_t bgr) {
    return bgr;
}

}  // namespace

// Order matters: the cell at row and col shows entry row * 8 + col, so "Dark red" at index 8 opens
// the second row. Inserting an entry moves all later ones on screen.
const std::array<ColourTableEntry, kColourCount> s_ColourTable = {{
    {C(0x00000000), "Black"},
    {C(0x00002AA5), "Brown"},
    {C(0x00404000), "Dark Olive Green"},
    {C(0x00005500), "Dark Green"},
    {C(0x005E0000), "Dark Teal"},
    {C(0x008B0000), "Dark blue"},
    {C(0x0082004B), "Indigo"},
    {C(0x00282828), "Dark grey"},
    {C(0x0000008B), "Dark red"},
    {C(0x002068FF), "Orange"},
    {C(0x00008B8B), "Dark yellow"},
    {C(0x00009300), "Green"},
    {C(0x008E8E38), "Teal"},
    {C(0x00FF0000), "Blue"},
    {C(0x00C07B7B), "Blue-grey"},
    {C(0x00666666), "Grey - 40"},
    {C(0x000000FF), "Red"},
    {C(0x005BADFF), "Light orange"},
    {C(0x0032CD32), "Lime"},
    {C(0x0071B33C), "Sea green"},
    {C(0x00D4FF7F), "Aqua"},
    {C(0x00C09E7D), "Light blue"},
    {C(0x00800080), "Violet"},
    {C(0x007F7F7F), "Grey - 50"},
    {C(0x00CBC0FF), "Pink"},
    {C(0x0000D7FF), "Gold"},
    {C(0x0000FFFF), "Yellow"},
    {C(0x0000FF00), "Bright green"},
    {C(0x00D0E040), "Turquoise"},
    {C(0x00FFFFC0), "Skyblue"},
    {C(0x00480048), "Plum"},
    {C(0x00C0C0C0), "Light grey"},
    {C(0x00E1E4FF), "Rose"},
    {C(0x008CB4D2), "Tan"},
    {C(0x00E0FFFF), "Light yellow"},
    {C(0x0098FB98), "Pale green "},
    {C(0x00EEEEAF), "Pale turquoise"},
    {C(0x008B8368), "Pale blue"},
    {C(0x00FAE6E6), "Lavender"},
    {C(0x00FFFFFF), "White"},
}};

ColourPalette::ColourPalette(int32_t margin, int32_t cellSize)
    : margin_(margin), cellSize_(cellSize) {
    // The swatch is the cell less margin + 1 on each side, and this keeps it at least 5 pixels
    // wide. With margin 5 and size 15 only 3 would remain, so the size becomes 17.
    if (cellSize_ - 2 * margin_ - 2 < 5)
        cellSize_ = 2 * margin_ + 7;
}

// paintCell draws the custom text in this font, so the extent handed to layout should be measured
// with it too.
LogicalFont ColourPalette::customFont() {
    LogicalFont font;
    font.height = 12;
    font.face = "MS UI Gothic";
    font.weight = 0;
    return font;
}

void ColourPalette::setCustomText(std::string text, bool shown) {
    customText_ = std::move(text);
    customBox_ = shown;
}

Rect ColourPalette::layout(Point origin, Size customTextExtent, Size screen, int32_t ownerHeight) {
    const int32_t m = margin_;
    const int32_t c = cellSize_;
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    if (customBox_) {
        textWidth = customTextExtent.cx + 2 * m;
        // The text gets a margin above and below; the other 2 * m + 2 pixels hold the two-pixel
        // rule with a margin on either side. A text 12 high with margin 2 needs 12 + 8 + 2 = 22.
        textHeight = customTextExtent.cy + 4 * m + 2;
    }
    columns_ = 8;
    rows_ = kColourCount / 8 + (kColourCount % 8 ? 1 : 0);
    Rect window{origin.x, origin.y, origin.x + 8 * c + 2 * m, origin.y + rows_ * c + 2 * m};
    if (customBox_) {
        window.bottom += textHeight + m;
        if (textWidth > window.width())
            window.right = window.left + textWidth;
        // Set after the window may have been widened, so the box spans its full width. The
        // rectangle is in client coordinates; the grid keeps its cell size and stays at the left.
        customBoxRect_ = {m, m, window.width() - m, textHeight + m};
    }
    // The right edge is corrected before the left, so a window wider than the screen ends up with
    // its left edge visible.
    if (window.right > screen.cx)
        window = window.offsetBy(screen.cx - window.right, 0);
    if (window.left < 0)
        window = window.offsetBy(-window.left, 0);
    // Flips the window above its owner. With origin y 700, height 118, owner height 20 and screen
    // height 768, the bottom of 818 is too low, so the window moves to 562 and ends at 680.
    if (window.bottom > screen.cy)
        window = window.offsetBy(0, -(window.height() + ownerHeight));
    windowRect_ = window;
    return window;
}

bool ColourPalette::calcCellRect(PaletteCell cell, Rect& rect) const {
    // Also turns away the negative special cells; rect is then left untouched.
    if (cell.row < 0 || cell.row >= rows_ || cell.col < 0 || cell.col >= columns_)
        return false;
    rect.left = cell.col * cellSize_ + margin_;
    rect.top = cell.row * cellSize_ + margin_;
    if (customBox_)
        rect.top += customBoxRect_.height() + margin_;
    rect.right = rect.left + cellSize_;
    rect.bottom = rect.top + cellSize_;
    return true;
}

PaletteCell ColourPalette::cellAt(Point client) const {
    const int32_t x = client.x - margin_;
    int32_t y = client.y - margin_;
    if (customBox_ && customBoxRect_.contains({x, y}))
        return kCustomBoxCell;
    if (customBox_)
        y -= customBoxRect_.height();
    // Truncating toward zero: the margin just above the grid still gives row 0.
    const PaletteCell cell{y / cellSize_, x / cellSize_};
    // With 18 pixel cells, x = -1 still gives column 0 but x = -18 gives -1 and is rejected, as is
    // x = 144, which gives column 8.
    if (cell.row < 0 || cell.row >= rows_ || cell.col < 0 || cell.col >= columns_)
        return kNoCell;
    return cell;
}

// Left and Right wrap within the row, while Up and Down pass through the custom box. The box has
// no column, so Down from {lastRow, 3} goes to the box and then to {0, 0}.
PaletteCell ColourPalette::cellAfterKey(PaletteKey key, PaletteCell from) const {
    const int32_t lastRow = rows_ - 1;
    const int32_t lastCol = columns_ - 1;
    switch (key) {
        case PaletteKey::Down:
            if (from.row < 0)
                return {0, 0};
            if (from.row == lastRow)
                return kCustomBoxCell;
            return {from.row + 1, from.col};
        case PaletteKey::Up:
            if (from.row < 0)
                return {lastRow, 0};
            if (from.row == 0)
                return kCustomBoxCell;
            return {from.row - 1, from.col};
        case PaletteKey::Right:
            if (from.col < 0)
                return {0, 0};
            if (from.col == lastCol)
                return {from.row, 0};
            return {from.row, from.col + 1};
        case PaletteKey::Left:
            if (from.col < 0)
                return {lastRow, lastCol};
            if (from.col == 0)
                return {from.row, lastCol};
            return {from.row, from.col - 1};
    }
    return from;
}

PaletteCell ColourPalette::locate(ColorRef colour) const {
    for (int32_t row = 0; row < rows_; ++row)
        for (int32_t col = 0; col < columns_; ++col) {
            const int32_t index = row * columns_ + col;
            // The whole value is compared, so a colour with bits set in its top byte finds no
            // entry. A colour outside the table is reported as the custom box.
            if (index < kColourCount &&
                s_ColourTable[static_cast<size_t>(index)].crColour == colour)
                return {row, col};
        }
    return kCustomBoxCell;
}

ColorRef ColourPalette::colourAt(PaletteCell cell) const {
    const int32_t index = cell.row * columns_ + cell.col;
    // The result 0 is also the table's black, so a caller cannot tell a bad cell by the colour.
    if (cell.row < 0 || cell.col < 0 || index >= kColourCount)
        return 0;
    return s_ColourTable[static_cast<size_t>(index)].crColour;
}

void ColourPalette::paintCell(DrawingContext& dc, PaletteCell cell, PaletteCell hot,
                              PaletteCell initial) const {
    const int32_t m = margin_;
    if (customBox_ && cell.row == -2) {
        dc.fillRect(customBoxRect_, GetSystemColor(SystemColor::ButtonFace));
        Rect text = customBoxRect_;
        // Cuts off the strip of the dividing rule, so the hot frame encloses only the text.
        text.bottom -= 2 * m + 2;
        if (hot.isCustomBox())
            dc.drawEdge(text, Edge::Raised, EdgeSides::All);
        ScopedFont font(dc, customFont());
        const BackgroundMode oldMode = dc.setBackgroundMode(BackgroundMode::Transparent);
        const ColorRef oldColor = dc.setTextColor(GetSystemColor(SystemColor::ButtonText));
        dc.drawText(customText_, text,
                    TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine);
        dc.setTextColor(oldColor);
        dc.setBackgroundMode(oldMode);
        const int32_t left = customBoxRect_.left + 2 * m;
        const int32_t width = customBoxRect_.width() - 4 * m;
        const int32_t y = customBoxRect_.bottom - m - 2;
        // A dark line directly above a light one looks like an engraved groove between the text
        // and the grid.
        dc.fillRect({left, y, left + width, y + 1}, GetSystemColor(SystemColor::ButtonShadow));
        dc.fillRect({left, y + 1, left + width, y + 2},
                    GetSystemColor(SystemColor::ButtonHighlight));
        return;
    }
    Rect rect;
    if (!calcCellRect(cell, rect))
        return;
    const bool isInitial = cell == initial;
    const bool isHot = cell == hot;
    // The light ground marks the initial cell only while it is not hot. If it is both, the raised
    // edge is drawn after the sunken one and so lies on top.
    dc.fillRect(rect, GetSystemColor(isInitial && !isHot ? SystemColor::ButtonHighlight
                                                         : SystemColor::ButtonFace));
    if (isInitial)
        dc.drawEdge(rect, Edge::Sunken, EdgeSides::All);
    if (isHot)
        dc.drawEdge(rect, Edge::Raised, EdgeSides::All);
    ScopedPen pen(dc, Pen::solid(GetSystemColor(SystemColor::ButtonShadow)));
    ScopedBrush brush(dc, Brush::solid(colourAt(cell)));
    dc.rectangle(rect.deflatedBy(m + 1, m + 1));
}

void ColourPalette::paint(DrawingContext& dc, PaletteCell hot, PaletteCell initial) const {
    for (int32_t row = 0; row < rows_; ++row)
        for (int32_t col = 0; col < columns_; ++col)
            paintCell(dc, {row, col}, hot, initial);
    if (customBox_)
        paintCell(dc, kCustomBoxCell, hot, initial);
    // The window frame comes last so that no cell background paints over it; it uses client
    // coordinates, hence the origin at 0.
    dc.drawEdge({0, 0, windowRect_.width(), windowRect_.height()}, Edge::Raised, EdgeSides::All);
}
