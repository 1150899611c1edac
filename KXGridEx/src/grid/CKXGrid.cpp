/*
 * Turns descriptions of a header, body, table and style into cells of a grid core, then composes
 * and paints each cell when it is drawn. A caller sizes a description, fills it in and applies it;
 * the applier breaks it into setup steps, which CarryOut runs on the core or on this object.
 * Public methods mostly take zero-based data positions, which become grid positions by adding the
 * header rows and one column. Running highlights are keyed by grid row and column, so the methods
 * that remove, shift or sort rows must move those keys as well. Mouse input is passed to a
 * separate input object, while timer, font, theme and command messages arrive through
 * HandleMessage.
 */
#include "KXGridEx/grid/CKXGrid.h"

#include <QEvent>
#include <QImage>
#include <QPalette>
#include <algorithm>
#include <chrono>
#include <vector>

#include "GridCellComposer.h"
#include "GridCellInput.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "cells/GridCellControls.h"
#include "cells/GridRadioPictures.h"
#include "platform/core/TimeoutQueue.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/Repaint.h"
#include "platform/ui/Window.h"

using platform::grid::Border;
using platform::grid::CellStyle;
using platform::grid::GridRange;
using platform::grid::Rect;
using platform::grid::Side;
using platform::ui::ColorRef;

namespace {

// One handle shared by every grid in the process, 0 until SetGridMainWindow is called. It is
// stored and handed out here, nothing more.
platform::WindowHandle g_mainWindow = 0;

// The grid's timer that ends change highlights.
constexpr std::uintptr_t kHighlightTimerId = 0x10000;

// Moves every running highlight to the row newRowOf gives for its row, with its column; nullopt
// ends it without giving the cell its normal colours (its row is gone).
template <typename NewRowOf>
void MoveHighlightRows(platform::TimeoutQueue& highlights, const NewRowOf& newRowOf) {
    // A highlight is known by its position, not by its cell. If rows shift and the keys stay
    // behind, the timer later restores normal colours on whatever row now stands at the old number
    // and leaves the moved cell highlighted.
    highlights.remap(
        [&](const platform::TimeoutQueue::Key& cell) -> std::optional<platform::TimeoutQueue::Key> {
            if (const std::optional<int32_t> row = newRowOf(cell.first)) {
                return platform::TimeoutQueue::Key{*row, cell.second};
            }
            return std::nullopt;
        });
}

}  // namespace

void SetGridMainWindow(platform::WindowHandle window) {
    g_mainWindow = window;
}

platform::WindowHandle GridMainWindow() {
    return g_mainWindow;
}

// Each hook asks its manager at the moment it is called and keeps nothing, so a changed theme or
// font table is seen by the next call without building the environment again.
GridEnvironment GridEnvironment::FromManagers() {
    GridEnvironment env;
    env.color = [](int index, int theme) { return ThemeManager()->GetColor(index, theme); };
    env.font = [](int entry) {
        const platform::ui::Font* font = FontManager()->GetFontObject(entry);
        // An entry without a font object gets a fixed 9 point face, so callers receive a usable
        // font for every entry.
        return font ? font->logical() : platform::ui::LogicalFont::fromPoints("MS UI Gothic", 9);
    };
    env.textHeight = [](int entry) { return FontManager()->GetFontTmHeight(entry); };
    env.fontRate = [](int entry) { return FontManager()->GetFontRate(entry); };
    env.image = [](int index) { return ThemeManager()->GetImageHandle(index); };
    env.flagImage = [](const std::string& pair) {
        return ThemeManager()->GetImageHandleForCurrency(pair);
    };
    env.radioPicture = [](bool selected) { return gridradio::ThemedPicture(selected); };
    return env;
}

// Does no work and reports 1. C linkage gives the symbol an unmangled name.
extern "C" int GXGridInit() {
    return 1;
}

CKXGrid::CKXGrid(QWidget* parent, GridEnvironment environment, platform::grid::GridSurface surface)
    : GridView(parent, surface), m_env(std::move(environment)) {
    // A caller may supply some hooks and leave the others empty. Each empty one is filled from the
    // managers, so later code can call all the hooks without testing them.
    const GridEnvironment defaults = GridEnvironment::FromManagers();
    if (!m_env.color)
        m_env.color = defaults.color;
    if (!m_env.font)
        m_env.font = defaults.font;
    if (!m_env.textHeight)
        m_env.textHeight = defaults.textHeight;
    if (!m_env.fontRate)
        m_env.fontRate = defaults.fontRate;
    if (!m_env.image)
        m_env.image = defaults.image;
    if (!m_env.flagImage)
        m_env.flagImage = defaults.flagImage;
    if (!m_env.radioPicture)
        m_env.radioPicture = defaults.radioPicture;
    // The binding has to exist before the highlight queue below is built, because the queue is
    // given handle(), which is 0 until then.
    m_binding = std::make_unique<platform::ui::MessageWindowBinding>(
        this,
        [this](platform::Message& m) { return HandleMessage(m.message, m.wParam, m.lParam); });
    // Colours and font are passed as functions rather than values, so the composer gets the theme,
    // font entry and face in force whenever it asks.
    m_composer = std::make_unique<GridCellComposer>(
        m_desc, [this](int index) { return Color(index); }, [this] { return GridFont(); });
    m_input = std::make_unique<GridCellInput>(*this);
    // A highlight's end may come up to a frame interval late, with a frame painted anyway.
    m_highlights = std::make_unique<platform::TimeoutQueue>(
        handle(), kHighlightTimerId, std::chrono::milliseconds(kHighlightMilliseconds),
        &platform::ui::LiveDataEndDue, [this](const platform::TimeoutQueue::Key& cell) {
            // Rows run from 0 to rowCount() inclusive, so a row equal to the count still exists. A
            // key beyond it has no cell left to restore.
            if (cell.first <= core().rowCount()) {
                RestoreNormalColors(cell.first, cell.second);
            }
        });
}

// Destroying the composer and input objects needs their complete types, which are included in this
// source file.
CKXGrid::~CKXGrid() = default;

platform::WindowHandle CKXGrid::handle() const {
    // Yields 0 until the constructor has created the binding, so a call made that early gets no
    // window rather than a null dereference.
    return m_binding ? m_binding->handle() : 0;
}

// --- Set-up ---------------------------------------------------------------------------------

double CKXGrid::Rate() const {
    // A fixed-font grid never scales. Any other grid takes the rate of the font entry that
    // OnSetFont last recorded.
    return m_bFixedFont ? 1.0 : m_env.fontRate(m_nFontIndex);
}

ColorRef CKXGrid::Color(int index) const {
    return m_env.color(index, m_nTheme);
}

platform::ui::LogicalFont CKXGrid::GridFont() const {
    // A fixed-font grid stays on entry 2 whatever OnSetFont records. A given face name then
    // replaces the face alone, so height and weight still come from the entry.
    platform::ui::LogicalFont font = m_env.font(m_bFixedFont ? 2 : m_nFontIndex);
    if (!m_strFaceName.empty()) {
        font.face = m_strFaceName;
    }
    return font;
}

