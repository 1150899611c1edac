#include "setup/SetupLook.h"

#include <QCheckBox>
#include <QPalette>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "platform/ui/QtColor.h"
#include "platform/ui/WindowOps.h"

namespace {

using namespace platform::ui;

constexpr int16_t kSetupButtonTextColor = 21;
constexpr int16_t kFormBackgroundColor = 11;
constexpr int16_t kLabelTextColor = 29;
constexpr int16_t kInputTextColor = 14;
constexpr int16_t kInputBackgroundColor = 15;

QColor SetupThemeColor(int16_t index) {
    return QColorOf(ThemeManager()->GetColor(index));
}

}  // namespace

ControlFactory SetupControlFactory() {
    ControlFactory factory;
    factory.setKindCreator(ControlKind::PushButton, [](QWidget* parent, const DialogItem& item) {
        auto* button = new CKXButton(parent);
        button->SetWindowText(item.text);
        ApplyDialogButtonLook(*button);
        button->SetColorIndex(kSetupButtonTextColor, -1);
        return static_cast<QWidget*>(button);
    });
    return factory;
}

QPalette SetupColors(QPalette colors) {
    colors.setColor(QPalette::Window, SetupThemeColor(kFormBackgroundColor));
    colors.setColor(QPalette::WindowText, SetupThemeColor(kLabelTextColor));
    colors.setColor(QPalette::Base, SetupThemeColor(kInputBackgroundColor));
    colors.setColor(QPalette::Text, SetupThemeColor(kInputTextColor));
    colors.setColor(QPalette::Button, SetupThemeColor(kInputBackgroundColor));
    colors.setColor(QPalette::ButtonText, SetupThemeColor(kInputTextColor));
    return colors;
}

void ApplySetupColors(QWidget& widget) {
    widget.setPalette(SetupColors(widget.palette()));
    widget.setAutoFillBackground(true);
}

void ApplySetupButtonsTheme(QWidget& widget, int32_t theme) {
    CColorInfo colors;
    colors.nColor1 = kSetupButtonTextColor;
    for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (dynamic_cast<CKXButton*>(child) != nullptr)
            SendToWidget(child, kThemeChangeMessage, reinterpret_cast<platform::WParam>(&colors),
                         theme);
    }
}

void ConnectSetupCommands(TemplateDialog& dialog, std::function<void(int32_t id)> onCommand) {
    // One pass over the dialog's own controls: looking each template item up by id would walk
    // the children once per item.
    for (QAbstractButton* button :
         dialog.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        if (dynamic_cast<CKXButton*>(button) == nullptr &&
            qobject_cast<QCheckBox*>(button) == nullptr)
            continue;
        const int32_t id = ControlIdOf(button);
        if (id != 0)
            QObject::connect(button, &QAbstractButton::clicked, &dialog,
                             [onCommand, id] { onCommand(id); });
    }
}
