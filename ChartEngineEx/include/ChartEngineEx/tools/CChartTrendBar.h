#pragma once
// The trend bar along the chart window's right edge and the symbol picker.
//
// CChartTrendBar: a vertical tool bar 22 pixels wide with 18 controls (delete, delete all, a
// separator, and fifteen drawing tools), pictures from Image/chart/toolbar5084.png (16 x 16
// cells); a button sends its command to the chart window, which does what the context menu's
// entry with the same id does. Controls that do not fit go behind the overflow button.
//
// CTrendPattern: the symbol picker, a small caption window "シンボル" of 127 x 131 pixels with
// the 25 symbols in 24 x 20 cells; a click picks a symbol and posts WM_USER+41 with its number
// to the chart window; closing it posts WM_USER+41 with -1.
//
// Layer: view (Qt Widgets).

#include <QWidget>
#include <memory>
#include <vector>

#include "ChartEngineEx/canvas/CChartToolBar.h"
#include "platform/core/MessageQueue.h"

#pragma GCC visibility push(default)

class CChartTrendBar : public CChartToolBar {
public:
    static constexpr int32_t kWidth = 22;
    CChartTrendBar();
    ~CChartTrendBar() override;
    // Moves the bar to the right edge of its parent, as tall as the parent.
    void PlaceOnParent();

private:
    std::vector<std::unique_ptr<TBBUTTONPROP>> m_Props;
};

class CTrendPattern : public QWidget {
public:
    static constexpr int32_t kCellWidth = 24;
    static constexpr int32_t kCellHeight = 20;
    // A picker owned by the chart window `owner` (its messages go to ownerHandle).
    CTrendPattern(QWidget* owner, platform::WindowHandle ownerHandle);
    ~CTrendPattern() override;
    // Places it with its top-right corner at the owner's top-right corner and shows it.
    void ShowAtOwner();
    int32_t Picked() const { return m_nPicked; }
    int32_t Hovered() const { return m_nHover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int32_t CellAt(QPoint at) const;
    QWidget* m_pOwner;
    platform::WindowHandle m_hOwner;
    int32_t m_nHover = -1;
    int32_t m_nPicked = 0;
    bool m_bClosedSent = false;
};

#pragma GCC visibility pop