// Brings the grid to its empty starting state. Kind 1 differs from the others by its background
// index, wrapped text, hidden row 0, absent scroll bars and fixed column widths.
void CKXGrid::Initialize(int kind, bool fixedFont, const std::string& faceName) {
    // The kind, the fixed-font flag and the face name are stored first because GridFont() below
    // reads the last two.
    m_desc.kind = kind;
    m_bFixedFont = fixedFont;
    m_strFaceName = faceName;
    auto& core = this->core();
    if (kind == 1) {
        m_nBackColorIdx = 11;
        m_bRowSelection = false;
    }
    // Has to follow the choice of background index above, and the same index is looked up again
    // when the theme changes.
    setOutsideColor(Color(m_nBackColorIdx));
    const platform::ui::LogicalFont font = GridFont();
    const int textHeight = m_env.textHeight(fixedFont ? 2 : -1);
    // Six is added to the text height, so a font 12 high gives rows of 18.
    core.setDefaultRowHeight(textHeight + 6);
    CellStyle& standard = core.standardStyle();
    standard.fontFace = font.face;
    standard.fontHeight = font.height;
    standard.vertAlign = platform::grid::kAlignVCenter;
    // Cells are read-only unless their own style says otherwise. ActivateEdit refuses a read-only
    // cell, so an editable one must have this switched off explicitly.
    standard.readOnly = true;
    standard.wrapText = kind == 1;
    setVerticalScrollBarPolicy(kind == 1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(kind == 1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    core.setRowCount(0);
    core.setColCount(0);
    // Column 0 is hidden for every kind, which is why data column 0 is grid column 1 throughout.
    core.hideCols(0, 0, true);
    if (kind == 1) {
        core.hideRows(0, 0, true);
        setTrackColWidth(false);
    }
    setTrackColWidth(kind != 1);
}

// The reference leads to the grid's own description, newly laid out for the given size. Filling it
// in changes nothing on the screen until ApplyGridHeaderInfo carries it to the core.
tagGridHeaderInfo& CKXGrid::SetGridHeaderInfo(uint32_t rows, uint32_t cols) {
    ResetGridHeaderInfo(m_desc.header, rows, cols);
    return m_desc.header;
}

// Works like the header's version, with ApplyGridBodyInfo as the step that makes it visible.
// SetCellValue also checks its column against the size given here, so this comes before any data
// is written to a list.
tagGridBodyInfo& CKXGrid::SetGridBodyInfo(uint32_t rows, uint32_t cols) {
    ResetGridBodyInfo(m_desc.body, rows, cols);
    return m_desc.body;
}

tagGridTableInfo& CKXGrid::SetGridTableInfo(uint32_t rows, uint32_t cols) {
    ResetGridTableInfo(m_desc.table, rows, cols);
    return m_desc.table;
}

// Passing true puts the defaults back before the caller fills in its own settings. The data
// methods read flags such as bSort, bBlockColor and nInitRows straight from this object, so a
// change to those counts from the next such call, even before ApplyGridStyleInfo.
tagGridStyleInfo& CKXGrid::GetGridStyleInfo(bool reset) {
    if (reset) {
        m_desc.style.SetDefaults();
    }
    return m_desc.style;
}

// --- Applying descriptions ------------------------------------------------------------------

Border CKXGrid::BorderOf(int style, int colorIndex) const {
    // The colour is looked up now, so a border that has been stored keeps its colour until it is
    // built again, for example after a theme change.
    return Border{style, Color(colorIndex)};
}

// Made afresh for each use, so that it works with the present row count and font rate. Keeping one
// across a change of rows or font would leave it with old figures.
GridDescriptionApplier CKXGrid::Applier() const {
    return GridDescriptionApplier(
        m_desc, {core().rowCount(), Rate(), [this](int index) { return Color(index); }});
}

void CKXGrid::CarryOut(const GridSetupStep& step) {
    // The core takes the steps it can perform by itself. What remains touches members of this
    // class, which the core knows nothing about.
    if (ApplyGridSetupStep(core(), step)) {
        return;
    }
    if (const auto* rows = std::get_if<gridsetup::HeaderRows>(&step)) {
        // This count is the offset between data rows and grid rows in nearly every method here, so
        // later steps and calls see the new offset at once.
        m_desc.headerRows = rows->rows;
    } else if (const auto* images = std::get_if<gridsetup::ButtonImages>(&step)) {
        // A step marked whenNone is a fallback: it loads its pictures when no normal picture is
        // present and otherwise leaves the loaded ones alone.
        if (!images->whenNone || !m_bitmapNormal) {
            LoadBitmapButtonImages(images->normal, images->pressed, images->focus);
        }
    } else if (std::holds_alternative<gridsetup::StopColWidthTracking>(step)) {
        setTrackColWidth(false);
    }
}

void CKXGrid::ApplyGridHeaderInfo(bool colorsOnly) {
    // lockUpdate returns the earlier state and that state is put back at the end, so when an outer
    // caller has already locked the grid, it stays locked until that caller releases it.
    const bool wasLocked = lockUpdate(true);
    Applier().Header(colorsOnly ? GridApply::ColorsOnly : GridApply::Everything,
                     [this](const GridSetupStep& step) { CarryOut(step); });
    lockUpdate(wasLocked);
    redraw();
}

// Rows are zero-based body rows and a lastRow of -1 means up to the end. With colorsOnly set, the
// applier is told to give colours only, as a theme change needs.
void CKXGrid::ApplyGridBodyInfo(uint32_t firstRow, int32_t lastRow, bool colorsOnly) {
    const bool wasLocked = lockUpdate(true);
    Applier().Body(firstRow, lastRow, colorsOnly ? GridApply::ColorsOnly : GridApply::Everything,
                   [this](const GridSetupStep& step) { CarryOut(step); });
    // Block colours are worked out while composing, and a colour stored on a cell would hide them,
    // so the applied rows give up such colours.
    if (IsList() && m_desc.style.bBlockColor) {
        ForgetOwnColors(firstRow, lastRow);
    }
    lockUpdate(wasLocked);
    redraw();
}

void CKXGrid::ForgetOwnColors(uint32_t firstRow, int32_t lastRow) {
    // The applied rows show their blocks' colours, as if the colours were written over them.
    if (firstRow == 0 && lastRow == -1) {
        // For the whole body one call on the composer is enough, which spares a walk over every
        // cell.
        m_composer->RecolourBlocks();
        return;
    }
    auto& core = this->core();
    // The sums are made in 64 bits so that a large unsigned row plus the header count cannot wrap.
    // With 2 header rows, body rows 0 to 3 become grid rows 2 to 5.
    const int64_t h = m_desc.headerRows;
    const int64_t last =
        lastRow == -1 ? core.rowCount() : std::min<int64_t>(lastRow + h, core.rowCount());
    // Stops at the described columns, which leaves out the hidden position and key columns that
    // sorting adds on the right.
    const int32_t cols =
        static_cast<int32_t>(std::min<int64_t>(m_desc.body.nCols, core.colCount()));
    for (int64_t row = firstRow + h; row <= last; ++row) {
        for (int32_t col = 1; col <= cols; ++col) {
            const auto r = static_cast<int32_t>(row);
            // Cells without the stamp are skipped, so nothing is written to a cell that has no
            // colours of its own to forget.
            if (GridCellComposer::HasOwnColorStamp(core.style(r, col))) {
                core.storeStyle(r, col, GridCellComposer::NoOwnColors());
            }
        }
    }
}

void CKXGrid::ApplyGridTableInfo(bool colorsOnly) {
    const bool wasLocked = lockUpdate(true);
    Applier().Table(colorsOnly ? GridApply::ColorsOnly : GridApply::Everything,
                    [this](const GridSetupStep& step) { CarryOut(step); });
    lockUpdate(wasLocked);
    redraw();
}

void CKXGrid::ApplyGridStyleInfo() {
    Applier().Style([this](const GridSetupStep& step) { CarryOut(step); });
    redraw();
}

tagGridBaseCellInfo* CKXGrid::GetGridCellInfo(int32_t row, int32_t col) {
    return m_desc.CellInfo(row, col);
}

// The pointer leads into the cell's own entry in the description, so it lives no longer than that
// entry. It is null when the position has no entry.
tagGridCtrlInfo* CKXGrid::GetGridCellCtrlInfo(int32_t row, int32_t col) {
    tagGridBaseCellInfo* cell = GetGridCellInfo(row, col);
    return cell ? &cell->ctrl : nullptr;
}

// --- Data -----------------------------------------------------------------------------------

std::string CKXGrid::CellValueAt(int32_t row, int32_t col) const {
    return GridCellComposer::ValueAt(core(), row, col);
}

void CKXGrid::SetCellValue(uint32_t row, uint32_t col, int value, bool blink, bool textColor,
                           bool backColor) {
    SetCellValue(row, col, std::to_string(value), blink, textColor, backColor);
}

// Writes one text and, on request, starts a highlight coloured by comparing the old text with the
// new. The order is fixed: find the grid cell, compare, work out colours, store, update an open
// editor, then start the timer. Positions outside the description or the grid are ignored.
void CKXGrid::SetCellValue(uint32_t row, uint32_t col, std::string_view text, bool blink,
                           bool textColor, bool backColor) {
    const tagGridBaseCellInfo* cell = nullptr;
    int blinkText = 0;
    int blinkBack = 0;
    int32_t gridRow;
    if (IsList()) {
        if (col >= m_desc.body.nCols) {
            return;
        }
        // A list adds its header rows and a table adds 1. With 2 header rows, data row 3 is grid
        // row 5 in a list and grid row 4 in a table.
        gridRow = static_cast<int32_t>(row) + m_desc.headerRows;
        // A list looks its description up by the row InfoRowOf gives, not by the data row, whereas
        // a table below uses the data row itself.
        cell = m_desc.body.At(InfoRowOf(gridRow), col);
        blinkText = m_desc.body.nBlinkTextColor;
        blinkBack = m_desc.body.nBlinkBackColor;
    } else {
        if (col >= m_desc.table.nCols) {
            return;
        }
        gridRow = static_cast<int32_t>(row) + 1;
        cell = m_desc.table.At(row, col);
        blinkText = m_desc.table.nBlinkTextColor;
        blinkBack = m_desc.table.nBlinkBackColor;
    }
    const int32_t gridCol = static_cast<int32_t>(col) + 1;
    if (gridRow > core().rowCount()) {
        return;
    }
    // The text of a merged range is kept in its top row, so for a range over rows 4 and 5 a write
    // to row 5 lands on row 4. The column stays as given.
    if (const auto covering = core().coveredCells(gridRow, gridCol)) {
        gridRow = covering->top;
    }
    // The trimmed form is both compared and stored, so a text that differs only by what trimming
    // removes counts as unchanged.
    const std::string_view kept = TrimCellText(text);
    const bool editing = m_edit && m_editRow == gridRow && m_editCol == gridCol;
    // A cell that holds the text already shows it: writing it again repaints nothing.
    const std::optional<std::string>& stored = core().style(gridRow, gridCol).value;
    const bool unchanged = stored && *stored == kept;
    if (!blink && !editing) {
        // A plain write (a list's fill): the text is copied over the cell's present text, whose
        // storage serves again, so a list filled anew allocates nothing for texts that fit.
        if (!unchanged) {
            core().assignValue(gridRow, gridCol, kept);
            redrawRange(GridRange::cell(gridRow, gridCol));
        }
        return;
    }
    // The highlight is worked out from the text the cell held; the new text is copied over it,
    // whose storage serves again (a price of the same length needs none).
    const std::string& old = core().value(gridRow, gridCol);
    HighlightColors colors;
    // The old text is a reference into the cell itself, so the colours must be worked out before
    // assignValue below overwrites it.
    if (blink && cell != nullptr && !unchanged) {
        colors = HighlightOf(*cell, old, kept, textColor, backColor, blinkText, blinkBack);
    }
    if (!unchanged) {
        core().assignValue(gridRow, gridCol, kept);
    }
    // EndEdit later stores whatever the editor holds, so without this the editor's former text
    // would be written back over the new value.
    if (editing) {
        m_edit->setText(QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size())));
    }
    // An unchanged text ends here when nCompareMode is 0. In other modes a repeated text still
    // reaches StartHighlight, with default colours because none were worked out for it.
    if (!blink || !cell || (unchanged && cell->nCompareMode == 0)) {
        if (!unchanged) {
            redrawRange(GridRange::cell(gridRow, gridCol));
        }
        return;
    }
    StartHighlight(gridRow, gridCol, colors);
    // The linked column is zero-based and -1 means none. It takes the same colours but not the
    // text, and is left alone when the comparison gave no colour.
    if (cell->nLinkCol != -1 && colors.any()) {
        StartHighlight(gridRow, cell->nLinkCol + 1, colors);
    }
}

