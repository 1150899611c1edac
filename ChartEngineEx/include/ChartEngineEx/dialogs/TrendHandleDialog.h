#pragma once
// DTrendHandle ("保存トレンドライン管理", template 5081): the saved trend-line manager. It lists
// the saved-trend map one row per chart key (TrendHandleModel.h tells which keys list and what a
// row shows), and lets the person delete rows (applied to the map only by OK or a backup; Cancel
// drops them), delete everything, back the map up to a .TND file, replace the map from a .TND
// file, and ask the chart screen to switch to a row's product and period (WM_USER+51 to the
// chart window's parent: wParam the code as a number, lParam period index << 16 | interval).
//
// The file dialogs start in the chart's data root (the chart screen sets User/<login id>), not
// in the process's current folder. Rows are kept by their full row number.
//
// The chart window runs it through the chart dialogs' door (CCanvasBase::SetTrendDlg with
// DTrendHandleMembers, id trendfile::kTrendHandleDialog); libChartEngineEx registers the runner.
//
// UI thread only. Layer: view.

#include <cstdint>
#include <map>
#include <string>

#include "ChartEngineEx/dialogs/TrendHandleModel.h"
#include "platform/ui/TemplateDialog.h"

#pragma GCC visibility push(default)

namespace platform::ui {
class ListView;
}

namespace chartpages {

namespace trend_handle {
inline constexpr int32_t kTemplate = 5081;
inline constexpr int32_t kList = 5181, kDelete = 5182, kBackup = 5183, kOpen = 5184;
inline constexpr int32_t kDeleteAll = 5185, kShortcut = 5186;
}  // namespace trend_handle

class DTrendHandle : public platform::ui::TemplateDialog {
public:
    explicit DTrendHandle(QWidget* parent = nullptr);
    ~DTrendHandle() override;

    int32_t m_nCodeKind = -1;
    std::string m_strFolder;
    CTrendHistory* m_pTrendHistory = nullptr;
    CTrendMap* m_pTrendMap = nullptr;
    CCanvasBase* m_pCanvas = nullptr;

    platform::ui::ListView* List() const;
    // Row number to row, for the rows listed since the last fill.
    const std::map<int64_t, trendhandle::TrendHandleRow>& Rows() const { return m_mapRows; }
    const trendhandle::TrendHandleDeletions& Pending() const { return m_deletions; }
    // The folder the file dialogs start in.
    std::string StartFolder() const;

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;

private:
    void FillList();
    void OnColumnClick(int32_t column);
    void OnDelete();
    void OnDeleteAll();
    void OnBackup();
    void OnOpen();
    void OnShortcut();
    std::string ChooseFile(bool save);

    std::map<int64_t, trendhandle::TrendHandleRow> m_mapRows;
    trendhandle::TrendHandleDeletions m_deletions;
};

}  // namespace chartpages

#pragma GCC visibility pop
