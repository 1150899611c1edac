#include "setup/SetupLook.h"

#include <QCheckBox>
#include <QPalette>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "platform/ui/Color.h"

namespace {

using namespace platform::ui;

constexpr int16_t kSetupButtonTextColor = 21;
constexpr int16_t kFormBackgroundColor = 11;
constexpr int16_t kLabelTextColor = 29;
constexpr int16_t kInputTextColor = 14;
constexpr int16_t kInputBackgroundColor = 15;

QColor SetupThemeColor(int16_t index) {
    const ColorRef color = ThemeManager()->GetColor(index);
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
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

void ApplySetupColors(QWidget& widget) {
    QPalette colors = widget.palette();
    colors.setColor(QPalette::Window, SetupThemeColor(kFormBackgroundColor));
    colors.setColor(QPalette::WindowText, SetupThemeColor(kLabelTextColor));
    colors.setColor(QPalette::Base, SetupThemeColor(kInputBackgroundColor));
    colors.setColor(QPalette::Text, SetupThemeColor(kInputTextColor));
    colors.setColor(QPalette::Button, SetupThemeColor(kInputBackgroundColor));
    colors.setColor(QPalette::ButtonText, SetupThemeColor(kInputTextColor));
    widget.setPalette(colors);
    widget.setAutoFillBackground(true);
}

void ConnectSetupCommands(TemplateDialog& dialog, std::function<void(int32_t id)> onCommand) {
    for (const DialogItem& item : dialog.dialogTemplate().items) {
        QWidget* control = dialog.control(item.id);
        const int32_t id = item.id;
        if (auto* button = dynamic_cast<CKXButton*>(control)) {
            QObject::connect(button, &QAbstractButton::clicked, &dialog,
                             [onCommand, id] { onCommand(id); });
        } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
            QObject::connect(check, &QAbstractButton::clicked, &dialog,
                             [onCommand, id] { onCommand(id); });
        }
    }
}