// Writes a whole row without highlights. Columns beyond the supplied texts are emptied: with 5
// columns and 3 texts, the last two become blank, so no text of the previous record is left
// behind.
template <typename TextAt>
void CKXGrid::WriteRowTexts(uint32_t row, std::size_t count, TextAt textAt) {
    auto& core = this->core();
    const uint32_t cols = IsList() ? m_desc.body.nCols : m_desc.table.nCols;
    const int32_t gridRow = static_cast<int32_t>(row) + (IsList() ? m_desc.headerRows : 1);
    if (gridRow > core.rowCount() || cols == 0) {
        return;
    }
    // Most grids cover no cells and edit none: then every cell is a plain write, straight into
    // the row's cells (a column past the grid's is ignored).
    const bool anyCovered = !core.coveredRanges().empty();
    // Testing this row alone is enough. An editor on the top row of a merged range that reaches
    // down to this row is caught as well, because anyCovered is then true.
    const bool editing = m_edit && m_editRow == gridRow;
    // Index 0 of the span is the hidden column 0, so data column col is found at col + 1. Writing
    // through it avoids a separate cell lookup and redraw for each text.
    const std::span<platform::grid::CellStyle> cells = core.editRow(gridRow);
    for (uint32_t col = 0; col < cols; ++col) {
        const std::string_view text = col < count ? textAt(col) : std::string_view();
        const int32_t gridCol = static_cast<int32_t>(col) + 1;
        if (anyCovered || editing) {
            const auto covering = core.coveredCells(gridRow, gridCol);
            const int32_t target = covering ? covering->top : gridRow;
            if (covering || (m_edit && m_editRow == target && m_editCol == gridCol)) {
                // A merged cell, or the one being edited: written as one cell is.
                SetCellValue(row, col, text, false, true, true);
                continue;
            }
        }
        if (static_cast<std::size_t>(gridCol) < cells.size())
            platform::grid::AssignCellText(cells[static_cast<std::size_t>(gridCol)].value,
                                           TrimCellText(text));
    }
    // One redraw covers the whole row, in place of the one per changed cell that SetCellValue asks
    // for.
    redrawRange({gridRow, 1, gridRow, static_cast<int32_t>(cols)});
}

void CKXGrid::SetRowTexts(uint32_t row, const std::vector<std::string>* texts) {
    // A null pointer gives a count of 0, so the function that reads the vector is never called and
    // the row is simply emptied.
    WriteRowTexts(row, texts != nullptr ? texts->size() : 0,
                  [texts](uint32_t col) { return std::string_view((*texts)[col]); });
}

void CKXGrid::SetRowTexts(uint32_t row, std::span<const std::string_view> texts) {
    WriteRowTexts(row, texts.size(), [texts](uint32_t col) { return texts[col]; });
}

// Puts the colours into the cell's own style and starts its time limit. When that runs out, the
// queue's callback in the constructor calls RestoreNormalColors for the same position.
void CKXGrid::StartHighlight(int32_t row, int32_t col, const HighlightColors& colors) {
    // A linked column comes straight from the description and may lie beyond the grid, so the
    // position is tested here for both callers' cells.
    if (row > core().rowCount() || col > core().colCount()) {
        return;
    }
    if (platform::grid::CellStyle* own = core().editStyle(row, col)) {
        m_composer->SetHighlight(*own, colors);
    }
    redrawRange(GridRange::cell(row, col));
    m_highlights->start({row, col});
}

// Ends a highlight by writing the normal colours over those StartHighlight stored. The row and
// column are passed along because the colours that count as normal depend on the cell's place.
void CKXGrid::RestoreNormalColors(int32_t row, int32_t col) {
    if (platform::grid::CellStyle* own = core().editStyle(row, col)) {
        m_composer->SetNormalColors(*own, row, col);
    }
    redrawRange(GridRange::cell(row, col));
}

bool CKXGrid::IsHighlighted(int32_t row, int32_t col) const {
    return m_highlights->contains({row, col});
}

std::size_t CKXGrid::HighlightCount() const {
    return m_highlights->size();
}

std::string CKXGrid::GetCellValue(uint32_t row, uint32_t col) const {
    return CellValueAt(static_cast<int32_t>(row) + m_desc.headerRows,
                       static_cast<int32_t>(col) + 1);
}

// Header rows are grid rows as they stand, with no offset. The text is read from the core, so it
// includes the sort mark when the grid is sorted by this column.
std::string CKXGrid::GetHeaderText(uint32_t headerRow, uint32_t col) const {
    return core().value(static_cast<int32_t>(headerRow), static_cast<int32_t>(col) + 1);
}

// The title is kept twice: without a mark in the description and as shown in the core. Sort and
// ResetSortedHeader rebuild the shown text from the description, so a title changed in the core
// alone would be lost at the next sort.
void CKXGrid::SetHeaderText(uint32_t headerRow, uint32_t col, const std::string& text) {
    const int32_t hr = static_cast<int32_t>(headerRow);
    const int32_t gridCol = static_cast<int32_t>(col) + 1;
    if (hr >= m_desc.headerRows || gridCol > core().colCount())
        return;
    if (static_cast<size_t>(hr) < m_desc.header.ppCells.size() &&
        col < m_desc.header.ppCells[static_cast<size_t>(hr)].size())
        m_desc.header.ppCells[static_cast<size_t>(hr)][col].szTitle = text;
    std::string shown = text;
    // If the sort was by this header, its mark is added again. A title of Bid sorted upwards is
    // shown as Bid△ and stays Bid in the description.
    if (hr == m_nLastSortRow && gridCol == m_nLastSortCol)
        shown +=
            m_lastSortDirection == ESORT_ASC ? "△" : (m_lastSortDirection == ESORT_DESC ? "▽" : "");
    core().setValue(hr, gridCol, shown);
    redrawRange({hr, gridCol, hr, gridCol});
}

// Gives the middle of the cell's left edge in screen coordinates. A cell with top 40 and height 18
// yields a point at 49 before mapping, and an empty rectangle yields nothing.
std::optional<QPoint> CKXGrid::CellScreenPoint(uint32_t row, uint32_t col) {
    const platform::grid::Rect cell =
        cellRect(static_cast<int32_t>(row) + m_desc.headerRows, static_cast<int32_t>(col) + 1);
    if (cell.width() <= 0 || cell.height() <= 0)
        return std::nullopt;
    return viewport()->mapToGlobal(QPoint(cell.left, cell.top + cell.height() / 2));
}

// Looks at the first row of each record and counts those with text in the column. Sort treats the
// result as a number of leading records, so it relies on the filled records standing first,
// without gaps.
int CKXGrid::GetDataCount(uint32_t col) const {
    int count = 0;
    const int32_t S = SubRows();
    for (int32_t row = m_desc.headerRows; row <= core().rowCount(); row += S) {
        if (!CellValueAt(row, static_cast<int32_t>(col) + 1).empty()) {
            ++count;
        }
    }
    return count;
}

// Removes the mark by writing the plain title back. The remembered row, column and direction are
// kept, and before the first sort there is nothing to do.
void CKXGrid::ResetSortedHeader() {
    if (m_nLastSortRow < 0 || m_nLastSortCol < 1) {
        return;
    }
    const tagGridHeaderCellInfo* cell = nullptr;
    if (static_cast<size_t>(m_nLastSortRow) < m_desc.header.ppCells.size() &&
        static_cast<size_t>(m_nLastSortCol - 1) < m_desc.header.ppCells[m_nLastSortRow].size()) {
        cell = &m_desc.header.ppCells[m_nLastSortRow][m_nLastSortCol - 1];
    }
    if (cell) {
        core().setValue(m_nLastSortRow, m_nLastSortCol, std::string(cell->szTitle.view()));
        redrawRange(GridRange::cell(m_nLastSortRow, m_nLastSortCol));
    }
}

// Sorting needs a column that remembers each record's place. It is hidden, stands just right of
// the body columns and is added on first need: with 8 body columns it is column 9.
int CKXGrid::EnsurePositionColumn() {
    const int32_t cols = static_cast<int32_t>(m_desc.body.nCols);
    if (core().colCount() == cols) {
        core().insertCols(cols + 1, 1);
        core().hideCols(cols + 1, cols + 1, true);
    }
    return std::min(cols + 1, core().colCount());
}

// Every row of a record gets the offset of the record's first row, so with two rows per record the
// column reads 0, 0, 2, 2, 4, 4. Numbering follows the present order, which thereby becomes the
// order that ESORT_NONE sorts by.
void CKXGrid::RenumberPositions() {
    const int32_t posCol = EnsurePositionColumn();
    const int32_t S = SubRows();
    for (int32_t start = 0; start + m_desc.headerRows <= core().rowCount(); start += S) {
        for (int32_t k = 0; k < S && start + k + m_desc.headerRows <= core().rowCount(); ++k) {
            core().setValue(start + k + m_desc.headerRows, posCol, std::to_string(start));
        }
    }
}

