// The chart window's side of the drawing tools: the tool mode, creating a tool with the mouse
// (XOR rubber bands on the window's front image), selecting, moving and reshaping a placed tool,
// nudging it with the arrow keys, the trend commands and messages, and the upkeep of the tools
// when bars leave or a pane goes.

#include <algorithm>
#include <cmath>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartLog.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/tools/TrendDialogs.h"
#include "platform/ui/DrawingContext.h"

using platform::ui::Point;
using platform::ui::Rect;

namespace {
// Key codes that ToolNudge compares with the key it is given.
constexpr uint32_t kToolKeyLeft = 37;
constexpr uint32_t kToolKeyUp = 38;
constexpr uint32_t kToolKeyRight = 39;
constexpr uint32_t kToolKeyDown = 40;
constexpr int32_t kPatternPicked = 41;

// Kinds 17 to 22, both ends included. Their points go through the pane's TransJapanPoint2 after a
// change of position, and ToolNudge refuses to move them up or down.
bool IsConstrainedKind(int32_t kind) {
    return kind >= 17 && kind <= 22;
}
// Kinds 1 to 3. While one of these is being created, both end points pass through TransJapanPoint,
// so the raw mouse position is not what gets stored.
bool IsSnappedKind(int32_t kind) {
    return kind >= 1 && kind <= 3;
}

// Calls visit(key, pane) for the panes in the map's own order, passing over null entries. The
// visitor returns true to go on and false to stop. The cast is unchecked, so the map must hold
// nothing but CRegionCanvas objects.
template <typename Visit>
void ForEachToolPane(const CMapIntToOb& panes, Visit visit) {
    for (const int32_t key : panes.GetOrder()) {
        if (auto* pane = static_cast<CRegionCanvas*>(panes.GetAt(key))) {
            if (!visit(key, *pane))
                return;
        }
    }
}

// Draws on the window's front image for the lifetime of the guard and shows what changed.
class FrontDraw {
public:
    // Sets the pane's m_bTrendOnWindow to 1 and remembers the old value. A null pane is allowed:
    // callers pass it for a tool of the window's own holder, and the guard then changes nothing.
    FrontDraw(platform::ui::DrawingContext* dc, CTrend* pane) : dc_(dc), pane_(pane) {
        if (pane_ != nullptr) {
            saved_ = pane_->m_bTrendOnWindow;
            pane_->m_bTrendOnWindow = 1;
        }
    }
    // Puts back the remembered value instead of 0, so nested guards on one pane unwind correctly,
    // and early returns restore the flag too. The pane must outlive the guard.
    ~FrontDraw() {
        if (pane_ != nullptr)
            pane_->m_bTrendOnWindow = saved_;
    }
    // A copy would restore the flag a second time, possibly after someone else had changed it.
    FrontDraw(const FrontDraw&) = delete;
    FrontDraw& operator=(const FrontDraw&) = delete;
    platform::ui::DrawingContext* dc() const { return dc_; }

private:
    platform::ui::DrawingContext* dc_;
    CTrend* pane_;
    int32_t saved_ = 0;
};
}  // namespace

// Prepares the window's holder and the panes for drawing and for converting points. The scale, the
// start index and the rectangle are handed over as copies, which go stale when the view scrolls or
// resizes, so the methods here that convert or draw call this again first.
void CCanvasBase::LinkTrendHolders() {
    CTrend& own = CanvasTrend();
    own.m_bCanvasHolder = 1;
    // The window's holder spans every pane: from the first pane's plot top to the last one's
    // plot bottom, across the plot column.
    Rect stored{};
    // The union starts from the first pane's rectangle. Starting from the empty one would pin left
    // and top at 0: panes (50,20)-(400,200) and (50,210)-(400,300) must give (50,20)-(400,300),
    // not (0,0)-(400,300). With no panes the rectangle stays empty.
    bool first = true;
    ForEachToolPane(m_mapRegionCanvas, [&](int32_t, CRegionCanvas& pane) {
        const Rect r = pane.GetRealRegionRect();
        if (first) {
            stored = r;
            first = false;
        } else {
            stored.left = std::min(stored.left, r.left);
            stored.top = std::min(stored.top, r.top);
            stored.right = std::max(stored.right, r.right);
            stored.bottom = std::max(stored.bottom, r.bottom);
        }
        return true;
    });
    auto link = [&](CTrend& holder) {
        // The style fields are pointers to the window's own members, so a changed colour or width
        // reaches the holders without linking again. The window must therefore outlive its
        // holders' use of them.
        holder.m_pCurTrendColor = &m_crTrend;
        holder.m_pCurTrendWidth = &m_nTrendWidth;
        holder.m_pCurTrendStyle = &m_nTrendStyle;
        holder.m_pCurTextFont = &ChartTextFont();
        holder.m_pCurTextColor = &ChartTextColour();
        holder.m_pProperties = &m_Properties;
        holder.m_rcTrendStored = stored;
        holder.m_fTrendStoredXScale = m_fXScale;
        holder.m_nTrendStart = m_nStartIndex;
    };
    link(own);
    ForEachToolPane(m_mapRegionCanvas, [&](int32_t, CRegionCanvas& pane) {
        link(pane);
        return true;
    });
}

