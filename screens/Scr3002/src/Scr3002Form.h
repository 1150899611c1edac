#pragma once
// The chart screen (screen "3002"): the chart engine's chart window (CCanvas, child 20000) below
// a row of controls: currency pair, period, price kind, chart style, the display count with its
// spin, and the inquiry button.
//
// The display count is kept within 1 to 3000 by the edit, the spin and the Enter key alike
// (DisplayCount.h); a value out of range is written back and applied to the chart at once, a
// value within is only stored until Enter.
//
// UI thread only.

#include <cstdint>
#include <string>

#include "ChartEngineEx/canvas/CCanvas.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "Scr3002/history/ChartBars.h"
#include "platform/ui/DialogTemplate.h"
#include "tradeagent-api/ChartService.h"

class CKXButton;
class QComboBox;
class QLineEdit;
namespace platform::ui {
class SpinButton;
}

class Scr3002Form : public CKXFormView, public kxl::ChartListener {
public:
    // Control ids of dialog template 13007.
    static constexpr int32_t kIdCodeCombo = 12030;
    static constexpr int32_t kIdPeriodCombo = 13105;
    static constexpr int32_t kIdRateCombo = 13107;
    static constexpr int32_t kIdStyleCombo = 13106;
    static constexpr int32_t kIdCountLabel = 13006;
    static constexpr int32_t kIdCountEdit = 13063;
    static constexpr int32_t kIdCountSpin = 13065;
    static constexpr int32_t kIdInquiry = 13109;

    Scr3002Form();
    ~Scr3002Form() override;

    // The dialog template 13007.
    static platform::ui::DialogTemplate Template();
    // Creates the form with its controls as a visible child of parent.
    bool CreateForm(QWidget* parent);

    // --- screen framework ---
    void OnInitialUpdate() override;
    void ChangeTheme(int32_t theme) override;

    // Rebuilds the chart from held bars (newest first) of the period `data` for a pair of
    // `decimals` decimals: time axis, price series in the price pane with the chosen style,
    // volume series in its own pane. False when the chart window refuses the time axis (the
    // chart is then left empty).
    bool BuildChart(const scr3002::ChartBars& bars, int32_t data, int32_t decimals,
                    const std::string& pair);

    // --- history (the chart service of the agent container) ---
    // The one way to (re)load the chart: asks for the history of the pair, period and price
    // kind; the eight inputs stay disabled until the load ends (data, no data, error, time-out
    // or cancellation).
    void SetChartData(int32_t data);
    void onHistoricalDataReceived(
        kxl::ChartService* service,
        std::vector<kxl::RefCountedPtr<kxl::ChartHistoricalDataRec>>& records,
        const std::string& requestCode, const std::string& periodType, const std::string& suffix,
        void* user) override;
    void onHistoricalDataRequestCanceled(kxl::ChartService* service,
                                         kxl::AsyncChartRequestOperation* operation,
                                         const std::string& requestCode,
                                         const std::string& periodType, const std::string& suffix,
                                         void* user) override;
    void onChartError(kxl::ChartService* service, const kxl::ErrorInfo& error, void* user) override;
    void onTimeout(const std::string& text, void* user) override;
    void onChartServiceStarted(kxl::ChartService*,
                               const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&) override {}
    void onChartServiceStopped(kxl::ChartService*, const kxl::ErrorInfo&) override {}
    using CKXFormView::onTimeout;

    // --- state, for the program's tests ---
    // The page texts of the history requests sent, in order.
    const std::vector<std::string>& SentPages() const { return m_sentPages; }
    bool IsLoading() const { return m_bLoading; }
    int32_t HeldBars() const { return m_bars.Count(); }
    // The from-date and from-time of the last completed load (for real time).
    const std::string& FromDate() const { return m_strFromDate; }
    const std::string& FromTime() const { return m_strFromTime; }
    void SetPair(const std::string& pair) { m_strCode = pair; }
    int32_t PriceSeries() const { return m_nPriceSeries; }
    int32_t VolumeSeries() const { return m_nVolumeSeries; }
    CCanvas& Chart() { return m_wndChart; }
    QLineEdit* CountEdit() const { return m_pCountEdit; }
    platform::ui::SpinButton* CountSpin() const { return m_pCountSpin; }
    QComboBox* PeriodCombo() const { return m_pPeriod; }
    QComboBox* StyleCombo() const { return m_pStyle; }
    QComboBox* RateCombo() const { return m_pRate; }
    int32_t DisplayCount() const { return m_nDispCnt; }
    // How many times the display count was applied to the chart.
    int32_t CountApplications() const { return m_nCountApplied; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The chart window's right and bottom edges follow the form's.
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnEnChangeEditCount();
    void ApplyCountToChart(int32_t count);
    void SetCountText(int32_t count);
    void PlaceChart();
    void ApplyThemeColours(int32_t theme);

    CCanvas m_wndChart;
    QComboBox* m_pCode = nullptr;
    QComboBox* m_pPeriod = nullptr;
    QComboBox* m_pRate = nullptr;
    QComboBox* m_pStyle = nullptr;
    QLineEdit* m_pCountEdit = nullptr;
    platform::ui::SpinButton* m_pCountSpin = nullptr;
    CKXButton* m_pInquiry = nullptr;
    bool m_bInitialUpdated = false;
    bool m_bWritingCount = false;
    int32_t m_nDispCnt = 100;
    int32_t m_nCountApplied = 0;
    void RequestData(const std::string& page);
    void EndLoad();
    void EnableInputs(bool enable);
    int32_t Decimals() const;

    int32_t m_nChartStyle = 1;  // candles
    int32_t m_nData = 101;      // daily
    std::string m_strCode = "USD/JPY";
    std::string m_strRate = "買気配";
    std::string m_strFromDate;
    std::string m_strFromTime;
    scr3002::BarCollector m_bars;
    std::vector<std::string> m_sentPages;
    bool m_bLoading = false;
    int32_t m_nPriceSeries = -1;
    int32_t m_nVolumeSeries = -1;
};
