#include "platform/ui/TemplateDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "kxtest/TestApp.h"
#include "platform/ui/WindowOps.h"

namespace {

using namespace platform::ui;

DialogTemplate OrderSettingsTemplate() {
    DialogTemplate t;
    t.id = 101;
    t.caption = "注文設定";
    t.cx = 200;
    t.cy = 100;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 9;  // base units 6 x 12
    t.items = {
        {1000, ControlKind::Static, 5, 5, 60, 10, kStyleRight, "数量", ""},
        {1001, ControlKind::Edit, 70, 5, 60, 12, kStyleNumber, "", ""},
        {1002, ControlKind::ComboBox, 70, 20, 60, 80, kStyleDropDownList, "", ""},
        {1003, ControlKind::RadioButton, 5, 40, 50, 10, kStyleGroup, "成行", ""},
        {1004, ControlKind::RadioButton, 60, 40, 50, 10, kStyleNone, "指値", ""},
        {1005, ControlKind::CheckBox, 5, 55, 80, 10, kStyleDisabled, "確認しない", ""},
        {1, ControlKind::PushButton, 90, 80, 50, 14, kStyleDefault, "OK", ""},
        {2, ControlKind::PushButton, 145, 80, 50, 14, kStyleNone, "キャンセル", ""},
    };
    return t;
}

TEST(TemplateDialog, ControlsComeFromTheTableAndThePerIdFactory) {
    kxtest::TestApp();
    ControlFactory factory;
    // The screen's own button class for OK.
    factory.setCreator(1, [](QWidget* parent, const DialogItem& item) -> QWidget* {
        auto* button = new QPushButton(QString::fromStdString(item.text) + "!", parent);
        button->setObjectName("OwnerDrawn");
        return button;
    });
    TemplateDialog dialog(OrderSettingsTemplate(), nullptr, factory);

    EXPECT_EQ(QStringLiteral("注文設定"), dialog.windowTitle());
    EXPECT_EQ(QSize(300, 150), dialog.size());
    ASSERT_NE(nullptr, dialog.control(1));
    EXPECT_EQ(QStringLiteral("OwnerDrawn"), dialog.control(1)->objectName());
    EXPECT_EQ(QStringLiteral("OK!"), static_cast<QPushButton*>(dialog.control(1))->text());
    EXPECT_EQ(QRect(135, 120, 75, 21), dialog.control(1)->geometry());

    auto* label = qobject_cast<QLabel*>(dialog.control(1000));
    ASSERT_NE(nullptr, label);
    EXPECT_TRUE(label->alignment().testFlag(Qt::AlignRight));
    auto* edit = qobject_cast<QLineEdit*>(dialog.control(1001));
    ASSERT_NE(nullptr, edit);
    int pos = 0;
    QString typed = QStringLiteral("12a");
    EXPECT_NE(QValidator::Acceptable, edit->validator()->validate(typed, pos));

    // The combo box keeps its closed height; the template height is its dropped-down list.
    auto* combo = qobject_cast<QComboBox*>(dialog.control(1002));
    ASSERT_NE(nullptr, combo);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(120, DroppedHeightOf(combo));
    EXPECT_LT(combo->height(), 120);
    EXPECT_GE(combo->maxVisibleItems(), 1);

    auto* market = qobject_cast<QRadioButton*>(dialog.control(1003));
    auto* limit = qobject_cast<QRadioButton*>(dialog.control(1004));
    ASSERT_TRUE(market && limit);
    market->setChecked(true);
    limit->setChecked(true);
    EXPECT_FALSE(market->isChecked());  // one group
    EXPECT_FALSE(dialog.control(1005)->isEnabled());
    EXPECT_EQ(nullptr, dialog.control(4242));
}

// The dialog's table of its controls follows them: a deleted control, one moved to another
// parent or given another id is no longer found under its old id, one given an id or moved in
// with one is found, and of two with one id the first answers.
TEST(TemplateDialog, ControlsByIdFollowDeletionsMovesAndNewIds) {
    kxtest::TestApp();
    TemplateDialog dialog(OrderSettingsTemplate(), nullptr);
    delete dialog.control(1000);
    EXPECT_EQ(nullptr, dialog.control(1000));
    EXPECT_EQ(nullptr, ChildWindowById(&dialog, 1000));

    QWidget elsewhere;
    QWidget* edit = dialog.control(1001);
    edit->setParent(&elsewhere);
    EXPECT_EQ(nullptr, dialog.control(1001));
    auto* incoming = new QLabel(&elsewhere);
    SetControlId(incoming, 1001);
    incoming->setParent(&dialog);
    EXPECT_EQ(incoming, dialog.control(1001));

    QWidget* check = dialog.control(1005);
    SetControlId(check, 1006);
    EXPECT_EQ(nullptr, dialog.control(1005));
    EXPECT_EQ(check, dialog.control(1006));
    auto* added = new QLabel(&dialog);
    SetControlId(added, 1007);
    EXPECT_EQ(added, ChildWindowById(&dialog, 1007));
    auto* twin = new QLabel(&dialog);
    SetControlId(twin, 1007);
    EXPECT_EQ(added, dialog.control(1007));
    delete added;
    EXPECT_EQ(twin, dialog.control(1007));
}

// The dialog whose OK button is pressed by a scripted step instead of a person.
class SettingsDialog : public TemplateDialog {
public:
    SettingsDialog() : TemplateDialog(OrderSettingsTemplate(), nullptr) {}
    bool initialised = false;

protected:
    void onInitDialog() override {
        initialised = true;
        static_cast<QLineEdit*>(control(1001))->setText("10");
    }
};

TEST(TemplateDialog, ModalRunsEndWithTheCodeOfTheButtonThroughTheScriptedRunner) {
    kxtest::TestApp();
    ScriptedModalRunner script;
    ScopedModalRunner scoped(script);
    script.then([](QDialog& dialog) {
        auto& settings = static_cast<SettingsDialog&>(dialog);
        EXPECT_EQ(QStringLiteral("10"), static_cast<QLineEdit*>(settings.control(1001))->text());
        static_cast<QPushButton*>(settings.control(1))->click();
        return settings.endCode();
    });
    SettingsDialog dialog;
    EXPECT_EQ(kIdOkButton, dialog.runModal());
    EXPECT_TRUE(dialog.initialised);

    // No step left: the run ends with Cancel; Escape ends with Cancel too.
    EXPECT_EQ(kIdCancelButton, dialog.runModal());
    dialog.reject();
    EXPECT_EQ(kIdCancelButton, dialog.endCode());
    EXPECT_EQ((std::vector<std::string>{"注文設定", "注文設定"}), script.titles());
}

}  // namespace
