/*
 * Runs one mode button and four value buttons that choose how an order quantity is stepped. The
 * chosen mode and index live in a state object the caller owns and must keep alive; until Make has
 * stored its address, the other methods do nothing. Login settings decide which modes are
 * permitted, and Update brings both the state and the buttons in line with them.
 */
#include "KXBizManager/forms/OrderQtyButtonGroup.h"

#include <vector>

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"

void OrderQtyButtonGroup::Make(const MakeButton& make, int32_t modeId,
                               const std::array<int32_t, 4>& valueIds, platform::ui::Rect first,
                               OrderQtyButtonState& state, std::function<void()> onModeToggled,
                               int32_t valueWidth) {
    m_pState = &state;
    m_onModeToggled = std::move(onModeToggled);
    const int32_t w = valueWidth > 0 ? valueWidth : first.width();
    m_pMode = make(modeId, "+", first, [this] { ToggleMode(); });
    for (int32_t i = 0; i < 4; ++i) {
        // The value buttons follow the mode button with gaps of 2: with first.right at 100 and w
        // at 40 they start at 102, 144, 186 and 228.
        const int32_t left = first.right + 2 + i * (w + 2);
        const platform::ui::Rect rect{left, first.top, left + w, first.bottom};
        m_values[i] = make(valueIds[static_cast<size_t>(i)], "", rect, [this, i] { Select(i); });
        m_values[i]->setCheckable(true);
        m_values[i]->SetRadioStyle(true);
    }
}

void OrderQtyButtonGroup::InitMode() {
    // Only the unset mode -1 is filled in, so an earlier choice survives; plus wins when both
    // modes are permitted.
    if (m_pState == nullptr || m_pState->mode != -1)
        return;
    const COrderQtyButtonInfo& info = *LoginInfoManager()->GetOrderQtyButtonInfo();
    if (info.plusButtonUse)
        m_pState->mode = 0;
    else if (info.multiplyButtonUse)
        m_pState->mode = 1;
}

void OrderQtyButtonGroup::Update() {
    if (m_pState == nullptr)
        return;
    const COrderQtyButtonInfo& info = *LoginInfoManager()->GetOrderQtyButtonInfo();
    if (!info.plusButtonUse && !info.multiplyButtonUse)
        m_pState->mode = -1;
    else if (!(info.plusButtonUse && info.multiplyButtonUse))
        m_pState->mode = info.plusButtonUse ? 0 : 1;
    if (m_pMode == nullptr)
        return;
    std::vector<CKXButton*> buttons(m_values.begin(), m_values.end());
    SetOrderQtyButton(nullptr, m_pState->mode, m_pMode, buttons, 4);
    // An index outside 0 to 3 shows the last button as chosen, while the stored index stays as it
    // was.
    int32_t index = m_pState->index;
    if (index < 0 || index > 3)
        index = 3;
    for (int32_t k = 0; k < 4; ++k)
        m_values[k]->setChecked(k == index && m_values[k]->isEnabled());
}

void OrderQtyButtonGroup::ToggleMode() {
    if (m_pState == nullptr)
        return;
    const COrderQtyButtonInfo& info = *LoginInfoManager()->GetOrderQtyButtonInfo();
    if (!(info.plusButtonUse && info.multiplyButtonUse))
        return;
    m_pState->mode = m_pState->mode == 0 ? 1 : 0;
    // A given handler replaces the Update call, so refreshing the buttons is then up to it.
    if (m_onModeToggled)
        m_onModeToggled();
    else
        Update();
}

void OrderQtyButtonGroup::Select(int32_t index) {
    if (m_pState == nullptr)
        return;
    m_pState->index = index;
    for (int32_t k = 0; k < 4; ++k)
        m_values[k]->setChecked(k == index);
}
