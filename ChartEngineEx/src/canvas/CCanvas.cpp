/*
 * Gives a chart its Qt widget: Qt events and platform messages become calls on the chart logic,
 * and the result is composed and shown. Invalidate only marks the picture stale; the next paint
 * event composes it in PaintNow through two memory surfaces onto m_pFront, and a paint with
 * nothing stale just shows m_pFront again. Create has to run first, since it makes m_pFront and
 * the child bars. The Bar methods pass scroll, zoom and button state to the bottom bar. Splitters
 * live in m_mapDivideWnd, ordered by index, and are placed from the pane rectangles.
 */
#include "ChartEngineEx/canvas/CCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include "ChartEngineEx/canvas/ChartCursors.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/controls/Menu2XP.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/tools/CChartTrendBar.h"
#include "platform/core/AppPath.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawingContext.h"

using platform::ui::Rect;

CCanvas::CCanvas()
    : binding_(this, [this](platform::Message& message) { return OnMessage(message); }) {
    setObjectName("Chart Window");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

// The splitters hold pointers to the canvas and to m_Properties, so they go first, while both are
// still whole. Deleting each one also takes it off Qt's list of children, so Qt does not delete it
// again.
CCanvas::~CCanvas() {
    m_mapDivideWnd.clear();
    RemoveRegionCanvasAll();
    RemoveDataCellAll();
    RemoveTimeDataCellAll();
}

int32_t CCanvas::Create(QWidget* parent) {
    setParent(parent);
    setGeometry(100, 100, 200, 200);
    m_pFront = std::make_unique<platform::ui::WindowSurface>(*this, m_crBack);
    m_ToolTip.Create(this);
    // The corporate-action marks' pictures, shared by every chart window: read by the first
    // window that finds them.
    static std::shared_ptr<const platform::ui::Bitmap> rights;
    // A failed load leaves the pointer empty, so the next chart window tries again. After a
    // success the static keeps the picture for the rest of the process, which the raw pointer
    // given to SetRightStrip relies on.
    if (!rights) {
        rights = platform::ui::Bitmap::load(platform::GetAppPath() + "/Image/chart/rights5069.png");
    }
    CDrawObject::SetRightStrip(rights.get());
    m_InfoToolTip.Create(this);
    LoadMarkIcons();
    CreateHoverWindows();
    if (m_bToolBarNeed != 0) {
        m_ChartBtmBar.Create(this);
        if (m_Properties.m_bSimpleMode) {
            m_ChartBtmBar.SetSimpleMode(true);
        }
        for (const int32_t id : {2005, 2006, 2013, 2008}) {
            m_ChartBtmBar.ShowButton(id, false);
        }
        m_ChartBtmBar.AdjustCounts(-2, -2);
        m_ChartBtmBar.AutoSize();
        m_ChartBtmBar.SetSize();
        // Set only once the bar exists: resizing, the wheel and the button methods test this flag
        // before they touch the bar.
        m_bToolBarCreated = 1;
        m_ChartBtmBar.show();
    }
    CreateTrendBar();
    if (m_nDrawFlag != 0) {
        SetScroll();
        SetSlider();
    }
    Menu2XP_SetXPLook(this, true);
    RegisterSeriesDrop();
    show();
    return 1;
}

platform::WindowHandle CCanvas::ParentHandle() const {
    return platform::ui::HandleOfWidget(parentWidget());
}

// Goes by the m_bStandardBarShow setting and not by whether the widget is visible now: a bar
// hidden by StandardBarShow(0) alone still counts with its full height.
int32_t CCanvas::BottomBarHeight() const {
    if (m_bToolBarCreated == 0 || m_bStandardBarShow == 0) {
        return 0;
    }
    return m_ChartBtmBar.height();
}

// Both surfaces are made anew at the current size. A side is at least 1, so a window of 0 x 300
// still gets a 1 x 300 surface. The view surface reaches from the origin to m_rcView's right and
// bottom edges, so coordinates inside m_rcView can be used on it unshifted.
void CCanvas::MakeCompatibleCanvas() {
    const platform::ui::Size client{std::max(1, width()), std::max(1, height())};
    m_pBitmap = std::make_unique<platform::ui::MemorySurface>(client, m_crBack);
    const platform::ui::Size view{std::max(1, m_rcView.right), std::max(1, m_rcView.bottom)};
    m_pBitmapView = std::make_unique<platform::ui::MemorySurface>(view, m_crBack);
}

void CCanvas::Invalidate() {
    m_bDirty = true;
    update();
}

// Composes the whole picture onto m_pFront. Before Create there is no front surface, and the early
// return leaves m_bDirty set so that the picture is still composed later.
void CCanvas::PaintNow() {
    if (!m_pFront) {
        return;
    }
    if (!m_pBitmap || !m_pBitmapView) {
        MakeCompatibleCanvas();
    }
    platform::ui::DrawingContext& window = m_pFront->dc();
    ++m_nComposeCount;
    if (m_nDrawFlag != 0) {
        DrawCharts(window, m_pBitmap->dc(), m_pBitmap.get(), m_pBitmapView->dc());
        if (m_Properties.m_bMainCurPriceUse != 0) {
            DrawCurrentPricePart(window, m_crBack, kFrame);
        }
    } else {
        DrawBackgroundOnly(window, m_pBitmapView->dc());
    }
    if (m_bHideTipOnPaint && m_ToolTip.isVisible()) {
        m_ToolTip.hide();
    }
    m_bHideTipOnPaint = false;
    m_bDirty = false;
    // The picture was composed anew: the cross goes back on top of it.
    if (m_bCrossCursor != 0 && m_ptCross.x > 0 && m_ptCross.y > 0) {
        DrawCrossCursor(m_ptCross, 1, m_nCrossArea + 2);
        m_nCrossDrawnArea = m_nCrossArea;
    }
}

platform::ui::DrawingContext* CCanvas::CrossContext() {
    return m_pFront ? &m_pFront->dc() : nullptr;
}

platform::ui::DrawingContext* CCanvas::MeasureContext() {
    return m_pFront ? &m_pFront->dc() : nullptr;
}

void CCanvas::CrossFlush(const Rect& rect) {
    if (m_pFront) {
        m_pFront->flush(rect);
    }
}

void CCanvas::paintEvent(QPaintEvent* event) {
    // A mark dragged to a new price keeps the picture as it is under its XOR line.
    if (m_bDirty && !PaintSuspended()) {
        PaintNow();
    }
    if (m_pFront) {
        m_pFront->paint(*event);
    }
    // A mark drag beyond the pane scrolls one step per paint: the move is replayed after it.
    if (m_bModifyAutoScroll != 0) {
        // Queued, so the replay runs from the event loop once this paint has returned. With the
        // canvas as the context, Qt drops the call if the canvas is gone by then.
        QMetaObject::invokeMethod(
            this, [this] { ReplayMarkDrag(); }, Qt::QueuedConnection);
    }
}

// The order matters: the bars take their new size first, SetRect and the scales follow, and the
// splitters come after them because they are placed from the panes' m_rcRegion. Invalidate comes
// last and leaves the drawing to the next paint.
void CCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_bToolBarCreated != 0) {
        m_ChartBtmBar.AutoSize();
        m_ChartBtmBar.SetSize();
        m_ChartBtmBar.update();
    }
    PlaceTrendBar();
    SetRect();
    CalcXScale();
    SetAutoScale();
    DrawDivideWnd();
    Invalidate();
}