// The count is in records, each taking SubRows() grid rows. With reset the body is rebuilt;
// otherwise rows are appended or cut at the end. With clear the texts are emptied and hidden rows
// shown again, except for a count of 0, which always rebuilds and returns early.
void CKXGrid::SetDataCount(uint32_t records, bool reset, bool clear) {
    auto& core = this->core();
    if (m_desc.style.bSort) {
        ResetSortedHeader();
    }
    const int32_t h = m_desc.headerRows;
    const int32_t S = SubRows();
    // Called before rows are removed. A highlight left on a removed row would otherwise run out on
    // a new row that has taken the same number.
    const auto dropRowsFrom = [&](int32_t first) {
        MoveHighlightRows(*m_highlights, [&](int32_t row) -> std::optional<int32_t> {
            if (row >= first) {
                return std::nullopt;
            }
            return row;
        });
    };
    if (records == 0) {
        dropRowsFrom(h);
        core.removeRows(h, core.rowCount());
        // The empty grid keeps nInitRows blank rows. With 1 header row and 10 initial rows the
        // last row is 1 + 10 - 1 = 10, which gives body rows 1 to 10.
        core.setRowCount(h + m_desc.style.nInitRows - 1);
        ApplyGridBodyInfo(0, -1, false);
        redraw();
        return;
    }
    const int64_t needed = static_cast<int64_t>(records) * S;
    // Both ends count, hence the added 1: a last row of 10 with 1 header row means 10 body rows
    // are present.
    const int64_t present = core.rowCount() - h + 1;
    if (reset) {
        dropRowsFrom(h);
        core.removeRows(h, core.rowCount());
        // A small number of records still gets the full set of initial rows, so the blank area
        // does not shrink below nInitRows.
        if (needed > m_desc.style.nInitRows) {
            core.insertRows(h, static_cast<int32_t>(needed));
        } else {
            core.setRowCount(h + m_desc.style.nInitRows - 1);
        }
        ApplyGridBodyInfo(0, -1, false);
    } else if (present < needed) {
        core.insertRows(core.rowCount() + 1, static_cast<int32_t>(needed - present));
        // Only the new rows need the description. With 10 rows present and 14 needed, 4 are added
        // and the body is applied from body row 10. The lower bound covers a grid that has fewer
        // rows than its header.
        ApplyGridBodyInfo(static_cast<uint32_t>(std::max<int64_t>(present, 0)), -1, false);
    } else if (present > needed && needed > m_desc.style.nInitRows) {
        // Rows are cut when the needed number is above nInitRows. A smaller count without reset
        // leaves all the present rows in place, so the caller has to pass clear if their old texts
        // should go.
        dropRowsFrom(static_cast<int32_t>(h + needed));
        core.removeRows(static_cast<int32_t>(h + needed), core.rowCount());
    }
    if (clear) {
        core.hideRows(h, core.rowCount(), false);
        for (int32_t r = h; r <= core.rowCount(); ++r) {
            for (int32_t c = 1; c <= static_cast<int32_t>(m_desc.header.nCols); ++c) {
                core.setValue(r, c, std::string());
            }
        }
    }
    if (m_desc.style.bSort) {
        // Comes last because rows may have been added or rebuilt above and need a position before
        // the next sort.
        RenumberPositions();
    }
    redraw();
}

void CKXGrid::InsertTopRow() {
    const int32_t h = m_desc.headerRows;
    const int32_t S = SubRows();
    core().insertRows(h, S);
    // The new record pushes the body down by S rows and highlights go with it: with 1 header row
    // and S = 2, a highlight on row 3 moves to row 5. Header rows keep their number.
    MoveHighlightRows(*m_highlights, [&](int32_t row) -> std::optional<int32_t> {
        return row >= h ? row + S : row;
    });
    ApplyGridBodyInfo(0, 0, false);
    if (m_desc.style.bBlockColor) {
        // One more record on top shifts the block that each later record falls into, so the
        // colours of the whole body are renewed and not just those of the new row.
        RedrawBlockColor();
    }
    if (m_desc.style.bSort) {
        RenumberPositions();
    }
    redraw();
}

// Orders whole records by one column, or by the position column for ESORT_NONE. A hidden key is
// written to each record, the records are reordered by it, running highlights follow their
// records, and the header gets its mark. Nothing happens unless bSort is set and the column holds
// data.
void CKXGrid::Sort(uint32_t headerRow, uint32_t col, ESORT direction) {
    if (!m_desc.style.bSort) {
        return;
    }
    auto& core = this->core();
    const int32_t hr = static_cast<int32_t>(headerRow);
    int32_t gridCol = static_cast<int32_t>(col) + 1;
    const auto covering = core.coveredCells(hr, gridCol);
    int n = GetDataCount(col);
    uint32_t dataCol = col;
    // A merged header may stand over several data columns. If the given one is empty, the columns
    // to its right within the merged range are tried until one has data.
    if (n == 0 && covering) {
        for (int32_t c = gridCol + 1; c <= covering->right && n == 0; ++c) {
            n = GetDataCount(static_cast<uint32_t>(c - 1));
            dataCol = static_cast<uint32_t>(c - 1);
        }
    }
    if (n == 0) {
        return;
    }
    if (covering) {
        // The title and mark belong to the left column of a merged header, while dataCol keeps the
        // column that supplies the keys.
        gridCol = covering->left;
    }
    // Clears the mark of the previously sorted header. When the same header is sorted again its
    // text is rewritten at the end anyway.
    if (m_nLastSortCol != gridCol || m_nLastSortRow != hr) {
        ResetSortedHeader();
    }
    m_nLastSortRow = hr;
    m_nLastSortCol = gridCol;
    m_lastSortDirection = direction;
    const int32_t h = m_desc.headerRows;
    const int32_t S = SubRows();
    const int32_t posCol = EnsurePositionColumn();
    const int32_t bodyCols = static_cast<int32_t>(m_desc.body.nCols);
    // For ESORT_NONE the position column itself is the key, so no further column is filled.
    int32_t keyCol = posCol;
    if (direction != ESORT_NONE) {
        // The keys go into a second hidden column, added once. With 8 body columns, positions are
        // in column 9 and keys in column 10, which is then the grid's last column.
        if (core.colCount() == bodyCols + 1) {
            core.insertCols(bodyCols + 2, 1);
            core.hideCols(bodyCols + 2, bodyCols + 2, true);
        }
        keyCol = core.colCount();
        // The header row also chooses the line within the record: sorting by header row 1 reads
        // the second row of each record.
        const tagGridBaseCellInfo* cell = m_desc.body.At(hr, static_cast<int64_t>(dataCol));
        for (int32_t start = 0; start < n * S; start += S) {
            const std::string key =
                SortKeyOf(cell, CellValueAt(h + start + hr, static_cast<int32_t>(dataCol) + 1));
            // Every row of the record receives the key, although the first one is all the sort
            // reads.
            for (int32_t k = 0; k < S; ++k) {
                core.setValue(h + start + k, keyCol, key);
            }
        }
    }
    // Whole records move: sort the first row of each record, then lay the records out again.
    const int32_t last = std::min(S * n + h - 1 - m_nSortExcludeRows, core.rowCount());
    // Rows set aside by m_nSortExcludeRows stay at the bottom. With 1 header row, S = 2, 5 records
    // and 2 excluded rows, the last sorted row is 10 + 1 - 1 - 2 = 8, which makes 4 records.
    const int32_t records = (last - h + 1) / S;
    if (records <= 0) {
        return;
    }
    const platform::grid::SortOrder order = direction == ESORT_DESC
                                                ? platform::grid::SortOrder::Descending
                                                : platform::grid::SortOrder::Ascending;
    std::vector<int32_t> recordOrder;
    if (S == 1) {
        // The result lists, for each new place, the number the record had before. The code below
        // depends on that direction when it moves rows and highlights.
        recordOrder = core.sortRows(h, h + records - 1, keyCol, order);
    } else {
        // Sort a copy of the keys by record, then move the records' rows together.
        platform::grid::GridCore keys;
        keys.setColCount(1);
        keys.setRowCount(records);
        for (int32_t i = 0; i < records; ++i) {
            keys.setValue(i + 1, 1, core.value(h + i * S, keyCol));
        }
        recordOrder = keys.sortRows(1, records, 1, order);
        // All rows are copied before any is written back, since writing in place would overwrite
        // rows that still have to be read.
        std::vector<std::vector<CellStyle>> rows;
        rows.reserve(static_cast<size_t>(records * S));
        std::vector<int32_t> heights;
        std::vector<bool> hidden;
        for (int32_t i = 0; i < records; ++i) {
            for (int32_t k = 0; k < S; ++k) {
                const int32_t from = h + recordOrder[static_cast<size_t>(i)] * S + k;
                std::vector<CellStyle> cells;
                // Column 0 and the hidden columns are copied too, so every record keeps its
                // position number and can be put back in the earlier order.
                for (int32_t c = 0; c <= core.colCount(); ++c) {
                    cells.push_back(core.style(from, c));
                }
                rows.push_back(std::move(cells));
                heights.push_back(core.rowHeight(from));
                hidden.push_back(core.isRowHidden(from));
            }
        }
        for (int32_t i = 0; i < records * S; ++i) {
            for (int32_t c = 0; c <= core.colCount(); ++c) {
                // Replace makes the stored style exactly the copied one, so nothing of the record
                // that stood in this row before shows through.
                core.storeStyle(h + i, c, rows[static_cast<size_t>(i)][static_cast<size_t>(c)],
                                platform::grid::StyleMode::Replace);
            }
            // Height and visibility belong to the row and not to its cells, so they have to be
            // moved separately.
            core.setRowHeight(h + i, h + i, heights[static_cast<size_t>(i)]);
            core.hideRows(h + i, h + i, hidden[static_cast<size_t>(i)]);
        }
    }
    // Turns the list round so that it answers where an old record went. An order of 2, 0, 1
    // becomes 1, 2, 0: old record 0 is now second and old record 2 is first.
    std::vector<int32_t> newRecordOf(recordOrder.size());
    for (size_t i = 0; i < recordOrder.size(); ++i) {
        newRecordOf[static_cast<size_t>(recordOrder[i])] = static_cast<int32_t>(i);
    }
    // The line within the record is kept. With 1 header row and S = 2, row 6 is the second line of
    // record 2; if that record is now first, its highlight moves to row 2. Rows outside the sorted
    // part stay where they are.
    MoveHighlightRows(*m_highlights, [&](int32_t row) -> std::optional<int32_t> {
        if (row < h || row >= h + records * S) {
            return row;
        }
        const int32_t record = (row - h) / S;
        return h + newRecordOf[static_cast<size_t>(record)] * S + (row - h) % S;
    });
    std::string title;
    if (static_cast<size_t>(hr) < m_desc.header.ppCells.size() &&
        static_cast<size_t>(gridCol - 1) < m_desc.header.ppCells[hr].size()) {
        title = m_desc.header.ppCells[hr][gridCol - 1].szTitle.view();
    }
    const char* mark = direction == ESORT_ASC ? "△" : (direction == ESORT_DESC ? "▽" : "");
    // Built from the description's title, so sorting again replaces the mark rather than adding
    // another one.
    core.setValue(hr, gridCol, title + mark);
    redraw();
}

