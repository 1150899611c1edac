#pragma once
// The parameter pages of the two indicators whose parameters are choices:
//   DJipyoFibonacci ("一般設定", template 5083): parameter 0, 1 = levels from the bars on the
//                   screen ("画面範囲"), 0 = from all data ("全てのデータ").
//   DJipyoAutoTrend ("パラメータ設定", template 8210): parameter 0 fixed (0) or automatic (1)
//                   comparison interval, 1 the interval in bars (2..120), 2 the automatic
//                   interval class, 3 the drawing range, 4 the buy/sell marks.
// Both write m_JipyoProp's parameters as soon as a control changes.
//
// UI thread only. Layer: view.

#include <cstdint>

#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertySheet.h"

#pragma GCC visibility push(default)

namespace chartpages {

namespace choice_ids {
inline constexpr int32_t kScreen = 8203, kAllData = 8204;
inline constexpr int32_t kFixed = 8104, kAuto = 8103, kInterval = 8106, kSpin = 8107;
inline constexpr int32_t kAutoClass = 8105, kDrawRange = 8108, kMarks = 8109;
inline constexpr int32_t kMinInterval = 2, kMaxInterval = 120;
}  // namespace choice_ids

class DJipyoFibonacci : public platform::ui::PropertyPage {
public:
    DJipyoFibonacci();
    static const platform::ui::DialogTemplate& Template();
    void SetInitParam();

    DJIPYOPROP m_JipyoProp;
    int32_t m_nRangeMode = 1;

protected:
    QWidget* createWindow(QWidget* parent) override;
    bool exchange(platform::ui::DataExchange& dx) override;

private:
    void Choose(int32_t mode);
};

class DJipyoAutoTrend : public platform::ui::PropertyPage {
public:
    DJipyoAutoTrend();
    static const platform::ui::DialogTemplate& Template();
    void SetInitParam();

    DJIPYOPROP m_JipyoProp;
    int32_t m_nShownMode = 0;

protected:
    QWidget* createWindow(QWidget* parent) override;
    bool exchange(platform::ui::DataExchange& dx) override;

private:
    void EnableFor(bool automatic);
    void OnIntervalTyped();
    void OnIntervalLeft();
};

}  // namespace chartpages

#pragma GCC visibility pop