// Switches the tool mode; 0 means no tool. Every switch restarts the point count and calls
// DeactivateAll. The symbol kind also opens the picker on entry and closes it on leaving; choosing
// it again while it is already set does neither.
void CCanvasBase::SetTrendMode(int32_t kind) {
    m_nTrendStep = 0;
    DeactivateAll();
    const int32_t old = m_Properties.m_nTrendMode;
    if (kind != trendkind::kSymbol && old == trendkind::kSymbol) {
        // The picker goes first; its closing notice must not undo the mode chosen now
        // (OnTrendMessage ignores it while another mode is set).
        m_Properties.m_nTrendMode = kind;
        CloseSymbolPicker();
    }
    // The mode is set before the picker opens, because OnTrendMessage reads it to decide whether a
    // closing picker should end the mode. Pattern 0 serves until a pick arrives.
    if (kind == trendkind::kSymbol && old != trendkind::kSymbol) {
        m_Properties.m_nTrendMode = trendkind::kSymbol;
        m_Properties.m_nTrendPattern = 0;
        OpenSymbolPicker();
        return;
    }
    m_Properties.m_nTrendMode = kind;
    // Leaving the mode also drops the selection level, though m_posSelTrend keeps its value.
    // TrendMouseUp relies on this and sets the level again after it has ended the mode for a new
    // tool.
    if (kind == 0) {
        m_nSelTrend = 0;
        PostParent(chartmsg::kTrendModeEnded, 0, 0);
        m_Properties.m_nTrendPattern = -1;
    }
}

// Empties the panes' holders and the window's own, then clears the selection, whose pointers would
// otherwise refer to tools that no holder has any more.
void CCanvasBase::RemoneAllTrend() {
    ForEachToolPane(m_mapRegionCanvas, [](int32_t, CRegionCanvas& pane) {
        pane.RemoveTrendAll();
        return true;
    });
    CanvasTrend().RemoveTrendAll();
    m_nSelTrend = 0;
    m_posSelTrend = nullptr;
    m_pSelTrendInfo = nullptr;
    Invalidate();
}

// The selection level decides which holder loses the tool: 1 means the given pane, 2 the window's
// own holder. The result is 0 only when nothing was selected. Nothing is repainted here, so that
// is left to the caller.
int32_t CCanvasBase::RemoveTrendObject(CTrendInfo* pos, CRegionCanvas* pane) {
    if (m_nSelTrend == 0)
        return 0;
    if (m_nSelTrend == 1 && pane != nullptr) {
        pane->RemoveTrend(pos);
    } else if (m_nSelTrend == 2) {
        CanvasTrend().RemoveTrend(pos);
    }
    m_nSelTrend = 0;
    m_posSelTrend = nullptr;
    m_pSelTrendInfo = nullptr;
    return 1;
}

// Duplicates the selected tool by reading its points as pixels in the current view and adding a
// new tool to the same holder, 8 pixels lower: a point at y 100 is added at y 108. The copy then
// becomes the selection.
void CCanvasBase::CopySelectedTrend() {
    if (m_nSelTrend != 1 && m_nSelTrend != 2) {
        Invalidate();
        return;
    }
    LinkTrendHolders();
    CTrend* holder = m_nSelTrend == 1 ? static_cast<CTrend*>(m_pSelTrendRegion) : &CanvasTrend();
    // The selection is a bare pointer, so it is looked up in its holder before being dereferenced.
    // The null test has to come first, since a pane-level selection can have lost its pane.
    if (holder == nullptr || !holder->HasTrend(m_posSelTrend)) {
        Invalidate();
        return;
    }
    const int32_t start = m_nStartIndex;
    // The last bar is inclusive: with a start index of 100 and 50 bars shown, the range is 100 to
    // 149.
    const int32_t end = m_nStartIndex + m_nDispCnt - 1;
    Point p[3];
    int32_t kind = 0;
    holder->GetTrendPoints(m_posSelTrend, start, end, m_fXScale, p[0], p[1], p[2], kind);
    m_posSelTrend->selected = 0;
    // Passed as 1 for tools of the window's holder and 0 for tools of a pane. The same split is
    // kept in every add, modify and hit-test call here, and must match the holder used.
    const int32_t stored = m_nSelTrend == 2 ? 1 : 0;
    CTrendInfo* copy =
        holder->AddTrendInfo(p[0].x, p[0].y + 8, p[1].x, p[1].y + 8, p[2].x, p[2].y + 8, kind,
                             start, end, m_fXScale, stored, m_bTrendInfoDisp, nullptr, -1);
    if (copy != nullptr) {
        // The copy keeps the original's look and kind-specific values.
        const CTrendInfo& source = *m_posSelTrend;
        // AddTrendInfo is given only positions and the kind, so the look, the text and the values
        // particular to some kinds are carried over one by one. A new field of this sort in
        // CTrendInfo has to be added here as well.
        copy->attribute = source.attribute;
        copy->text = source.text;
        copy->gannPricePerBar = source.gannPricePerBar;
        copy->gannLineMask = source.gannLineMask;
        copy->gannShowInfo = source.gannShowInfo;
        copy->symbolId = source.symbolId;
        copy->otherPane = source.otherPane;
        copy->otherPaneRegion = source.otherPaneRegion;
        copy->selected = 1;
        m_posSelTrend = copy;
        m_pSelTrendInfo = copy;
        // The points are read back from the copy, so m_ptTrend holds what its holder makes of the
        // stored tool and not the pixels that were passed in.
        holder->GetTrendPoints(copy, start, end, m_fXScale, m_ptTrend[0], m_ptTrend[1],
                               m_ptTrend[2], kind);
    }
    Invalidate();
}

