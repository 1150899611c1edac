#pragma once
// CKXGrid: the grid of every list screen. A screen describes it with the records of GridInfo.h
// (header, body, style, or one table), applies them, and fills it with data.
//
// Coordinates: grid row 0 and column 0 are the view's header row and column; column 0 is always
// hidden. Unless an operation says otherwise, rows and columns given to CKXGrid are body
// coordinates: the grid adds the header-row count to rows and 1 to columns. A list grid's body
// is made of records of S grid rows each (S = the body description's nRows, its sub-rows).
//
// Messages to the parent window (posted unless said otherwise; wParam packs row and column as
// low and high 16-bit words, lParam is the grid's handle):
//   4024 a button in a cell was clicked, 4025 a header cell was pressed (wParam row = header
//   row), 4026 a body cell was pressed, 4027 an edit cell lost the focus (sent, wParam 0),
//   4028 a body cell was double-clicked, 40002 "Excelへエクスポート" was chosen (0, 0).
// To the main window (GridMainWindow): 4029 for "Excel連動" and command 6013 for
// "Excel連動項目設定"; nothing when there is no main window.
// Received: the timer message (highlights), the set-font message (lParam: redraw flag in the
// low word, font entry in the high word, 0xFFFF = the current entry), the theme message
// (lParam: theme) and the menu commands 40000-40002.
//
// Change highlights: a cell written with blink takes its highlight colours for 300 ms. Each
// running highlight is kept under the cell's full row and column; when rows are sorted or
// inserted at the top it follows its row, and it ends with its row when the row is removed.
//
// Layers: CKXGrid is the widget. It owns the descriptions (GridDescriptions) and four
// collaborators, each with one purpose, and is the only one that changes the grid's cells on
// their behalf:
// - GridDescriptionApplier (KXGridEx-base, no Qt): descriptions -> set-up steps, which CKXGrid
//   carries out with repaints held back;
// - GridCellComposer: the style, colours and text a cell shows;
// - GridCellInput: mouse and context menu -> grid actions;
// - platform::TimeoutQueue: the running change highlights and their one timer.
// The collaborators know nothing of each other; only the input calls back into the grid.
//
// UI thread only.
//
// Layer: Qt. Built into KXGridEx over Qt Widgets; model code never includes it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXGridEx/cells/CKXGridEdit.h"
#include "KXGridEx/grid/GridCellFormat.h"
#include "KXGridEx/grid/GridDescriptionApplier.h"
#include "KXGridEx/grid/GridInfo.h"
#include "platform/core/MessageQueue.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/LogicalFont.h"

#pragma GCC visibility push(default)

namespace platform {
class TimeoutQueue;
}
namespace platform::ui {
class MessageWindowBinding;
}
class GridCellComposer;
class GridCellInput;

inline constexpr uint32_t kGridExcelExport = kGridExcelExportMessage;
inline constexpr int32_t kGridMenuSetup = 40000;
inline constexpr int32_t kGridMenuDdeUse = 40001;
inline constexpr int32_t kGridMenuExcelUse = 40002;
inline constexpr int32_t kGridSetupCommandId = 6013;

// Cell control ids of the grid library.
inline constexpr uint16_t kControlBitmapButton = 55000;
inline constexpr uint16_t kControlBorderEdit = 55001;
inline constexpr uint16_t kControlRadioButton = 55002;
inline constexpr uint16_t kControlTabbedCombo = 52540;
// The kit's check boxes (flat and 3-D): value "1" checked, anything else not; the choice list
// is the caption beside the box.
inline constexpr uint16_t kControlCheckBox = 52523;
inline constexpr uint16_t kControlCheckBox3d = 52524;

// User attributes of a tabbed drop-down list cell (52540): the choice list holds one choice per
// line, its columns separated by tabs; the key column's text is the cell's value, the text column's
// text is what the cell shows; "1" in show-all-columns lists every column of a choice; titles and
// widths are tab-separated.
inline constexpr int32_t kAttrTabKeyColumn = 51028;
inline constexpr int32_t kAttrTabTextColumn = 51029;
inline constexpr int32_t kAttrTabShowAllColumns = 51030;
inline constexpr int32_t kAttrTabColumnTitles = 51031;
inline constexpr int32_t kAttrTabColumnWidths = 51032;

