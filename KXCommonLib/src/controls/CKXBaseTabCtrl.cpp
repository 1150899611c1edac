/*
 * Manages an ordered strip of tabs, each of which may carry a page widget, and tracks the active,
 * hovered and dragged ones. The positions it stores are indexes into tabs_, so code that inserts,
 * removes or reorders tabs has to correct active_ as well. A user's activation runs through
 * SetActiveTab: the parent is asked first and may refuse, ActivateWindowOf then switches the
 * pages, and the parent is told last. Hit tests read the rectangles in the tabs, but RecalcLayout
 * is empty in this class, so the strip computes no rectangles of its own here.
 */
#include "KXCommonLib/controls/CKXBaseTabCtrl.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>

#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "platform/ui/FontCache.h"

using namespace platform::ui;

namespace {

Point PointOf(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

}  // namespace

CKXBaseTabCtrl::CKXBaseTabCtrl(QWidget* parent)
    : QWidget(parent),
      measure_(QtMeasurerSource()),
      binding_(this, [this](platform::Message& m) { return OnMessage(m); }) {
    // Without tracking, Qt sends moves only while a button is held, and the hover state in
    // mouseMoveEvent would not follow the pointer.
    setMouseTracking(true);
    // Dragged data activates the tab under it (OnDragOver).
    setAcceptDrops(true);
}

CKXBaseTabCtrl::~CKXBaseTabCtrl() = default;

platform::MessageResult CKXBaseTabCtrl::OnMessage(platform::Message&) {
    return 0;
}

platform::MessageResult CKXBaseTabCtrl::SendToParent(uint32_t message, platform::WParam wParam,
                                                     platform::LParam lParam) {
    return SendToWidget(parentWidget(), message, wParam, lParam);
}

const TextMeasurer& CKXBaseTabCtrl::Measurer(const LogicalFont& font) const {
    return measure_(font);
}

// Only stores the indexes. InsertTab turns the first two into colours when a tab is made, so tabs
// that already exist keep theirs.
void CKXBaseTabCtrl::SetTabColorIndexes(int16_t text, int16_t background, int16_t activeText,
                                        int16_t activeBackground) {
    tabTextIndex_ = text;
    tabBackIndex_ = background;
    activeTabTextIndex_ = activeText;
    activeTabBackIndex_ = activeBackground;
}

// --- tabs ----------------------------------------------------------------------------------------

void CKXBaseTabCtrl::AddTab(QWidget* wnd, std::string_view label, int32_t image) {
    InsertTab(wnd, label, -1, image);
}

void CKXBaseTabCtrl::InsertTab(QWidget* wnd, std::string_view label, int32_t position,
                               int32_t image) {
    if (parentWidget() && isHidden())
        show();
    // Any position outside the list means "append": with three tabs, both -1 and 7 become 3.
    if (position < 0 || position > GetTabsNum())
        position = GetTabsNum();

    auto tab = std::make_unique<CKXTabInfo>();
    tab->m_strText = std::string(label);
    tab->m_uiIcon = image;
    tab->m_pWnd = wnd;
    // The ID stays with the tab when its index changes, which is what GetTabByID relies on.
    // Numbering starts again at 1 once the strip is emptied by RemoveAllTabs or CleanUp.
    tab->m_iTabID = nextTabId_++;
    tab->m_clrText = ThemeManager()->GetColor(tabTextIndex_);
    tab->m_clrBack = ThemeManager()->GetColor(tabBackIndex_);
    tabs_.insert(tabs_.begin() + position, std::move(tab));

    // The only tab becomes active at once. The parent is told but not asked, so it cannot refuse
    // this activation.
    if (GetTabsNum() == 1) {
        RecalcLayout();
        ActivateWindowOf(0);
        update();
        FireChangeActiveTab(0);
        return;
    }
    // The active tab stays the active one; the new tab's window waits hidden.
    if (position <= active_)
        ++active_;
    // When inactive pages stay shown, the active page is raised instead, so that the new one does
    // not cover it.
    if (wnd && hideInactiveWindows_)
        wnd->hide();
    else if (QWidget* activeWnd = GetActiveWnd())
        activeWnd->raise();
    RecalcLayout();
    update();
}

// Removes one tab and picks the active one anew. The last remaining tab goes through
// RemoveAllTabs, which also restarts the IDs and clears the pointer state.
bool CKXBaseTabCtrl::RemoveTab(int32_t index, bool recalcLayout) {
    if (!InRange(index))
        return false;
    if (GetTabsNum() == 1) {
        RemoveAllTabs();
        return true;
    }
    tabs_.erase(tabs_.begin() + index);
    int32_t next = active_;
    if (active_ > index) {
        next = active_ - 1;  // the same tab, one place further left
    } else if (active_ == index) {
        // After the erase, index already names the right-hand neighbour, so the search goes right
        // first and then left. With A, B, C and B removed at 1, C now sits at 1 and is taken if
        // visible; otherwise A at 0 is.
        if (!GetFirstVisibleTab(index, next)) {
            next = -1;
            for (int32_t i = std::min(index, GetTabsNum()) - 1; i >= 0; --i) {
                if (tabs_[i]->m_bVisible) {
                    next = i;
                    break;
                }
            }
        }
    }
    active_ = -1;
    if (recalcLayout)
        RecalcLayout();
    if (next >= 0)
        ActivateWindowOf(next);
    update();
    // Sent even if the same tab stays active, because its index may have changed. -1 says that no
    // visible tab is left to activate.
    FireChangeActiveTab(active_);
    return true;
}

void CKXBaseTabCtrl::RemoveAllTabs() {
    tabs_.clear();
    active_ = pressed_ = hot_ = -1;
    nextTabId_ = 1;
    dragging_ = false;
    closeRect_ = {};
    RecalcLayout();
    update();
    FireChangeActiveTab(-1);
}

// Resets the tabs without a layout, a repaint or a message to the parent, unlike RemoveAllTabs.
void CKXBaseTabCtrl::CleanUp() {
    tabs_.clear();
    active_ = pressed_ = hot_ = -1;
    nextTabId_ = 1;
    dragging_ = false;
}

// Returns false when there is nothing to change. Hiding the active tab hands activation to a
// neighbour without asking the parent, while showing with activate set goes through SetActiveTab
// and can be refused; the result is true even then.
bool CKXBaseTabCtrl::ShowTab(int32_t index, bool show, bool recalcLayout, bool activate) {
    if (!InRange(index) || tabs_[index]->m_bVisible == show)
        return false;
    CKXTabInfo& tab = *tabs_[index];
    tab.m_bVisible = show;
    if (!show) {
        tab.m_rect = {};
        if (tab.m_pWnd && hideInactiveWindows_)
            tab.m_pWnd->hide();
        if (index == active_) {
            int32_t next = -1;
            // Here the left side is preferred, the reverse of RemoveTab: hiding tab 2 of 0 to 3
            // tries 1, then 0, then 3.
            for (int32_t i = index - 1; i >= 0 && next < 0; --i)
                if (tabs_[i]->m_bVisible)
                    next = i;
            if (next < 0 && !GetFirstVisibleTab(index + 1, next))
                next = -1;
            active_ = -1;
            if (next >= 0)
                ActivateWindowOf(next);
            FireChangeActiveTab(active_);
        }
    } else if (activate) {
        SetActiveTab(index);
    }
    if (recalcLayout)
        RecalcLayout();
    update();
    return true;
}

int32_t CKXBaseTabCtrl::GetVisibleTabsNum() const {
    return static_cast<int32_t>(
        std::count_if(tabs_.begin(), tabs_.end(), [](const auto& t) { return t->m_bVisible; }));
}

QWidget* CKXBaseTabCtrl::GetTabWnd(int32_t index) const {
    return InRange(index) ? tabs_[index]->m_pWnd.data() : nullptr;
}

bool CKXBaseTabCtrl::GetTabRect(int32_t index, Rect& rect) const {
    if (!InRange(index))
        return false;
    rect = tabs_[index]->m_rect;
    return true;
}

std::string CKXBaseTabCtrl::GetTabLabel(int32_t index) const {
    return InRange(index) ? tabs_[index]->m_strText : std::string();
}

bool CKXBaseTabCtrl::SetTabLabel(int32_t index, std::string_view label) {
    if (!InRange(index))
        return false;
    tabs_[index]->m_strText = std::string(label);
    // A label or icon can change the tab's width, so these setters lay out again; the colour
    // setters only repaint.
    RecalcLayout();
    update();
    return true;
}

int32_t CKXBaseTabCtrl::GetTabIcon(int32_t index) const {
    return InRange(index) ? tabs_[index]->m_uiIcon : -1;
}

bool CKXBaseTabCtrl::SetTabIcon(int32_t index, int32_t image) {
    if (!InRange(index))
        return false;
    tabs_[index]->m_uiIcon = image;
    RecalcLayout();
    update();
    return true;
}

ColorRef CKXBaseTabCtrl::GetTabBkColor(int32_t index) const {
    return InRange(index) ? tabs_[index]->m_clrBack : kNoColor;
}

bool CKXBaseTabCtrl::SetTabBkColor(int32_t index, ColorRef color) {
    if (!InRange(index))
        return false;
    tabs_[index]->m_clrBack = color;
    update();
    return true;
}

ColorRef CKXBaseTabCtrl::GetTabTextColor(int32_t index) const {
    return InRange(index) ? tabs_[index]->m_clrText : kNoColor;
}

bool CKXBaseTabCtrl::SetTabTextColor(int32_t index, ColorRef color) {
    if (!InRange(index))
        return false;
    tabs_[index]->m_clrText = color;
    update();
    return true;
}

int32_t CKXBaseTabCtrl::GetTabFullWidth(int32_t index) const {
    return InRange(index) ? tabs_[index]->m_nFullWidth : 0;
}

bool CKXBaseTabCtrl::IsTabVisible(int32_t index) const {
    return InRange(index) && tabs_[index]->m_bVisible;
}

bool CKXBaseTabCtrl::IsTabEnabled(int32_t index) const {
    return InRange(index) && tabs_[index]->m_bEnabled;
}

bool CKXBaseTabCtrl::IsColored() const {
    return std::any_of(tabs_.begin(), tabs_.end(),
                       [](const auto& t) { return t->m_clrBack != kNoColor; });
}

// Two parties can refuse: OnRenameTab by returning false, then the parent by a nonzero answer. The
// parent receives the address of the local string and may edit it, and the edited text becomes the
// label. The address is valid only during the call.
bool CKXBaseTabCtrl::RenameTab(int32_t index, std::string_view label) {
    if (!InRange(index) || label.empty() || !OnRenameTab(index, label))
        return false;
    std::string offered(label);
    if (SendToParent(kTabRenameMessage, static_cast<platform::WParam>(index),
                     reinterpret_cast<platform::LParam>(&offered)) != 0)
        return false;
    return SetTabLabel(index, offered);
}

// --- activation ----------------------------------------------------------------------------------

bool CKXBaseTabCtrl::FireChangingActiveTab(int32_t index) {
    // Zero means "go ahead", so a parent that does not handle the message and answers 0 lets the
    // change through.
    return SendToParent(kTabActivatingMessage, static_cast<platform::WParam>(index),
                        static_cast<platform::LParam>(handle())) == 0;
}

void CKXBaseTabCtrl::FireChangeActiveTab(int32_t index) {
    SendToParent(kTabActivatedMessage, static_cast<platform::WParam>(index),
                 static_cast<platform::LParam>(handle()));
}

// Switches active_ and the pages, with no question, message or layout; callers add those. The old
// page has to be fetched before active_ changes. Two tabs may share a page, which then is not
// hidden.
void CKXBaseTabCtrl::ActivateWindowOf(int32_t index) {
    QWidget* old = GetActiveWnd();
    active_ = index;
    QWidget* now = GetActiveWnd();
    if (old && old != now && hideInactiveWindows_)
        old->hide();
    if (now) {
        now->show();
        now->raise();
    }
}

bool CKXBaseTabCtrl::SetActiveTab(int32_t index) {
    if (!InRange(index))
        return false;
    // Already active counts as success, but no message is sent for it.
    if (index == active_)
        return true;
    if (!FireChangingActiveTab(index))
        return false;
    ActivateWindowOf(index);
    RecalcLayout();
    update();
    FireChangeActiveTab(index);
    return true;
}

int32_t CKXBaseTabCtrl::GetTabFromPoint(Point point) const {
    for (int32_t i = 0; i < GetTabsNum(); ++i) {
        if (tabs_[i]->m_bVisible && tabs_[i]->m_rect.contains(point))
            return i;
    }
    return -1;
}

int32_t CKXBaseTabCtrl::GetTabFromHwnd(const QWidget* wnd) const {
    // A null window matches nothing; without this test it would find the first tab that has no
    // page.
    for (int32_t i = 0; wnd && i < GetTabsNum(); ++i)
        if (tabs_[i]->m_pWnd == wnd)
            return i;
    return -1;
}

int32_t CKXBaseTabCtrl::GetTabByID(int32_t id) const {
    for (int32_t i = 0; i < GetTabsNum(); ++i)
        if (tabs_[i]->m_iTabID == id)
            return i;
    return -1;
}

// Writes index only on success, so callers set their own value for "none". A negative start is
// treated as 0.
bool CKXBaseTabCtrl::GetFirstVisibleTab(int32_t from, int32_t& index) const {
    for (int32_t i = std::max(from, 0); i < GetTabsNum(); ++i) {
        if (tabs_[i]->m_bVisible) {
            index = i;
            return true;
        }
    }
    return false;
}

bool CKXBaseTabCtrl::GetLastVisibleTab(int32_t& index) const {
    for (int32_t i = GetTabsNum() - 1; i >= 0; --i) {
        if (tabs_[i]->m_bVisible) {
            index = i;
            return true;
        }
    }
    return false;
}

bool CKXBaseTabCtrl::SwapTabs(int32_t first, int32_t second) {
    if (!InRange(first) || !InRange(second) || first == second)
        return false;
    std::swap(tabs_[first], tabs_[second]);
    // The active tab keeps its activation and only its index moves, so no page is switched and the
    // parent is not told.
    if (active_ == first)
        active_ = second;
    else if (active_ == second)
        active_ = first;
    RecalcLayout();
    update();
    return true;
}

// The target index counts in the list after the tab was taken out: moving 0 to 2 in A, B, C, D
// gives B, C, A, D.
bool CKXBaseTabCtrl::MoveTab(int32_t from, int32_t to) {
    if (!InRange(from) || !InRange(to) || from == to)
        return false;
    // The tab objects stay at their address while their owning pointers move, so the address finds
    // the active tab again afterwards.
    const CKXTabInfo* activeTab = InRange(active_) ? tabs_[active_].get() : nullptr;
    auto moved = std::move(tabs_[from]);
    tabs_.erase(tabs_.begin() + from);
    tabs_.insert(tabs_.begin() + to, std::move(moved));
    for (int32_t i = 0; activeTab && i < GetTabsNum(); ++i)
        if (tabs_[i].get() == activeTab)
            active_ = i;
    RecalcLayout();
    update();
    return true;
}

// --- options and layout --------------------------------------------------------------------------

void CKXBaseTabCtrl::SetLocation(Location location) {
    location_ = location;
    RecalcLayout();
    update();
}

void CKXBaseTabCtrl::SetActiveTabColor(ColorRef color) {
    activeTabColor_ = color;
    update();
}

void CKXBaseTabCtrl::SetActiveTabTextColor(ColorRef color) {
    activeTabTextColor_ = color;
    update();
}

void CKXBaseTabCtrl::SetTabBorderSize(int32_t size, bool repaint) {
    tabBorderSize_ = std::max(size, 0);
    RecalcLayout();
    if (repaint)
        update();
}

void CKXBaseTabCtrl::SetTabsHeight(int32_t height) {
    tabsHeight_ = height;
    RecalcLayout();
}

void CKXBaseTabCtrl::RecalcLayout() {}

// --- pointer -------------------------------------------------------------------------------------

void CKXBaseTabCtrl::OnRightButtonDown(Point point) {
    if (!activateOnRightClick_)
        return;
    const int32_t index = GetTabFromPoint(point);
    if (index < 0 || !tabs_[index]->m_bEnabled)
        return;
    if (index != active_)
        SetActiveTab(index);
    else if (QWidget* wnd = GetActiveWnd())
        wnd->setFocus();
}

void CKXBaseTabCtrl::mousePressEvent(QMouseEvent* event) {
    const Point point = PointOf(event);
    if (event->button() == Qt::RightButton) {
        OnRightButtonDown(point);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (!closeRect_.isEmpty() && closeRect_.contains(point)) {
        closePressed_ = true;
        update();
        return;
    }
    const int32_t index = GetTabFromPoint(point);
    if (index < 0 || !tabs_[index]->m_bEnabled)
        return;
    if (index != active_) {
        // If the parent refuses the activation, no drag may start either.
        if (!SetActiveTab(index))
            return;
    } else if (QWidget* wnd = GetActiveWnd()) {
        wnd->setFocus();
    }
    // Activation lays the strip out again, so the tab under the pointer is looked up afresh before
    // a drag begins.
    if (dragNotify_ && GetTabFromPoint(point) == active_) {
        dragging_ = true;
        // Kept until release, where it tells whether and from where the tab has moved.
        dragStartIndex_ = active_;
    }
}

void CKXBaseTabCtrl::Drag(Point point) {
    const int32_t target = GetTabFromPoint(point);
    if (target < 0 || target == active_ || !InRange(active_) || GetVisibleTabsNum() < 2 ||
        !swapEnabled_)
        return;
    // The pointer stays where the user put it. A swap happens only once the pointer would lie
    // over the dragged tab at its new place, so tabs of unequal widths do not swap back and forth.
    const Rect& over = tabs_[target]->m_rect;
    const int32_t draggedWidth = tabs_[active_]->m_rect.width();
    const bool rightwards = target > active_;
    // Example for a dragged tab 60 wide at 40 to 100 and a target at 100 to 220: the swap waits
    // for x = 160. The dragged tab then lies at 160 to 220, under the pointer.
    if (rightwards ? point.x < over.right - draggedWidth : point.x >= over.left + draggedWidth)
        return;
    const int32_t from = active_;
    SwapTabs(from, target);
}

void CKXBaseTabCtrl::mouseMoveEvent(QMouseEvent* event) {
    const Point point = PointOf(event);
    if (dragging_) {
        Drag(point);
        return;
    }
    const int32_t hot = GetTabFromPoint(point);
    const bool closeHot = !closeRect_.isEmpty() && closeRect_.contains(point);
    if (hot != hot_ || closeHot != closeHot_) {
        hot_ = hot;
        closeHot_ = closeHot;
        update();
    }
}

void CKXBaseTabCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const Point point = PointOf(event);
    if (closePressed_) {
        closePressed_ = false;
        update();
        // The press counts only if it is also released on the close box; moving off it cancels.
        // The message goes to the active page, not to the parent.
        if (closeRect_.contains(point))
            SendToWidget(GetActiveWnd(), kCloseMessage, 0, 0);
    }
    if (dragging_) {
        dragging_ = false;
        // Swaps along the way are silent. The parent gets a single message with the first and the
        // last index, and none if the tab ended where it began.
        if (dragNotify_ && active_ != dragStartIndex_)
            SendToParent(kTabMovedMessage, static_cast<platform::WParam>(dragStartIndex_),
                         static_cast<platform::LParam>(active_));
    }
}

void CKXBaseTabCtrl::leaveEvent(QEvent*) {
    if (hot_ != -1 || closeHot_) {
        hot_ = -1;
        closeHot_ = false;
        update();
    }
}

// --- dragged data --------------------------------------------------------------------------------

void CKXBaseTabCtrl::OnDragOver(Point point) {
    const int32_t index = GetTabFromPoint(point);
    if (index < 0 || index == active_ || !tabs_[index]->m_bEnabled)
        return;
    // Goes through SetActiveTab, so the parent can refuse here too.
    SetActiveTab(index);
}

void CKXBaseTabCtrl::dragEnterEvent(QDragEnterEvent* event) {
    OnDragOver({event->position().toPoint().x(), event->position().toPoint().y()});
    // Taken, so the drag keeps telling where it is, but with no action: nothing drops here.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void CKXBaseTabCtrl::dragMoveEvent(QDragMoveEvent* event) {
    OnDragOver({event->position().toPoint().x(), event->position().toPoint().y()});
    // Refuses a drop at this spot; since the enter event was accepted, further move events still
    // arrive.
    event->ignore();
}

bool CKXBaseTabCtrl::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Point point{help->pos().x(), help->pos().y()};
        // The parent writes its text into this string through the pointer in lParam. If it stays
        // empty, a tooltip still showing is hidden.
        std::string tip;
        if (!closeRect_.isEmpty() && closeRect_.contains(point))
            tip = "閉じる";
        else if (GetTabFromPoint(point) >= 0)
            SendToParent(kTabToolTipMessage, 0, reinterpret_cast<platform::LParam>(&tip));
        if (tip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
        return true;
    }
    return QWidget::event(event);
}