namespace {
platform::ui::Point ClientPoint(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}
}  // namespace

void CCanvas::mousePressEvent(QMouseEvent* event) {
    // The press dispatch gives a mark's icon the press after the drawing tools.
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(ClientPoint(event));
        ApplyCursor();
    }
    // QWidget's own handler marks the press as ignored, so the parent widget gets it too.
    QWidget::mousePressEvent(event);
}

void CCanvas::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(ClientPoint(event), (event->buttons() & Qt::LeftButton) != 0 ? kMouseLeftHeld : 0u);
    ApplyCursor();
    QWidget::mouseMoveEvent(event);
}

void CCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        OnLButtonUp(ClientPoint(event));
        ApplyCursor();
    }
    QWidget::mouseReleaseEvent(event);
}

void CCanvas::keyPressEvent(QKeyEvent* event) {
    // The handlers read the system's key codes: Escape 27, Delete 46, arrows 37 to 40.
    static const std::map<int, uint32_t> kKeys = {
        {Qt::Key_Escape, 27}, {Qt::Key_Delete, 46}, {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},     {Qt::Key_Right, 39},  {Qt::Key_Down, 40},
    };
    if (const auto it = kKeys.find(event->key()); it != kKeys.end()) {
        OnKeyDown(it->second);
    }
    QWidget::keyPressEvent(event);
}

