#pragma once
// The line-style controls of the chart.
//
// CLineStyleCombo: an owner-drawn drop-down list whose items are pictures of lines; the dialogs
// read and set the chosen item with the combo's own selection. Item i is a line i + 1 pixels
// thick (options 0 and 1), pen style i (option 2), or under option 3 the four widths and a dotted
// double line as item 4. Binding the combo to its window adds five items and selects item 0.
//
// CLineStyleWnd: the tool bar's pop-up of seven rows, each with its sample: rows 0-3 solid lines
// 1 to 4 pixels wide, rows 4-6 the dash, dot and dash-dot lines that the chart applies for them.
// It captures the mouse (CapturingPopup.h) and ends on the first left-button release, wherever
// it happens, posting WM_LINESTYLE_SELECTED (row, 0) to its owner: the row last under the mouse,
// -1 when the mouse never passed over the rows. Escape ends it without a message. It frees
// itself; a pop-up whose window cannot be made is freed at once.
//
// UI thread only.
//
// Layer: view.

#include <cstdint>
#include <vector>

#include "ChartEngineEx/controls/ControlMessages.h"
#include "ChartEngineEx/controls/LineStyleDrawing.h"
#include "platform/ui/CapturingPopup.h"
#include "platform/ui/OwnerDrawCombo.h"

#pragma GCC visibility push(default)

class CLineStyleCombo : public platform::ui::OwnerDrawCombo {
public:
    explicit CLineStyleCombo(QWidget* parent = nullptr);
    ~CLineStyleCombo() override;

    // Binds the combo: one item " " per value (5), item 0 selected.
    void PreSubclassWindow();
    // Option 3 adds a fifth item (empty text) when there are at most 4; any other option
    // removes item 4 when there are more than 4.
    void SetStyleOption(int32_t option);
    int32_t GetStyleOption() const { return m_nStyleOption; }
    // Draws item index into rect as the list and the closed box do.
    void DrawItem(platform::ui::DrawingContext& dc, const platform::ui::Rect& rect, int32_t index,
                  bool selected) const;

private:
    std::vector<int32_t> m_arrItems{0, 1, 2, 3, 4};
    int32_t m_nStyleOption = 0;
};

class CLineStyleWnd final : public platform::ui::CapturingPopup {
public:
    // Opens the pop-up growing up and left from (x, y) (screen coordinates): its client area of
    // 66 x 128 (inside a 3-pixel dialog frame, 72 x 134 outside) ends at x and 134 - 50 pixels
    // below y. False, and freed, when its window could not be made.
    static bool Create(int32_t x, int32_t y, platform::WindowHandle owner);

    static constexpr int32_t kWidth = 72;
    static constexpr int32_t kHeight = 134;
    static constexpr int32_t kFrame = 3;
    int32_t selected() const { return m_nSelected; }

protected:
    void leftButtonReleased(platform::ui::Point screenPoint, bool inside) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    explicit CLineStyleWnd(platform::WindowHandle owner);
    platform::ui::Rect clientArea() const;

    int32_t m_nSelected = -1;
};

#pragma GCC visibility pop
