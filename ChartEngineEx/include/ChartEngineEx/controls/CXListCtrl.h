#pragma once
// The engine's list control: a report list whose every cell is a plain text (bold, coloured, with
// a picture), a check box, or a text, colour or line-thickness choice with a drop button, under
// a header whose captions can carry a box that checks or clears the whole column or a drop arrow
// that applies one choice to the whole column. The control paints every cell itself through the
// painters of XListCtrlModel.h; its cells live in an XListModel.
//
// Messages (ControlMessages.h), all sent: to the parent window (when it has a handle)
// WM_XLISTCTRL_CHECKBOX_CLICKED (item, sub-item) after a click toggled a box and
// WM_XLISTCTRL_COMBO_SELECTION (item, sub-item) when a single cell's text list closed with a
// choice; from its drop list WM_XCOMBOLIST_* to the control.
//
// Mouse: a click on a disabled row (or a row without records) is swallowed; a click on a box
// toggles it; a press on a choice cell shows its drop button pressed and opens its drop list
// (text and line choices) or, at the release, the colour pop-up (colour cells). A click on a
// caption in state 1 or 2 switches it and the column's boxes; in state 3 it opens a column-wide
// drop list over item 0's cell, or, while a drop list is open, makes that list column-wide.
// Column dividers cannot be dragged and double clicks on them do nothing.
//
// Timers (the control's WindowTimers): 1 every 100 ms while a drop list is open (releases a
// drop button the pointer left, gives the focus back to the list), 2 closes the list after
// Escape, 3 takes the choice and closes, 4 takes the highlighted text and keeps the list open.
//
// UI thread only.
//
// Layer: view.

#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChartEngineEx/controls/ControlMessages.h"
#include "ChartEngineEx/controls/XComboListModel.h"
#include "ChartEngineEx/controls/XListCtrlModel.h"
#include "platform/core/WindowTimers.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Window.h"

class QScrollBar;

#pragma GCC visibility push(default)

using COLORREF = platform::ui::ColorRef;
class CXListCtrl;

// The header of the list control: paints its items itself through an off-screen buffer of the
// part to paint, with the caption images 0-2 of the engine's picture 5076.
class CXHeaderCtrl : public QWidget {
public:
    explicit CXHeaderCtrl(CXListCtrl* list);

    // kind 1 spacing, 2 arrow size (low, high word), 3 static border, 4 reserved; others false.
    bool SetProperty(int32_t kind, int32_t value);
    void SetImageList(std::shared_ptr<const platform::ui::ImageList> images);
    const platform::ui::ImageList* GetImageList() const { return images_.get(); }
    int32_t Spacing() const { return m_iSpacing; }
    platform::ui::Size ImageSize() const { return m_sizeImage; }
    // The column whose caption holds x (client coordinates); -1 none.
    int32_t ColumnAt(int32_t x) const;
    // Paints the part clip of the header into dc (the paint event's work).
    void DrawCtrl(platform::ui::DrawingContext& dc, const platform::ui::Rect& clip) const;
    // What the last paint copied to the window, in client coordinates.
    const platform::ui::Rect& LastCopied() const { return lastCopied_; }

    bool m_bDoubleBuffer = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CXListCtrl* list_;
    std::shared_ptr<const platform::ui::ImageList> images_;
    int32_t m_iSpacing = 0;
    platform::ui::Size m_sizeImage{0, 0};
    platform::ui::Size m_sizeArrow{8, 8};
    bool m_bStaticBorder = false;
    int32_t m_nReserved = 0;
    int32_t pressedColumn_ = -1;
    platform::ui::Rect lastCopied_;
};

// The drop list of a text or line-thickness cell (or of a whole column): a frameless window that
// the list control creates, activates and destroys; it reports to its parent only by message.
class CXComboList : public QWidget {
public:
    explicit CXComboList(CXListCtrl* parent);
    ~CXComboList() override;

    // Makes the window over the screen rectangle; false when it cannot be made.
    bool Create(const platform::ui::Rect& screenRect);
    // Gives the list the focus; the first time also fits its height to whole rows of 14 pixels,
    // repaints and starts the 80 ms mouse-tracking timer.
    void Activate();

