#pragma once
// The tab strip under the screen tab control (CKXTabCtrl.h): the list of tabs, each with a label,
// an optional window it shows, colours, an image index and visible and enabled flags; which tab
// is active; the veto protocol with the parent; clicks and reordering by dragging.
//
// Messages to the parent window, all sent (the parent needs a message-window handle; without one
// nothing is asked and nothing is refused):
//   kTabRenameMessage     wParam tab index, lParam pointer to the new label (std::string);
//                         non-zero refuses the rename
//   kTabMovedMessage      wParam the dragged tab's index when the drag began, lParam its index at
//                         the end; sent only when drag notification is on
//   kTabActivatedMessage  wParam new active index (-1 none), lParam this control's handle
//   kTabActivatingMessage wParam index about to become active, lParam this control's handle;
//                         non-zero cancels the change
//   kTabToolTipMessage    wParam 0, lParam pointer to a std::string the parent fills with the
//                         tooltip of the tab under the pointer; empty means no tooltip
//
// A tab's window is not owned: the control shows and hides it, and forgets it when it is
// destroyed. Index arguments out of range make getters answer -1, null or false and setters do
// nothing. Dragging a tab swaps it with the tab under the pointer and never moves the pointer.
// While any data is dragged over the strip (from this program or another), the enabled tab
// under the pointer becomes active through the veto protocol, so the user can bring the window
// to drop on to the front; the strip itself takes no drop. UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/Window.h"

#pragma GCC visibility push(default)

// What the control sends a tab's window: a close request, and the system commands move and
// minimise (wParam of kSysCommandMessage).
inline constexpr uint32_t kCloseMessage = 0x0010;
inline constexpr uint32_t kSysCommandMessage = 0x0112;
inline constexpr platform::WParam kSysCommandMove = 0xF010;
inline constexpr platform::WParam kSysCommandMinimize = 0xF020;

// One tab, owned by its control.
struct CKXTabInfo {
    std::string m_strText;
    int32_t m_uiIcon = -1;      // image index, -1 = none
    platform::ui::Rect m_rect;  // client coordinates; empty when hidden or scrolled out
    QPointer<QWidget> m_pWnd;   // the window the tab shows, or none
    int32_t m_nFullWidth = 0;   // natural width from the last layout
    int32_t m_iTabID = 0;
    platform::ui::ColorRef m_clrText = platform::ui::kNoColor;
    platform::ui::ColorRef m_clrBack = platform::ui::kNoColor;
    bool m_bVisible = true;
    bool m_bIconOnly = false;
    bool m_bAlwaysShowToolTip = false;
    bool m_bEnabled = true;
};

class CKXBaseTabCtrl : public QWidget {
public:
    enum Location : int32_t { LOCATION_BOTTOM = 0, LOCATION_TOP = 1 };

    explicit CKXBaseTabCtrl(QWidget* parent = nullptr);
    ~CKXBaseTabCtrl() override;

    // --- tabs
    void AddTab(QWidget* wnd, std::string_view label, int32_t image = -1);
    // position -1 or past the end: at the end.
    void InsertTab(QWidget* wnd, std::string_view label, int32_t position, int32_t image = -1);
    bool RemoveTab(int32_t index, bool recalcLayout = true);
    void RemoveAllTabs();
    bool ShowTab(int32_t index, bool show = true, bool recalcLayout = true, bool activate = false);
    int32_t GetTabsNum() const { return static_cast<int32_t>(tabs_.size()); }
    int32_t GetVisibleTabsNum() const;
    QWidget* GetTabWnd(int32_t index) const;
    bool GetTabRect(int32_t index, platform::ui::Rect& rect) const;
    std::string GetTabLabel(int32_t index) const;
    bool SetTabLabel(int32_t index, std::string_view label);
    int32_t GetTabIcon(int32_t index) const;
    bool SetTabIcon(int32_t index, int32_t image);
    platform::ui::ColorRef GetTabBkColor(int32_t index) const;
    bool SetTabBkColor(int32_t index, platform::ui::ColorRef color = platform::ui::kNoColor);
    platform::ui::ColorRef GetTabTextColor(int32_t index) const;
    bool SetTabTextColor(int32_t index, platform::ui::ColorRef color = platform::ui::kNoColor);
    int32_t GetTabFullWidth(int32_t index) const;
    bool IsTabVisible(int32_t index) const;
    bool IsTabEnabled(int32_t index) const;
    // Offers a new label: refused when empty, by OnRenameTab or by the parent (kTabRenameMessage).
    bool RenameTab(int32_t index, std::string_view label);
    virtual bool OnRenameTab(int32_t, std::string_view) { return true; }