// Returns 1 for a message handled here and 0 for any other, so the caller can go on looking for a
// handler.
int32_t CCanvasBase::OnTrendMessage(uint32_t message, platform::WParam w, platform::LParam l) {
    if (message == chartmsg::kTrendDraw) {
        // A non-zero parameter keeps the mode on after a tool is placed, so that several can be
        // drawn in a row; with 0, TrendMouseUp ends the mode after the first.
        m_nTrendCmdParam = static_cast<int32_t>(l);
        SetTrendMode(static_cast<int32_t>(w));
        return 1;
    }
    if (message == chartmsg::kTrendRemove) {
        SetTrendMode(0);
        m_nTrendCmdParam = 0;
        // Only the value 2 removes the tools. Any other value just ends the drawing mode.
        if (l == 2)
            RemoneAllTrend();
        return 1;
    }
    if (message == chartmsg::kTrendPattern) {
        // The cast to unsigned folds negative values into the closing case: -1 becomes 4294967295,
        // which is above 24. Values 0 to 24 are real picks.
        const auto picked = static_cast<uint32_t>(w);
        if (picked > 24) {
            // The picker closed: the symbol mode ends, unless another tool was chosen meanwhile.
            if (m_Properties.m_nTrendMode == trendkind::kSymbol) {
                SetTrendMode(0);
            }
            // SetTrendMode(0) has already reset the pattern in the symbol case. This line covers a
            // picker that closes after another tool was chosen.
            m_Properties.m_nTrendPattern = -1;
        } else {
            m_Properties.m_nTrendPattern = static_cast<int32_t>(picked);
        }
        return 1;
    }
    return 0;
}

// --- Creation.

bool CCanvasBase::TrendCreatePress(Point pt) {
    // Starts a tool at the pressed point and draws its first rubber band. False leaves the press
    // to the caller; true means it was used up, even where no tool was started.
    const int32_t k = m_Properties.m_nTrendMode;
    if (k == 0 || m_bExclusive != 0 || IsPtInVeiwRect(pt) == 0)
        return false;
    LinkTrendHolders();
    CTrend& own = CanvasTrend();
    platform::ui::DrawingContext* dc = CrossContext();
    if (k == trendkind::kVertical || k == trendkind::kIchimokuTime ||
        k == trendkind::kFiboTimeZone) {
        // These kinds belong to the window's holder and need no pane under the pointer, so the
        // press alone places both points.
        m_ptTrend[0] = m_ptTrend[1] = pt;
        if (dc != nullptr) {
            own.DrawTrendByKind(*dc, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], k, 2, 0, nullptr,
                                nullptr, nullptr);
            CrossFlush(own.m_rcTrendStored);
        }
    } else if (k == trendkind::kCrossMarker) {
        bool any = false;
        // The marker is tied to the pane under the pointer, kept in m_pTrendRegion. This branch
        // sets the creating flag and the capture itself, because the common code at the end would
        // start a creation even if no pane had been hit.
        ForEachToolPane(m_mapRegionCanvas, [&](int32_t, CRegionCanvas& pane) {
            if (pane.IsInRegion(pt) == 0)
                return true;
            m_ptTrend[0] = m_ptTrend[1] = pt;
            m_pTrendRegion = &pane;
            m_bTrendCreating = 1;
            if (dc != nullptr) {
                own.DrawTrendByKind(*dc, pt, pt, pt, k, 2, 0, nullptr, &pane, nullptr);
                CrossFlush(own.m_rcTrendStored);
            }
            CaptureMouse(true);
            any = true;
            return true;
        });
        return any;
    } else {
        CRegionCanvas* pane = GetRegion(0);
        // Pane tools can only be started in the pane that GetRegion(0) returns. A press elsewhere
        // is used up without starting anything, and the mode stays on.
        if (pane == nullptr || pane->IsInRegion(pt) == 0)
            return true;
        m_pTrendRegion = pane;
        if (k == trendkind::kPitchfork) {
            // A pitchfork takes its three points from three separate clicks, and m_nTrendStep says
            // which one this press sets. The limit of 2 keeps the index inside the array.
            m_ptTrend[static_cast<size_t>(std::min(m_nTrendStep, 2))] = pt;
        } else if (IsSnappedKind(k)) {
            m_ptTrend[0] = m_ptTrend[1] = pane->TransJapanPoint(pt);
        } else if (k == trendkind::kIchimokuSpan) {
            m_ptTrend[0] = m_ptTrend[1] = m_ptTrend[2] = pt;
            // For this kind the step is not a click count: it holds the result of TransJapanPoint3
            // and is handed on to DrawTrendByKind.
            m_nTrendStep = pane->TransJapanPoint3(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], 7, 0);
        } else {
            m_ptTrend[0] = m_ptTrend[1] = pt;
        }
        if (dc != nullptr) {
            FrontDraw front(dc, pane);
            pane->m_crTrendBack = m_crBack;
            pane->DrawTrendByKind(*dc, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], k, 2,
                                  k == trendkind::kPitchfork ? m_nTrendStep : m_nTrendStep, nullptr,
                                  nullptr, nullptr);
            CrossFlush(pane->GetRealRegionRect().inflatedBy(0, 40));
        }
    }
    m_bTrendCreating = 1;
    // Remembers where the band was drawn, so a first move reporting the same position is ignored.
    m_ptTrendMoveLast = pt;
    // With the mouse captured, the moves and the release still arrive when the pointer leaves the
    // window, so the gesture can always be finished.
    CaptureMouse(true);
    return true;
}