void CCanvas::wheelEvent(QWheelEvent* event) {
    // Only the bottom bar's slider zooms; without the bar the wheel does nothing.
    if (m_bToolBarCreated != 0) {
        // The slider takes the new zoom first; the scales and the scroll bar are then brought in
        // line with it. One notch of a common wheel is a delta of 120, well inside 16 bits.
        SetSliderWheel(static_cast<int16_t>(event->angleDelta().y()));
        CalcXScale();
        SetAutoScale();
        SetScroll();
        Invalidate();
    }
    event->accept();
}

void CCanvas::TakeFocusHideTips() {
    setFocus(Qt::MouseFocusReason);
    if (m_ToolTip.isVisible()) {
        m_ToolTip.hide();
    }
}

void CCanvas::ApplyCursor() {
    // The cursor changes only when the kind does: the handlers choose one on every pointer move.
    const int32_t kind = m_nCursorKind >= 1 && m_nCursorKind <= 4  ? m_nCursorKind
                         : m_bCrossCursor != 0 && m_bCrossOut == 0 ? 5
                                                                   : 0;
    // A kind from 1 to 4 wins over the cross: kind 2 with the cross on gives the resize cursor,
    // while kind 0 gives 5 if the cross is on and not out. The remaining case is 0, which falls
    // back to the parent's cursor.
    if (kind == m_nAppliedCursor) {
        return;
    }
    m_nAppliedCursor = kind;
    switch (kind) {
        case 1:
            setCursor(ChartCursor(chartcursors::kMove));
            break;
        case 2:
            setCursor(ChartCursor(chartcursors::kResizeHorizontal));
            break;
        case 3:
            setCursor(ChartCursor(chartcursors::kHand));
            break;
        case 4:
            setCursor(Qt::ArrowCursor);
            break;
        case 5:
            // The cross replaces the pointer while it is drawn.
            setCursor(ChartCursor(chartcursors::kBlank));
            break;
        default:
            unsetCursor();
            break;
    }
}

// Hiding is unconditional, but showing also needs m_bStandardBarShow, so a temporary hide and show
// cannot bring back a bar the setting has switched off. The setting itself is left alone here.
void CCanvas::StandardBarShow(int32_t show) {
    if (m_bToolBarCreated == 0) {
        return;
    }
    if (show == 0) {
        m_ChartBtmBar.hide();
    } else if (m_bStandardBarShow != 0) {
        m_ChartBtmBar.show();
        m_ChartBtmBar.SetSize();
    }
}

void CCanvas::ShowStandardBarNow(int32_t show) {
    // Stored before the call, because StandardBarShow reads it: turning the bar on would otherwise
    // meet the old 0 and show nothing. SetRect comes after both, so that BottomBarHeight already
    // answers for the new state.
    m_bStandardBarShow = show;
    StandardBarShow(show);
    SetRect();
    Invalidate();
}

// --------------------------------------------------------------------------------- splitters

void CCanvas::CreateDivideWnd(int32_t index) {
    auto splitter = std::make_unique<CDivideWnd>();
    splitter->Create(this, index, &m_Properties);
    m_mapDivideWnd[index] = std::move(splitter);
}

