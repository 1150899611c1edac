#pragma once
// The list control's drop list without its window: rows (texts, or line pictures in line mode),
// the highlighted row, row geometry, the hit test, the height its first activation gives it, the
// focus-loss count, and its painter.
//
// Rules: SetCurSel outside 0..GetCount()-1 selects row 0; FindStringExact searches from
// max(start, 0); the first activation makes the height 4 + 14 * (height / 14); the third loss of
// focus (and every later one) counts as Escape. Row 4 of a line list is one dotted line.
//
// Layer: model. Qt-free.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ChartEngineEx/controls/XListCtrlModel.h"

#pragma GCC visibility push(default)

namespace chart_list {

enum class ComboListMode : int32_t { Text = 1, Lines = 2 };

class XComboListModel {
public:
    static constexpr int32_t kMaxRows = 1000;

    int32_t AddString(std::string_view text);
    bool GetText(int32_t row, std::string& text) const;
    int32_t FindStringExact(int32_t start, std::string_view text) const;
    int32_t GetCount() const;
    int32_t GetCurSel() const { return m_nCurSel; }
    int32_t SetCurSel(int32_t row);
    void SetLineCount(int32_t count);
    void SetListMode(ComboListMode mode) { m_nListMode = mode; }
    ComboListMode ListMode() const { return m_nListMode; }

    // The height the first activation gives a window of this height.
    static int32_t FittedHeight(int32_t height);
    // Row rectangles and the hit test over client (as the window's client rectangle).
    Rect RowRect(const Rect& client, int32_t row) const;
    int32_t HitTest(const Rect& client, platform::ui::Point point) const;
    // A loss of focus; true when it counts as Escape (the third and every later one).
    bool LoseFocus() { return ++m_nKillFocusCount >= 3; }

    void Paint(platform::ui::DrawingContext& dc, const Rect& client,
               const XListColours& colours) const;

private:
    int32_t RowHeight(const Rect& client) const;

    std::vector<std::string> m_strItems;
    int32_t m_nKillFocusCount = 0;
    int32_t m_nCurSel = 0;
    ComboListMode m_nListMode = ComboListMode::Text;
    int32_t m_nLineCount = 4;
};

}  // namespace chart_list

#pragma GCC visibility pop