bool CCanvasBase::TrendMouseMove(Point pt) {
    // Without a creation or a drag under way the move is not ours, and the caller may use it for
    // something else.
    if (m_bTrendCreating == 0 && m_bTrendDragging == 0)
        return false;
    if (m_bExclusive != 0)
        return false;
    if (pt == m_ptTrendMoveLast)
        return true;  // one erase and one draw per distinct position
    m_ptTrendMoveLast = pt;
    platform::ui::DrawingContext* dc = CrossContext();
    CTrend& own = CanvasTrend();
    if (m_bTrendCreating != 0) {
        const int32_t k = m_Properties.m_nTrendMode;
        if (trendkind::IsCanvasLevelKind(k)) {
            if (dc != nullptr) {
                // The band is XOR drawn, so drawing it again with unchanged points erases it. The
                // order must be draw, change the points, draw; changing the points first would
                // leave the old band on the screen.
                own.DrawTrendByKind(*dc, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], k, 2, 0, nullptr,
                                    m_pTrendRegion, nullptr);
            }
            m_ptTrend[1] = pt;
            if (dc != nullptr) {
                own.DrawTrendByKind(*dc, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], k, 2, 0, nullptr,
                                    m_pTrendRegion, nullptr);
                CrossFlush(own.m_rcTrendStored);
            }
            return true;
        }
        CRegionCanvas* pane = m_pTrendRegion;
        if (pane == nullptr)
            return true;
        FrontDraw front(dc, pane);
        // Captures by reference, so the two calls below use different values: the first draws the
        // old points and step, erasing the band, and the second draws the new ones.
        const auto draw = [&]() {
            if (dc != nullptr) {
                pane->DrawTrendByKind(*dc, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], k, 2,
                                      m_nTrendStep, nullptr, nullptr, nullptr);
            }
        };
        draw();
        if (k == trendkind::kPitchfork) {
            m_ptTrend[static_cast<size_t>(std::min(m_nTrendStep, 2))] = pt;
        } else if (IsSnappedKind(k)) {
            m_ptTrend[1] = pane->TransJapanPoint(pt);
        } else if (IsConstrainedKind(k)) {
            m_ptTrend[1] = pt;
            pane->TransJapanPoint2(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], k, 0);
        } else if (k == trendkind::kIchimokuSpan) {
            // The moving end and the third point both start from the pointer. TransJapanPoint3
            // then works on all three points, and its result becomes the step for the second draw.
            m_ptTrend[1] = m_ptTrend[2] = pt;
            m_nTrendStep = pane->TransJapanPoint3(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], 7, 1);
        } else {
            m_ptTrend[1] = pt;
        }
        draw();
        if (dc != nullptr)
            CrossFlush(pane->GetRealRegionRect().inflatedBy(0, 40));
        if (k == trendkind::kHorizontal && m_bCrossCursor == 0)
            ToolTipHrizontalTrendLine(pt, pane);
        return true;
    }
    // Dragging a placed tool.
    const bool paneTool = m_nSelTrend == 1;
    // A drag finds its pane through m_pTrendRegion, while the release uses m_pSelTrendRegion.
    // ToolPress sets both to the same pane for this reason.
    CTrend* holder = paneTool ? static_cast<CTrend*>(m_pTrendRegion) : &own;
    // The tool can disappear during a drag, for instance when bars are dropped. The move still
    // counts as handled, and the drag state lasts until the release.
    if (holder == nullptr || !holder->HasTrend(m_posSelTrend))
        return true;
    CTrendInfo* info = m_posSelTrend;
    FrontDraw front(dc, paneTool ? holder : nullptr);
    const auto outline = [&]() {
        if (dc != nullptr) {
            holder->m_crTrendBack = m_crBack;
            holder->DrawTrendByKind(*dc, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], m_nSelTrendKind,
                                    1, m_nTrendStep, info, m_pTrendRegion, nullptr);
        }
    };
    // Nothing has been outlined before the first move, so an erasing draw would leave an outline
    // behind instead of removing one. TrendMouseUp tests the same flag before its last erase.
    if (m_bTrendFirstMove != 0) {
        m_bTrendFirstMove = 0;
    } else {
        outline();
    }
    if (paneTool) {
        auto* pane = static_cast<CRegionCanvas*>(holder);
        const int32_t K = info->kind;
        // Handle 0 is the body and moves the whole tool, 1 and 2 are its end points, and 3 is its
        // third point.
        switch (m_nSelHandle) {
            case 0:
                if (K == trendkind::kHorizontal) {
                    // A horizontal line goes straight to the pointer's snapped position, with no
                    // offset kept from where it was grabbed.
                    m_ptTrend[0] = m_ptTrend[1] = m_ptTrend[2] = pane->TransJapanPoint(pt);
                } else {
                    // The shift is counted from the previous move and m_ptDragLast then advances.
                    // With the last position (100,50) and the pointer at (104,47), the shift is
                    // (4,-3), so a point at (200,80) goes to (204,77).
                    const int32_t dx = pt.x - m_ptDragLast.x;
                    const int32_t dy = pt.y - m_ptDragLast.y;
                    for (Point& p : m_ptTrend)
                        p = {p.x + dx, p.y + dy};
                    m_ptDragLast = pt;
                    if (IsConstrainedKind(K)) {
                        pane->TransJapanPoint2(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], K, 1);
                    } else if (K == trendkind::kIchimokuSpan) {
                        m_nTrendStep =
                            pane->TransJapanPoint3(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], 7, 0);
                    }
                }
                break;
            case 1:
            case 2: {
                const size_t i = static_cast<size_t>(m_nSelHandle - 1);
                if (K == trendkind::kLine || K == trendkind::kTrendLine) {
                    m_ptTrend[i] = pane->TransJapanPoint(pt);
                } else if (IsConstrainedKind(K)) {
                    m_ptTrend[i] = pt;
                    pane->TransJapanPoint2(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], K, 0);
                } else if (K == trendkind::kIchimokuSpan) {
                    m_ptTrend[i] = pt;
                    m_ptTrend[2] = pt;
                    m_nTrendStep =
                        pane->TransJapanPoint3(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], 7, 1);
                } else {
                    m_ptTrend[i] = pt;
                }
                break;
            }
            case 3:
                m_ptTrend[2] = pt;
                break;
            default:
                break;
        }
    } else {
        // Tools of the window's holder have both points at the pointer whichever part was grabbed.
        m_ptTrend[0] = m_ptTrend[1] = pt;
    }
    outline();
    // Only the part of the window the outline can reach is shown anew: the tool's pane (and the
    // band above and below it where point marks reach), or the span of the window's own tools.
    if (dc != nullptr) {
        CrossFlush(paneTool
                       ? static_cast<CRegionCanvas*>(holder)->GetRealRegionRect().inflatedBy(0, 40)
                       : own.m_rcTrendStored);
    }
    if (paneTool && info->kind == trendkind::kHorizontal && m_bCrossCursor == 0)
        ToolTipHrizontalTrendLine(pt, static_cast<CRegionCanvas*>(holder));
    return true;
}