void CCanvas::RemoveLastDivideWnd() {
    if (!m_mapDivideWnd.empty()) {
        // The map is ordered by key, so this is the splitter with the highest index, not
        // necessarily the one created last.
        m_mapDivideWnd.erase(std::prev(m_mapDivideWnd.end()));
    }
}

void CCanvas::RemoveDivideWndAll() {
    m_mapDivideWnd.clear();
}

CDivideWnd* CCanvas::DivideWnd(int32_t index) const {
    auto it = m_mapDivideWnd.find(index);
    return it == m_mapDivideWnd.end() ? nullptr : it->second.get();
}

// Pairs the splitters, in index order, with the panes by position. The first one stays hidden, as
// no pane lies above it; with three panes only the splitters at positions 1 and 2 show, each on
// its pane's top edge. All are hidden while m_nDisplayStyle or m_bExclusive is not 0.
void CCanvas::DrawDivideWnd() {
    const bool stacked = m_nDisplayStyle == 0 && m_bExclusive == 0;
    int32_t position = 0;
    for (auto& [index, splitter] : m_mapDivideWnd) {
        CRegionCanvas* pane = GetRegionAt(position);
        if (stacked && position > 0 && pane != nullptr) {
            splitter->Place(pane->m_rcRegion);
            splitter->show();
            splitter->raise();
        } else {
            splitter->hide();
        }
        ++position;
    }
}

void CCanvas::DivideWndUpdate() {
    for (auto& entry : m_mapDivideWnd) {
        entry.second->update();
    }
}

void CCanvas::SetDivideWndDispOpt(int32_t option) {
    m_Properties.m_nDivideWndDispOpt = option;
    DivideWndUpdate();
}

// ------------------------------------------------------------------------------ bottom bar

bool CCanvas::HasSlider() const {
    return m_ChartBtmBar.SliderBar() != nullptr;
}

void CCanvas::BarSetScrollInfo(int32_t min, int32_t max, int32_t page, int32_t position) {
    if (CChartScrollBar* bar = m_ChartBtmBar.ScrollBar()) {
        bar->SetScrollInfo(min, max, page, position, true);
        bar->SetScrollPos(position, true);
    }
}

int32_t CCanvas::BarScrollPos() const {
    const CChartScrollBar* bar = m_ChartBtmBar.ScrollBar();
    return bar != nullptr ? bar->GetScrollPos() : m_nStartIndex;
}

int32_t CCanvas::BarSliderMax() const {
    const CChartSliderBar* slider = m_ChartBtmBar.SliderBar();
    return slider != nullptr ? slider->GetMax() : kSliderMaxBars;
}

void CCanvas::BarSetSliderMax(int32_t max) {
    if (CChartSliderBar* slider = m_ChartBtmBar.SliderBar()) {
        slider->SetMax(max);
    }
}

void CCanvas::SetSliderMax(int32_t max) {
    BarSetSliderMax(max);
}

int32_t CCanvas::BarSliderPos() const {
    const CChartSliderBar* slider = m_ChartBtmBar.SliderBar();
    return slider != nullptr ? slider->GetPos() : kSliderMaxBars;
}

void CCanvas::BarSetSliderPos(int32_t position) {
    if (CChartSliderBar* slider = m_ChartBtmBar.SliderBar()) {
        slider->SetPos(position);
    }
}

int32_t CCanvas::SetSliderWheel(int16_t delta) {
    if (m_bToolBarCreated == 0) {
        return 0;
    }
    CChartSliderBar* slider = m_ChartBtmBar.SliderBar();
    return slider != nullptr ? static_cast<int32_t>(slider->Wheel(delta)) : 0;
}

void CCanvas::BarSetButtonState(int32_t command, int32_t state) {
    if (m_bToolBarCreated == 0) {
        return;
    }
    m_ChartBtmBar.SetButtonState(command, state);
    if (command == 2003) {
        if (TBBUTTONPROP* prop = m_ChartBtmBar.GetButtonInfo(2003)) {
            prop->nImage = state > 0 ? 12 : 2;
        }
    }
}

