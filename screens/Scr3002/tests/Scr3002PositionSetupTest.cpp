// The order and position display settings dialog opened by the chart screen's button 13124 and
// driven with clicks: "適用" applies at once and keeps the dialog open, OK applies, "初期値" shows
// the reserve records, a page never opened contributes nothing, and a change of the summary box
// alone builds the position lines again.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <functional>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/dialogs/OrderLinePages.h"
#include "FormOnHost.h"
#include "Scr3002Form.h"
#include "kxtest/TestApp.h"
#include "kxtest/ThemePalettes.h"
#include "kxtest/WindowInput.h"
#include "orders/CPostionSetupDlg.h"
#include "platform/core/AppPath.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TemplateDialog.h"

namespace position_setup_test {

namespace li = chartpages::line_ids;

struct FormWithDialog : scr3002test::FormOnHost {
    // Clicks the screen's "注文・建玉設定" button; the step sees the dialog shown. Returns the
    // dialog's end code.
    int32_t Open(const std::function<void(CPostionSetupDlg&)>& step) {
        platform::ui::ScriptedModalRunner runner;
        platform::ui::ScopedModalRunner scoped(runner);
        int32_t code = 0;
        runner.then([&](QDialog& shown) {
            shown.show();
            kxtest::PumpUntil([&] { return shown.isVisible(); });
            auto& dialog = static_cast<CPostionSetupDlg&>(shown);
            step(dialog);
            code = dialog.endCode();
            return code;
        });
        QWidget* button = form->PossetButton();
        EXPECT_NE(nullptr, button);
        if (button != nullptr)
            Click(button);
        return code;
    }