// The end of a tool drag or of a tool creation, called by the release handler after the mark
// drag's end. True only when a tool could not be created: the mode ends and so does the release's
// handling; otherwise the pane notices and the close buttons still follow.
bool CCanvasBase::TrendMouseUp(Point pt) {
    if (m_bTrendCreating == 0 && m_bTrendDragging == 0)
        return false;
    // The capture is given up before anything else, so every way out below leaves the mouse free,
    // and the text input does not open while it is held.
    CaptureMouse(false);
    // The price tips of a horizontal line end with its gesture (the cross keeps its own).
    if (m_bCrossCursor == 0)
        HideValueTips();
    const int32_t start = m_nStartIndex;
    const int32_t end = m_nStartIndex + m_nDispCnt - 1;
    platform::ui::DrawingContext* dc = CrossContext();
    CTrend& own = CanvasTrend();
    if (m_bTrendCreating != 0) {
        m_bTrendCreating = 0;
        const int32_t k = m_Properties.m_nTrendMode;
        CTrendInfo* created = nullptr;
        bool waiting = false;
        if (trendkind::IsCanvasLevelKind(k)) {
            if (dc != nullptr) {
                own.DrawTrendByKind(*dc, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], k, 2, 0, nullptr,
                                    m_pTrendRegion, nullptr);
            }
            m_ptTrend[1] = pt;
            // The tool is stored with both its pane and the pane's key in the map. The key stays
            // -1 if no pane matches.
            int32_t region = -1;
            for (const int32_t key : m_mapRegionCanvas.GetOrder()) {
                if (m_mapRegionCanvas.GetAt(key) == m_pTrendRegion)
                    region = key;
            }
            created = own.AddTrendInfo(m_ptTrend[0].x, m_ptTrend[0].y, m_ptTrend[1].x,
                                       m_ptTrend[1].y, m_ptTrend[2].x, m_ptTrend[2].y, k, start,
                                       end, m_fXScale, 1, m_bTrendInfoDisp, m_pTrendRegion, region);
            if (created != nullptr) {
                m_posSelTrend = created;
                m_nSelTrend = 2;
                created->selected = 1;
                m_pSelTrendInfo = created;
                m_nSelTrendKind = k;
            }
        } else {
            CRegionCanvas* pane = m_pTrendRegion;
            if (pane == nullptr) {
                SetTrendMode(0);
                return true;
            }
            FrontDraw front(dc, pane);
            // The last rubber band goes before the points change.
            if (dc != nullptr) {
                pane->DrawTrendByKind(*dc, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], k, 2,
                                      m_nTrendStep, nullptr, nullptr, nullptr);
            }
            if (k == trendkind::kPitchfork) {
                m_ptTrend[static_cast<size_t>(std::min(m_nTrendStep, 2))] = pt;
                // The step runs 0, 1, 2 and back to 0. After the first click it is 1 and after the
                // second 2, so the tool waits; after the third it is 0 again and the pitchfork is
                // added.
                m_nTrendStep = (m_nTrendStep + 1) % 3;
            } else if (IsSnappedKind(k)) {
                m_ptTrend[1] = pane->TransJapanPoint(pt);
            } else if (IsConstrainedKind(k)) {
                m_ptTrend[1] = pt;
                pane->TransJapanPoint2(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], k, 0);
            } else if (k == trendkind::kIchimokuSpan) {
                // The moves left the result of TransJapanPoint3 in the step. It goes back to 0
                // here, and this last result is not kept.
                m_nTrendStep = 0;
                m_ptTrend[2] = pt;
                pane->TransJapanPoint3(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], 7, 1);
            } else {
                m_ptTrend[1] = pt;
            }
            waiting = k == trendkind::kPitchfork && m_nTrendStep != 0;
            // The creating flag is already cleared, so mouse moves between clicks draw nothing.
            // The mode and the step stay, and the next press goes on with the following point.
            if (waiting) {
                // The points placed so far stay marked until the next click.
                if (dc != nullptr) {
                    // The step has already advanced, so one less names the point just placed:
                    // after the first click the step is 1 and the draw gets 0.
                    pane->DrawTrendByKind(*dc, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], k, 2,
                                          m_nTrendStep - 1, nullptr, nullptr, nullptr);
                }
                Invalidate();
                return false;
            }
            created = pane->AddTrendInfo(m_ptTrend[0].x, m_ptTrend[0].y, m_ptTrend[1].x,
                                         m_ptTrend[1].y, m_ptTrend[2].x, m_ptTrend[2].y, k, start,
                                         end, m_fXScale, 0, m_bTrendInfoDisp, nullptr, -1);
            // The text is asked for after the tool exists, because the input fills in the stored
            // tool. A result of 0 takes the tool out again, and clearing the pointer sends it down
            // the same path as a failed creation.
            if (created != nullptr && k == trendkind::kText &&
                InputTrendText(created, &ChartTextFont(), &ChartTextColour()) == 0) {
                pane->RemoveTrend(created);
                created = nullptr;
            }
            if (created != nullptr) {
                m_pSelTrendRegion = pane;
                m_posSelTrend = created;
                m_nSelTrend = 1;
                created->selected = 1;
                m_pSelTrendInfo = created;
                m_nSelTrendKind = k;
            }
        }
        // A failed creation ends the mode even when the command asked for it to stay on.
        if (created == nullptr) {
            Invalidate();
            SetTrendMode(0);
            return true;
        }
        m_bTrendUnsaved = 1;
        Invalidate();
        if (m_nTrendCmdParam == 0)
            SetTrendMode(0);
        // Leaving the mode unselects; the new tool stays the selected one.
        m_nSelTrend = trendkind::IsCanvasLevelKind(k) ? 2 : 1;
        return false;
    }
    // The end of a drag of a placed tool.
    m_bTrendDragging = 0;
    const bool paneTool = m_nSelTrend == 1;
    // Here the pane comes from the selection, and the tool is checked again because it may have
    // left since the last move.
    CTrend* holder = paneTool ? static_cast<CTrend*>(m_pSelTrendRegion) : &own;
    if (holder == nullptr || !holder->HasTrend(m_posSelTrend)) {
        Invalidate();
        return false;
    }
    CTrendInfo* info = m_posSelTrend;
    {
        // Erases the last outline while m_ptTrend still holds the points it was drawn with. The
        // block ends the guard before the points change and the tool is stored.
        FrontDraw front(dc, paneTool ? holder : nullptr);
        if (dc != nullptr && m_bTrendFirstMove == 0) {
            holder->DrawTrendByKind(*dc, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], m_nSelTrendKind,
                                    1, m_nTrendStep, info, m_pTrendRegion, nullptr);
        }
    }
    // A release at the point of the press is a plain click: it selects, but neither rewrites the
    // tool nor marks the chart unsaved. Dragging back to exactly that point counts the same.
    if (pt != m_ptDragStart) {
        if (paneTool) {
            auto* pane = static_cast<CRegionCanvas*>(holder);
            const int32_t K = info->kind;
            if (m_nSelHandle == 0 && K == trendkind::kHorizontal) {
                m_ptTrend[0] = m_ptTrend[1] = m_ptTrend[2] = pane->TransJapanPoint(pt);
            } else if (m_nSelHandle == 0) {
                // The moves have already shifted the points, so only the rest is added. With a
                // press at x 100, a last move at 130 and a release at 132, dx is 2; counting from
                // the press would shift by 30 twice.
                const int32_t dx = pt.x - m_ptDragLast.x;
                const int32_t dy = pt.y - m_ptDragLast.y;
                for (Point& p : m_ptTrend)
                    p = {p.x + dx, p.y + dy};
                if (IsConstrainedKind(K)) {
                    pane->TransJapanPoint2(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], K, 0);
                } else if (K == trendkind::kIchimokuSpan) {
                    pane->TransJapanPoint3(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], 7, 1);
                }
            } else if (m_nSelHandle == 1 || m_nSelHandle == 2) {
                const size_t i = static_cast<size_t>(m_nSelHandle - 1);
                if (K == trendkind::kLine || K == trendkind::kTrendLine) {
                    m_ptTrend[i] = pane->TransJapanPoint(pt);
                } else if (IsConstrainedKind(K)) {
                    m_ptTrend[i] = pt;
                    pane->TransJapanPoint2(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], K, 0);
                } else if (K == trendkind::kIchimokuSpan) {
                    m_ptTrend[2] = pt;
                    m_ptTrend[i].x = pt.x;
                    pane->TransJapanPoint3(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], 7, 1);
                } else {
                    m_ptTrend[i] = pt;
                }
            } else if (m_nSelHandle == 3) {
                m_ptTrend[2] = pt;
            }
            // Up to here the drag lived only in m_ptTrend. This call writes it into the tool,
            // using the visible bars and the scale to turn pixels into stored positions.
            pane->ModifyTrendInfo(info, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], K, start, end,
                                  m_fXScale, 0);
        } else {
            m_ptTrend[0] = m_ptTrend[1] = pt;
            own.ModifyTrendInfo(info, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], info->kind, start,
                                end, m_fXScale, 1);
        }
        m_bTrendUnsaved = 1;
    }
    Invalidate();
    return false;
}

