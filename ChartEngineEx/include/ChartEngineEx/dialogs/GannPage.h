#pragma once
// The trend-line settings sheet and the Gann fan page.
//   DSheetDlg: the sheet the chart window edits a drawn tool in ("トレンドライン 設定", OK and
//              Cancel).
//   DGannProp ("ギャン特性", template 5053): which of the nine fan angles are drawn (as bits of
//              m_nAngleMask, lowest first 1/8, 1/4, 1/3, 1/2, 1/1, 2/1, 3/1, 4/1, 8/1), whether the
//              line information shows, and the price per time unit (m_nPriceUnit, the price
//              times m_nUnitScale) shown with m_nDecimals + 2 decimals. OK stores the price
//              rounded to the nearest unit, so an unedited value comes back as it went in.
//
// UI thread only. Layer: view.

#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertySheet.h"

#pragma GCC visibility push(default)

namespace chartpages {

namespace gann_ids {
inline constexpr int32_t kTemplateId = 5053;
// The angle boxes in bit order: 1/8, 1/4, 1/3, 1/2, 1/1, 2/1, 3/1, 4/1, 8/1.
inline constexpr std::array<int32_t, 9> kAngleBoxes = {5074, 5075, 5076, 5077, 5082,
                                                       5078, 5079, 5080, 5081};
inline constexpr int32_t kShowInfo = 5086, kPrice = 5073, kSpin = 5084;
inline constexpr double kMaxPrice = 10000000.0;
}  // namespace gann_ids

class DSheetDlg : public platform::ui::PropertySheet {
public:
    explicit DSheetDlg(std::string caption = "トレンドライン 設定", QWidget* parent = nullptr);
    // On a shown sheet: the sheet and its tabs 10 pixels taller and 100 narrower, the open page
    // 10 lower and 100 narrower, OK and Cancel 10 lower and 100 further left. The sheet keeps
    // that placement from then on (its layouts stop placing these controls). Nothing on a hidden
    // sheet.
    void FitWindow();
    int32_t m_nReserved = 1;
};

class DGannProp : public platform::ui::PropertyPage {
public:
    explicit DGannProp(std::string title = "ギャン 設定");
    static const platform::ui::DialogTemplate& Template();

    // The nine angle boxes in bit order (see above).
    std::array<int32_t, 9> m_nAngle{};
    int32_t m_nShowInfo = 0;
    int32_t m_nAngleMask = 0;
    int32_t m_nUnitScale = 1;
    int32_t m_nPriceUnit = 1;
    float m_fMinStep = 0.001f;
    int32_t m_nDecimals = 0;
    std::string m_strPrice;

    // The price per time unit as the field shows it.
    std::string FormatPrice(float price) const;

protected:
    QWidget* createWindow(QWidget* parent) override;
    void onInitPage() override;
    bool exchange(platform::ui::DataExchange& dx) override;
    void onApply() override;

private:
    void OnPriceChanged();
    bool OnSpin(int32_t delta);
    bool changing_ = false;
};

}  // namespace chartpages

#pragma GCC visibility pop
