#include "KXBizManager/forms/OrderLabelGrid.h"

#include <algorithm>

#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"

namespace {
constexpr int16_t kLabelText = 141;
constexpr int16_t kLabelError = 186;
constexpr int16_t kLabelBack = 142;
}  // namespace

OrderLabelGrid::OrderLabelGrid(QWidget* parent, int32_t id, const platform::ui::Rect& rect)
    : grid_(parent), designTop_(rect.top) {
    grid_.setObjectName(QString::number(id));
    grid_.setGeometry(rect.left, rect.top, rect.width(), rect.height());
    grid_.Initialize(1, false, std::string());
}

void OrderLabelGrid::Build(const std::vector<int32_t>& widths, const std::vector<int32_t>& heights,
                           const std::vector<Cell>& cells, const std::vector<Span>& spans) {
    widths_ = widths;
    heights_ = heights;
    cellList_ = cells;
    spans_ = spans;
    const double rate = FontManager()->GetFontRate();
    // The labels are drawn in the program's current font, as the cells are sized by its rate: a
    // rebuild after a font change takes the new font, not the one the grid was made with.
    const platform::ui::Font* font = FontManager()->GetFontObject(-1);
    SendToWidget(&grid_, kSetFontMessage, font ? font->handle() : 0, SetFontLParam(true, -1));
    const auto rows = static_cast<uint32_t>(heights.size());
    const auto cols = static_cast<uint32_t>(widths.size());
    tagGridTableInfo& info = grid_.SetGridTableInfo(rows, cols);
    height_ = 0;
    int32_t width = 0;
    for (int32_t w : widths)
        width += static_cast<int32_t>(w * rate);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            tagGridTableCellInfo* cell = info.At(r, c);
            cell->nWidth = widths[c];
            cell->nRowHeight = heights[r];
            cell->nHorzAlign = 1;
        }
    }
    for (const Cell& cell : cells) {
        State& state = cells_[{cell.row, cell.col}];
        if (!state.built) {
            // A cell touched before the first build (a form that applies handed-over choices or
            // its headings first) keeps what was set on it and takes the rest from the table: a
            // label marked or cleared early still shows its label.
            state.built = true;
            state.label = cell.label;
            if (!state.textSet) {
                state.base = cell.text;
                state.text =
                    cell.text + std::string(static_cast<size_t>(std::max(state.stars, 0)), '*');
            }
            if (cell.label) {
                state.textIndex = state.stars > 0 ? kLabelError : kLabelText;
                state.backIndex = kLabelBack;
            } else if (!state.coloursSet) {
                state.textIndex = 147;
                state.backIndex = 148;
            }
        }
        if (tagGridTableCellInfo* record = info.At(cell.row, cell.col)) {
            record->szText = state.text;
            record->nTextColor = state.textIndex;
            record->nBackColor = state.backIndex;
            if (!cell.label)
                record->nHorzAlign = 0;
        }
    }
    for (const Span& span : spans) {
        if (tagGridTableCellInfo* record = info.At(span.row, span.col)) {
            record->bCover = true;
            record->nCoverRows = span.rows - 1;
            record->nCoverCols = span.cols - 1;
        }
    }
    grid_.ApplyGridTableInfo(false);
    // Each row ends where a control's edge at that design place ends at the rate (truncated
    // from the form's design coordinates), not at the sum of row heights truncated one by one:
    // over the rows of a form those losses added up and the last row's controls stood past the
    // table's bottom.
    height_ = 0;
    int32_t designEdge = designTop_;
    for (uint32_t r = 0; r < rows; ++r) {
        const auto edgeTop = static_cast<int32_t>(designEdge * rate);
        designEdge += heights[r];
        const int32_t h = static_cast<int32_t>(designEdge * rate) - edgeTop;
        grid_.core().setRowHeight(static_cast<int32_t>(r) + 1, static_cast<int32_t>(r) + 1, h);
        height_ += h;
    }
    grid_.setEnabled(false);
    grid_.setFixedSize(width + 1, height_ + 1);
    ApplyTheme();
}

void OrderLabelGrid::Rebuild() {
    if (!widths_.empty())
        Build(std::vector<int32_t>(widths_), std::vector<int32_t>(heights_),
              std::vector<Cell>(cellList_), std::vector<Span>(spans_));
}

void OrderLabelGrid::Paint(int32_t row, int32_t col) {
    const State& state = cells_[{row, col}];
    grid_.SetCellValue(row, col, state.text);
    const auto colour = [](int16_t index) { return ThemeManager()->GetColor(index); };
    grid_.SetCellTextColor(row, col, row, col, colour(state.textIndex));
    grid_.SetCellBackColor(row, col, row, col, colour(state.backIndex));
}

void OrderLabelGrid::SetNormal(int32_t row, int32_t col) {
    SetMark(row, col, 0);
}

void OrderLabelGrid::SetMark(int32_t row, int32_t col, int32_t stars) {
    State& state = cells_[{row, col}];
    state.stars = stars;
    state.text = state.base + std::string(static_cast<size_t>(std::max(stars, 0)), '*');
    state.textIndex = stars > 0 ? kLabelError : kLabelText;
    Paint(row, col);
}

void OrderLabelGrid::RefreshMark(int32_t row, int32_t col, int32_t stars) {
    if (IsMarked(row, col))
        SetMark(row, col, stars);
}

bool OrderLabelGrid::IsMarked(int32_t row, int32_t col) const {
    const auto it = cells_.find({row, col});
    return it != cells_.end() && it->second.stars > 0;
}

void OrderLabelGrid::SetText(int32_t row, int32_t col, const std::string& text) {
    State& state = cells_[{row, col}];
    state.base = text;
    state.text = text;
    state.textSet = true;
    Paint(row, col);
}

std::string OrderLabelGrid::Text(int32_t row, int32_t col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? std::string() : it->second.text;
}

void OrderLabelGrid::SetValueColours(const std::vector<std::pair<int32_t, int32_t>>& cells,
                                     int16_t text, int16_t back) {
    for (const auto& [row, col] : cells) {
        State& state = cells_[{row, col}];
        state.textIndex = text;
        state.backIndex = back;
        state.coloursSet = true;
        Paint(row, col);
    }
    grid_.update();
}

int32_t OrderLabelGrid::ValueBackIndex(int32_t row, int32_t col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? -1 : it->second.backIndex;
}

void OrderLabelGrid::ApplyTheme() {
    for (const auto& [key, state] : cells_)
        Paint(key.first, key.second);
    grid_.update();
}