// The activation flags of edit cells (55001): how a cell that is not being edited starts
// editing. Any of the first three lets a click start it, kActivateOnDoubleClick a double click;
// either puts the caret at the character under the pointer.
inline constexpr uint32_t kActivateOnClickInText = 0x01;
inline constexpr uint32_t kActivateOnClick = 0x02;
inline constexpr uint32_t kActivateOnCurrentCellClick = 0x04;
inline constexpr uint32_t kActivateOnDoubleClick = 0x08;

// The message that cancels the mouse operations in progress.
inline constexpr uint32_t kCancelModeMessage = 0x001F;

// How long a change highlight lasts.
inline constexpr int32_t kHighlightMilliseconds = 300;

enum ESORT { ESORT_ASC = 1, ESORT_DESC = 2, ESORT_NONE = 3 };

// Where the grid takes colours, fonts and pictures from. The default uses the process's theme
// and font managers; tests give their own.
struct GridEnvironment {
    std::function<platform::ui::ColorRef(int colorIndex, int theme)> color;
    // The logical font of a font-manager entry (-1: current) and its text height.
    std::function<platform::ui::LogicalFont(int entry)> font;
    std::function<int(int entry)> textHeight;
    std::function<double(int entry)> fontRate;
    std::function<std::shared_ptr<const platform::ui::Bitmap>(int imageIndex)> image;
    std::function<std::shared_ptr<const platform::ui::Bitmap>(const std::string& pair)> flagImage;
    // The desktop's themed radio-button picture (12 x 12), selected or not; null while visual
    // themes are off, and radio cells then show the grid's own 3-D pictures. The default is the
    // application style's.
    std::function<std::shared_ptr<const platform::ui::Bitmap>(bool selected)> radioPicture;

    static GridEnvironment FromManagers();
};

// The application's main window, which receives the Excel-link messages; 0 = none.
void SetGridMainWindow(platform::WindowHandle window);
platform::WindowHandle GridMainWindow();

class CKXGrid : public platform::grid::GridView {
public:
    // A table that never scrolls may be made on a fixed surface (GridView.h): it is then no
    // scroll area, and its scroll bar policies are kept but show nothing.
    explicit CKXGrid(QWidget* parent = nullptr, GridEnvironment environment = {},
                     platform::grid::GridSurface surface = platform::grid::GridSurface::Scrolling);
    ~CKXGrid() override;

    platform::WindowHandle handle() const;

    // --- Set-up.
    void Initialize(int kind = 0, bool fixedFont = false, const std::string& faceName = {});
    tagGridHeaderInfo& SetGridHeaderInfo(uint32_t rows, uint32_t cols);
    tagGridHeaderInfo& GetGridHeaderInfo() { return m_desc.header; }
    void DeleteGridHeaderInfo() { m_desc.header.ppCells.clear(); }
    tagGridBodyInfo& SetGridBodyInfo(uint32_t rows, uint32_t cols);
    tagGridBodyInfo& GetGridBodyInfo() { return m_desc.body; }
    void DeleteGridBodyInfo() { m_desc.body.ppCells.clear(); }
    tagGridTableInfo& SetGridTableInfo(uint32_t rows, uint32_t cols);
    tagGridTableInfo* SetGridTableInfoPtr(uint32_t rows, uint32_t cols) {
        return &SetGridTableInfo(rows, cols);
    }
    tagGridTableInfo& GetGridTableInfo() { return m_desc.table; }
    void DeleteGridTableInfo() { m_desc.table.ppCells.clear(); }
    tagGridStyleInfo& GetGridStyleInfo(bool reset);

    void SetBackColorIdx(int index) { m_nBackColorIdx = index; }
    void SetSortExcludeBottomRows(int rows) { m_nSortExcludeRows = rows; }
    void SetDDEUse(bool use) { m_bDDEUse = use; }
    void SetExcelUse(bool use) { m_bExcelUse = use; }
    int GetBodyRows() const {
        return core().rowCount() - static_cast<int>(m_desc.header.nRows) + 1;
    }
    int GetGridBodySubRows() const { return static_cast<int>(m_desc.body.nRows); }
    int GetHeaderRows() const { return m_desc.headerRows; }
    int GetTheme() const { return m_nTheme; }
    int GetFontIndex() const { return m_nFontIndex; }

