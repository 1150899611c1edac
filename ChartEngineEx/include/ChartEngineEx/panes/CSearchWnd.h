#pragma once
// CSearchWnd: one of the chart window's two number windows, "Show Data Numeric": a child window
// filled by a report list control (child id 1000) in the data window's colours and a -12 pixel
// "VIVadi" font. It shows what its model (CSearchWndModel, owned by the chart window) holds: the
// data window two right-aligned columns "内容" and "数値", the data list one column per record
// and one row per bar. The chart window places, shows and hides it.
//
// Layer: view.

#include <QWidget>
#include <memory>

#include "ChartEngineEx/panes/SearchWndModel.h"

namespace platform::ui {
class ListView;
}

#pragma GCC visibility push(default)

class CSearchWnd : public QWidget {
public:
    enum class Kind { DataWindow, DataList };

    CSearchWnd();
    ~CSearchWnd() override;

    // Creates the window hidden and of size 0 as a child of parent, over the model.
    bool Create(QWidget* parent, Kind kind, const CSearchWndModel* model);
    // Shows the model's items (data window) or columns and table (data list) as they stand.
    void Refresh();
    // Takes the model's colours and repaints the list; the colours it took last change nothing.
    void ApplyColors();
    platform::ui::ListView* List() const { return m_pList; }
    // How many times the list was refilled.
    int32_t Fills() const { return m_nFills; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Kind m_Kind = Kind::DataWindow;
    const CSearchWndModel* m_pModel = nullptr;
    platform::ui::ListView* m_pList = nullptr;
    int32_t m_nShownColumns = -1;  // the columns made for the model's current column set
    int32_t m_nFills = 0;
    // The model's colours the list took last.
    bool m_bColorsApplied = false;
    uint32_t m_crAppliedBack = 0;
    uint32_t m_crAppliedText = 0;
};

#pragma GCC visibility pop