    int32_t AddString(std::string_view text) { return model_.AddString(text); }
    bool GetText(int32_t row, std::string& text) const { return model_.GetText(row, text); }
    int32_t FindStringExact(int32_t start, std::string_view text) const {
        return model_.FindStringExact(start, text);
    }
    int32_t GetCount() const { return model_.GetCount(); }
    int32_t GetCurSel() const { return model_.GetCurSel(); }
    int32_t SetCurSel(int32_t row) { return model_.SetCurSel(row); }
    void SetLineCount(int32_t count) { model_.SetLineCount(count); }
    void SetListMode(chart_list::ComboListMode mode) { model_.SetListMode(mode); }
    chart_list::ComboListMode ListMode() const { return model_.ListMode(); }
    platform::WindowHandle handle() const { return binding_.handle(); }
    // The 80 ms tick: highlights the row under the pointer.
    void TrackMouse();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SendToParent(uint32_t message);

    CXListCtrl* parent_;
    chart_list::XComboListModel model_;
    bool m_bFirstActivation = true;
    platform::ui::MessageWindowBinding binding_;
    platform::WindowTimers timers_;
};

// The editor of a sub-item: it stays at (m_nLeft, m_nTop), 30 pixels wide. Enter ends the edit
// with its text, Escape cancels it, and losing the focus ends it with its text.
class CSubEdit : public QLineEdit {
public:
    explicit CSubEdit(CXListCtrl* list);
    // Places the editor at (left, top) with the row's height.
    void Place(int32_t left, int32_t top, int32_t width, int32_t height);

    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CXListCtrl* list_;
};

class CXListCtrl : public QWidget {
public:
    static constexpr int32_t kHeaderHeight = 20;
    static constexpr int32_t kRowHeight = 20;
    static constexpr int32_t kScrollBarWidth = 16;

    explicit CXListCtrl(QWidget* parent = nullptr);
    ~CXListCtrl() override;

    platform::WindowHandle handle() const { return binding_.handle(); }
    chart_list::XListModel& model() { return model_; }
    const chart_list::XListModel& model() const { return model_; }
    CXHeaderCtrl& header() { return *m_HeaderCtrl; }
    CXComboList* comboList() const { return m_pCombo.get(); }

    int32_t InsertColumn(int32_t column, std::string_view caption, int32_t width,
                         chart_list::ColumnAlign align = chart_list::ColumnAlign::Left);
    int32_t InsertItem(int32_t item, std::string_view text);
    int32_t InsertItem(int32_t item, std::string_view text, COLORREF textColour,
                       COLORREF background);
    // The same from an item description: its text (when the mask has it) in the control's
    // colours, its picture (when the mask has it) in column 0. -1 for a missing or negative item.
    int32_t InsertItem(const chart_list::ListItem* item);
    // The addressed cell takes the description's text and picture (as the mask says): 1 done,
    // 0 out of range, -1 for a missing or negative item.
    int32_t SetItem(const chart_list::ListItem* item);
    bool DeleteItem(int32_t item);
    void DeleteAllItems();
    bool SetItemText(int32_t item, int32_t subItem, std::string_view text);
    bool SetItemText(int32_t item, int32_t subItem, std::optional<std::string_view> text,
                     COLORREF textColour, COLORREF background);
    std::string GetItemText(int32_t item, int32_t subItem) const {
        return model_.GetItemText(item, subItem);
    }
    std::string GetComboText(int32_t item, int32_t subItem) const {
        return model_.GetComboText(item, subItem);
    }
    bool SetItemColor(int32_t item, int32_t subItem, COLORREF colour);
    COLORREF GetComboColor(int32_t item, int32_t subItem) const {
        return model_.GetComboColor(item, subItem);
    }
    bool SetBold(int32_t item, int32_t subItem, bool bold);
    bool SetItemImage(int32_t item, int32_t subItem, int32_t image);
    bool SetItemLine(int32_t item, int32_t subItem, int32_t line) {
        return model_.SetItemLine(item, subItem, line);
    }
    bool SetItemToolTipText(int32_t item, int32_t subItem, std::string_view text) {
        return model_.SetItemToolTipText(item, subItem, text);
    }
    std::string GetItemToolTipText(int32_t item, int32_t subItem) const {
        return model_.GetItemToolTipText(item, subItem);
    }
    bool SetEnabled(int32_t item, bool enabled);
    bool GetEnabled(int32_t item) const { return model_.GetEnabled(item); }
    bool SetCheckbox(int32_t item, int32_t subItem, int32_t state);
    int32_t GetCheckbox(int32_t item, int32_t subItem) const {
        return model_.GetCheckbox(item, subItem);
    }
    int32_t CountCheckedItems(int32_t subItem) const { return model_.CountCheckedItems(subItem); }
    bool SetComboBox(int32_t item, int32_t subItem, chart_list::ComboType type,
                     const std::vector<std::string>* texts, int32_t rows, int32_t initial,
                     COLORREF colour = 0);
    int32_t GetComboBox(int32_t item, int32_t subItem, chart_list::ComboType type) const {
        return model_.GetComboBox(item, subItem, type);
    }
    bool SetHeaderCheckedState(int32_t column, chart_list::CaptionState state);
    int32_t GetHeaderCheckedState(int32_t column) const {
        return model_.GetHeaderCheckedState(column);
    }
    // Gives the header the caption images of picture 5076 (Image/chart/check5076.bmp of the
    // install). False when the picture cannot be read.
    bool SetImageCheck();
    // The small pictures of cells (nImage).
    void SetSmallImages(std::shared_ptr<const platform::ui::ImageList> images);
    int32_t GetColumns() const { return model_.GetColumns(); }
    int32_t GetCurSel() const { return model_.GetCurSel(); }
    bool SetCurSel(int32_t item);
    // A part of the cell (chart_list::kSubItemBounds, kSubItemIcon: the picture's place, empty
    // without pictures; kSubItemLabel: the rest) in client coordinates; false out of range or for
    // another area.
    bool GetSubItemRect(int32_t item, int32_t subItem, int32_t area,
                        platform::ui::Rect& rect) const;
    void UpdateSubItem(int32_t item, int32_t subItem);
    uint32_t SetExtendedStyleX(uint32_t style);
    uint32_t GetExtendedStyleX() const { return m_dwExtendedStyleX; }
    // Label editing (the list view's edit-labels style): a click on a plain cell edits it in
    // place, sub-items in a 30-pixel editor over their left end. Off until the owner turns it on.
    void SetEditLabels(bool edit) { editLabels_ = edit; }
    CSubEdit* editor() const { return m_editWnd.isVisible() ? &m_editWnd : nullptr; }
    // Ends an edit: with the editor's text unless cancelled.
    void EndLabelEdit(bool cancelled);
    // Tool tips of the cells (off until the owner turns them on).
    void EnableToolTips(bool enable) { toolTips_ = enable; }
    // The tooltip text at a client point: the cell's text cut to 80 characters; empty off a cell.
    std::string ToolTipAt(platform::ui::Point point) const;

