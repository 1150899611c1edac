/*
 * Builds a small dialog from a template in code and words it either as the question before the
 * all-settlement order or as the receipt after it. CreateForm() makes the controls, finds them by
 * id and wires the buttons; OnInitialUpdate() then colours them, takes the link items and picks
 * the wording. CreateForm() must have returned true first, because OnInitialUpdate() uses the
 * control pointers without testing them. The layout changes texts alone: each button gives the
 * same result in both.
 */
#include "Scr2028Form.h"

#include <iterator>

#include "KXBizManager/records/CPositionData.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/DialogLinkItems.h"
#include "KXCommonLib/kit/ScreenLibraryEntry.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

KX_SCREEN_LIBRARY(Scr2028, Scr2028Form)

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;
using platform::ui::TemplateItem;

constexpr const char* kLinkLayout2028 = "ORDER_CONFIRM_ACCEPT";
constexpr const char* kLinkSummaries = "LINK_POSITIONSUM_INFO";
constexpr int32_t kHistoryScreen = 3006;

}  // namespace

Scr2028Form::Scr2028Form() = default;
Scr2028Form::~Scr2028Form() = default;

platform::ui::DialogTemplate Scr2028Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = kScreenNo;
    t.cx = 357;
    t.cy = 65;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        TemplateItem(kIdMessage, ControlKind::Static, 3, 2, 350, 24,
                     "下記の注文内容が正しければ、注文ボタンを押してください。"),
        TemplateItem(kIdOk, ControlKind::PushButton, 6, 35, 80, 24, "注文"),
        TemplateItem(kIdBack, ControlKind::PushButton, 91, 35, 80, 24, "戻る"),
    };
    return t;
}

// Returns false if the window cannot be made or a control is absent or of another class: the casts
// below then leave a null pointer, which the test before the connections catches.
bool Scr2028Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    factory.setKindCreator(ControlKind::Static, [](QWidget* p, const DialogItem& item) {
        auto* label = new CKXStatic(p);
        label->SetWindowText(item.text);
        return static_cast<QWidget*>(label);
    });
    factory.setKindCreator(ControlKind::PushButton, [](QWidget* p, const DialogItem& item) {
        auto* button = new CKXButton(p);
        button->SetWindowText(item.text);
        return static_cast<QWidget*>(button);
    });
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdMessage:
                m_pMessage = dynamic_cast<CKXStatic*>(child);
                break;
            case kIdOk:
                m_pOk = dynamic_cast<CKXButton*>(child);
                break;
            case kIdBack:
                m_pBack = dynamic_cast<CKXButton*>(child);
                break;
            default:
                break;
        }
    }
    if (!m_pMessage || !m_pOk || !m_pBack)
        return false;
    // The form is the context object of both connections, so Qt drops them when it is destroyed
    // and no lambda runs on a dead form.
    QObject::connect(m_pOk, &QAbstractButton::clicked, this, [this] { OnOK(); });
    QObject::connect(m_pBack, &QAbstractButton::clicked, this,
                     [this] { OnApply(1, kHistoryScreen); });
    return true;
}

void Scr2028Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    ApplyDialogButtonLook(*m_pOk);
    ApplyDialogButtonLook(*m_pBack);
    // The last two numbers of an entry repeat the control's place in Template(), 91 and 35 for the
    // back button, so a control that moves needs both changed.
    const CColorInfo colors[] = {
        {kIdMessage, 1, 16, 11, -1, 3, 2},
        {kIdOk, 1, 21, -1, -1, 6, 35},
        {kIdBack, 1, 21, -1, -1, 91, 35},
    };
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, nullptr, 0, true);

    DialogLinkItems items(*this);
    m_strLayout = items.Text(kLinkLayout2028);
    // Taken so the item is empty once the dialog is open; the list keeps owning the summaries.
    items.Pointer<CLinkPositionSumInfo>(kLinkSummaries);
    // The template's captions "注文" and "戻る" already suit the question, so the buttons are renamed
    // just for the receipt.
    if (m_strLayout == "1") {
        m_pMessage->SetWindowText("全決済注文を実行しますか？");
    } else {
        m_pMessage->SetWindowText("注文を受付ました。");
        m_pOk->SetWindowText("閉じる");
        m_pBack->SetWindowText("約定履歴へ");
    }
}