// --- Selection and keys.

bool CCanvasBase::ToolPress(Point pt) {
    // Selects the tool under the press and prepares a drag of it. When nothing is hit, the old
    // selection is dropped and false lets the caller use the press. Linking comes first because
    // hit testing depends on the current view.
    LinkTrendHolders();
    const int32_t start = m_nStartIndex;
    const int32_t end = m_nStartIndex + m_nDispCnt - 1;
    platform::ui::DrawingContext* dc = CrossContext();
    // Takes the marks off the selected tool. Only the level is cleared: m_posSelTrend keeps its
    // value, so the level must be tested before that pointer is used.
    auto hideSelected = [&]() {
        if (m_nSelTrend == 0)
            return;
        CTrend* old = m_nSelTrend == 1 ? static_cast<CTrend*>(m_pSelTrendRegion) : &CanvasTrend();
        if (old != nullptr && old->HasTrend(m_posSelTrend)) {
            if (dc != nullptr) {
                old->ToggleTrendSelect(*dc, m_posSelTrend, start, end, m_fXScale);
            } else {
                m_posSelTrend->selected = 0;
            }
        }
        m_nSelTrend = 0;
    };
    CTrendInfo* hit = nullptr;
    CRegionCanvas* hitPane = nullptr;
    // Panes are asked before the window's holder and the first hit ends the search, so a pane tool
    // wins over a window tool at the same spot. The handle is written only on a hit.
    ForEachToolPane(m_mapRegionCanvas, [&](int32_t, CRegionCanvas& pane) {
        int32_t part = -1;
        CTrendInfo* pos = pane.HitTestTrend(pt.x, pt.y, start, end, m_fXScale, &part, 0);
        if (pos == nullptr)
            return true;
        hit = pos;
        hitPane = &pane;
        m_nSelHandle = part;
        return false;
    });
    CTrend* holder = hitPane;
    int32_t level = 1;
    if (hit == nullptr) {
        int32_t part = -1;
        hit = CanvasTrend().HitTestTrend(pt.x, pt.y, start, end, m_fXScale, &part, 1);
        if (hit != nullptr) {
            holder = &CanvasTrend();
            level = 2;
            m_nSelHandle = part;
        }
    }
    if (hit == nullptr) {
        hideSelected();
        // The whole surface is shown, since the marks just removed can lie in any pane.
        if (dc != nullptr)
            CrossFlush(dc->surface());
        return false;
    }
    // Selecting works as a toggle, so pressing the tool that is already selected must skip it;
    // otherwise its marks would vanish just as the drag begins.
    const bool same = m_nSelTrend == level && m_posSelTrend == hit;
    if (!same)
        hideSelected();
    if (m_nSelTrend == 0) {
        if (dc != nullptr) {
            FrontDraw front(dc, level == 1 ? holder : nullptr);
            holder->ToggleTrendSelect(*dc, hit, start, end, m_fXScale);
        }
        // Sets the state outright, which also covers the case without a drawing context, where
        // nothing was toggled.
        hit->selected = 1;
    }
    int32_t kind = 0;
    // The drag moves these pixel positions. They are read afresh because the view may have changed
    // since they were last filled.
    holder->GetTrendPoints(hit, start, end, m_fXScale, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2],
                           kind);
    m_pSelTrendInfo = hit;
    m_nSelTrendKind = kind;
    m_posSelTrend = hit;
    m_nSelTrend = level;
    if (level == 1) {
        m_pSelTrendRegion = hitPane;
        m_pTrendRegion = hitPane;
    }
    m_ptDragLast = m_ptDragStart = pt;
    m_ptTrendMoveLast = pt;
    m_bTrendFirstMove = 1;
    m_bTrendDragging = 1;
    MouseAction(pt);  // the move or the resize cursor for the part grabbed
    if (dc != nullptr)
        CrossFlush(dc->surface());
    CaptureMouse(true);
    return true;
}