    // --- Applying descriptions.
    void ApplyGridHeaderInfo(bool colorsOnly);
    void ApplyGridBodyInfo(uint32_t firstRow, int32_t lastRow, bool colorsOnly);
    void ApplyGridTableInfo(bool colorsOnly);
    void ApplyGridStyleInfo();
    // Grid coordinates. The control part of the record that describes the cell, or null.
    tagGridCtrlInfo* GetGridCellCtrlInfo(int32_t row, int32_t col);
    // The record (sub-row, column) of a grid cell, or null outside the records.
    tagGridBaseCellInfo* GetGridCellInfo(int32_t row, int32_t col);

    // --- Data.
    // Writes the text (blanks at its ends dropped) and repaints the cell; with blink a changed
    // text starts the cell's change highlight. A cell that holds the text already is left as it
    // is and not repainted (with blink, a compared cell's highlight still starts).
    void SetCellValue(uint32_t row, uint32_t col, std::string_view text, bool blink = false,
                      bool textColor = true, bool backColor = true);
    void SetCellValue(uint32_t row, uint32_t col, int value, bool blink = false,
                      bool textColor = true, bool backColor = true);
    // The plain write of SetCellValue (no blink) for every column of one row, each column's text
    // from `texts` (none past its end, or without texts: an empty text). The row is looked up
    // once and repainted as one range: a list's fill writes its rows with it.
    void SetRowTexts(uint32_t row, const std::vector<std::string>* texts);
    // The same with each column's text a view (a list's fill writes a record's values straight
    // from the reply).
    void SetRowTexts(uint32_t row, std::span<const std::string_view> texts);
    std::string GetCellValue(uint32_t row, uint32_t col) const;
    void SetDataCount(uint32_t records, bool reset = false, bool clear = false);
    int GetDataCount(uint32_t col) const;
    void InsertTopRow();
    void Sort(uint32_t headerRow, uint32_t col, ESORT direction);
    void SetCellTextColor(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right,
                          platform::ui::ColorRef color);
    void SetCellBackColor(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right,
                          platform::ui::ColorRef color);
    int SetCoveredCells(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right);
    // The covering range of the cell in body coordinates, or null when it is not covered.
    platform::grid::GridRange* GetCoveredCells(uint32_t row, uint32_t col,
                                               platform::grid::GridRange& range);
    int HideRows(uint32_t from, uint32_t to, bool hide = true);
    void SetCellControl(int row, int col, int controlId);
    // The cell (body coordinates) becomes a tabbed drop-down list with these choices; titles and
    // widths are stored only when not empty.
    void SetTabbedComboChoiceList(int row, int col, const std::string& choices,
                                  const std::string& keyColumn, const std::string& textColumn,
                                  const std::string& showAllColumns,
                                  const std::string& columnTitles = {},
                                  const std::string& columnWidths = {});
    // The cell (body coordinates) is drawn with this font (face, height and weight).
    void SetCellFont(int row, int col, const platform::ui::LogicalFont& font);
    // The height the cell's text needs at the column's width with the cell's composed style and
    // font (wrapped when the cell wraps); 0 when the column is narrower than 1 pixel or the cell
    // lies outside the grid.
    int GetRowHeightToFit(int row, int col);
    void RedrawCell(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right);
    // A list grid with block colours: every record shows its block's colours again, numbered
    // over the visible blocks, and the colours cells were given of their own (highlights,
    // SetCellTextColor, SetCellBackColor) give way. The colours are worked out when a cell is
    // drawn, so this takes the same short time however many rows the grid has.
    void RedrawBlockColor();
    // The body cells of columns firstCol..lastCol (body coordinates) draw their text in `color`
    // whatever colours they have of their own (highlights included), until this is called with
    // no colour: prices shown while they are not current. Redraws the grid.
    void SetTextColorOverride(uint32_t firstCol, uint32_t lastCol,
                              std::optional<platform::ui::ColorRef> color);
    void SetSelectionRow(int gridRow);
    void SetSelectionNone();
    // The header cell's text in body coordinates (header row, column).
    std::string GetHeaderText(uint32_t headerRow, uint32_t col) const;
    // Gives a header cell (body coordinates) a new caption. The header description keeps it
    // too, so a later sort mark is added to it and a reset shows it plain; a column sorted now
    // keeps its mark. Nothing for a cell outside the header.
    void SetHeaderText(uint32_t headerRow, uint32_t col, const std::string& text);
    // The screen point beside a body cell, where a window opened from the cell is placed: x the
    // cell's left edge, y its vertical centre, in global coordinates. It is worked out from the
    // rows shown now, so right after a scroll (setTopRow) it is the cell's new place. Empty when
    // the cell is not in view.
    std::optional<QPoint> CellScreenPoint(uint32_t row, uint32_t col);

