#pragma once
// The colour palette of the chart's colour pop-up: the 40 fixed colours in 5 rows of 8 with their
// names, and the palette's geometry, highlight moves and drawing, apart from its window
// (CColourPicker.h holds the window) so they are tested without a screen.
//
// Coordinates are the pop-up's client coordinates unless named screen coordinates. A cell is
// (row, column); (-1, -1) is no cell and (-2, -2) the custom ("More...") box.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/DrawingContext.h"

#pragma GCC visibility push(default)

struct ColourTableEntry {
    platform::ui::ColorRef crColour;
    const char* szName;
};

inline constexpr int32_t kColourCount = 40;
extern const std::array<ColourTableEntry, kColourCount> s_ColourTable;

struct PaletteCell {
    int32_t row = -1;
    int32_t col = -1;
    bool isCustomBox() const { return row == -2 && col == -2; }
    friend bool operator==(const PaletteCell&, const PaletteCell&) = default;
};
inline constexpr PaletteCell kNoCell{-1, -1};
inline constexpr PaletteCell kCustomBoxCell{-2, -2};

enum class PaletteKey : uint8_t { Down, Up, Right, Left };

class ColourPalette {
public:
    // margin: the edge width (SM_CXEDGE, 2); cellSize: the side of a cell (18).
    explicit ColourPalette(int32_t margin = 2, int32_t cellSize = 18);

    // Lays the pop-up out with its top-left at origin (screen coordinates): customText extent is
    // the measured size of the custom box text (ignored without a custom box); the pop-up is kept
    // on the primary screen (0, 0, screen): shifted left from the right edge, then right to 0,
    // and above its owner (ownerHeight) when it would leave the bottom. Returns the window
    // rectangle in screen coordinates.
    platform::ui::Rect layout(platform::ui::Point origin, platform::ui::Size customTextExtent,
                              platform::ui::Size screen, int32_t ownerHeight);

    bool calcCellRect(PaletteCell cell, platform::ui::Rect& rect) const;
    // The cell under a client point: the custom box, a cell, or kNoCell outside the grid.
    PaletteCell cellAt(platform::ui::Point client) const;
    // The highlight after an arrow key from the current one.
    PaletteCell cellAfterKey(PaletteKey key, PaletteCell from) const;
    // The cell holding the colour (exact match), or kCustomBoxCell when none holds it.
    PaletteCell locate(platform::ui::ColorRef colour) const;
    platform::ui::ColorRef colourAt(PaletteCell cell) const;

    // Draws one cell (or the custom box), and the whole pop-up.
    void paintCell(platform::ui::DrawingContext& dc, PaletteCell cell, PaletteCell hot,
                   PaletteCell initial) const;
    void paint(platform::ui::DrawingContext& dc, PaletteCell hot, PaletteCell initial) const;

    void setCustomText(std::string text, bool shown);
    bool hasCustomBox() const { return customBox_; }
    const std::string& customText() const { return customText_; }
    const platform::ui::Rect& customBoxRect() const { return customBoxRect_; }
    const platform::ui::Rect& windowRect() const { return windowRect_; }
    int32_t rows() const { return rows_; }
    int32_t columns() const { return columns_; }
    int32_t margin() const { return margin_; }
    int32_t cellSize() const { return cellSize_; }
    // The font of the custom box text.
    static platform::ui::LogicalFont customFont();

private:
    int32_t margin_;
    int32_t cellSize_;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    bool customBox_ = true;
    std::string customText_ = "More...";
    platform::ui::Rect customBoxRect_;
    platform::ui::Rect windowRect_;
};

#pragma GCC visibility pop
