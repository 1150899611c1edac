// The volume colour, volume condition and price-scale placement dialogs run through the
// scripted runner.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/dialogs/VolumeDialogs.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/SeriesPages.h"
#include "DialogPagesTestSupport.h"

namespace vd = chartpages::volume_dialogs;

namespace {

// Runs the dialog through a scripted runner: the step sees it shown, then the button is clicked.
int32_t RunDialog(platform::ui::TemplateDialog& dialog,
                  const std::function<void(platform::ui::TemplateDialog&)>& step,
                  int32_t button = platform::ui::kIdOkButton) {
    // The runner is in place before runModal() blocks, and it is what shows the dialog, calls step
    // and clicks the button. The end code is read after the click because the click sets it.
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner scoped(runner);
    runner.then([&](QDialog& shown) {
        shown.show();
        kxtest::PumpUntil([&] { return shown.isVisible(); });
        step(dialog);
        pages_test::Click(dialog.control(button));
        return dialog.endCode();
    });
    return dialog.runModal();
}

// The cast is unchecked, so id must name a colour picker in that dialog.
CColourPicker* Picker(platform::ui::TemplateDialog& dialog, int32_t id) {
    return static_cast<CColourPicker*>(dialog.control(id));
}

// Runs the same change once with OK and once with Cancel. The caller passes a plain member object
// and never sees the dialog, so the colour has to travel into the picker and, on OK alone, back
// out again.
TEST(VolumeColorSet, RunsThroughTheChartDialogsDoor) {
    kxtest::TestApp();
    for (const bool ok : {true, false}) {
        ::DVolumeColorSet members;
        members.m_AllProp.m_BarProp.m_crBar = 0x00112233;
        platform::ui::ScriptedModalRunner runner;
        platform::ui::ScopedModalRunner scoped(runner);
        runner.then([&](QDialog& shown) {
            // The dialog is created behind DoModal, so the controls can be reached only through
            // the one the runner is given.
            auto& dialog = static_cast<platform::ui::TemplateDialog&>(shown);
            shown.show();
            kxtest::PumpUntil([&] { return shown.isVisible(); });
            EXPECT_EQ(COLORREF{0x00112233}, Picker(dialog, vd::kColour)->GetColour());
            EXPECT_FALSE(dialog.control(vd::kEffect)->isVisible());
            Picker(dialog, vd::kColour)->SetColour(0x00445566);
            pages_test::Click(
                dialog.control(ok ? platform::ui::kIdOkButton : platform::ui::kIdCancelButton));
            return dialog.endCode();
        });
        const int32_t result =
            CurrentChartDialogs().DoModal(chartdialogs::kVolumeColorSet, members);
        EXPECT_EQ(ok ? chartdialogs::kIdOk : chartdialogs::kIdCancel, result);
        // After OK the member holds the picked 0x00445566; after Cancel it still holds the
        // 0x00112233 it started with.
        EXPECT_EQ(ok ? 0x00445566u : 0x00112233u, members.m_AllProp.m_BarProp.m_crBar);
    }
}

// One picker serves two colours: the single bar colour, and the unchanged colour once a condition
// is chosen. Switching must therefore put the edited value away before loading the other one.
TEST(VolumeDlg, SwitchingToAConditionKeepsTheSingleColourAndShowsTheUnchangedOne) {
    kxtest::TestApp();
    chartpages::DVolumeDlg dialog;
    // A line count of 0 opens the dialog in single-colour mode. Choosing the condition button at
    // offset 1 below turns it into 1.
    dialog.m_AllProp.m_LineProps.m_nLineCnt = 0;
    dialog.m_AllProp.m_BarProp.m_crBar = 0x000000AA;
    dialog.m_AllProp.m_LineProps.m_Line[2].m_crLine = 0x0000BB00;
    // With no price fields available, the conditions that compare with the high or the open have
    // nothing to work on.
    dialog.m_nPriceFieldCnt = 0;
    const int32_t result = RunDialog(dialog, [&](platform::ui::TemplateDialog&) {
        EXPECT_FALSE(dialog.control(vd::kRise)->isVisible());
        EXPECT_EQ(QString("色相"), static_cast<QLabel*>(dialog.control(vd::kColourLabel))->text());
        EXPECT_EQ(COLORREF{0x000000AA}, Picker(dialog, vd::kColour)->GetColour());
        // Without the high and the open, their conditions cannot be chosen.
        EXPECT_FALSE(dialog.control(vd::kHighCondition)->isEnabled());
        EXPECT_FALSE(dialog.control(vd::kOpenCondition)->isEnabled());
        // The colour is edited before the switch on purpose. If the switch did not save it,
        // 0x000000CC would be lost when the picker is reloaded with 0x0000BB00.
        Picker(dialog, vd::kColour)->SetColour(0x000000CC);
        pages_test::ClickBox(dialog.control(vd::kConditionFirst + 1));
        EXPECT_TRUE(dialog.control(vd::kRise)->isVisible());
        EXPECT_EQ(COLORREF{0x0000BB00}, Picker(dialog, vd::kColour)->GetColour());
        EXPECT_FALSE(dialog.control(vd::kColour)->isEnabled());  // unchanged colour not used
        pages_test::ClickBox(dialog.control(vd::kUseFlat));
        EXPECT_TRUE(dialog.control(vd::kColour)->isEnabled());
    });
    EXPECT_EQ(platform::ui::kIdOkButton, result);
    // The bar colour is the value picked before the switch, while the third line's colour below is
    // unchanged because the picker was merely loaded with it.
    EXPECT_EQ(COLORREF{0x000000CC}, dialog.m_AllProp.m_BarProp.m_crBar);
    EXPECT_EQ(1, dialog.m_AllProp.m_LineProps.m_nLineCnt);
    EXPECT_EQ(2, dialog.m_AllProp.m_LineProps.m_Line[0].m_nThickness);
    EXPECT_EQ(COLORREF{0x0000BB00}, dialog.m_AllProp.m_LineProps.m_Line[2].m_crLine);
}

// Option n belongs to the radio button at kIndexFirst + n. The dialog opens with button 1 checked
// and button 4 is then clicked, so OK must give 4 and Cancel must keep 1.
TEST(IndexOption, OpensOnTheProposalAndCancelLeavesIt) {
    kxtest::TestApp();
    struct Case {
        int32_t button;
        int32_t after;
    };
    const Case cases[] = {{platform::ui::kIdOkButton, 4}, {platform::ui::kIdCancelButton, 1}};
    for (const Case& c : cases) {
        // A fresh dialog for each button keeps the first run's choice out of the second.
        chartpages::DIndexOption dialog;
        dialog.m_nIndexOption = 1;
        RunDialog(
            dialog,
            [&](platform::ui::TemplateDialog&) {
                EXPECT_TRUE(
                    static_cast<QRadioButton*>(dialog.control(vd::kIndexFirst + 1))->isChecked());
                pages_test::ClickBox(dialog.control(vd::kIndexFirst + 4));
            },
            c.button);
        EXPECT_EQ(c.after, dialog.m_nIndexOption);
    }
}

}  // namespace
