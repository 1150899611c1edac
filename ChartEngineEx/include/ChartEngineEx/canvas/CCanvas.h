#pragma once
// CCanvas: the chart window. The chart screen constructs one, calls Create with its form as the
// parent, feeds it (CCanvasBase: time axes, series, panes, draw objects, real time) and receives
// its notifications by window messages (ChartMessages.h).
//
// The window owns its bottom bar (scroll bar, zoom slider, view buttons), one splitter per pane,
// its tooltips and two off-screen buffers: the first, of the client size, in which each pane is
// composed before it is copied out; the second, of the view size, which keeps the finished
// picture without the cross cursor. A paint composes into the window's front image (which code
// may also draw into outside paints, for XOR marks) and copies it to the screen; the system never
// erases the background.
//
// Commands of the bottom bar (2002-2014) arrive as the command message; the scroll bar and slider
// reach ScrollAction and SliderAction through the bar; a splitter's drag arrives as WM_USER+27.
//
// Layer: view (Qt Widgets).

#include <QWidget>
#include <map>
#include <memory>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/CChartScrollBar.h"
#include "ChartEngineEx/canvas/CChartToolBar.h"
#include "ChartEngineEx/controls/CMSToolTipCtrl.h"
#include "ChartEngineEx/panes/CSearchWnd.h"
#include "platform/ui/Surfaces.h"
#include "platform/ui/Window.h"

#pragma GCC visibility push(default)

class CChartTrendBar;
class CTrendPattern;

class CCanvas : public QWidget, public CCanvasBase {
public:
    static constexpr int32_t kControlId = 20000;

    CCanvas();
    ~CCanvas() override;

    // Creates the window as a child of parent, with its bars; 1.
    int32_t Create(QWidget* parent);
    void SetToolBarNeed(int32_t need) { m_bToolBarNeed = need; }
    void SetTrendBarNeed(int32_t need) { m_bTrendBarNeed = need; }
    void StandardBarShow(int32_t show);
    void ShowStandardBarNow(int32_t show);
    void SetContextMenu(int32_t mode) { m_nContextMenu = mode; }
    int32_t SetSliderWheel(int16_t delta);
    void SetSliderMax(int32_t max);
    // Shows or hides the bottom bar's magnification-link button (2013) and lays the bar out.
    void ShowMagLinkBtn(int32_t show) { m_ChartBtmBar.ShowMagLinkBtn(show); }

    // The splitters, placed on the panes after the first in the stacked view.
    void DrawDivideWnd() override;
    void DivideWndUpdate() override;
    void RemoveDivideWndAll() override;
    void SetDivideWndDispOpt(int32_t option);

    platform::WindowHandle handle() const { return binding_.handle(); }
    CChartBtmBar& BottomBar() { return m_ChartBtmBar; }
    CMSToolTipCtrl& ToolTip() { return m_ToolTip; }
    // The price tip of a mark drag.
    CMSToolTipCtrl& DragTip() { return m_InfoToolTip; }
    CDivideWnd* DivideWnd(int32_t index) const;
    int32_t DivideWndCount() const { return static_cast<int32_t>(m_mapDivideWnd.size()); }
    // The second buffer: the picture without the cross cursor.
    const platform::ui::MemorySurface* ViewBuffer() const { return m_pBitmapView.get(); }
    platform::ui::WindowSurface& FrontSurface() { return *m_pFront; }
    // Paints now into the front image (what a paint event does before it copies out).
    void PaintNow();
    // FitIndexWidthsOn measured with the window's own fonts (the chart screen calls it when it
    // builds a chart for a pair).
    void FitIndexWidths(int32_t value, uint32_t unit, int32_t decimals) {
        FitIndexWidthsOn(m_pFront->dc(), value, unit, decimals);
    }
    // Starts dragging the active series of pane paneIndex ("CF_LONGARRAY"); the drop's effect
    // (tools/SeriesDragWindow.cpp).
    int32_t DoDND(CRegionCanvas* pane, int32_t paneIndex);
    // The last command the window handled (0 before the first).
    int32_t LastCommand() const { return m_nLastCommand; }
    // The cross's value tips (0 left scale, 1 right scale, 2 time axis), the data window and
    // the data list (canvas/CanvasHover.cpp).
    CMSToolTipCtrl& ValueTip(int32_t which) { return *m_pValueTip[which]; }
    CSearchWnd& SearchDataWnd() { return *m_pSearchWnd; }
    CSearchWnd& SearchDataListWnd() { return *m_pSearchWndList; }
    // The trend bar (null unless wanted at creation) and the symbol picker while it is open
    // (tools/CanvasToolsWindow.cpp).
    CChartTrendBar* TrendBar() const { return m_pChartTrendBar.get(); }
    CTrendPattern* TrendPattern() const { return m_pTrendPattern; }

protected:
    int32_t TrendBarWidth() const override;
    void OpenSymbolPicker() override;
    void CloseSymbolPicker() override;
    void CreateTrendBar();
    void PlaceTrendBar();
    std::unique_ptr<CChartTrendBar> m_pChartTrendBar;
    CTrendPattern* m_pTrendPattern = nullptr;  // a child window: Qt deletes it with the canvas
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Mouse and keys go to the platform-neutral handlers; the cursor follows their choice.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void TakeFocusHideTips() override;
    platform::ui::DrawingContext* CrossContext() override;
    platform::ui::DrawingContext* MeasureContext() override;
    void CrossFlush(const platform::ui::Rect& rect) override;
    void OpenExportedFile(const std::string& path) override;
    void ShowBottomBar(int32_t show) override { StandardBarShow(show); }
    // The pointer's aids and the number windows (canvas/CanvasHover.cpp).
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void CreateHoverWindows();
    void ShowValueTip(int32_t which, const platform::ui::Rect& rc, const std::string& text,
                      int32_t placement) override;
    void HideValueTips() override;
    void ShowDataTip(platform::ui::Point pt, const std::string& text) override;
    bool DataTipShown() const override { return m_ToolTip.ShowsDataTip(); }
    bool DataTipVisible() const override;
    void HideDataTip() override;
    bool ChartActive() const override;
    bool PointerOverCanvas(platform::ui::Point pt) const override;
    void SearchWndUpdate(int32_t which) override;
    void SearchWndShow(int32_t which, bool show) override;
    void PlaceSideWindows(const platform::ui::Rect& dataWnd,
                          const platform::ui::Rect& dataList) override;