// The range is inclusive and zero-based. The style carries the text colour and the composer's
// mark, by which ForgetOwnColors later recognises the cells whose colours it has to drop.
void CKXGrid::SetCellTextColor(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right,
                               ColorRef color) {
    CellStyle s;
    s.textColor = color;
    m_composer->MarkOwnColors(s);
    const int32_t h = m_desc.headerRows;
    core().storeStyleRange({static_cast<int32_t>(top) + h, static_cast<int32_t>(left) + 1,
                            static_cast<int32_t>(bottom) + h, static_cast<int32_t>(right) + 1},
                           s);
    RedrawCell(top, left, bottom, right);
}

void CKXGrid::SetCellBackColor(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right,
                               ColorRef color) {
    // As for the text colour, the mark is put on before storing, so that applying the body again
    // with block colours can take this colour off.
    CellStyle s;
    s.backColor = color;
    m_composer->MarkOwnColors(s);
    const int32_t h = m_desc.headerRows;
    core().storeStyleRange({static_cast<int32_t>(top) + h, static_cast<int32_t>(left) + 1,
                            static_cast<int32_t>(bottom) + h, static_cast<int32_t>(right) + 1},
                           s);
    RedrawCell(top, left, bottom, right);
}

int CKXGrid::SetCoveredCells(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right) {
    const int32_t h = m_desc.headerRows;
    const GridRange range{static_cast<int32_t>(top) + h, static_cast<int32_t>(left) + 1,
                          static_cast<int32_t>(bottom) + h, static_cast<int32_t>(right) + 1};
    core().setCoveredCells(range);
    redrawRange(range);
    return 1;
}

// Converts the merged range back to zero-based data positions in the caller's object and returns
// its address. For a cell that is not merged the result is null and the caller's object is
// untouched.
GridRange* CKXGrid::GetCoveredCells(uint32_t row, uint32_t col, GridRange& range) {
    const auto covering = core().coveredCells(static_cast<int32_t>(row) + m_desc.headerRows,
                                              static_cast<int32_t>(col) + 1);
    if (!covering) {
        return nullptr;
    }
    range = {covering->top - m_desc.headerRows, covering->left - 1,
             covering->bottom - m_desc.headerRows, covering->right - 1};
    return &range;
}

int CKXGrid::HideRows(uint32_t from, uint32_t to, bool hide) {
    auto& core = this->core();
    const int32_t h = m_desc.headerRows;
    const int32_t first = static_cast<int32_t>(from) + h;
    const int32_t last = static_cast<int32_t>(to) + h;
    // A table keeps its top line: the first shown row gets one more pixel and row 0's top
    // colour. Only when the rows were shown before, so hiding twice does not grow the row again.
    if (!IsList() && hide && from == 0 && !core.isRowHidden(first) && last + 1 <= core.rowCount()) {
        // The row after the hidden ones becomes the first one shown. If rows 1 to 3 are hidden,
        // row 4 grows by one pixel to make room for the border copied to it below.
        core.setRowHeight(last + 1, last + 1, core.rowHeight(last + 1) + 1);
        for (int32_t c = 0; c < static_cast<int32_t>(m_desc.table.nCols); ++c) {
            if (const tagGridTableCellInfo* cell = m_desc.table.At(0, c)) {
                CellStyle s;
                s.setBorder(Side::Top, BorderOf(platform::grid::kBorderSolid, cell->nTopColor));
                core.storeStyle(last + 1, c + 1, s);
            }
        }
    }
    // Block colours are numbered over the visible blocks, so the composer has to learn that rows
    // have been hidden.
    if (IsList() && hide) {
        m_composer->NoteHiddenBodyRows();
    }
    core.hideRows(first, last, hide);
    redraw();
    return 1;
}

void CKXGrid::SetCellControl(int row, int col, int controlId) {
    CellStyle s;
    s.control = static_cast<uint16_t>(controlId);
    core().storeStyle(row + m_desc.headerRows, col + 1, s);
    RedrawCell(static_cast<uint32_t>(row), static_cast<uint32_t>(col), static_cast<uint32_t>(row),
               static_cast<uint32_t>(col));
}

void CKXGrid::RedrawCell(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right) {
    const int32_t h = m_desc.headerRows;
    redrawRange({static_cast<int32_t>(top) + h, static_cast<int32_t>(left) + 1,
                 static_cast<int32_t>(bottom) + h, static_cast<int32_t>(right) + 1});
}

void CKXGrid::RedrawBlockColor() {
    if (!m_desc.style.bBlockColor) {
        return;
    }
    // Every record takes its block's colours again, numbered over the visible blocks; the
    // composer works them out per cell, so this costs the same for ten rows or ten thousand.
    m_composer->RecolourBlocks();
    redraw();
}

// Takes a grid row, not a data row, and selects all the rows of its record over every column.
void CKXGrid::SetSelectionRow(int gridRow) {
    auto& core = this->core();
    const int32_t S = SubRows();
    core.clearSelection();
    int32_t top = gridRow;
    if (S > 1) {
        // Rounds down to a multiple of S: with S = 2, row 5 gives 4, and rows 4 and 5 are
        // selected. This takes records to begin at multiples of S, as they do with a header of S
        // rows.
        top = gridRow - gridRow % S;
    }
    core.addSelection({top, 1, top + S - 1, core.colCount()});
    redraw();
}

void CKXGrid::SetSelectionNone() {
    m_bRowSelection = false;
    core().clearSelection();
    redraw();
}

// --- Composition and drawing ----------------------------------------------------------------

void CKXGrid::composeStyleInto(const platform::grid::GridCore& core, int32_t row, int32_t col,
                               CellStyle& style) {
    m_composer->ComposeInto(core, row, col, style);
    // Applied after the composer, so it wins over whatever text colour the cell was composed with.
    // Nothing is stored in the cells, so the former colours return as soon as the override is
    // removed. Header rows are left out.
    if (m_textColorOverride && row >= m_desc.headerRows && col >= m_textColorOverride->firstCol &&
        col <= m_textColorOverride->lastCol) {
        style.textColor = m_textColorOverride->color;
    }
}

void CKXGrid::SetTextColorOverride(uint32_t firstCol, uint32_t lastCol,
                                   std::optional<platform::ui::ColorRef> color) {
    // The bounds are kept as inclusive grid columns, so data columns 0 to 2 are stored as 1 to 3.
    // Passing no colour ends the override.
    if (color) {
        m_textColorOverride = TextColorOverride{static_cast<int32_t>(firstCol) + 1,
                                                static_cast<int32_t>(lastCol) + 1, *color};
    } else {
        m_textColorOverride.reset();
    }
    redraw();
}

// Paints the background, then a picture or a raised frame, then the caption, and notes in the
// cell's description where the picture was put. A cell without a description shows its background
// alone.
void CKXGrid::DrawBitmapButton(platform::ui::DrawingContext& dc, int32_t row, int32_t col,
                               const Rect& rect, const CellStyle& style) {
    dc.fillRect(rect, style.backColor.value_or(platform::ui::Rgb(255, 255, 255)));
    tagGridCtrlInfo* ctrl = GetGridCellCtrlInfo(row, col);
    if (!ctrl) {
        return;
    }
    std::shared_ptr<const platform::ui::Bitmap> image;
    if (ctrl->szCondition == "国旗") {
        // This condition asks for a flag, chosen by the text in the reference column of the same
        // row. When there is no matching image the cell stays blank, without even a frame or
        // caption.
        image = m_env.flagImage(CellValueAt(row, 1 + ctrl->nRefCol));
        if (!image) {
            return;
        }
    } else {
        // Pressed while held down over its picture, the focus picture while it is the grid's
        // current cell and the grid has the focus, else the normal one.
        const bool pressed = m_input->PressedButton().row == row &&
                             m_input->PressedButton().col == col && pressedCell().row == row &&
                             pressedCell().col == col;
        const bool focused =
            hasFocus() && m_input->CurrentCell().row == row && m_input->CurrentCell().col == col;
        // Without a pressed picture a held button falls through to the focus or normal one, so it
        // does not go blank while the mouse is down.
        if (pressed && m_bitmapPressed) {
            image = m_bitmapPressed;
        } else if (focused) {
            image = m_bitmapFocus ? m_bitmapFocus : m_bitmapNormal;
        } else {
            image = m_bitmapNormal;
        }
    }
    Rect drawn = rect;
    // The picture is centred by height and never taller than the cell: in a cell 30 high with top
    // 100, one of 20 runs from 105 to 125. Other alignments stretch over the whole cell.
    if (image && style.vertAlign.value_or(0) == platform::grid::kAlignVCenter) {
        const int32_t h = std::min(rect.height(), image->size().cy);
        drawn.top = rect.top + (rect.height() - h) / 2;
        drawn.bottom = drawn.top + h;
    }
    if (image) {
        dc.drawBitmap(image.get(), drawn);
    } else {
        dc.drawEdge(rect.deflatedBy(1, 1), platform::ui::Edge::Raised);
    }
    // Written back on each drawing, so the place is known only once the cell has been painted and
    // then follows its latest size.
    ctrl->rcImage = drawn;
    ctrl->nImageHeight = drawn.height();
    std::string caption(ctrl->szText.view());
    // The caption normally comes from the description. This one cell value replaces it.
    if (style.valueOr() == "確認済み") {
        caption = style.valueOr();
    }
    if (!caption.empty()) {
        platform::ui::ScopedFont font(dc, platform::grid::FontOfStyle(style));
        const ColorRef old = dc.setTextColor(
            style.extraFlag.value_or(false)
                ? Color(ctrl->nCaptionColor)
                : platform::ui::GetSystemColor(platform::ui::SystemColor::ButtonText));
        const auto mode = dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
        dc.drawText(caption, drawn,
                    platform::ui::TextFormat::Center | platform::ui::TextFormat::VCenter |
                        platform::ui::TextFormat::SingleLine |
                        platform::ui::TextFormat::EndEllipsis);
        dc.setBackgroundMode(mode);
        // The former colour and background mode are put back because the same drawing context goes
        // on to paint other things.
        dc.setTextColor(old);
    }
}

