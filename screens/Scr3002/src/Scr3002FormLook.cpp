// The chart screen's look around the chart and its pair combo: the buttons take the theme's
// pictures and hover text, the controls take the theme's colours through the form's control
// manager (so a theme change reaches them as it reaches the other screens), and the pair combo
// follows the user's currency list.

#include <QComboBox>
#include <QLineEdit>
#include <iterator>

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CtrlLayout.h"
#include "KXCommonLib/theme/FontManager.h"
#include "Scr3002Form.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/WindowOps.h"

namespace {

// Hover text colour of the buttons and the text colour of the button entries.
constexpr int16_t kThemeButtonHotText = 23;
constexpr int16_t kThemeButtonText = 21;
// The count label's text and ground, the count edit's text and ground.
constexpr int16_t kThemeLabelText = 29;
constexpr int16_t kThemeLabelBack = 18;
constexpr int16_t kThemeEditText = 14;
constexpr int16_t kThemeEditBack = 15;

}  // namespace

void Scr3002Form::SetFormLook() {
    // Every button shows pictures 100 (normal) and 101 (hover); print and automatic scale also
    // 102 (pushed). No borders; the hover text takes the theme's colour.
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        const int32_t id = platform::ui::ControlIdOf(child);
        auto* button = dynamic_cast<CKXButton*>(child);
        if (button == nullptr ||
            (id != kIdInquiry && id != kIdTecButton && id != kIdPosset && id != kIdPrint &&
             id != kIdAutoScale && id != kIdSaveView && id != kIdSaveTec))
            continue;
        const bool pushed = id == kIdPrint || id == kIdAutoScale;
        button->SetImageFile(100, 101, pushed ? 102 : -1, -1);
        button->SetFlatStyle(CKXButton::kNoBorder);
        button->SetTextHotColorIndex(kThemeButtonHotText);
    }
    // The period and style lists are wide enough for their longest lines ("120分足",
    // "ラインチャート") at every font size; the price-kind list and the count label give way.
    // The drop-list combos keep the system's look, the price-kind list like its neighbours: as
    // an entry the form colours it would take colour -1 (black) for its text on the form's ground.
    const CColorInfo colors[] = {
        {kIdCodeCombo, 1, -1, -1, -1, 3, 2},
        {kIdPeriodCombo, 1, -1, -1, -1, 96, 2},
        {kIdRateCombo, 1, -1, -1, -1, 174, 2},
        {kIdStyleCombo, 1, -1, -1, -1, 251, 2},
        {kIdCountLabel, 1, kThemeLabelText, kThemeLabelBack, -1, 354, 3},
        {kIdCountEdit, 1, kThemeEditText, kThemeEditBack, -1, 415, 3},
        {kIdCountSpin, 1, -1, -1, -1, 451, 4},
        {kIdInquiry, 1, kThemeButtonText, -1, -1, 471, 3},
        {kIdSaveView, 1, kThemeButtonText, -1, -1, 3, 26},
        {kIdSaveTec, 1, kThemeButtonText, -1, -1, 101, 26},
        {kIdTecButton, 1, kThemeButtonText, -1, -1, 199, 26},
        {kIdPosset, 1, kThemeButtonText, -1, -1, 297, 26},
        {kIdPrint, 1, kThemeButtonText, -1, -1, 395, 26},
        {kIdAutoScale, 1, kThemeButtonText, -1, -1, 493, 26},
    };
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, nullptr, 0, true);
    // The entries take the current theme at once; ChangeTheme follows later changes.
    CKXFormView::ChangeTheme(-1);
    ApplyInputFonts(-1);
}

void Scr3002Form::ChangeFont(int32_t entry, bool scale) {
    CKXFormView::ChangeFont(entry, scale);
    ApplyInputFonts(entry);
    if (m_bInitialUpdated)
        PlaceChart();
}

void Scr3002Form::ApplyInputFonts(int32_t entry) {
    const platform::ui::Font* font = FontManager()->GetFontObject(entry);
    if (font == nullptr)
        return;
    const QFont qfont = platform::ui::ResolveFont(font->logical()).font;
    for (QWidget* input :
         std::initializer_list<QWidget*>{m_pCode, m_pPeriod, m_pRate, m_pStyle, m_pCountEdit})
        input->setFont(qfont);
}

void Scr3002Form::SelectCurrentCode() {
    if (!m_strCode.empty() && SelCodeCombo(m_pCode, m_strCode) >= 0)
        return;
    if (m_pCode->count() == 0)
        return;
    m_pCode->setCurrentIndex(0);
    m_strCode = m_pCode->itemText(0).trimmed().toStdString();
}

void Scr3002Form::OnChangeCurrencyList() {
    InitCodeCombo(this, m_pCode, false, false);
    if (!m_strCode.empty() && SelCodeCombo(m_pCode, m_strCode) >= 0)
        return;
    const QVariant first = m_pCode->count() > 0 ? m_pCode->itemData(0) : QVariant();
    if (m_pCode->count() > 0)
        m_pCode->setCurrentIndex(0);
    if (!first.isValid() || first.toString().isEmpty()) {
        if (m_strCode.empty())
            return;
        // The list holds no pair: real time and valuation stop and the chart is cleared.
        RealSubscribe(false, "", "");
        RealSubscribeHyoka(false);
        m_strCode.clear();
        m_wndChart.RemoveChartAll();
        m_wndChart.StopDraw();
        m_wndChart.update();
        return;
    }
    OnSelchangeCodeCombo(first.toString().toStdString());
}