    // CCanvasBase hooks.
    platform::WindowHandle ParentHandle() const override;
    platform::WindowHandle CanvasHandle() const override { return binding_.handle(); }
    platform::ui::Size ClientSize() const override { return {width(), height()}; }
    int32_t BottomBarHeight() const override;
    void MakeCompatibleCanvas() override;
    void Invalidate() override;
    void CreateDivideWnd(int32_t index) override;
    void RemoveLastDivideWnd() override;
    bool HasToolBar() const override { return m_bToolBarCreated != 0; }
    bool HasSlider() const override;
    void BarSetScrollInfo(int32_t min, int32_t max, int32_t page, int32_t position) override;
    int32_t BarScrollPos() const override;
    int32_t BarSliderMax() const override;
    void BarSetSliderMax(int32_t max) override;
    int32_t BarSliderPos() const override;
    void BarSetSliderPos(int32_t position) override;
    void BarSetButtonState(int32_t command, int32_t state) override;
    void BarSetMinMaxImage(int32_t option) override;

    // Marks, the current-price band and the menus (canvas/CanvasMarksWindow.cpp).
    void contextMenuEvent(QContextMenuEvent* event) override;
    int32_t TrackChartMenu(platform::ui::MenuModel& menu, platform::ui::Point screen) override;
    void ShowMarkTip(platform::ui::Point pt, const std::string& text, bool summary,
                     const DLINEGROUP& style) override;
    void ShowMarkLabel(const platform::ui::Rect& rc, const std::string& text) override;
    bool MarkTipVisible() const override;
    void HideMarkTip() override;
    void ShowDragTip(platform::ui::Point pt, const std::string& text,
                     const DLINEGROUP& style) override;
    void HideDragTip() override;
    void CaptureMouse(bool on) override;
    void RedrawCurrentPriceBand() override;
    int32_t BarButtonClickState(int32_t id) const override;
    COLORREF BarKeptColour() const override { return m_ChartBtmBar.m_crCurrent; }
    int32_t BarKeptStyle() const override { return m_ChartBtmBar.m_nCurStyle; }
    void OpenColourPopup() override;
    void OpenLineStylePopup() override;
    void StartMagnifier() override;
    // Cuts the three icon strips of the install into the marks' icons (once per process).
    static void LoadMarkIcons();
    // The drag's price tip (the info tooltip of the mark drag).
    CMSToolTipCtrl m_InfoToolTip;

private:
    platform::MessageResult OnMessage(platform::Message& message);
    // The drop target for dragged series (made by Create) and its drop message.
    void RegisterSeriesDrop();
    platform::MessageResult OnDropMessage(platform::Message& message);
    void OnCommand(int32_t command);
    // Shows the cursor of the kind the handlers chose.
    void ApplyCursor();

    platform::ui::MessageWindowBinding binding_;
    CChartBtmBar m_ChartBtmBar;
    CMSToolTipCtrl m_ToolTip;
    std::unique_ptr<CMSToolTipCtrl> m_pValueTip[3];
    std::unique_ptr<CSearchWnd> m_pSearchWnd;
    std::unique_ptr<CSearchWnd> m_pSearchWndList;
    std::unique_ptr<platform::ui::WindowSurface> m_pFront;
    std::unique_ptr<platform::ui::MemorySurface> m_pBitmap;
    std::unique_ptr<platform::ui::MemorySurface> m_pBitmapView;
    std::map<int32_t, std::unique_ptr<CDivideWnd>> m_mapDivideWnd;
    bool m_bDirty = true;
    int32_t m_nLastCommand = 0;
    // The cursor ApplyCursor last set (-1: none yet).
    int32_t m_nAppliedCursor = -1;
};

#pragma GCC visibility pop