void CKXGrid::DrawRadioButtons(platform::ui::DrawingContext& dc, const Rect& rect,
                               const CellStyle& style) {
    dc.fillRect(rect, style.backColor.value_or(platform::ui::Rgb(255, 255, 255)));
    platform::ui::ScopedFont font(dc, platform::grid::FontOfStyle(style));
    const auto& metrics = dc.textMetrics();
    const auto boxes = LayoutRadioButtons(rect, style.choiceList.value_or(""),
                                          metrics.height + metrics.externalLeading);
    const std::string& value = style.valueOr();
    // The cell's value is the zero-based number of the chosen button and an empty value chooses
    // none. A text that is not a number reads as 0, which selects the first.
    const int selected = value.empty() ? -1 : std::atoi(value.c_str());
    const auto mode = dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    const ColorRef oldText = dc.setTextColor(style.textColor.value_or(0));
    for (size_t i = 0; i < boxes.size(); ++i) {
        // The desktop's themed picture while visual themes are on, else the 3-D one.
        const bool on = static_cast<int>(i) == selected;
        std::shared_ptr<const platform::ui::Bitmap> picture = m_env.radioPicture(on);
        // The hook may return no picture, in which case the built-in 3-D one is drawn.
        if (!picture) {
            picture = gridradio::ThreeDPicture(on);
        }
        dc.drawBitmap(picture.get(), boxes[i].circle);
        if (!boxes[i].label.empty()) {
            dc.drawText(boxes[i].label, boxes[i].text,
                        platform::ui::TextFormat::VCenter | platform::ui::TextFormat::SingleLine);
        }
    }
    dc.setTextColor(oldText);
    dc.setBackgroundMode(mode);
    platform::grid::DrawCellBorders(dc, rect, style);
}

void CKXGrid::drawCell(platform::ui::DrawingContext& dc, int32_t row, int32_t col, const Rect& rect,
                       const CellStyle& style) {
    // A cell without a control is drawn as static text, and so is one whose control number has no
    // case below.
    const uint16_t control = style.control.value_or(platform::grid::kControlStatic);
    switch (control) {
        case kControlBitmapButton:
            DrawBitmapButton(dc, row, col, rect, style);
            platform::grid::DrawCellBorders(dc, rect, style);
            break;
        case kControlRadioButton:
            DrawRadioButtons(dc, rect, style);
            break;
        case platform::grid::kControlPushButton: {
            dc.fillRect(rect, platform::ui::GetSystemColor(platform::ui::SystemColor::ButtonFace));
            const Rect inner = dc.drawEdge(rect.deflatedBy(1, 1), platform::ui::Edge::Raised);
            CellStyle caption = style;
            // The caption is taken from the choice list, with the cell's value as a fallback, so a
            // button can hold a value different from its label.
            caption.value = style.choiceList.value_or(style.valueOr());
            caption.horzAlign = platform::grid::kAlignCenter;
            caption.backColor = platform::ui::GetSystemColor(platform::ui::SystemColor::ButtonFace);
            // The caption is drawn inside the raised edge, so the cell's borders are taken out of
            // the copy to keep them from being drawn there.
            caption.borders = {};
            platform::grid::DrawStaticCell(dc, inner, caption);
            break;
        }
        // There are three looks: a frame around the open editor, plain text for a read-only cell,
        // and a sunken box for one that can be edited. An unset read-only flag counts as
        // read-only, the same as in ActivateEdit.
        case kControlBorderEdit:
            if (m_edit && m_editRow == row && m_editCol == col) {
                // The editor stands inside; around it a sunken frame inside the cell shrunk
                // by 1: black on the left and top, white on the right and bottom.
                dc.fillRect(rect, style.backColor.value_or(platform::ui::Rgb(255, 255, 255)));
                const Rect f = rect.deflatedBy(1, 1);
                {
                    platform::ui::ScopedPen pen(
                        dc, platform::ui::Pen::solid(platform::ui::Rgb(0, 0, 0)));
                    dc.moveTo({f.left, f.bottom - 1});
                    dc.lineTo({f.left, f.top});
                    dc.lineTo({f.right, f.top});
                }
                platform::ui::ScopedPen pen(
                    dc, platform::ui::Pen::solid(platform::ui::Rgb(255, 255, 255)));
                dc.moveTo({f.right - 1, f.top + 1});
                dc.lineTo({f.right - 1, f.bottom - 1});
                dc.lineTo({f.left, f.bottom - 1});
                platform::grid::DrawCellBorders(dc, rect, style);
            } else if (style.readOnly.value_or(true)) {
                platform::grid::DrawStaticCell(dc, rect, style);
            } else {
                dc.fillRect(rect, style.backColor.value_or(platform::ui::Rgb(255, 255, 255)));
                const Rect inner = dc.drawEdge(rect.deflatedBy(1, 1), platform::ui::Edge::Sunken);
                CellStyle text = style;
                text.borders = {};
                platform::grid::DrawStaticCell(dc, inner, text);
                platform::grid::DrawCellBorders(dc, rect, style);
            }
            break;
        case kControlTabbedCombo:
            DrawTabbedCombo(dc, rect, style);
            break;
        case kControlCheckBox:
        case kControlCheckBox3d:
            DrawCheckBox(dc, rect, style);
            break;
        default:
            platform::grid::DrawStaticCell(dc, rect, style);
            break;
    }
    // A conditional button shows only while its reference cell holds the condition text.
    if (m_composer->HidesControl(core(), row, col, control)) {
        // The control has already been drawn and is covered with the cell's background, so one
        // test here serves every kind of control.
        dc.fillRect(rect, style.backColor.value_or(platform::ui::Rgb(255, 255, 255)));
    }
}

// A number of -1 means that no such picture is wanted. Without the normal picture the load fails
// and all three stay empty, while a missing pressed or focus picture gives false but keeps the
// normal one in use.
bool CKXGrid::LoadBitmapButtonImages(int normal, int pressed, int focus) {
    m_bitmapNormal.reset();
    m_bitmapPressed.reset();
    m_bitmapFocus.reset();
    // Records what was asked for, so it is true even when an extra picture could not be loaded.
    m_bBitmapExtraImages = pressed != -1 || focus != -1;
    m_bitmapNormal = m_env.image(normal);
    if (!m_bitmapNormal) {
        return false;
    }
    bool all = true;
    if (pressed != -1) {
        m_bitmapPressed = m_env.image(pressed);
        all = all && m_bitmapPressed != nullptr;
    }
    if (focus != -1) {
        m_bitmapFocus = m_env.image(focus);
        all = all && m_bitmapFocus != nullptr;
    }
    return all;
}

void CKXGrid::SetTabbedComboChoiceList(int row, int col, const std::string& choices,
                                       const std::string& keyColumn, const std::string& textColumn,
                                       const std::string& showAllColumns,
                                       const std::string& columnTitles,
                                       const std::string& columnWidths) {
    const int32_t gridRow = row + m_desc.headerRows;
    const int32_t gridCol = col + 1;
    // Checked before anything is built, as row and col are signed here and a negative one could
    // otherwise point at a header row or the hidden column.
    if (row < 0 || col < 0 || gridRow > core().rowCount() || gridCol > core().colCount()) {
        return;
    }
    CellStyle s;
    s.choiceList = choices;
    s.setUserAttribute(kAttrTabKeyColumn, keyColumn);
    s.setUserAttribute(kAttrTabTextColumn, textColumn);
    s.setUserAttribute(kAttrTabShowAllColumns, showAllColumns);
    // An empty list of titles or widths leaves its attribute out of the style rather than storing
    // an empty one.
    if (!columnTitles.empty()) {
        s.setUserAttribute(kAttrTabColumnTitles, columnTitles);
    }
    if (!columnWidths.empty()) {
        s.setUserAttribute(kAttrTabColumnWidths, columnWidths);
    }
    core().storeStyle(gridRow, gridCol, s);
    redrawRange(GridRange::cell(gridRow, gridCol));
}

