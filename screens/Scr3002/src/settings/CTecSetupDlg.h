#pragma once
// The technical settings dialog ("テクニカル設定", template 13000): which series the chart shows
// and the settings of each one and of the price series.
//
// Left, the indicator selector: two check-list pages, "インジケータ１" (the price chart and what
// is drawn over it) and "インジケータ2" (the indicators of panes of their own). A mark decides
// whether a series is shown; the price chart's line keeps its mark (shown partly checked) and
// stays first. Selecting a line chooses whose settings the right-hand sheet shows: the engine's
// series style page for the price chart, the Fibonacci or automatic trend-line page with the
// line page for those two, the parameter and line pages for every other kind (the moving-average
// families and the Bollinger band in their modes).
//
// Edits stay in the dialog until OK or 適用: leaving a series keeps its pages' values in a
// working record of its own (the moving-average families keep theirs in the pages), so a switch
// to another series and back finds them again, and キャンセル drops them all. OK and 適用 hand
// the marks and every visited series' settings to the form; 適用 then has the form load the chart
// again at once. 初期値 puts the reserve values of the selected series into its pages and sends
// nothing. Selecting a series shown on the chart marks it there.
//
// UI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ChartEngineEx/dialogs/ChoiceParameterPages.h"
#include "ChartEngineEx/dialogs/DDrawObjectPropPage.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralAttPage.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralPage.h"
#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TemplateDialog.h"

class Scr3002Form;
class CIndicatorPage;
class CIndicator1;
class CIndicator2;
namespace platform::ui {
class CheckListBox;
}

class CTecSetupDlg : public platform::ui::TemplateDialog {
public:
    static constexpr int32_t kTemplateId = 13000;
    static constexpr int32_t kIdApply = 13117;
    static constexpr int32_t kIdDefault = 13120;
    static constexpr int32_t kIdFrame = 13011;     // hidden: places the settings sheet
    static constexpr int32_t kIdSelector = 13059;  // hidden: places the indicator selector
    static constexpr int32_t kIdIndicator1List = 13060;
    static constexpr int32_t kIdIndicator2List = 13061;

    static const platform::ui::DialogTemplate& Template();

    explicit CTecSetupDlg(Scr3002Form* owner);
    ~CTecSetupDlg() override;

    // The series the dialog opens on (the form sets it before the run); -1 none.
    int32_t m_nCurrentKind = -1;

    // Runs the dialog modally (the current modal runner); kIdOkButton or kIdCancelButton.
    int32_t DoModal() { return runModal(); }

    // --- for the tests and the pictures ---
    // The check list of selector page 0 ("インジケータ１") or 1; null before its page was opened.
    platform::ui::CheckListBox* IndicatorList(int32_t page) const;
    platform::ui::PropertySheet* SelectorSheet() const { return m_pSelector.get(); }
    platform::ui::PropertySheet* SettingsSheet() const { return m_pSettings.get(); }
    const chartpages::DJipyoGeneral& ParameterPage() const { return m_General; }
    const chartpages::DJipyoGeneralAtt& LinePage() const { return m_Att; }
    const chartpages::DDrawObjectProp& PricePage() const { return m_Price; }
    // The kinds of the working records, in the order they were made.
    std::vector<int32_t> WorkingKinds() const;

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;

private:
    friend class CIndicatorPage;

    // A selector page's window was made: its lines, marks and selection.
    void InitSelectorPage(CIndicatorPage& page);
    // A line of a selector page was selected.
    void OnLineSelected(int32_t page, int32_t row);
    // Shows the pages of a kind (the series marked on the chart).
    void OnShowKind(int32_t kind);
    // Keeps the pages' values of the kind being left.
    void OnLeaveKind(int32_t kind);
    void SetModes(int32_t kind);
    // The loading exchange: the pages take the values of the kind (their own, a working
    // record's, or the form's).
    void LoadKind(int32_t kind);
    // The pages of the kind from its working record, else from the form.
    void LoadFromRecordOrForm(int32_t kind);
    // The settings sheet made again with the pages of the current kind.
    void RebuildSettingsSheet();
    // The marks of the two pages into the form's shown list.
    void SaveMarks();
    // The kind selected in "インジケータ１", else in "インジケータ2"; -1 none.
    int32_t SelectedKind() const;
    // OK's steps before the end: the marks, the selected series left, every value handed over.
    void HandOver();
    void OnApply();
    void OnDefault();
    DJIPYOPROP* WorkingRecord(int32_t kind);

    Scr3002Form* m_pForm;
    std::unique_ptr<CIndicator1> m_pIndicator1;
    std::unique_ptr<CIndicator2> m_pIndicator2;
    std::unique_ptr<platform::ui::PropertySheet> m_pSelector;
    std::unique_ptr<platform::ui::PropertySheet> m_pSettings;
    chartpages::DJipyoGeneral m_General;
    chartpages::DJipyoGeneralAtt m_Att;
    chartpages::DDrawObjectProp m_Price{"一般設定"};
    chartpages::DJipyoFibonacci m_Fibonacci;
    chartpages::DJipyoAutoTrend m_AutoTrend;
    bool m_bPriceInited = false;      // the price page was filled
    std::vector<DJIPYOPROP> m_items;  // the working records, one per visited series
    bool m_bSelecting = false;        // lines selected by the dialog itself
};