    static void Click(QWidget* widget) { kxtest::MouseClick(widget, widget->rect().center()); }
    static void ClickBox(QWidget* box) { kxtest::MouseClick(box, QPoint(6, box->height() / 2)); }
    static void Press(CPostionSetupDlg& dialog, int32_t id) { Click(dialog.control(id)); }
    // Opens the tab as a click on it does.
    static void OpenTab(CPostionSetupDlg& dialog, int32_t index) {
        dialog.m_Sheet.tabs()->setCurrentIndex(index);
    }
};

DORDERLINEPROP Order(int32_t disp) {
    DORDERLINEPROP order;
    order.m_nDispOption = disp;
    return order;
}

DCONTRACTLINEPROP Contract(int32_t disp, std::array<int64_t, 4> steps = {10, 20, 30, 40}) {
    DCONTRACTLINEPROP contract;
    contract.m_nDispOption = disp;
    contract.m_llProfitLevel = steps;
    return contract;
}

TEST(Scr3002PositionSetup, TheSheetHoldsTheFourPagesBelowTheDialogsTop) {
    FormWithDialog f;
    f.Open([](CPostionSetupDlg& dialog) {
        QTabWidget* tabs = dialog.m_Sheet.tabs();
        ASSERT_EQ(4, tabs->count());
        const char* captions[] = {"注文制御", "注文スタイル", "建玉制御", "建玉スタイル"};
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(QString::fromUtf8(captions[i]), tabs->tabText(i));
        EXPECT_EQ(6, dialog.m_Sheet.geometry().top());
        EXPECT_FALSE(dialog.control(CPostionSetupDlg::kIdPlaceholder)->isVisible());
        EXPECT_EQ(QString::fromUtf8("注文・建玉表示設定"), dialog.windowTitle());
    });
}

TEST(Scr3002PositionSetup, ApplyAppliesAtOnceAndOkAppliesOnClosing) {
    FormWithDialog f;
    f.form->SetPropertyPositionDisp(Order(0x1 | 0x80 | 0x100 | 0x4), Contract(0x1));
    f.form->ApplyPositionSetup();
    const int32_t code = f.Open([&](CPostionSetupDlg& dialog) {
        // "決済" off, then "適用": the chart has it at once and the dialog stays open.
        f.ClickBox(dialog.m_OrderLinePage.Control(li::kOrderSettle));
        f.Press(dialog, CPostionSetupDlg::kIdApply);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(0x1 | 0x80 | 0x4, f.form->Current().order.m_nDispOption);
        EXPECT_EQ(0x1 | 0x80 | 0x4, f.form->Chart().Properties().m_OrderLineProp.m_nDispOption);
        // A colour of the position style page, then OK.
        FormWithDialog::OpenTab(dialog, 3);
        static_cast<CColourPicker*>(
            dialog.m_ContractStylePage.Control(li::kContractSides[1].lineColour))
            ->SetColour(0x00123456);
        f.Press(dialog, platform::ui::kIdOkButton);
    });
    EXPECT_EQ(platform::ui::kIdOkButton, code);
    EXPECT_EQ(0x00123456u, f.form->Current().contract.m_Buy.m_crLine);
    EXPECT_EQ(0x00123456u, f.form->Chart().Properties().m_ContractLineProp.m_Buy.m_crLine);
    EXPECT_EQ(0x1 | 0x80 | 0x4, f.form->Chart().Properties().m_OrderLineProp.m_nDispOption);
}

TEST(Scr3002PositionSetup, CancelAfterApplyKeepsWhatApplyApplied) {
    FormWithDialog f;
    f.form->SetPropertyPositionDisp(Order(0x1 | 0x80 | 0x4), Contract(0x1 | 0x2));
    const int32_t code = f.Open([&](CPostionSetupDlg& dialog) {
        FormWithDialog::OpenTab(dialog, 2);
        f.ClickBox(dialog.m_ContractLinePage.Control(li::kLabelDisp));
        f.Press(dialog, CPostionSetupDlg::kIdApply);
        f.ClickBox(dialog.m_ContractLinePage.Control(li::kLineDisp));
        f.Press(dialog, platform::ui::kIdCancelButton);
    });
    EXPECT_EQ(platform::ui::kIdCancelButton, code);
    EXPECT_EQ(0x1, f.form->Current().contract.m_nDispOption);
    EXPECT_EQ(0x1, f.form->Chart().Properties().m_ContractLineProp.m_nDispOption);
}

TEST(Scr3002PositionSetup, DefaultsShowTheReserveInOpenedPagesOnly) {
    FormWithDialog f;
    // The reserve copies come from the loaded settings; the current records differ.
    f.form->MutableSettings().order = Order(0x1 | 0x100 | 0x8);
    f.form->MutableSettings().contract = Contract(0x1 | 0x20, {100, 200, 300, 400});
    f.form->SetDefaultProp();
    f.form->SetPropertyPositionDisp(Order(0x1 | 0x80 | 0x4), Contract(0x1 | 0x20));
    const int32_t code = f.Open([&](CPostionSetupDlg& dialog) {
        f.Press(dialog, CPostionSetupDlg::kIdDefault);
        auto* settle =
            static_cast<QAbstractButton*>(dialog.m_OrderLinePage.Control(li::kOrderSettle));
        EXPECT_TRUE(settle->isChecked());
        f.Press(dialog, platform::ui::kIdOkButton);
    });
    EXPECT_EQ(platform::ui::kIdOkButton, code);
    // The opened order-line page took the reserve; the position-line page was never opened, so
    // its fields keep the current values.
    EXPECT_EQ(0x1 | 0x100 | 0x8, f.form->Current().order.m_nDispOption);
    EXPECT_EQ((std::array<int64_t, 4>{10, 20, 30, 40}), f.form->Current().contract.m_llProfitLevel);

    // Opened after "初期値", the position-line page shows the reserve steps.
    f.Open([&](CPostionSetupDlg& dialog) {
        f.Press(dialog, CPostionSetupDlg::kIdDefault);
        FormWithDialog::OpenTab(dialog, 2);
        EXPECT_EQ("100",
                  static_cast<QLineEdit*>(dialog.m_ContractLinePage.Control(li::kStepEdit[0]))
                      ->text()
                      .toStdString());
        f.Press(dialog, platform::ui::kIdOkButton);
    });
    EXPECT_EQ((std::array<int64_t, 4>{100, 200, 300, 400}),
              f.form->Current().contract.m_llProfitLevel);
}

TEST(Scr3002PositionSetup, StepsAreCheckedOnlyWhenThePositionTabWasOpened) {
    FormWithDialog f;
    // Unordered steps with the icons on.
    f.form->SetPropertyPositionDisp(Order(0x1 | 0x80 | 0x4), Contract(0x1 | 0x20, {5, 5, 5, 5}));
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scopedBoxes(boxes);
    int32_t code =
        f.Open([&](CPostionSetupDlg& dialog) { f.Press(dialog, platform::ui::kIdOkButton); });
    EXPECT_EQ(platform::ui::kIdOkButton, code);
    EXPECT_TRUE(boxes.shown().empty());

    bool openAfterOk = false, openAfterApply = false;
    code = f.Open([&](CPostionSetupDlg& dialog) {
        FormWithDialog::OpenTab(dialog, 2);
        f.ClickBox(dialog.m_ContractLinePage.Control(li::kSummary));
        f.Press(dialog, CPostionSetupDlg::kIdApply);
        openAfterApply = dialog.isVisible();
        f.Press(dialog, platform::ui::kIdOkButton);
        openAfterOk = dialog.isVisible();
        f.Press(dialog, platform::ui::kIdCancelButton);
    });
    EXPECT_EQ(platform::ui::kIdCancelButton, code);
    EXPECT_TRUE(openAfterApply);
    EXPECT_TRUE(openAfterOk);
    ASSERT_EQ(2u, boxes.shown().size());
    EXPECT_EQ("入力した値が「損益±2」＞「損益±1」の範囲にありません。",
              boxes.shown()[0].request.text);
    // Refused: neither the form's records nor the chart changed.
    EXPECT_EQ(0x1 | 0x20, f.form->Current().contract.m_nDispOption);
    EXPECT_EQ(0, f.form->PositionRebuilds());
}

TEST(Scr3002PositionSetup, OnlyTheSummaryBoxRebuildsThePositionLines) {
    FormWithDialog f;
    f.form->SetPropertyPositionDisp(Order(0x1 | 0x80 | 0x4), Contract(0x1));
    // A colour alone: the styles are applied and nothing is rebuilt.
    f.Open([&](CPostionSetupDlg& dialog) {
        FormWithDialog::OpenTab(dialog, 3);
        static_cast<CColourPicker*>(
            dialog.m_ContractStylePage.Control(li::kContractSides[0].labelBack))
            ->SetColour(0x00FF00FF);
        f.Press(dialog, platform::ui::kIdOkButton);
    });
    EXPECT_EQ(0, f.form->PositionRebuilds());
    EXPECT_EQ(0, f.form->m_bSummaryChanged);
    // The summary box: rebuilt after OK.
    f.Open([&](CPostionSetupDlg& dialog) {
        FormWithDialog::OpenTab(dialog, 2);
        f.ClickBox(dialog.m_ContractLinePage.Control(li::kSummary));
        f.Press(dialog, platform::ui::kIdOkButton);
    });
    EXPECT_EQ(1, f.form->PositionRebuilds());
    EXPECT_EQ(0x1 | 0x10, f.form->Chart().Properties().m_ContractLineProp.m_nDispOption);
    // "適用" twice without a change in between: the second leaves the flag at 0.
    f.Open([&](CPostionSetupDlg& dialog) {
        FormWithDialog::OpenTab(dialog, 2);
        f.ClickBox(dialog.m_ContractLinePage.Control(li::kSummary));
        f.Press(dialog, CPostionSetupDlg::kIdApply);
        EXPECT_EQ(1, f.form->m_bSummaryChanged);
        EXPECT_EQ(2, f.form->PositionRebuilds());
        f.Press(dialog, CPostionSetupDlg::kIdApply);
        EXPECT_EQ(0, f.form->m_bSummaryChanged);
        EXPECT_EQ(2, f.form->PositionRebuilds());
        f.Press(dialog, platform::ui::kIdCancelButton);
    });
    EXPECT_EQ(0x1, f.form->Current().contract.m_nDispOption);
}

// The dialog with each page open in the light and the dark palette; saved as
// chart_position_setup_<page>_<theme>.png with KX_CONTROL_SHOTS set.
TEST(Scr3002PositionSetup, DialogInBothThemes) {
    FormWithDialog f;
    f.form->SetPropertyPositionDisp(Order(415),
                                    Contract(0x1 | 0x2 | 0x20, {10000, 20000, 50000, 100000}));
    for (const kxtest::TestTheme& theme : {kxtest::kLightTheme, kxtest::kDarkTheme}) {
        const QPalette palette = kxtest::EnabledThemePalette(theme);
        f.Open([&](CPostionSetupDlg& dialog) {
            dialog.setPalette(palette);
            const char* names[] = {"order_line", "order_style", "position_line", "position_style"};
            for (int32_t i = 0; i < 4; ++i) {
                FormWithDialog::OpenTab(dialog, i);
                const QImage image = dialog.grab().toImage();
                EXPECT_FALSE(image.isNull());
                // The sheet fits the dialog: its pages end above the buttons.
                EXPECT_LE(dialog.m_Sheet.geometry().bottom(),
                          dialog.control(platform::ui::kIdOkButton)->geometry().top());
                if (const char* folder = std::getenv("KX_CONTROL_SHOTS"))
                    image.save(QString::fromStdString(std::string(folder) +
                                                      "/chart_position_setup_" + names[i] + "_" +
                                                      theme.name + ".png"));
            }
            f.Press(dialog, platform::ui::kIdCancelButton);
        });
    }
}

}  // namespace position_setup_test