void CCanvas::BarSetMinMaxImage(int32_t option) {
    if (m_bToolBarCreated == 0) {
        return;
    }
    if (TBBUTTONPROP* prop = m_ChartBtmBar.GetButtonInfo(2004)) {
        static constexpr int32_t kImages[3] = {3, 13, 14};
        // Clamping keeps the index inside the table: -1 gives picture 3, 1 gives 13 and 7 gives
        // 14.
        prop->nImage = kImages[std::clamp(option, 0, 2)];
        if (auto* button = dynamic_cast<QWidget*>(m_ChartBtmBar.GetCtrl(2004))) {
            // Changing nImage alone repaints nothing, so the button is asked to. The cast yields
            // null when the control is no widget.
            button->update();
        }
    }
}

// -------------------------------------------------------------------------------- messages

platform::MessageResult CCanvas::OnMessage(platform::Message& message) {
    switch (message.message) {
        case chartmsg::kCommand:
            // The command is the low 16 bits, read as unsigned: 32780 stays 32780, where a signed
            // 16-bit value would turn it into -32756 and miss its case in OnCommand.
            OnCommand(static_cast<int32_t>(message.wParam & 0xFFFF));
            return 0;
        case chartmsg::kDropOccur:
            return OnDropMessage(message);
        case chartmsg::kDivideMoved:
            // wParam is the splitter's index, lParam the release height measured from the
            // splitter's own top edge, negative for a drag upwards.
            return OnChangeDivideWnd(static_cast<int32_t>(message.wParam),
                                     static_cast<int32_t>(message.lParam));
        case chartmsg::kToolTipHidden:
            return 0;
        case chartmsg::kTrendDraw:
        case chartmsg::kTrendRemove:
        case chartmsg::kTrendPattern:
            OnTrendMessage(message.message, message.wParam, message.lParam);
            return 0;
        case chartmsg::kColorChosen:
            ChangeActiveObjPropColor(static_cast<COLORREF>(message.wParam));
            return 0;
        case chartmsg::kLineStyleChosen:
            ChangeActiveObjPropStyle(static_cast<int32_t>(message.wParam));
            return 0;
        default:
            return 0;
    }
}

void CCanvas::OnCommand(int32_t command) {
    m_nLastCommand = command;
    switch (command) {
        case 2002:  // basic view
            CallOnBasicView();
            // The pointer is converted to CCanvasBase before it becomes a number, since a base's
            // address can differ from the object's; the receiver has to cast it back to exactly
            // that type.
            SendParent(chartmsg::kViewRangeChanged, static_cast<platform::WParam>(m_nDispCnt),
                       static_cast<platform::LParam>(
                           reinterpret_cast<intptr_t>(static_cast<CCanvasBase*>(this))));
            break;
        case 32780:  // hand the shown columns to a spreadsheet
            OnExcelConverter();
            break;
        case 32816:  // the derived chart's settings
            OnExcluSet();
            break;
        case 2003:  // display style
            SetDisplayStyle(m_nDisplayStyle == 0 ? 1 : 0);
            break;
        case 2004:  // min/max option
            ChangeRegionMinMaxOpt(-1, 1);
            break;
        case 2005:  // line style: the kept style again, or its pop-up
        case 2006:  // colour: the kept colour again, or its pop-up
            m_ChartBtmBar.OnSplitCommand(command);
            break;
        case 2007:  // cross cursor
            OnCrossCursor();
            ApplyCursor();
            break;
        case 2010:  // data window
            OnSearchData();
            break;
        case 2011:  // data list
            OnSearchDataList();
            break;
        case 2012:  // data tooltip
            OnChartToolTip();
            break;
        case 2013:  // magnification link
            PostParent(chartmsg::kMagLink, static_cast<platform::WParam>(m_nDispCnt), 0);
            break;
        case 2014:  // reverse
            ApplyReverse(m_nReverse == 0 ? 1 : 0);
            break;
        default:
            // The menus' commands, the trading commands and the drawing tools' commands.
            OnChartCommand(command);
            break;
    }
}
