// The chart screen's side of the order and position display settings dialog: the button that
// opens it, the records it reads and stores, and their application to the chart window.

#include <QAbstractButton>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "Scr3002Form.h"
#include "orders/CPostionSetupDlg.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

// Connects the order and position display settings to the chart. The records live in m_current:
// SetPropertyPositionDisp stores them and notes whether the summary bit flipped, and
// ApplyPositionSetup hands them to m_wndChart. Applying is reached from the dialog's OK or from
// kPositionSetupApplyMessage, and it works on whatever is stored, so storing has to come first.
void Scr3002Form::AddPositionSetupButton(platform::ui::ControlFactory& factory) {
    factory.setCreator(kIdPosset, [](QWidget* p, const platform::ui::DialogItem& item) {
        auto* button = new CKXButton(p);
        button->SetWindowText(item.text);
        return static_cast<QWidget*>(button);
    });
}

void Scr3002Form::TakePositionSetupButton() {
    // The child must already exist here; if it is missing or is no button, the cast gives null and
    // nothing is connected. Each call connects again, so a repeated call would open the dialog
    // twice per click.
    m_pPossetButton = platform::ui::ChildWindowById(this, kIdPosset);
    if (auto* button = qobject_cast<QAbstractButton*>(m_pPossetButton))
        QObject::connect(button, &QAbstractButton::clicked, this,
                         [this] { OnBnClickedButtonPosset(); });
}

QWidget* Scr3002Form::PossetButton() const {
    return m_pPossetButton;
}

void Scr3002Form::OnBnClickedButtonPosset() {
    CPostionSetupDlg dialog(this);
    const auto* frame = dynamic_cast<const CKXMDIChildWnd*>(GetParentWnd());
    dialog.m_bDesktopMode = frame != nullptr && frame->IsDesktopMode() ? 1 : 0;
    if (dialog.runModal() == platform::ui::kIdOkButton)
        ApplyPositionSetup();
}

std::optional<platform::MessageResult> Scr3002Form::OnPositionSetupMessage(
    const platform::Message& message) {
    if (message.message != kPositionSetupApplyMessage)
        return std::nullopt;
    ApplyPositionSetup();
    return platform::MessageResult(0);
}

void Scr3002Form::ApplyPositionSetup() {
    // The properties go in before the rebuild below, so that position lines made there meet the
    // new settings.
    m_wndChart.SetPositionProperties(m_current.order, m_current.contract);
    if (m_bSummaryChanged != 0) {
        // The position lines are built again under the new summary setting.
        m_wndChart.RemoveAllPositionInfo(0);
        SetChartContractInfo();
        ++m_nPositionRebuilds;
    }
    m_wndChart.update();
}

void Scr3002Form::GetPropertyPositionDisp(DORDERLINEPROP& order,
                                          DCONTRACTLINEPROP& position) const {
    order = m_current.order;
    position = m_current.contract;
}

void Scr3002Form::SetPropertyPositionDisp(DORDERLINEPROP order, DCONTRACTLINEPROP position) {
    constexpr int32_t kSummaryBit = 0x10;
    // Compare before the assignments below overwrite the old option. Going from 0x13 to 0x03
    // differs in 0x10 and gives 1; going from 0x03 to 0x01 differs only in 0x02 and gives 0.
    m_bSummaryChanged =
        ((m_current.contract.m_nDispOption ^ position.m_nDispOption) & kSummaryBit) != 0 ? 1 : 0;
    m_current.order = order;
    m_current.contract = position;
}
