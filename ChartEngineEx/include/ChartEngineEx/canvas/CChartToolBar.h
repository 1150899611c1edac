#pragma once
// The chart window's tool bars: CChartToolBar, a strip window that holds controls described by
// TBBUTTONPROP records, lays them out, paints its background, shows their tips in the chart
// tooltip and forwards the scroll-bar and slider notifications to the chart window; the bottom
// bar CChartBtmBar with its sixteen controls; and the owner-painted buttons (CChartButton for
// push, check and separator buttons, CChartMsButton for split buttons).
//
// Messages: every control and bar is a window of the message queue. A button sends its command
// to the chart window (the bar's parent) as the command message (wParam the command id); the
// scroll bar posts WM_USER+100 and the slider sends WM_USER+101 to the bar, which calls the
// chart window's ScrollAction and SliderAction; controls send WM_USER+1001 (show the tip at a
// screen point) and WM_USER+1002 (hide it) to the bar (canvas/ChartMessages.h).
//
// Layer: view (Qt Widgets).

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChartEngineEx/controls/CMSToolTipCtrl.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Window.h"

#pragma GCC visibility push(default)

class CCanvas;

// One control description.
struct TBBUTTONPROP {
    enum Kind : int32_t {
        kPush = 0,
        kSeparator = 1,
        kSlider = 2,
        kScroll = 3,
        kSplit = 4,
        kCheck = 5,
        kSplitCheck = 6,
        kOverflow = 7,
    };
    int32_t nKind = 0;
    int32_t nStyle = 4;
    int32_t nID = 0;
    int32_t nImage = 0;
    int32_t nReserved = 0;
    std::string strTip;
    platform::ui::Rect rc;
};

// What every control offers its bar.
class CBaseEmnt {
public:
    virtual ~CBaseEmnt() = default;
    virtual int32_t GetID() const { return 0; }
    virtual void SetState(int32_t /*state*/) {}
    virtual int32_t GetState() const { return 0; }
    virtual TBBUTTONPROP* GetDesc() const { return nullptr; }
    virtual void SetRect(const platform::ui::Rect& /*rc*/) {}
    virtual void SetShow(int32_t /*show*/) {}
    virtual int32_t IsShow() const { return 1; }
};

class CChartToolBar;

// Push, check, separator and overflow buttons.
class CChartButton : public QWidget, public CBaseEmnt {
public:
    explicit CChartButton(TBBUTTONPROP* prop);
    ~CChartButton() override;
    virtual int32_t Create(CChartToolBar* bar);