    // The cell under a client point; false when there is none.
    bool CellAt(platform::ui::Point point, int32_t& item, int32_t& subItem) const;
    // Paints the list area (below the header) as the paint event does.
    void DrawList(platform::ui::DrawingContext& dc, const platform::ui::Rect& clip) const;

    // The first item shown; rows scroll by the wheel or the scroll bar.
    int32_t TopItem() const { return topItem_; }
    void ScrollTo(int32_t top);
    // The header's caption click.
    void OnColumnClick(int32_t column);
    const std::vector<chart_list::XListColumn>& model_columns() const;
    const platform::ui::Rect& ComboButtonRect() const { return m_rcComboButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    platform::MessageResult OnMessage(platform::Message& message);
    void OnTimer(uintptr_t id);
    void OnComboEscape();
    void OnComboReturn();
    void OnComboKeydown();
    void UnpressComboButton();
    void OpenDropList(int32_t item, int32_t subItem);
    void OpenHeaderDropList(int32_t column);
    void DestroyCombo();
    void SendToParent(uint32_t message, int32_t item, int32_t subItem);
    void UpdateItem(int32_t item);
    void BeginLabelEdit(int32_t item, int32_t subItem);
    int32_t ItemAtY(int32_t y) const;
    int32_t VisibleRows() const;
    void UpdateScrollBar();

    chart_list::XListModel model_;
    std::unique_ptr<CXHeaderCtrl> m_HeaderCtrl;
    std::shared_ptr<const platform::ui::ImageList> m_cImageList;
    std::shared_ptr<const platform::ui::ImageList> smallImages_;
    uint32_t m_dwExtendedStyleX = 0;
    bool m_bComboButtonDown = false;
    int32_t m_nComboItem = 0;
    int32_t m_nComboSubItem = 0;
    platform::ui::Rect m_rcComboButton;
    platform::ui::Rect m_rcComboList;
    std::unique_ptr<CXComboList> m_pCombo;
    std::string m_strInitialString;
    bool m_bHeaderCombo = false;
    bool toolTips_ = false;
    bool editLabels_ = false;
    mutable CSubEdit m_editWnd{this};
    int32_t m_nEditItem = 0;
    int32_t m_nEditSubItem = 0;
    bool editing_ = false;
    int32_t topItem_ = 0;
    QScrollBar* vbar_ = nullptr;  // a child of the control
    platform::ui::MessageWindowBinding binding_;
    platform::WindowTimers timers_;
};

#pragma GCC visibility pop