void CKXGrid::DrawTabbedCombo(platform::ui::DrawingContext& dc, const Rect& rect,
                              const CellStyle& style) {
    CellStyle shown = style;
    // The stored value is swapped for its display text in a copy, so the cell itself keeps the
    // value.
    shown.value = gridcontrols::TabbedDisplayText(style);
    // In a cell narrower than the button the button starts at the left edge and takes the whole
    // width, leaving no room for text.
    const int32_t buttonLeft = std::max(rect.left, rect.right - gridcontrols::kComboButtonWidth);
    platform::grid::DrawStaticCell(dc, {rect.left, rect.top, buttonLeft, rect.bottom}, shown);
    // The drop-down button: a raised face with a small down arrow.
    const Rect button{buttonLeft, rect.top, rect.right, rect.bottom};
    dc.fillRect(button, platform::ui::GetSystemColor(platform::ui::SystemColor::ButtonFace));
    const Rect face = dc.drawEdge(button.deflatedBy(0, 1), platform::ui::Edge::Raised);
    const int32_t cx = (face.left + face.right) / 2;
    const int32_t cy = (face.top + face.bottom) / 2 - 1;
    platform::ui::ScopedPen pen(dc, platform::ui::Pen::solid(platform::ui::GetSystemColor(
                                        platform::ui::SystemColor::ButtonText)));
    // Three lines, each starting one pixel further in, with spans of 7, 5 and 3, form a triangle
    // that points down.
    for (int32_t i = 0; i < 3; ++i) {
        dc.moveTo({cx - 3 + i, cy + i});
        dc.lineTo({cx + 4 - i, cy + i});
    }
    platform::grid::DrawCellBorders(dc, rect, style);
}

void CKXGrid::DrawCheckBox(platform::ui::DrawingContext& dc, const Rect& rect,
                           const CellStyle& style) {
    dc.fillRect(rect, style.backColor.value_or(platform::ui::Rgb(255, 255, 255)));
    const Rect box = gridcontrols::CheckBoxRect(rect, style);
    const bool threeD = style.control.value_or(0) == kControlCheckBox3d;
    {
        platform::ui::ScopedPen pen(dc, platform::ui::Pen::solid(platform::ui::Rgb(0, 0, 0)));
        platform::ui::ScopedBrush brush(
            dc, platform::ui::Brush::solid(platform::ui::Rgb(255, 255, 255)));
        if (threeD) {
            dc.fillRect(box, platform::ui::Rgb(255, 255, 255));
            dc.drawEdge(box, platform::ui::Edge::Sunken);
        } else {
            dc.rectangle(box);
        }
    }
    // The text 1 alone means checked. Any other value, including an empty one, leaves the box
    // clear.
    if (style.valueOr() == "1") {
        // The check mark: three pixels thick, from the left middle down and up to the right.
        platform::ui::ScopedPen pen(dc, platform::ui::Pen::solid(platform::ui::Rgb(0, 0, 0)));
        for (int32_t i = 0; i < 3; ++i) {
            dc.moveTo({box.left + 3, box.top + 5 + i});
            dc.lineTo({box.left + 5, box.top + 7 + i});
            dc.lineTo({box.left + 10, box.top + 2 + i});
        }
    }
    // The choice list serves as the label, drawn from 2 pixels right of the box. The value cannot
    // be used for it because it holds the check state.
    const std::string caption = style.choiceList.value_or("");
    if (!caption.empty()) {
        CellStyle text = style;
        text.value = caption;
        text.horzAlign = platform::grid::kAlignLeft;
        text.borders = {};
        platform::grid::DrawStaticCell(dc, {box.right + 2, rect.top, rect.right, rect.bottom},
                                       text);
    }
    platform::grid::DrawCellBorders(dc, rect, style);
}

void CKXGrid::SetCellFont(int row, int col, const platform::ui::LogicalFont& font) {
    const int32_t gridRow = row + m_desc.headerRows;
    const int32_t gridCol = col + 1;
    if (row < 0 || col < 0 || gridRow > core().rowCount() || gridCol > core().colCount()) {
        return;
    }
    CellStyle s;
    s.fontFace = font.face;
    s.fontHeight = font.height;
    s.fontWeight = font.weight == platform::ui::kWeightNormal ? 0 : font.weight;
    core().storeStyle(gridRow, gridCol, s);
    redrawRange(GridRange::cell(gridRow, gridCol));
}

// Gives the row height this one cell needs at its present column width, without changing the row.
// A position outside the grid or a column without width gives 0, so callers should not use the
// result as a height unchecked.
int CKXGrid::GetRowHeightToFit(int row, int col) {
    const int32_t gridRow = row + m_desc.headerRows;
    const int32_t gridCol = col + 1;
    if (row < 0 || col < 0 || gridRow > core().rowCount() || gridCol > core().colCount()) {
        return 0;
    }
    const int32_t width = core().colWidth(gridCol);
    if (width < 1) {
        return 0;
    }
    // The composed style is used, so the measurement takes in the same font, text and wrapping
    // that drawing will use.
    const CellStyle style = composeStyle(core(), gridRow, gridCol);
    if (style.control.value_or(platform::grid::kControlStatic) == kControlBitmapButton) {
        // A bitmap button needs its tallest picture and the cell's borders.
        int32_t tallest = 0;
        for (const auto* image : {&m_bitmapNormal, &m_bitmapPressed, &m_bitmapFocus}) {
            if (*image) {
                tallest = std::max<int32_t>(tallest, (*image)->size().cy);
            }
        }
        // Adds one pixel each for the top and bottom border; with no picture loaded the result is
        // 2.
        return tallest + 2;
    }
    // Measuring needs a drawing context but no visible surface, so a single-pixel image is enough.
    QImage surface(1, 1, QImage::Format_RGB32);
    platform::ui::PainterContext dc(surface);
    platform::ui::ScopedFont font(dc, platform::grid::FontOfStyle(style));
    // The text area of a static cell: 2 pixels in from the sides, 1 from top and bottom.
    const Rect textRect{2, 1, std::max<int32_t>(3, width - 2), 1 << 20};
    // CalcRect measures without drawing, and the very tall rectangle above lets wrapped text run
    // to as many lines as it needs.
    platform::ui::TextFormat format =
        platform::ui::TextFormat::NoPrefix | platform::ui::TextFormat::CalcRect;
    format = format | (style.wrapText.value_or(false) ? platform::ui::TextFormat::WordBreak
                                                      : platform::ui::TextFormat::SingleLine);
    // An empty cell is measured with a short sample, so it still gets the height of one line.
    const std::string text = style.valueOr().empty() ? std::string("Ag") : style.valueOr();
    const int32_t textHeight = dc.drawText(text, textRect, format).bounds.height();
    // Never less than one line of the font, plus the pixel above and below the text: two wrapped
    // lines of 12 give 24 + 2 = 26.
    return std::max(textHeight, dc.textMetrics().height) + 2;
}

// --- Input ----------------------------------------------------------------------------------

void CKXGrid::PostToParent(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
    // The message is posted, so this returns before the parent has handled it. EndEdit sends its
    // message instead and waits. A grid without a parent handle drops the message.
    const platform::WindowHandle parent = platform::ui::HandleOfWidget(parentWidget());
    if (parent != 0) {
        platform::MessageQueue::ui().post(parent, message, wParam, lParam);
    }
}

void CKXGrid::onLButtonDown(const platform::grid::CellHit& hit, QPoint point) {
    // This and the mouse methods below leave the work to the input object, which keeps the pressed
    // and current cell that DrawBitmapButton reads to pick its picture.
    m_input->OnLButtonDown(hit, point);
}

void CKXGrid::onLButtonUp(const platform::grid::CellHit& hit, QPoint point) {
    m_input->OnLButtonUp(hit, point);
}

void CKXGrid::onLButtonDrag(const platform::grid::CellHit& hit, QPoint point) {
    m_input->OnLButtonDrag(hit, point);
}

void CKXGrid::cancelMode() {
    // The input object drops its own state first, then the base view ends its part.
    m_input->CancelMode();
    GridView::cancelMode();
}

void CKXGrid::onCellClicked(const platform::grid::CellHit& hit, QPoint point) {
    m_input->OnCellClicked(hit, point);
}

void CKXGrid::onCellDoubleClicked(const platform::grid::CellHit& hit, QPoint point) {
    m_input->OnCellDoubleClicked(hit, point);
}

void CKXGrid::onRButtonDown(const platform::grid::CellHit& hit, QPoint globalPoint) {
    m_input->OnRButtonDown(hit, globalPoint);
}

bool CKXGrid::onMouseOver(const platform::grid::CellHit& hit, QPoint point) {
    return m_input->OnMouseOver(hit, point);
}

bool CKXGrid::allowTrackColWidth(int32_t col) {
    return m_input->AllowTrackColWidth(col);
}

