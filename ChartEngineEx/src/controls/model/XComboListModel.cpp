/*
 * Models the drop-down list of a combo cell: its rows, the current row, the row geometry and the
 * painting. The list mode decides where rows come from, either the stored strings or a plain count
 * of line samples, and GetCount hides that difference from selection, layout and painting. Row
 * heights are computed from the client rectangle on each call, so nothing needs refreshing when
 * rows or size change.
 */
#include "ChartEngineEx/controls/XComboListModel.h"

#include <algorithm>

#include "platform/core/Text.h"

using namespace platform::ui;

namespace chart_list {

// Returns the new row number, or -1 when the list is full.
int32_t XComboListModel::AddString(std::string_view text) {
    if (static_cast<int32_t>(m_strItems.size()) >= kMaxRows)
        return -1;
    m_strItems.emplace_back(platform::TruncateToCp932Bytes(text, kMaxTextBytes));
    return static_cast<int32_t>(m_strItems.size()) - 1;
}

bool XComboListModel::GetText(int32_t row, std::string& text) const {
    if (row < 0 || row >= static_cast<int32_t>(m_strItems.size()))
        return false;
    text = m_strItems[static_cast<std::size_t>(row)];
    return true;
}

// The comparison is exact and case-sensitive, against texts already cut to kMaxTextBytes. A longer
// search text is therefore not found even if its start was stored.
int32_t XComboListModel::FindStringExact(int32_t start, std::string_view text) const {
    for (int32_t row = std::max(start, 0); row < static_cast<int32_t>(m_strItems.size()); ++row)
        if (m_strItems[static_cast<std::size_t>(row)] == text)
            return row;
    return -1;
}

int32_t XComboListModel::GetCount() const {
    return m_nListMode == ComboListMode::Lines ? m_nLineCount
                                               : static_cast<int32_t>(m_strItems.size());
}

int32_t XComboListModel::SetCurSel(int32_t row) {
    // A row out of range selects row 0, even in an empty list, so the stored selection is never
    // negative here.
    m_nCurSel = row >= 0 && row < GetCount() ? row : 0;
    return m_nCurSel;
}

void XComboListModel::SetLineCount(int32_t count) {
    m_nLineCount = std::clamp(count, 0, kMaxComboRows);
}

// Rounds down to whole rows of 14 pixels and adds 4: a height of 100 holds 7 rows and gives 102.
int32_t XComboListModel::FittedHeight(int32_t height) {
    return 4 + 14 * (std::max(height, 0) / 14);
}

int32_t XComboListModel::RowHeight(const Rect& client) const {
    const int32_t n = GetCount();
    // An empty list returns 0 and so avoids dividing by zero.
    return n > 0 ? (client.height() - 2) / n : 0;
}

Rect XComboListModel::RowRect(const Rect& client, int32_t row) const {
    const int32_t h = RowHeight(client);
    if (m_nListMode == ComboListMode::Lines)
        return {client.left, client.top + row * (h + 1), client.right - 1,
                client.top + (row + 1) * (h + 1)};
    // Rows touch without gaps: at a row height of 14, row 0 covers 1 to 16 and row 1 covers 16 to
    // 31.
    return {client.left, 1 + row * (h + 1), client.right, h + 2 + row * (h + 1)};
}

int32_t XComboListModel::HitTest(const Rect& client, Point point) const {
    const int32_t h = RowHeight(client);
    for (int32_t row = 0; row < GetCount(); ++row) {
        const Rect r{client.left, 1 + row * (h + 1), client.right, h + 2 + row * (h + 1)};
        if (r.contains(point))
            return row;
    }
    return -1;
}

void XComboListModel::Paint(DrawingContext& dc, const Rect& client,
                            const XListColours& colours) const {
    dc.fillRect(client, Rgb(255, 255, 255));
    if (m_nListMode == ComboListMode::Text) {
        LogicalFont font{-12, 400, false, false, 1, 0x20, "VIVadi"};
        ScopedFont scoped(dc, font);
        for (int32_t row = 0; row < GetCount(); ++row) {
            const Rect r = RowRect(client, row);
            const std::string& text = m_strItems[static_cast<std::size_t>(row)];
            if (row == m_nCurSel) {
                // The selection bar sits one pixel higher than the rectangle the text is centred
                // in.
                dc.fillRect(r.offsetBy(0, -1), colours.selection);
                const ColorRef oldText = dc.setTextColor(colours.selectionText);
                const BackgroundMode oldMode = dc.setBackgroundMode(BackgroundMode::Transparent);
                dc.drawText(text, r, TextFormat::VCenter | TextFormat::NoPrefix);
                // Mode and colour are put back for each selected row, because the rows after it
                // draw with the context's own settings.
                dc.setBackgroundMode(oldMode);
                dc.setTextColor(oldText);
            } else {
                dc.drawText(text, r, TextFormat::VCenter | TextFormat::NoPrefix);
            }
        }
        return;
    }
    for (int32_t row = 0; row < GetCount(); ++row) {
        Rect r = RowRect(client, row);
        const bool hot = row == m_nCurSel;
        if (hot)
            dc.fillRect(r, colours.selection);
        r = r.inflatedBy(-2, -1);
        r.bottom -= 1;
        dc.frameRect(r, hot ? colours.face : colours.shadow);
        // The row number doubles as the thickness code, so row 0 shows one line, row 3 shows four
        // and row 4 a dotted one.
        DrawThicknessLines(dc, r, row, r.left + 4, r.right - 4,
                           hot ? colours.selectionText : ColorRef{0});
    }
}

}  // namespace chart_list