// Moves the selected tool by one step for an arrow key. The points are read as pixels in the
// current view, shifted, and stored again through ModifyTrendInfo, so the step depends on the bar
// width on screen.
void CCanvasBase::ToolNudge(uint32_t key) {
    if (m_nSelTrend == 0 || m_posSelTrend == nullptr)
        return;
    const bool paneTool = m_nSelTrend == 1;
    CTrend* holder = paneTool ? static_cast<CTrend*>(m_pSelTrendRegion) : &CanvasTrend();
    if (holder == nullptr || !holder->HasTrend(m_posSelTrend))
        return;
    LinkTrendHolders();
    const int32_t start = m_nStartIndex;
    const int32_t end = m_nStartIndex + m_nDispCnt - 1;
    CTrendInfo* info = m_posSelTrend;
    int32_t kind = 0;
    holder->GetTrendPoints(info, start, end, m_fXScale, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2],
                           kind);
    if (key == kToolKeyUp || key == kToolKeyDown) {
        // Up and down do nothing for tools of the window's holder or for kinds 17 to 22. Returning
        // here leaves the chart unmarked as changed.
        if (!paneTool || IsConstrainedKind(kind))
            return;
        const int32_t dy = key == kToolKeyUp ? -1 : 1;
        for (Point& p : m_ptTrend)
            p.y += dy;
        if (kind == trendkind::kIchimokuSpan) {
            static_cast<CRegionCanvas*>(holder)->TransJapanPoint3(m_ptTrend[0], m_ptTrend[1],
                                                                  m_ptTrend[2], 7, 1);
        }
    } else if (key == kToolKeyLeft || key == kToolKeyRight) {
        // At least one pixel, even when bars are narrower, and at least one bar: a bar's pixel
        // can map back to the same bar one pixel on (both conversions truncate), so the step
        // grows, by a few pixels at most, until both points leave the bars they are on.
        const int32_t sign = key == kToolKeyLeft ? -1 : 1;
        // The bar width cut to whole pixels, with 1 as the least: 0.4 gives 1 and 6.8 gives 6.
        const auto base = static_cast<int32_t>(std::max(m_fXScale, 1.0f));
        const int32_t useStored = paneTool ? 0 : 1;
        // Tells whether a shift takes both of the first two points off the bars they are stored
        // on. The third point is not looked at.
        const auto movesBoth = [&](int32_t dx) {
            for (int32_t k = 0; k < 2; ++k) {
                const int32_t bar =
                    holder->GetIndexFromX(m_ptTrend[k].x + dx, start, end, m_fXScale, useStored);
                if (bar == info->barIndex[k])
                    return false;
            }
            return true;
        };
        int32_t s = sign * base;
        // Tries up to three more pixels, one at a time. If 6 pixels leave a point on its bar and 7
        // do not, s becomes 7, movesBoth(s) would then hold and the loop ends. If none is enough,
        // s stays at the base step.
        for (int32_t extra = 1; extra <= 3 && !movesBoth(s); ++extra) {
            if (movesBoth(sign * (base + extra))) {
                s = sign * (base + extra);
                break;
            }
        }
        if (paneTool) {
            for (Point& p : m_ptTrend)
                p.x += s;
            auto* pane = static_cast<CRegionCanvas*>(holder);
            if (IsConstrainedKind(kind)) {
                pane->TransJapanPoint2(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], kind, 1);
            } else if (kind == trendkind::kIchimokuSpan) {
                pane->TransJapanPoint3(m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], 7, 1);
            }
        } else {
            // Only the first two points move for a tool of the window's holder; the third is
            // passed on unchanged.
            m_ptTrend[0].x += s;
            m_ptTrend[1].x += s;
        }
    } else {
        // Any other key leaves the tool and the unsaved mark alone.
        return;
    }
    holder->ModifyTrendInfo(info, m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], kind, start, end,
                            m_fXScale, paneTool ? 0 : 1);
    m_bTrendUnsaved = 1;
    Invalidate();
}

