#pragma once
// The settings dialogs of the derived charts, each run modally over copies (m_Param, m_AllProp
// or its own numbers) that the derived chart takes back only after OK:
//   DMeamulSet   (5044 "出来高帯設定") volume by price: bands 5..20 (else a message and 10)
//   DPFSet       (5042 "P&F設定")     point and figure: reversal columns 1..5 (else 3)
//   DRevclkSet   (5041 "逆時系設定")  reverse clock: moving average 5..120 (else 10)
//   DZigZagSet   (5060)               zigzag: ratio 1..10000 (else its opening value)
//   DKakiSwingSet (5062)              Kagi and Swing: reversal amount in steps of 5, at least 1
//   DRenkoSet    (5063)               Renko: reversal value, at least 1
//   DSamsun      (5065 "三線設定")    three-line break: two colours
// A value out of range on OK is put right, the focus goes to its field and the dialog stays
// open. The spins step the field (up raises it) and never leave the range.
//
// UI thread only. Layer: view.

#include <climits>
#include <cstdint>

#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/TemplateDialog.h"

#pragma GCC visibility push(default)

namespace chartpages {

namespace derived_ids {
inline constexpr int32_t kMeamulCount = 5011, kMeamulSpin = 5012, kMeamulWidth = 5072;
inline constexpr int32_t kVolumeColour = 5068, kBandColour = 5060, kCloseColour = 5061;
inline constexpr int32_t kUpBar = 5062, kDownBar = 5063;
inline constexpr int32_t kCloseShadow = 5067, kVolume3D = 5069, kPriceType = 5070;
inline constexpr int32_t kMovingAverage = 5096;
inline constexpr int32_t kPfCount = 5015, kPfUnit = 5014, kPfSpin = 5016;
inline constexpr int32_t kRevclkMa = 5013, kRevclkSpin = 5012;
inline constexpr int32_t kZigZagRate = 5091, kChangeSpin = 5092, kWidth = 1033;
inline constexpr int32_t kChangeValue = 5093, kRenkoSpin = 5094;
inline constexpr int32_t kUpColour = 1020, kDownColour = 1021, kDownLabel = 5098;
inline constexpr int32_t kUpFill = 5095, kDownFill = 5096;
}  // namespace derived_ids

// What the seven dialogs share: spins over a number field and the OK check of a range.
class DerivedChartDialog : public platform::ui::TemplateDialog {
public:
    using TemplateDialog::TemplateDialog;

protected:
    // The spin steps the field by step (up raises it), held in low..high.
    void ConnectSpin(int32_t spinId, int32_t editId, int32_t step, int32_t low = INT_MIN,
                     int32_t high = INT_MAX);
    // The width list stores its row + 1 into width at once.
    void ConnectWidth(int32_t listId, int32_t& width);
    void ShowWidth(int32_t listId, int32_t width);
    // On OK: value outside low..high becomes fallback, is shown, and the field gets the focus.
    bool HeldOnOk(int32_t& value, int32_t low, int32_t high, int32_t fallback, int32_t editId);
};

class DMeamulSet : public DerivedChartDialog {
public:
    explicit DMeamulSet(QWidget* parent = nullptr);
    int32_t m_nMeamulCnt = 0;
    int32_t m_bEndPriceShadow = 0;
    int32_t m_b3DVolume = 0;
    int32_t m_nPriceType = -1;
    int32_t m_bMovingAverage = 0;
    DJIPYOPARAM m_Param;
    DALLPROP m_AllProp;

protected:
    void onInitDialog() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onCommand(int32_t id) override;
};

class DPFSet : public DerivedChartDialog {
public:
    explicit DPFSet(QWidget* parent = nullptr);
    int32_t m_nChangeCnt = 0;
    int32_t m_nUnit = 0;
    DALLPROP m_AllProp;

protected:
    bool exchange(platform::ui::DataExchange& dx) override;
    void onCommand(int32_t id) override;
};

class DRevclkSet : public DerivedChartDialog {
public:
    explicit DRevclkSet(QWidget* parent = nullptr);
    int32_t m_nMaCnt = 0;

protected:
    bool exchange(platform::ui::DataExchange& dx) override;
    void onCommand(int32_t id) override;
};

class DZigZagSet : public DerivedChartDialog {
public:
    explicit DZigZagSet(QWidget* parent = nullptr);
    int32_t m_nChangeRate = 0;
    DJIPYOPARAM m_Param;
    DALLPROP m_AllProp;

protected:
    void onInitDialog() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onCommand(int32_t id) override;
};

class DKakiSwingSet : public DerivedChartDialog {
public:
    explicit DKakiSwingSet(QWidget* parent = nullptr);
    int32_t m_nChangeVal = 0;
    int32_t m_bSwing = 0;
    DJIPYOPARAM m_Param;
    DALLPROP m_AllProp;

protected:
    void onInitDialog() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onCommand(int32_t id) override;
};

class DRenkoSet : public DerivedChartDialog {
public:
    explicit DRenkoSet(QWidget* parent = nullptr);
    int32_t m_nChangeVal = 0;
    DJIPYOPARAM m_Param;
    DALLPROP m_AllProp;

protected:
    void onInitDialog() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onCommand(int32_t id) override;
};

class DSamsun : public DerivedChartDialog {
public:
    explicit DSamsun(QWidget* parent = nullptr);
    DJIPYOPARAM m_Param;
    DALLPROP m_AllProp;

protected:
    bool exchange(platform::ui::DataExchange& dx) override;
};

}  // namespace chartpages

#pragma GCC visibility pop