// Opens an editor over a cell, or moves the caret if that cell is already being edited. The result
// is false unless the cell has the bordered edit control and is not read-only. A point, given in
// viewport coordinates, sets the caret.
bool CKXGrid::ActivateEdit(int32_t row, int32_t col, std::optional<QPoint> point) {
    const CellStyle style = composeStyle(core(), row, col);
    if (style.control.value_or(platform::grid::kControlStatic) != kControlBorderEdit ||
        style.readOnly.value_or(true)) {
        return false;
    }
    if (m_edit && m_editRow == row && m_editCol == col) {
        if (point) {
            const QPoint local = m_edit->mapFrom(viewport(), *point);
            m_edit->setCursorPosition(std::max(0, m_edit->cursorPositionAt(local)));
        }
        return true;
    }
    int inputKind = 0;
    // The editor finds its record by (sub-row, column), never by an address.
    const std::string infoRow(style.userAttribute(kGridAttrInfoRow));
    const std::string infoCol(style.userAttribute(kGridAttrInfoCol));
    const tagGridBaseCellInfo* cell =
        IsList() ? m_desc.body.At(std::atoi(infoRow.c_str()), std::atoi(infoCol.c_str()))
                 : static_cast<const tagGridBaseCellInfo*>(
                       m_desc.table.At(std::atoi(infoRow.c_str()), std::atoi(infoCol.c_str())));
    if (cell) {
        inputKind = cell->nInputKind;
    }
    auto editor = std::make_unique<CKXGridEdit>(viewport(), inputKind, [this] { EndEdit(); });
    // A maximum length of 0 or none leaves the editor at its own limit.
    if (style.maxLength.value_or(0) > 0) {
        editor->setMaxLength(*style.maxLength);
    }
    const platform::ui::LogicalFont logical = platform::grid::FontOfStyle(style);
    QFont font(QString::fromStdString(logical.face));
    // Logical font heights can be negative, as Windows uses them for character height, while
    // setPixelSize needs a positive number.
    font.setPixelSize(std::abs(logical.height));
    font.setBold(logical.weight >= 600);
    editor->setFont(font);
    const ColorRef back = style.backColor.value_or(platform::ui::Rgb(255, 255, 255));
    const ColorRef fore = style.textColor.value_or(0);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, QColor(platform::ui::RedOf(back), platform::ui::GreenOf(back),
                                            platform::ui::BlueOf(back)));
    palette.setColor(QPalette::Text, QColor(platform::ui::RedOf(fore), platform::ui::GreenOf(fore),
                                            platform::ui::BlueOf(fore)));
    editor->setPalette(palette);
    const int32_t h = style.horzAlign.value_or(platform::grid::kAlignLeft);
    editor->setAlignment(
        (h == platform::grid::kAlignCenter
             ? Qt::AlignHCenter
             : (h == platform::grid::kAlignRight ? Qt::AlignRight : Qt::AlignLeft)) |
        Qt::AlignVCenter);
    editor->setText(QString::fromStdString(style.valueOr()));
    // Inside the sunken frame: 2 pixels in from the sides, as tall as the font needs, centred
    // (or at the bottom for bottom-aligned cells).
    const Rect cellArea = cellRect(row, col).deflatedBy(1, 1);
    // In a cell 22 high the frame leaves 20, so an editor that asks for 16 gets 16 and starts 2
    // pixels down. One that asks for more is held to 18.
    const int32_t need = std::min(cellArea.height() - 2, editor->sizeHint().height());
    int32_t top = cellArea.top + (cellArea.height() - need) / 2;
    if (style.vertAlign.value_or(platform::grid::kAlignTop) == platform::grid::kAlignBottom) {
        top = cellArea.bottom - 1 - need;
    }
    editor->setGeometry(cellArea.left + 2, top, std::max(1, cellArea.width() - 4),
                        std::max(1, need));
    // A previous editor still open stores its text and reports its end before this one starts.
    EndEdit();
    // Set after the previous edit has ended, because EndEdit resets both to -1 and would otherwise
    // wipe the new position.
    m_editRow = row;
    m_editCol = col;
    // This assignment is what destroys the previous editor. EndEdit merely hides it, as it can be
    // running in a callback made by that very editor.
    m_edit = std::move(editor);
    m_edit->show();
    m_edit->setFocus();
    if (point) {
        const QPoint local = m_edit->mapFrom(viewport(), *point);
        m_edit->setCursorPosition(std::max(0, m_edit->cursorPositionAt(local)));
    }
    redrawRange(GridRange::cell(row, col));
    return true;
}

void CKXGrid::EndEdit() {
    if (!m_edit || m_editRow < 0) {
        return;  // no editor open, or its end was reported already
    }
    const int32_t row = m_editRow;
    const int32_t col = m_editCol;
    // Cleared before the editor is hidden, so a second call that arrives from hiding it or from
    // the parent's handler returns at the top and the end is reported once.
    m_editRow = -1;
    m_editCol = -1;
    const std::string text = m_edit->text().toStdString();
    m_edit->hide();
    // Rows or columns may have been removed while the editor was open. The typed text is then
    // dropped, but the parent is still told that editing has ended.
    if (row <= core().rowCount() && col <= core().colCount()) {
        core().setValue(row, col, text);
        redrawRange(GridRange::cell(row, col));
    }
    const platform::WindowHandle parent = platform::ui::HandleOfWidget(parentWidget());
    if (parent != 0) {
        // Sent after the value is stored and the call waits for the handler, so the parent can
        // read the new text from the grid while it handles the message.
        platform::MessageQueue::ui().send(parent, kGridEditKillFocusMessage, 0,
                                          static_cast<platform::LParam>(handle()));
    }
}

void CKXGrid::paintEvent(QPaintEvent* event) {
    // Draws only: the windows laid over the table are put on top by RaiseChildWindows when the
    // stacking changes, since a raise repaints the grid beneath and would paint for ever.
    GridView::paintEvent(event);
}

bool CKXGrid::event(QEvent* event) {
    // The base class goes first, so the child windows are raised once the grid itself has taken
    // its new place.
    const bool handled = GridView::event(event);
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
            RaiseChildWindows();
            break;
        default:
            break;
    }
    return handled;
}

bool CKXGrid::eventFilter(QObject* watched, QEvent* event) {
    // A laid-over window that is shown or lowered may now lie below the grid.
    if ((event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange) &&
        std::find(m_arrChildWnd.begin(), m_arrChildWnd.end(), watched) != m_arrChildWnd.end()) {
        RaiseChildWindows();
    }
    // The event is passed on as usual; the check above watches it without consuming it.
    return GridView::eventFilter(watched, event);
}

// Keeps the laid-over windows above a table. Raising a window produces further stacking events
// that lead back here through eventFilter, and the m_bRaisingChildren flag stops that recursion.
void CKXGrid::RaiseChildWindows() {
    if (IsList() || !m_bRedrawChildren || parentWidget() == nullptr || m_bRaisingChildren) {
        return;
    }
    // Done before any early return below, so that a window which is still hidden is noticed when
    // it is shown later.
    for (QWidget* child : m_arrChildWnd) {
        if (child) {
            child->installEventFilter(this);  // installing twice keeps one filter
        }
    }
    // Qt keeps siblings in stacking order, with later children on top, so a lower index than the
    // grid's means the window lies beneath it.
    const QObjectList& stack = parentWidget()->children();
    const qsizetype grid = stack.indexOf(this);
    const auto below = [&](const QWidget* child) {
        return child && child->isVisible() && child->parentWidget() == parentWidget() &&
               stack.indexOf(child) < grid;
    };
    // When nothing lies beneath the grid no window is raised, which lets the chain of stacking
    // events come to rest.
    if (std::none_of(m_arrChildWnd.begin(), m_arrChildWnd.end(), below)) {
        return;
    }
    m_bRaisingChildren = true;
    // All visible windows are raised, not just the covered ones, so among themselves they end up
    // in the order of m_arrChildWnd.
    for (QWidget* child : m_arrChildWnd) {
        if (child && child->isVisible() && child->parentWidget() == parentWidget()) {
            child->raise();
        }
    }
    m_bRaisingChildren = false;
}

// --- Messages -------------------------------------------------------------------------------

void CKXGrid::OnSetFont(platform::LParam lParam) {
    // The high half carries the font entry, with 0xFFFF standing for -1, and the low half says
    // whether to apply it now. 0x00030001 selects entry 3 and applies it; 0x00030000 just
    // remembers it.
    const uint32_t packed = static_cast<uint32_t>(lParam);
    const uint16_t entry = static_cast<uint16_t>(packed >> 16);
    m_nFontIndex = entry == 0xFFFF ? -1 : entry;
    if ((packed & 0xFFFF) == 0) {
        return;
    }
    auto& core = this->core();
    const platform::ui::LogicalFont font = GridFont();
    core.standardStyle().fontFace = font.face;
    core.standardStyle().fontHeight = font.height;
    core.colHeaderStyle().fontFace = font.face;
    core.colHeaderStyle().fontHeight = font.height;
    // Sizes depend on the font rate, which changes with the entry, so they are applied again after
    // the fonts are set.
    Applier().Sizes([this](const GridSetupStep& step) { CarryOut(step); });
    redraw();
}

void CKXGrid::OnChangeTheme(int theme) {
    // Stored first because Color() reads it for every colour that is applied again below.
    m_nTheme = theme;
    setOutsideColor(Color(m_nBackColorIdx));
    if (!IsList()) {
        // Colours alone are renewed, so texts, sizes and merged cells stay as they are. A table
        // has one description to apply, a list has its header and its body.
        ApplyGridTableInfo(true);
    } else {
        ApplyGridHeaderInfo(true);
        ApplyGridBodyInfo(0, -1, true);
    }
    redraw();
}

platform::MessageResult CKXGrid::HandleMessage(uint32_t message, platform::WParam wParam,
                                               platform::LParam lParam) {
    switch (message) {
        case platform::kTimerMessage: {
            // The highlights that end together are repainted a row at a time.
            RedrawBatch batch(*this);
            // The batch object lives until the return, so it spans all the repaints that
            // RestoreNormalColors asks for when several highlights run out in the same tick.
            m_highlights->onTimer(wParam);
            return 0;
        }
        case kSetFontMessage:
            OnSetFont(lParam);
            return 0;
        case kThemeChangeMessage:
            OnChangeTheme(static_cast<int>(lParam));
            return 0;
        case kCancelModeMessage:
            cancelMode();
            return 0;
        case kCommandMessage:
            // The low 16 bits of wParam hold the command number, as in a Windows command message,
            // so the rest is masked off.
            m_input->RunMenuCommand(static_cast<int32_t>(wParam & 0xFFFF));
            return 0;
        default:
            return 0;
    }
}
