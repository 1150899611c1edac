#pragma once
// The chart window's bar controls and splitter windows:
// - CChartScrollBar: the owner-drawn horizontal scroll bar of the bottom bar (control 2000); it
//   moves the first bar shown. A press on an arrow or a page area steps at once, again after
//   500 ms (its delay timer, id 1) and then every 100 ms (its repeat timer, id 2) until the
//   button is released; every step is posted to the bar as WM_USER+100. A step whose pressed
//   part is no longer under the pointer sends nothing.
// - CChartSliderBar: the zoom slider (control 2001), reversed (left = many bars); its steps are
//   sent to the bar as WM_USER+101.
// - CDivideWnd: the 3-pixel splitter above each pane after the first; a drag sends the chart
//   window WM_USER+27 (index, release y) once, on release; only the outline moves meanwhile.
// Geometry, hit tests and steps are the plain models of canvas/ChartBarModels.h.
//
// Layer: view (Qt Widgets).

#include <QWidget>
#include <cstdint>

#include "ChartEngineEx/canvas/CChartToolBar.h"
#include "ChartEngineEx/canvas/ChartBarModels.h"
#include "platform/core/WindowTimers.h"
#include "platform/ui/Window.h"

#pragma GCC visibility push(default)

class CProperties;

class CChartScrollBar : public QWidget, public CBaseEmnt {
public:
    static constexpr uintptr_t kDelayTimer = 1;
    static constexpr uintptr_t kRepeatTimer = 2;

    explicit CChartScrollBar(TBBUTTONPROP* prop);
    ~CChartScrollBar() override;
    int32_t Create(QWidget* parent);

    int32_t GetID() const override { return m_pProp->nID; }
    TBBUTTONPROP* GetDesc() const override { return m_pProp; }
    void SetRect(const platform::ui::Rect& rc) override;
    void SetShow(int32_t show) override { m_bShow = show; }
    int32_t IsShow() const override { return m_bShow; }

    void SetScrollInfo(int32_t min, int32_t max, int32_t page, int32_t position, bool redraw);
    void SetScrollPos(int32_t position, bool redraw);
    int32_t GetScrollPos() const { return m_Model.Pos(); }
    const chartbar::ScrollModel& Model() const { return m_Model; }
    platform::WindowHandle handle() const { return binding_.handle(); }
    const platform::WindowTimers& Timers() const { return m_Timers; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    platform::MessageResult OnMessage(platform::Message& message);
    void RunAction();
    void SendTip(QMouseEvent* event);

    TBBUTTONPROP* m_pProp;
    chartbar::ScrollModel m_Model;
    int32_t m_bShow = 1;
    platform::ui::MessageWindowBinding binding_;
    platform::WindowTimers m_Timers;
};

class CChartSliderBar : public QWidget, public CBaseEmnt {
public:
    static constexpr uintptr_t kDelayTimer = 1;
    static constexpr uintptr_t kRepeatTimer = 2;

    explicit CChartSliderBar(TBBUTTONPROP* prop);
    ~CChartSliderBar() override;
    int32_t Create(QWidget* parent);

    int32_t GetID() const override { return m_pProp->nID; }
    TBBUTTONPROP* GetDesc() const override { return m_pProp; }
    void SetRect(const platform::ui::Rect& rc) override;
    void SetShow(int32_t show) override { m_bShow = show; }
    int32_t IsShow() const override { return m_bShow; }

    int32_t GetPos() const { return m_Model.Pos(); }
    void SetPos(int32_t position);
    int32_t GetMax() const { return m_Model.Max(); }
    void SetMax(int32_t max);
    // A wheel turn; the answer of the bar to the step it sends.
    platform::MessageResult Wheel(int32_t delta);
    const chartbar::SliderModel& Model() const { return m_Model; }
    platform::WindowHandle handle() const { return binding_.handle(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    platform::MessageResult OnMessage(platform::Message& message);
    void RunAction();

    TBBUTTONPROP* m_pProp;
    chartbar::SliderModel m_Model;
    int32_t m_bShow = 1;
    platform::ui::MessageWindowBinding binding_;
    platform::WindowTimers m_Timers;
};

class CDivideWnd : public QWidget {
public:
    CDivideWnd();
    ~CDivideWnd() override;
    // Makes the splitter a child of the chart window with its index among the splitters.
    int32_t Create(CCanvas* canvas, int32_t index, CProperties* properties);
    // Places it on the lower pane's plot column (left, top, right, bottom).
    void Place(const platform::ui::Rect& region);
    int32_t Index() const { return m_nIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    platform::ui::Rect m_rcFocus;
    int32_t m_nStartY = 0;
    int32_t m_bDragging = 0;
    int32_t m_nIndex = 0;
    CCanvas* m_pCanvas = nullptr;
    CProperties* m_pProperties = nullptr;
};

#pragma GCC visibility pop