    // --- activation
    int32_t GetActiveTab() const { return active_; }
    QWidget* GetActiveWnd() const { return GetTabWnd(active_); }
    // Asks the parent, activates, shows the tab's window, lays out, repaints and tells the parent.
    // False for an index out of range or a refusal.
    virtual bool SetActiveTab(int32_t index);
    virtual int32_t GetTabFromPoint(platform::ui::Point point) const;
    int32_t GetTabFromHwnd(const QWidget* wnd) const;
    int32_t GetTabByID(int32_t id) const;
    bool GetFirstVisibleTab(int32_t from, int32_t& index) const;
    bool GetLastVisibleTab(int32_t& index) const;
    virtual bool SwapTabs(int32_t first, int32_t second);
    virtual bool MoveTab(int32_t from, int32_t to);
    // -1 = the active tab.
    int32_t GetTabIndex(int32_t index) const { return index == -1 ? active_ : index; }

    // --- options
    void SetLocation(Location location);
    Location GetLocation() const { return location_; }
    void SetActiveTabColor(platform::ui::ColorRef color);
    void SetActiveTabTextColor(platform::ui::ColorRef color);
    platform::ui::ColorRef GetActiveTabColor() const { return activeTabColor_; }
    platform::ui::ColorRef GetActiveTabTextColor() const { return activeTabTextColor_; }
    void SetTabBorderSize(int32_t size, bool repaint = true);
    int32_t GetTabBorderSize() const { return tabBorderSize_; }
    // Images are kept as a size only: no host gives tabs pictures.
    platform::ui::Size GetImageSize() const { return imageSize_; }
    bool HasImage(int32_t index) const { return GetTabIcon(index) >= 0 && imageSize_.cx > 0; }
    void EnableTabSwap(bool enable) { swapEnabled_ = enable; }
    bool IsTabSwapEnabled() const { return swapEnabled_; }
    // A finished drag that changed the active tab's place sends kTabMovedMessage.
    void EnableTabDragNotify(bool enable) { dragNotify_ = enable; }
    void EnableActivateOnRButtonClick(bool enable) { activateOnRightClick_ = enable; }
    void HideInactiveWindow(bool hide) { hideInactiveWindows_ = hide; }
    void SetCenterLabels(bool center) { centerLabels_ = center; }
    bool IsCenterLabels() const { return centerLabels_; }
    bool IsColored() const;
    // The theme colour indexes new tabs take (tab text, tab background, active text, active
    // background).
    void SetTabColorIndexes(int16_t text, int16_t background, int16_t activeText,
                            int16_t activeBackground);

    // --- layout
    virtual int32_t GetTabsHeight() const { return tabsHeight_; }
    virtual void SetTabsHeight(int32_t height);
    virtual void RecalcLayout();
    void CleanUp();

    // How labels are measured: the real fonts unless a test gives a fixed measure.
    void SetMeasurerSource(platform::ui::MeasurerSource source) { measure_ = std::move(source); }
    platform::WindowHandle handle() const { return binding_.handle(); }
    bool IsDragging() const { return dragging_; }

protected:
    void FireChangeActiveTab(int32_t index);
    bool FireChangingActiveTab(int32_t index);
    platform::MessageResult SendToParent(uint32_t message, platform::WParam wParam,
                                         platform::LParam lParam);
    const platform::ui::TextMeasurer& Measurer(const platform::ui::LogicalFont& font) const;
    // Makes the tab active without asking or telling the parent: shows its window, hides the
    // old one when inactive windows are hidden.
    void ActivateWindowOf(int32_t index);
    bool InRange(int32_t index) const { return index >= 0 && index < GetTabsNum(); }
    virtual platform::MessageResult OnMessage(platform::Message& message);
    // Right button: activation when activate-on-right-click is on.
    virtual void OnRightButtonDown(platform::ui::Point point);
    // Data dragged over the control at point: the enabled tab under it becomes active.
    virtual void OnDragOver(platform::ui::Point point);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

    std::vector<std::unique_ptr<CKXTabInfo>> tabs_;
    int32_t active_ = -1;
    int32_t pressed_ = -1;
    int32_t hot_ = -1;
    int32_t nextTabId_ = 1;
    Location location_ = LOCATION_BOTTOM;
    platform::ui::Size imageSize_;
    int32_t tabsHeight_ = 0;
    int32_t tabBorderSize_ = 0;
    platform::ui::ColorRef activeTabColor_ = platform::ui::kNoColor;
    platform::ui::ColorRef activeTabTextColor_ = platform::ui::kNoColor;
    int16_t tabTextIndex_ = 85;
    int16_t tabBackIndex_ = 86;
    int16_t activeTabTextIndex_ = 83;
    int16_t activeTabBackIndex_ = 84;
    bool swapEnabled_ = true;
    bool hideInactiveWindows_ = true;
    bool activateOnRightClick_ = false;
    bool dragNotify_ = false;
    bool centerLabels_ = false;
    // The active-tab close button: its rectangle and state (drawn by CKXTabCtrl).
    platform::ui::Rect closeRect_;
    bool closePressed_ = false;
    bool closeHot_ = false;

private:
    void Drag(platform::ui::Point point);

    bool dragging_ = false;
    int32_t dragStartIndex_ = -1;
    platform::ui::MeasurerSource measure_;
    platform::ui::MessageWindowBinding binding_;
};

#pragma GCC visibility pop
