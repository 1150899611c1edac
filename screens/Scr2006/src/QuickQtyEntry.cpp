/*
 * Keeps the mode and the chosen preset of the quantity entry and steps the quantity by them.
 * TakeModeFromSettings picks the first mode and should run before ApplyButtonSettings, which picks
 * none itself when both modes are allowed. Attach has to supply the controls, with four presets,
 * before a method that touches them is called.
 */
#include "QuickQtyEntry.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "KXBizManager/forms/OrderFormHelpers.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/text/KXCommonUtil.h"

QuickQtySpin::QuickQtySpin(QWidget* parent, std::function<void(int32_t)> onStep)
    : QWidget(parent), onStep_(std::move(onStep)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int32_t delta : {1, -1}) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // delta is captured by value, so each arrow keeps its own direction; with auto-repeat a
        // held arrow goes on stepping.
        QObject::connect(arrow, &QToolButton::clicked, this, [this, delta] { onStep_(delta); });
        layout->addWidget(arrow);
    }
}

void QuickQtyEntry::TakeModeFromSettings() {
    if (const COrderQtyButtonInfo* buttons = LoginInfoManager()->GetOrderQtyButtonInfo()) {
        if (buttons->plusButtonUse)
            m_nMode = 0;
        else if (buttons->multiplyButtonUse)
            m_nMode = 1;
    }
}

void QuickQtyEntry::ApplyButtonSettings() {
    const COrderQtyButtonInfo* buttons = LoginInfoManager()->GetOrderQtyButtonInfo();
    const bool plus = buttons && buttons->plusButtonUse;
    const bool multiply = buttons && buttons->multiplyButtonUse;
    // With both modes allowed no branch applies and m_nMode stays, so the mode chosen in
    // ToggleMode survives the call it makes to this method.
    if (plus && !multiply)
        m_nMode = 0;
    else if (multiply && !plus)
        m_nMode = 1;
    else if (!plus && !multiply)
        m_nMode = -1;
    SetOrderQtyButton(&m_form, m_nMode, m_c.mode, m_c.presets, 4);
    const int32_t index = std::min<int32_t>(m_nPresetIndex, 3);
    for (int32_t i = 0; i < 4; ++i) {
        CKXButton* preset = m_c.presets[static_cast<std::size_t>(i)];
        // A disabled preset is not shown as chosen, although m_nPresetIndex may still point at it.
        preset->setChecked(i == index && preset->isEnabled());
    }
}

void QuickQtyEntry::ToggleMode() {
    const COrderQtyButtonInfo* buttons = LoginInfoManager()->GetOrderQtyButtonInfo();
    if (!buttons || !buttons->plusButtonUse || !buttons->multiplyButtonUse)
        return;
    m_nMode = m_nMode == 0 ? 1 : 0;
    ApplyButtonSettings();
}

void QuickQtyEntry::ChoosePreset(int32_t index) {
    m_nPresetIndex = index;
    for (int32_t i = 0; i < 4; ++i)
        m_c.presets[static_cast<std::size_t>(i)]->setChecked(i == index);
}

void QuickQtyEntry::Step(int32_t delta) {
    GetSpinQtyValue(m_c.quantity, delta, m_nMode, m_nPresetIndex);
    OnEdited();
}

void QuickQtyEntry::OnEdited() {
    // An empty or blank edit leaves the error mark as it is.
    if (TrimBlanks(m_c.quantity->GetWindowText()).empty())
        return;
    SetLabelError(false);
}

void QuickQtyEntry::SetLabelError(bool error) {
    m_c.label->SetWindowText("数量");
    m_c.label->SetPostFix(error ? "*" : "", 186);
    // m_bBoardHosted refers to the panel's flag, so a change to it shows at the next call.
    m_form.SetCtrlColorInfo(m_nLabelId, error ? 186 : 16, m_bBoardHosted ? 94 : 11, -1);
    m_c.label->update();
}
