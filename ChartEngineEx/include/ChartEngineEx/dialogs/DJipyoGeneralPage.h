#pragma once
// The indicator parameter page ("パラメータ設定", template 5073): up to five rows of label, number
// field and spin button over the parameters of one indicator record, a use check box in front
// of each row for the families that draw several optional lines, and the cloud chart's
// "雲帯ライン表示" box.
//
// The page edits records it holds by value: m_JipyoProp for an ordinary indicator and the
// Bollinger band mode, m_MAJipyoProp[0..2] for the moving-average families (0 the moving average,
// 1 the volume chart's moving averages, 2 the exponential moving average). The owner sets the
// kind, the mode and the records, calls SetMinJipyoParam, shows the page in a sheet and copies
// the records out after OK. Typing and the spins store each value at once, held between
// m_nMinParam and m_nMaxParam; filling the rows never writes the records.
//
// Lives in namespace chartpages: the chart dialogs' seam names its members records DJipyoGeneral.
//
// UI thread only. Layer: view.

#include <array>
#include <cstdint>
#include <unordered_map>

#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertySheet.h"

namespace platform::ui {
class TemplateDialog;
}

#pragma GCC visibility push(default)

namespace chartpages {

// Control ids of template 5073.
namespace jipyo_general {
inline constexpr int32_t kTemplateId = 5073;
inline constexpr int32_t kRows = 5;
inline constexpr std::array<int32_t, kRows> kUseCheck = {5192, 5193, 5194, 5195, 5196};
inline constexpr std::array<int32_t, kRows> kLabel = {5118, 5119, 5120, 5121, 5126};
inline constexpr std::array<int32_t, kRows> kEdit = {5122, 5123, 5124, 5125, 5127};
inline constexpr std::array<int32_t, kRows> kSpin = {5143, 5144, 5145, 5146, 5148};
inline constexpr int32_t kCloudCheck = 5147;
}  // namespace jipyo_general

// Indicator kinds the settings pages treat specially.
namespace jipyo_kind {
inline constexpr int32_t kVolume = 1;
inline constexpr int32_t kMovingAverage = 2;
inline constexpr int32_t kFibonacci = 8;
inline constexpr int32_t kBollinger = 13;
inline constexpr int32_t kVolumeByPrice = 21;
inline constexpr int32_t kMacdOscillator = 25;
inline constexpr int32_t kCloud = 31;
inline constexpr int32_t kExpMovingAverage = 73;
inline constexpr int32_t kAutoTrend = 74;
}  // namespace jipyo_kind

class DJipyoGeneral : public platform::ui::PropertyPage {
public:
    DJipyoGeneral();
    ~DJipyoGeneral() override;

    // The template of the page, a table of its controls.
    static const platform::ui::DialogTemplate& Template();

    void SetMinJipyoParam(int32_t minimum) { m_nMinParam = minimum; }
    // Fills the rows for the current mode and kind (and sets m_nMaxParam by the kind).
    void SetInitParam();
    // Fills all five rows from family record 0 (true) or 1 (false).
    void SetInitParamMA(bool priceChart);
    // Fills all five rows from family record 2.
    void SetInitParamEMA();
    // Brings every field in use into m_nMinParam..m_nMaxParam (storing the corrected values).
    void InputCheck();
    void SetInitLine() {}
    void SetInitLineEx() {}

    // The page's dialog once its tab was opened; null before.
    platform::ui::TemplateDialog* Dialog() const;

    int32_t m_nJipyoKind = -1;
    int32_t m_nOscFlag = 0;
    int32_t m_nMaxParam = 150;
    int32_t m_nMinParam = 1;
    DJIPYOPROP m_JipyoProp;
    std::array<DJIPYOPROP, 3> m_MAJipyoProp;
    int32_t m_nCloudLine = 0;
    std::array<int32_t, 6> m_nUseMA{};
    std::array<int32_t, 6> m_nUseVMA{};
    bool m_bMA = false;
    bool m_bVMA = false;
    bool m_bMAInited = false;
    bool m_bVMAInited = false;
    std::array<int32_t, 4> m_nUseBand{};
    bool m_bBand = false;
    bool m_bBandInited = false;
    std::array<int32_t, 6> m_nUseEMA{};
    bool m_bEMA = false;
    bool m_bEMAInited = false;

protected:
    QWidget* createWindow(QWidget* parent) override;
    bool exchange(platform::ui::DataExchange& dx) override;

private:
    // The record the rows edit now.
    DJIPYOPROP& RowRecord();
    void FillRowsFrom(const DJIPYOPROP& record, int32_t rows);
    void ShowRow(int32_t row, bool shown);
    void OnChangeEdit(int32_t row);
    bool OnDeltaSpin(int32_t row, int32_t delta);
    void OnChkequdivied();
    QWidget* Control(int32_t id) const;
    // The window's controls by id, read once when the window is made: a page switched through
    // many records looks its controls up hundreds of times, and each walk of the children reads
    // every child's id property.
    std::unordered_map<int32_t, QWidget*> controls_;

    bool filling_ = false;
};

}  // namespace chartpages

#pragma GCC visibility pop