    // --- Bitmap buttons. All bitmap-button cells share one set of images: normal, and pressed
    // and focus (-1: none). False when an asked-for image does not exist; without a normal image
    // nothing is kept.
    bool LoadBitmapButtonImages(int normal, int pressed, int focus);
    bool HasBitmapButtonImage() const { return m_bitmapNormal != nullptr; }

    // --- Editing (grid coordinates). The editor of the edit cell being edited, or null.
    CKXGridEdit* GetActiveEdit() const { return m_editRow >= 0 ? m_edit.get() : nullptr; }
    // Starts editing an edit cell; the caret goes to the character under point (viewport
    // pixels) when one is given. False when the cell is no editable edit cell.
    bool ActivateEdit(int32_t row, int32_t col, std::optional<QPoint> point = std::nullopt);
    // How a click or a double click starts editing (kActivateOn... flags); a click by default.
    void SetActivateCellFlags(uint32_t flags) { m_nActivateFlags = flags; }
    uint32_t GetActivateCellFlags() const { return m_nActivateFlags; }

    // Ends the mouse operations in progress: a column selection ends, then the view's own
    // cancel (GridView::cancelMode).
    void cancelMode() override;

    // --- Highlights (grid coordinates).
    bool IsHighlighted(int32_t row, int32_t col) const;
    std::size_t HighlightCount() const;
    ESORT GetLastSortDirection() const { return m_lastSortDirection; }

    // The whole message handler (what a post or send to handle() reaches).
    platform::MessageResult HandleMessage(uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam);

    // Public for screens that lay child windows over a table grid: with m_bRedrawChildren set,
    // a table grid puts the visible windows of m_arrChildWnd back on top whenever the stacking
    // may have put one below it: when the grid is shown, raised or given a new parent, and when
    // one of those windows is shown or lowered. A paint never does it: raising a window repaints
    // what lies beneath it, the grid included.
    int m_bRedrawChildren = 0;
    std::vector<QWidget*> m_arrChildWnd;
    // Puts the visible windows of m_arrChildWnd above the grid when one lies below it (table
    // grid with m_bRedrawChildren only); for a screen that fills the list once shown.
    void RaiseChildWindows();

    // GridView hooks.
    void composeStyleInto(const platform::grid::GridCore& core, int32_t row, int32_t col,
                          platform::grid::CellStyle& into) override;
    void drawCell(platform::ui::DrawingContext& dc, int32_t row, int32_t col,
                  const platform::grid::Rect& rect,
                  const platform::grid::CellStyle& style) override;

protected:
    void onLButtonDown(const platform::grid::CellHit& hit, QPoint point) override;
    void onLButtonUp(const platform::grid::CellHit& hit, QPoint point) override;
    void onLButtonDrag(const platform::grid::CellHit& hit, QPoint point) override;
    void onCellClicked(const platform::grid::CellHit& hit, QPoint point) override;
    void onCellDoubleClicked(const platform::grid::CellHit& hit, QPoint point) override;
    void onRButtonDown(const platform::grid::CellHit& hit, QPoint globalPoint) override;
    bool onMouseOver(const platform::grid::CellHit& hit, QPoint point) override;
    bool allowTrackColWidth(int32_t col) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The input acts on the grid through its operations and these private parts.
    friend class GridCellInput;

