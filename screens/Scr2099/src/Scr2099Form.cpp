/*
 * Builds a small receipt dialog whose two list buttons are decided by the opener. CreateForm
 * places the controls with default captions, and OnInitialUpdate then reads the button type and
 * replaces captions, visibility and targets. A click passes only the button's index to
 * OnNavigation, which looks up the target stored at that moment.
 */
#include "Scr2099Form.h"

#include <QAbstractButton>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/DialogLinkItems.h"
#include "ReceiptButtons.h"
#include "platform/ui/WindowOps.h"

namespace {

// Extra arguments go to the control's constructor after the parent, as the message's centre
// alignment does.
template <typename T, typename... Args>
T* Make2099(QWidget* parent, int32_t id, platform::ui::Rect rect, Args... args) {
    auto* control = new T(parent, args...);
    platform::ui::SetControlId(control, id);
    control->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    return control;
}

}  // namespace

Scr2099Form::Scr2099Form() = default;

bool Scr2099Form::CreateForm(QWidget* parent) {
    using platform::ui::Rect;
    // A failed Create leaves the control pointers null, so OnInitialUpdate must not follow.
    if (!Create(parent, Rect{0, 0, kDesignWidth, kDesignHeight}))
        return false;
    m_pFrame = Make2099<CKXStatic>(this, kIdFrame, Rect{3, 8, 277, 78});
    m_pMessage =
        Make2099<CKXStatic>(this, kIdMessage, Rect{6, 30, 274, 54}, CKXStatic::kAlignCenter);
    m_pMessage->SetWindowText("注文を受付ました。 ");
    m_pClose = Make2099<CKXButton>(this, kIdClose, Rect{6, 94, 86, 118});
    m_pClose->SetWindowText("閉じる");
    m_nav[0].button = Make2099<CKXButton>(this, kIdFirst, Rect{91, 94, 171, 118});
    m_nav[0].button->SetWindowText("注文一覧へ");
    m_nav[1].button = Make2099<CKXButton>(this, kIdSecond, Rect{176, 94, 256, 118});
    m_nav[1].button->SetWindowText("建玉一覧へ");
    // The panel lies under the message.
    m_pFrame->lower();
    QObject::connect(m_pClose, &QAbstractButton::clicked, this, [this] { OnOK(); });
    // The index is captured by value because the loop variable is gone by the time of a click. The
    // targets can be filled in later for the same reason: only the index is bound.
    for (int index : {0, 1}) {
        QObject::connect(m_nav[index].button, &QAbstractButton::clicked, this,
                         [this, index] { OnNavigation(index); });
    }
    return true;
}

void Scr2099Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    for (CKXButton* button : {m_pClose, m_nav[0].button, m_nav[1].button})
        ApplyDialogButtonLook(*button);
    // The last two numbers repeat the left and top given in CreateForm, so both places must change
    // together.
    const CColorInfo colors[] = {
        {kIdFrame, 1, -1, 18, 19, 3, 8},     {kIdMessage, 1, 29, 18, -1, 6, 30},
        {kIdClose, 1, 21, -1, -1, 6, 94},    {kIdFirst, 1, 21, -1, -1, 91, 94},
        {kIdSecond, 1, 21, -1, -1, 176, 94},
    };
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, nullptr, 0, true);

    DialogLinkItems items(*this);
    m_strButtonType = items.Text("ORDER_RECEPTYON_BTN_TYPE");
    const std::array<ReceiptButton, 2> buttons = ReceiptButtonsFor(m_strButtonType);
    // For type "1" the second button gets an empty caption, is hidden and keeps the target -1.
    for (int index : {0, 1}) {
        m_nav[index].button->SetWindowText(buttons[index].text);
        m_nav[index].button->setVisible(buttons[index].shown);
        m_nav[index].target = buttons[index].target;
    }
}

// A target of -1, the value before OnInitialUpdate has run, makes the click do nothing and leaves
// the dialog open.
void Scr2099Form::OnNavigation(int index) {
    if (m_nav[index].enabled && m_nav[index].target != -1)
        OnApply(1, m_nav[index].target);
}