// --- Painting and upkeep.

void CCanvasBase::DrawCanvasTrends(platform::ui::DrawingContext& window,
                                   platform::ui::DrawingContext* view) {
    // Paints the window's own tools only; the panes' tools are not drawn here. The holder can be
    // absent, so the pointer is tested before anything uses it.
    if (!m_pCanvasTrend || m_pCanvasTrend->GetTrendCount() == 0)
        return;
    LinkTrendHolders();
    const int32_t end = m_nStartIndex + m_nDispCnt - 1;
    CanvasTrend().DrawTrend(window, m_nStartIndex, end, m_fXScale, m_crBack, view);
}

// Tools refer to bars by index, so when bars are dropped every holder is told how many went. Zero
// or a negative count changes nothing.
void CCanvasBase::ShiftTrendsAfterDrop(int32_t dropped) {
    if (dropped <= 0)
        return;
    ForEachToolPane(m_mapRegionCanvas, [&](int32_t, CRegionCanvas& pane) {
        pane.ShiftTrendIndex(dropped);
        return true;
    });
    if (m_pCanvasTrend)
        m_pCanvasTrend->ShiftTrendIndex(dropped);
    // A selected tool that left is no longer selected.
    if (m_nSelTrend != 0) {
        CTrend* holder =
            m_nSelTrend == 1 ? static_cast<CTrend*>(m_pSelTrendRegion) : m_pCanvasTrend.get();
        // The shift may have removed the selected tool, so its pointer is looked up before it is
        // kept. A drag under way is not ended here; the move and release handlers make the same
        // check.
        if (holder == nullptr || !holder->HasTrend(m_posSelTrend)) {
            m_nSelTrend = 0;
            m_posSelTrend = nullptr;
            m_pSelTrendInfo = nullptr;
        }
    }
}

// Must run when a pane goes, so that the window's holder gives up the tools tied to it and no
// member here keeps pointing at the pane.
void CCanvasBase::RemoveTrendsOfRegion(CRegionCanvas* pane) {
    if (m_pCanvasTrend)
        m_pCanvasTrend->RemoveTrendOfRegion(pane);
    // Either pointer matching is enough to clear both, because a drag reads one and its release
    // the other.
    if (m_pSelTrendRegion == pane || m_pTrendRegion == pane) {
        if (m_nSelTrend == 1)
            m_nSelTrend = 0;
        m_pSelTrendRegion = nullptr;
        m_pTrendRegion = nullptr;
        m_posSelTrend = nullptr;
        m_pSelTrendInfo = nullptr;
    }
    // This comes after the removal above, since the selected window tool may have been one of
    // those tied to the pane.
    if (m_nSelTrend == 2 && m_pCanvasTrend && !m_pCanvasTrend->HasTrend(m_posSelTrend)) {
        m_nSelTrend = 0;
        m_posSelTrend = nullptr;
        m_pSelTrendInfo = nullptr;
    }
}

// Refreshes m_ptTrend for the current view. It holds pixels, which no longer fit the tool once the
// start index or the scale changes; the selection itself is untouched.
void CCanvasBase::RefetchSelectedTrend() {
    if (m_nSelTrend == 0)
        return;
    CTrend* holder = m_nSelTrend == 1 ? static_cast<CTrend*>(m_pSelTrendRegion) : &CanvasTrend();
    if (holder == nullptr || !holder->HasTrend(m_posSelTrend))
        return;
    LinkTrendHolders();
    int32_t kind = 0;
    holder->GetTrendPoints(m_posSelTrend, m_nStartIndex, m_nStartIndex + m_nDispCnt - 1, m_fXScale,
                           m_ptTrend[0], m_ptTrend[1], m_ptTrend[2], kind);
}
