#pragma once
// The label grid behind an order form's inputs: a fixed table whose label cells name the rows
// and turn to the error colour with one "*" per failing leg after an input check, and whose
// value cells carry the side colour. The grid itself is disabled: the inputs lie over it.
//
// The texts and marks are kept here as well as in the grid, so the form (and tests) read a
// label's state without going through the drawing. UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KXGridEx/grid/CKXGrid.h"

#pragma GCC visibility push(default)

class OrderLabelGrid {
public:
    struct Span {
        int32_t row, col, rows, cols;
    };
    // A cell with its text; label cells take the label colours (141 / 186), the others the
    // value colours.
    struct Cell {
        int32_t row, col;
        std::string text;
        bool label;
    };

    OrderLabelGrid(QWidget* parent, int32_t id, const platform::ui::Rect& rect);

    // Builds the table: column widths, per-row heights (pixels at the design font; the grid
    // scales them by the current font rate), the cells and the covered spans. Labels already
    // built keep their marks and colours.
    void Build(const std::vector<int32_t>& widths, const std::vector<int32_t>& heights,
               const std::vector<Cell>& cells, const std::vector<Span>& spans);

    // The plain label in the normal colour.
    void SetNormal(int32_t row, int32_t col);
    // The label with `stars` "*" in the error colour; 0 stars: SetNormal.
    void SetMark(int32_t row, int32_t col, int32_t stars = 1);
    // Re-marks a label that is marked now; a plain label stays plain.
    void RefreshMark(int32_t row, int32_t col, int32_t stars);
    bool IsMarked(int32_t row, int32_t col) const;
    // A value cell's text (label cells keep their label).
    void SetText(int32_t row, int32_t col, const std::string& text);
    std::string Text(int32_t row, int32_t col) const;
    // Colours of value cells (theme indexes).
    void SetValueColours(const std::vector<std::pair<int32_t, int32_t>>& cells, int16_t text,
                         int16_t back);
    int32_t ValueBackIndex(int32_t row, int32_t col) const;
    // Builds the table again at the current font rate (after a font change).
    void Rebuild();
    // Re-applies the theme colours of every cell.
    void ApplyTheme();

    CKXGrid& Grid() { return grid_; }
    int32_t Height() const { return height_; }

private:
    struct State {
        std::string base;
        std::string text;
        bool label = false;
        int32_t stars = 0;
        int16_t textIndex = 147;
        int16_t backIndex = 148;
        bool built = false;       // the table has given the cell its text and kind
        bool textSet = false;     // SetText has given it a text of its own
        bool coloursSet = false;  // SetValueColours has given it colours of its own
    };
    void Paint(int32_t row, int32_t col);

    CKXGrid grid_;
    std::vector<int32_t> widths_;
    std::vector<int32_t> heights_;
    std::vector<Cell> cellList_;
    std::vector<Span> spans_;
    std::map<std::pair<int32_t, int32_t>, State> cells_;
    int32_t height_ = 0;
    int32_t designTop_ = 0;  // the grid's top in the form's design coordinates
};

#pragma GCC visibility pop