    int32_t GetID() const override { return m_pProp->nID; }
    void SetState(int32_t state) override { m_nCheck = state; }
    int32_t GetState() const override { return m_nCheck; }
    TBBUTTONPROP* GetDesc() const override { return m_pProp; }
    void SetDesc(TBBUTTONPROP* prop) { m_pProp = prop; }
    void SetRect(const platform::ui::Rect& rc) override { m_pProp->rc = rc; }
    void SetShow(int32_t show) override { m_bShow = show; }
    int32_t IsShow() const override { return m_bShow; }
    void SetHover(bool hover) { m_bHover = hover; }
    platform::WindowHandle handle() const { return binding_.handle(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

    TBBUTTONPROP* m_pProp;
    bool m_bHover = false;
    bool m_bPressed = false;
    int32_t m_nCheck = 0;
    int32_t m_bShow = 1;
    CChartToolBar* m_pBar = nullptr;
    int32_t m_nPressedPart = 0;  // split buttons: 1 button part, 2 arrow part
    platform::ui::MessageWindowBinding binding_;
};

// Split buttons: a button part and a drop-down arrow part.
class CChartMsButton : public CChartButton {
public:
    explicit CChartMsButton(TBBUTTONPROP* prop) : CChartButton(prop) {}
    void SetRect(const platform::ui::Rect& rc) override;
    // The part of the last click: 1 the button part, 2 the arrow part, 0 before the first.
    int32_t ClickedPart() const { return m_nPrevPressedPart; }
    const platform::ui::Rect& ButtonPart() const { return m_rcButton; }
    const platform::ui::Rect& ArrowPart() const { return m_rcArrow; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    platform::ui::Rect m_rcButton;
    platform::ui::Rect m_rcArrow;
    int32_t m_nPrevPressedPart = 0;
};

class CChartScrollBar;
class CChartSliderBar;

class CChartToolBar : public QWidget {
public:
    static constexpr uint32_t kOverflowCommand = 2028;

    CChartToolBar();
    ~CChartToolBar() override;

    // Creates the bar as a child of parent (a chart window) and its controls; 1.
    virtual int32_t Create(QWidget* parent);
    int32_t AddBitmap(int32_t first, int32_t resourceId);
    // Appends a control of the record's kind (kinds above 6 add nothing); 1.
    int32_t AddButtons(TBBUTTONPROP* prop);
    TBBUTTONPROP* GetButtonInfo(int32_t id) const;
    int32_t SetButtonInfo(int32_t id, TBBUTTONPROP* prop);
    void SetButtonState(int32_t id, int32_t state);
    CBaseEmnt* GetCtrl(int32_t id) const;
    int32_t GetCtrlKind(int32_t id) const;
    void ShowButton(int32_t id, bool show);
    void AutoSize();
    void SetSize();
    void SetChartLocation(int32_t location) { m_nLocation = location; }
    int32_t GetChartLocation() const { return m_nLocation; }
    void SetSelfResize(int32_t flag);
    int32_t GetButtonWidth() const { return m_nButtonWidth; }
    int32_t GetMSButtonWidth() const { return m_nMSButtonWidth; }
    void SetMSButtonWidth(int32_t w) { m_nMSButtonWidth = w; }
    int32_t GetBitmapWidth() const { return m_nBitmapWidth; }
    int32_t GetBitmapHeight() const { return m_nBitmapHeight; }
    void SetExtBtnBitmapID(int32_t image) { m_ExtProp.nImage = image; }
    void SetSimpleMode(bool on) { m_bSimpleMode = on; }

    int32_t PushCount() const { return m_nButtonCnt; }
    int32_t SeparatorCount() const { return m_nSepCnt; }
    int32_t SplitCount() const { return m_nMSButtonCnt; }
    void AdjustCounts(int32_t push, int32_t split) {
        m_nButtonCnt += push;
        m_nMSButtonCnt += split;
    }
    int32_t FirstLeftOut() const { return m_nFirstHidden; }
    bool OverflowShown() const;
    const TBBUTTONPROP& OverflowProp() const { return m_ExtProp; }
    QWidget* OverflowButton() const { return m_pExtButton.get(); }
    CMSToolTipCtrl& ToolTip() { return m_ToolTip; }
    CChartScrollBar* ScrollBar() const;
    CChartSliderBar* SliderBar() const;
    const std::shared_ptr<const platform::ui::Bitmap>& ButtonBitmap() const { return m_pBitmap; }
    platform::WindowHandle handle() const { return binding_.handle(); }
    // The chart window the bar belongs to (its parent), or null.
    CCanvas* Canvas() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual platform::MessageResult OnMessage(platform::Message& message);
    void ShowTipAt(platform::ui::Point screen);

    struct Entry {
        int32_t kind;
        QWidget* widget;
        CBaseEmnt* element;
    };

    std::unique_ptr<CChartButton> m_pExtButton;
    TBBUTTONPROP m_ExtProp;
    int32_t m_nFirstHidden = -1;
    CMSToolTipCtrl m_ToolTip;
    int32_t m_nButtonWidth = 19;
    int32_t m_nMSButtonWidth = 30;
    int32_t m_nBitmapWidth = 14;
    int32_t m_nBitmapHeight = 14;
    int32_t m_nLocation = 0;
    int32_t m_bSelfResize = 0;
    int32_t m_nFirstBitmap = 0;
    int32_t m_nBitmapID = 0;
    int32_t m_bCreated = 0;
    int32_t m_nButtonCnt = 0;
    int32_t m_nSepCnt = 0;
    int32_t m_nMSButtonCnt = 0;
    std::vector<Entry> m_arrCtrl;
    bool m_bSimpleMode = false;
    std::shared_ptr<const platform::ui::Bitmap> m_pBitmap;
    platform::ui::MessageWindowBinding binding_;
};

class CChartBtmBar : public CChartToolBar {
public:
    CChartBtmBar();
    ~CChartBtmBar() override;

    // The line-style (2005) and colour (2006) commands: a click on the button part applies the
    // kept choice again (the chart window gets it as if chosen), a click on the arrow part opens
    // the pop-up whose choice comes back to the bar.
    void OnSplitCommand(int32_t id);
    // Shows or hides the magnification-link button 2013, counts it and lays the bar out.
    void ShowMagLinkBtn(int32_t show);

    COLORREF m_crCurrent = 0x00FFFF00;
    int32_t m_nCurStyle = 0;

protected:
    platform::MessageResult OnMessage(platform::Message& message) override;

private:
    std::vector<std::unique_ptr<TBBUTTONPROP>> m_Props;
};

#pragma GCC visibility pop