    bool IsList() const { return m_desc.IsList(); }
    int SubRows() const { return m_desc.SubRows(); }
    int InfoRowOf(int32_t gridRow) const { return m_desc.InfoRowOf(gridRow); }
    // SetRowTexts with column col's text textAt(col) for the first `count` columns.
    template <typename TextAt>
    void WriteRowTexts(uint32_t row, std::size_t count, TextAt textAt);
    // The applier of this grid's descriptions at its current rate and theme, and the grid's part
    // of carrying out its steps.
    GridDescriptionApplier Applier() const;
    void CarryOut(const GridSetupStep& step);
    double Rate() const;
    platform::ui::ColorRef Color(int index) const;
    platform::ui::LogicalFont GridFont() const;
    platform::grid::Border BorderOf(int style, int colorIndex) const;
    std::string CellValueAt(int32_t row, int32_t col) const;  // covered: the range's top row
    void StartHighlight(int32_t row, int32_t col, const HighlightColors& colors);
    void RenumberPositions();
    int EnsurePositionColumn();
    void ResetSortedHeader();
    void PostToParent(uint32_t message, platform::WParam wParam, platform::LParam lParam);
    void OnSetFont(platform::LParam lParam);
    void OnChangeTheme(int theme);
    void RestoreNormalColors(int32_t row, int32_t col);
    // Body rows firstRow..lastRow (-1: the last) of a block-coloured list give up the colours
    // their cells were given of their own.
    void ForgetOwnColors(uint32_t firstRow, int32_t lastRow);
    void DrawBitmapButton(platform::ui::DrawingContext& dc, int32_t row, int32_t col,
                          const platform::grid::Rect& rect, const platform::grid::CellStyle& style);
    void DrawRadioButtons(platform::ui::DrawingContext& dc, const platform::grid::Rect& rect,
                          const platform::grid::CellStyle& style);
    void DrawTabbedCombo(platform::ui::DrawingContext& dc, const platform::grid::Rect& rect,
                         const platform::grid::CellStyle& style);
    void DrawCheckBox(platform::ui::DrawingContext& dc, const platform::grid::Rect& rect,
                      const platform::grid::CellStyle& style);
    void EndEdit();

    GridEnvironment m_env;
    std::unique_ptr<platform::ui::MessageWindowBinding> m_binding;
    bool m_bFixedFont = false;
    std::string m_strFaceName;
    int m_nTheme = -1;
    int m_nFontIndex = -1;
    int m_nBackColorIdx = 101;
    struct TextColorOverride {
        int32_t firstCol = 0;  // grid columns
        int32_t lastCol = -1;
        platform::ui::ColorRef color = 0;
    };
    std::optional<TextColorOverride> m_textColorOverride;
    bool m_bRowSelection = true;
    // The descriptions with the grid's kind and header-row count.
    GridDescriptions m_desc;
    // What each cell shows, from its stored style and its record.
    std::unique_ptr<GridCellComposer> m_composer;
    int m_nLastSortRow = -1;
    int m_nLastSortCol = -1;
    ESORT m_lastSortDirection = ESORT_NONE;
    int m_nSortExcludeRows = 0;
    bool m_bDDEUse = false;
    bool m_bExcelUse = false;
    // The running change highlights and their one timer (after m_binding: its window).
    std::unique_ptr<platform::TimeoutQueue> m_highlights;
    std::unique_ptr<CKXGridEdit> m_edit;  // the active edit cell's editor
    int32_t m_editRow = -1;
    int32_t m_editCol = -1;
    uint32_t m_nActivateFlags = kActivateOnClick;
    bool m_bRaisingChildren = false;  // RaiseChildWindows is running
    std::shared_ptr<const platform::ui::Bitmap> m_bitmapNormal;
    std::shared_ptr<const platform::ui::Bitmap> m_bitmapPressed;
    std::shared_ptr<const platform::ui::Bitmap> m_bitmapFocus;
    bool m_bBitmapExtraImages = false;
    // What the mouse and the context menu do to the grid.
    std::unique_ptr<GridCellInput> m_input;
};

// Prepares the grid library; returns 1. The process locale is left alone: number texts are
// always read and written with a dot.
extern "C" int GXGridInit();

#pragma GCC visibility pop
