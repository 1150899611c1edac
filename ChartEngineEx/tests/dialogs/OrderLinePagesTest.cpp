// The order-line and position-line settings pages in a sheet run through the scripted runner:
// bit words through their boxes, the boxes that check themselves again, the order screen list,
// the profit steps with their checks, the style pages and the level icons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <cstdlib>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/dialogs/ChartFontText.h"
#include "ChartEngineEx/dialogs/OrderLinePages.h"
#include "DialogPagesTestSupport.h"
#include "kxtest/ThemePalettes.h"
#include "platform/core/AppPath.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/WindowOps.h"

namespace li = chartpages::line_ids;
using pages_test::ClickBox;
using pages_test::ControlOf;
using pages_test::TypeOver;

namespace line_pages_test {

// Opens the page in a sheet, runs the step and presses OK (or Cancel).
template <typename Page>
void RunPage(Page& page, const std::function<void(Page&)>& step, bool ok = true) {
    // Qt needs its application object before a widget is built, so this comes before the sheet. It
    // runs again for each page, so repeated calls have to be harmless.
    kxtest::TestApp();
    platform::ui::PropertySheet sheet("注文・建玉表示設定");
    sheet.addPage(page);
    // RunSheet calls the step while the sheet is open, so controls may be looked up there. A null
    // step just opens and closes the sheet, which exercises loading the page's members into the
    // controls and reading them back.
    pages_test::RunSheet(
        sheet,
        [&](platform::ui::PropertySheet&) {
            if (step)
                step(page);
        },
        ok);
}

bool Checked(platform::ui::PropertyPage& page, int32_t id) {
    return static_cast<QAbstractButton*>(ControlOf(page, id))->isChecked();
}

// The cast is unchecked: the id has to belong to a line edit, and the page has to be open in a
// sheet so that the control exists.
QLineEdit* Edit(platform::ui::PropertyPage& page, int32_t id) {
    return static_cast<QLineEdit*>(ControlOf(page, id));
}

QString Text(platform::ui::PropertyPage& page, int32_t id) {
    return static_cast<QLabel*>(ControlOf(page, id))->text();
}

// No step is passed, so a word can change only by being loaded into the boxes and read back. A
// single bit comes back alone, without a state or order kind being added: the boxes that check
// themselves again react to clicks, not to loading.
TEST(OrderLinePage, EveryBitGoesThroughItsBoxAndBitsWithoutABoxAreCleared) {
    struct Case {
        int32_t disp, items;
        int32_t dispAfter, itemsAfter;
    };
    // The list is built at run time from the page's own box tables, so a box added to a table is
    // covered here without another case.
    std::vector<Case> cases;
    // Each bit alone, the hidden boxes' 0x200, 0x400 and 0x1000 among them.
    for (const li::BitBox& box : li::kOrderDispBoxes)
        cases.push_back({box.bit, 0, box.bit, 0});
    for (const li::BitBox& box : li::kOrderItemBoxes)
        cases.push_back({0, box.bit, 0, box.bit});
    // The defaults, and words with bits no box holds.
    cases.push_back({414, 4607, 414, 4607});
    // The display word keeps 0x7FF and loses 0x800 and 0x10000. The item word keeps 0x1FF and
    // 0x1000 and loses 0x200 and 0x4000. So 0x200 survives in the first word and not in the
    // second: the two words have separate sets of boxes.
    cases.push_back(
        {0x7FF | 0x800 | 0x10000, 0x1FF | 0x200 | 0x1000 | 0x4000, 0x7FF, 0x1FF | 0x1000});
    for (const Case& c : cases) {
        // A fresh page for each case, so no word is left over from the one before.
        chartpages::COrderLineSetupDlg page;
        page.m_nDispOption = c.disp;
        page.m_nDispInfoItems = c.items;
        RunPage<chartpages::COrderLineSetupDlg>(page, nullptr);
        EXPECT_EQ(c.dispAfter, page.m_nDispOption) << std::hex << c.disp;
        EXPECT_EQ(c.itemsAfter, page.m_nDispInfoItems) << std::hex << c.items;
    }
}

// One of the two order kinds, 0x80 (new) and 0x100 (settle), has to stay set, and so does one of
// the states. In the first case 0x185 loses 0x80 with the first click and 0x100 with the second;
// nothing is left, so 0x80 is set again and 0x85 is saved. The box that returns is a fixed one,
// not the one just cleared: in the "settle only" case a click on settle brings back new.
TEST(OrderLinePage, TheLastNewOrSettleBoxAndTheLastStateComeBack) {
    struct Case {
        const char* label;
        int32_t disp;
        std::vector<int32_t> clicks;
        int32_t dispAfter;
    };
    // In the "waiting" case the clicked box is the fallback itself, so the word ends as it began.
    // The hidden bits count as states: 0x285 without 0x4 still holds 0x200, so 0x4 stays off and
    // 0x281 is saved.
    const Case cases[] = {
        // Unchecking "新規" and then "決済" checks "新規" again.
        {"new and settle",
         0x1 | 0x80 | 0x100 | 0x4,
         {li::kOrderNew, li::kOrderSettle},
         0x1 | 0x80 | 0x4},
        {"settle only", 0x1 | 0x100 | 0x4, {li::kOrderSettle}, 0x1 | 0x80 | 0x4},
        // Unchecking the last shown state checks "待機中" again.
        {"last state", 0x1 | 0x80 | 0x8, {li::kStatusWorking}, 0x1 | 0x80 | 0x4},
        {"waiting", 0x1 | 0x80 | 0x4, {li::kStatusWaiting}, 0x1 | 0x80 | 0x4},
        // ... unless a hidden state box is set.
        {"hidden cancelling", 0x1 | 0x80 | 0x4 | 0x200, {li::kStatusWaiting}, 0x1 | 0x80 | 0x200},
        {"hidden changing", 0x1 | 0x80 | 0x10 | 0x400, {li::kStatusTrailing}, 0x1 | 0x80 | 0x400},
    };
    for (const Case& c : cases) {
        chartpages::COrderLineSetupDlg page;
        page.m_nDispOption = c.disp;
        RunPage<chartpages::COrderLineSetupDlg>(page, [&](auto& p) {
            // The clicks toggle and run in the listed order, which decides which box is the last
            // one left.
            for (int32_t id : c.clicks)
                ClickBox(ControlOf(p, id));
        });
        EXPECT_EQ(c.dispAfter, page.m_nDispOption) << c.label;
    }
}

// Two levels of enabling: the line box governs all the rows tried here, while the label box
// governs control 8034 but not the order kinds. Control 8034 therefore needs both boxes checked.
TEST(OrderLinePage, LineAndLabelBoxesEnableTheirRows) {
    chartpages::COrderLineSetupDlg page;
    // Lines (0x1) and labels (0x2) start on, since the clicks below toggle: the first click on
    // either box has to be the one that clears it.
    page.m_nDispOption = 0x1 | 0x2 | 0x80 | 0x4;
    page.m_nDispInfoItems = 0x1;
    RunPage<chartpages::COrderLineSetupDlg>(page, [](auto& p) {
        EXPECT_TRUE(ControlOf(p, 8034)->isEnabled());
        EXPECT_TRUE(ControlOf(p, li::kHideConfirm)->isEnabled());
        ClickBox(ControlOf(p, li::kLabelDisp));
        EXPECT_FALSE(ControlOf(p, 8034)->isEnabled());
        EXPECT_TRUE(ControlOf(p, li::kOrderNew)->isEnabled());
        // The label box is already off here, so this shows that the line box also disables the
        // label box itself and the rows that do not depend on labels.
        ClickBox(ControlOf(p, li::kLineDisp));
        for (int32_t id : {li::kOrderNew, li::kStatusWaiting, li::kLabelDisp, li::kHideConfirm,
                           li::kHideReceipt, li::kCancelCaption, 8034})
            EXPECT_FALSE(ControlOf(p, id)->isEnabled()) << id;
        // Turning the lines on again must not simply enable everything: the state of the label box
        // has to be looked at again.
        ClickBox(ControlOf(p, li::kLineDisp));
        EXPECT_TRUE(ControlOf(p, li::kHideReceipt)->isEnabled());
        EXPECT_FALSE(ControlOf(p, 8034)->isEnabled());  // the label box stays unchecked
    });
}

// Each case loads the words, checks what the controls show and reads the words back after OK. In
// the third case 0x4, 0x8 and 0x40 have no box on this page, so the display word ends as 0, and of
// the items 0x807 only 0x800 is left.
TEST(ContractLinePage, BitsScreenAndStepsGoThroughTheirControls) {
    struct Case {
        int32_t disp, items, screen;
        const char* shown;
        int32_t dispAfter, itemsAfter, screenAfter;
    };
    const Case cases[] = {
        {0x1 | 0x2 | 0x10 | 0x20, 0x8 | 0x40, 2003, "OCO", 0x33, 0x48, 2003},
        {0x2, 3784, 2005, "ストリーミング", 0x2, 3784 & ~0x1, 2005},
        // The label's position-number bit 0x1 has no box: it is cleared.
        {0x4 | 0x8 | 0x40, 0x1 | 0x2 | 0x4 | 0x800, 2001, "単一注文", 0, 0x800, 2001},
        // A screen that is none of the three, or the page's initial -1, is shown and saved as
        // the single order.
        {0x1, 0, 2002, "単一注文", 0x1, 0, 2001},
        {0x1, 0, -1, "単一注文", 0x1, 0, 2001},
    };
    for (const Case& c : cases) {
        chartpages::CContractLineSetupDlg page;
        page.m_nDispOption = c.disp;
        page.m_nDispInfoItems = c.items;
        page.m_nOpenScreen = c.screen;
        // A level's lower bound is the step before it plus one, so the last step, 4, makes the
        // fifth level start at ±5. The steps are small and distinct, so a mixed-up field would
        // show.
        page.m_llProfitLevel = {1, 2, 3, 4};
        RunPage<chartpages::CContractLineSetupDlg>(page, [&](auto& p) {
            auto* combo = static_cast<QComboBox*>(ControlOf(p, li::kOpenScreen));
            EXPECT_EQ(3, combo->count());
            EXPECT_EQ(QString::fromUtf8(c.shown), combo->currentText()) << c.screen;
            EXPECT_EQ("1", Edit(p, li::kStepEdit[0])->text());
            EXPECT_EQ(QString::fromUtf8("±5"), Text(p, li::kLevelFrom[4]));
        });
        EXPECT_EQ(c.dispAfter, page.m_nDispOption) << c.screen;
        EXPECT_EQ(c.itemsAfter, page.m_nDispInfoItems) << c.screen;
        EXPECT_EQ(c.screenAfter, page.m_nOpenScreen);
        EXPECT_EQ((std::array<int64_t, 4>{1, 2, 3, 4}), page.m_llProfitLevel);
    }
}

// The text is grouped in threes from the right of the integer part. A sign is kept but not counted
// as a digit, so "-123" gets no comma; a fraction is left as it is, spaces around the number are
// dropped and an empty text stays empty.
TEST(ContractLinePage, CommaStringsGroupTheIntegerPart) {
    // The last case is the largest 64-bit signed value, 19 digits and six commas, so every step
    // that fits its member can be shown.
    const std::pair<const char*, const char*> cases[] = {
        {"1234567", "1,234,567"},
        {"-1234.5", "-1,234.5"},
        {"123", "123"},
        {"1234", "1,234"},
        {"+123456", "+123,456"},
        {"-123", "-123"},
        {" 10001 ", "10,001"},
        {"", ""},
        {"9223372036854775807", "9,223,372,036,854,775,807"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(shown, chartpages::CContractLineSetupDlg::GetCommaString(text)) << text;
}

// The page's default steps are used: the third level starts at ±20,001 because the second step is
// 20000. Label i shows step i - 1 plus one.
TEST(ContractLinePage, AStepShowsTheNextLevelsLowerBoundWhenItLosesTheFocus) {
    chartpages::CContractLineSetupDlg page;
    page.m_nDispOption = 0x1 | 0x20;
    RunPage<chartpages::CContractLineSetupDlg>(page, [](auto& p) {
        EXPECT_EQ(QString::fromUtf8("±20,001"), Text(p, li::kLevelFrom[2]));
        TypeOver(Edit(p, li::kStepEdit[0]), "10000");
        EXPECT_EQ(QString::fromUtf8("±10,001"), Text(p, li::kLevelFrom[1]));
        TypeOver(Edit(p, li::kStepEdit[0]), "1234566");
        // Still typing: the bound follows only when the field is left.
        EXPECT_EQ(QString::fromUtf8("±10,001"), Text(p, li::kLevelFrom[1]));
        // Moving the focus to another field is what makes the page work out the bound from the
        // typed text: 1234566 + 1 is shown as ±1,234,567.
        Edit(p, li::kStepEdit[1])->setFocus();
        // The focus change may be handled later in the event loop, so the test waits for the text
        // to change before it compares the value.
        kxtest::PumpUntil([&] { return Text(p, li::kLevelFrom[1]) != "±10,001"; });
        EXPECT_EQ(QString::fromUtf8("±1,234,567"), Text(p, li::kLevelFrom[1]));
    });
    // OK stores the step although it is now larger than the second one, 20000. The order of the
    // steps is tested by CheckInputValues, which the next test calls itself, and not by the
    // storing.
    EXPECT_EQ(1234566, page.m_llProfitLevel[0]);
}

// The steps are checked from the first to the last: a field must not be empty, the first must be
// at least 1 and each later one must be greater than the one before, so 1, 2, 2 fails at the
// third. The check stops at the first failure, shows one message and puts the focus in the field
// at fault.
TEST(ContractLinePage, StepsAreCheckedOnlyWithTheIcons) {
    struct Case {
        int32_t uncheck;  // the box clicked off after typing (0: none)
        std::array<const char*, 4> typed;
        const char* message;  // null: accepted
        // An index into kStepEdit, not a control id. It is compared only in the refused cases, but
        // it also decides where the focus is put before the check.
        int32_t focus;
        // Compared only in the accepted cases; the empty braces of the refused ones are zeros that
        // are not looked at.
        std::array<int64_t, 4> stored;
    };
    // Zero in the uncheck column: no box is clicked, so the lines and the icons both stay on and
    // the steps are checked.
    const int32_t icons = 0;
    const Case cases[] = {
        {icons, {"10000", "20000", "50000", "100000"}, nullptr, 0, {10000, 20000, 50000, 100000}},
        {icons, {"", "20000", "50000", "100000"}, "「損益±1」項目に値が存在しません。", 0, {}},
        {icons,
         {"0", "20000", "50000", "100000"},
         "「損益±1」は１ 以上の値でご入力ください。",
         0,
         {}},
        {icons,
         {"10000", "10000", "50000", "100000"},
         "入力した値が「損益±2」＞「損益±1」の範囲にありません。",
         1,
         {}},
        {icons, {"1", "2", "", "100000"}, "「損益±3」項目に値が存在しません。", 2, {}},
        {icons,
         {"1", "2", "2", "100000"},
         "入力した値が「損益±3」＞「損益±2」の範囲にありません。",
         2,
         {}},
        {icons, {"1", "2", "3", ""}, "「損益±4」項目に値が存在しません。", 3, {}},
        {icons,
         {"1", "2", "4", "3"},
         "入力した値が「損益±4」＞「損益±3」の範囲にありません。",
         3,
         {}},
        // Without the icons (or the lines) anything is kept, an empty field as 0.
        {li::kProfitsDisp, {"", "5", "5", "1"}, nullptr, 0, {0, 5, 5, 1}},
        {li::kLineDisp, {"0", "", "9", "9"}, nullptr, 0, {0, 0, 9, 9}},
    };
    for (const Case& c : cases) {
        // The four typed texts are added to a failure's output, since the cases have no label of
        // their own. The std::string in the middle is needed because two character pointers cannot
        // be added.
        SCOPED_TRACE(c.typed[0] + std::string("/") + c.typed[1] + "/" + c.typed[2] + "/" +
                     c.typed[3]);
        // A new recorder for each case, so the message count below starts at zero.
        platform::ui::ScriptedMessageBoxRunner boxes;
        platform::ui::ScopedMessageBoxRunner scoped(boxes);
        chartpages::CContractLineSetupDlg page;
        // Lines and icons are both on at the start, so a click on either box turns it off.
        page.m_nDispOption = 0x1 | 0x20;
        bool passed = false;
        int32_t focused = 0;
        RunPage<chartpages::CContractLineSetupDlg>(page, [&](auto& p) {
            for (int32_t i = 0; i < 4; ++i)
                TypeOver(Edit(p, li::kStepEdit[i]), QString::fromUtf8(c.typed[i]));
            if (c.uncheck != 0)
                ClickBox(ControlOf(p, c.uncheck));
            // The focus is first put two fields away from the expected one, for instance in field
            // 1 when field 3 is at fault. Without this a check that never moves the focus could
            // still pass.
            Edit(p, li::kStepEdit[(c.focus + 2) % 4])->setFocus();
            // The check is called while the sheet is open, because it reads the fields and moves
            // the focus; the focused control is also read here, before the sheet closes.
            passed = p.CheckInputValues();
            focused = platform::ui::ControlIdOf(QApplication::focusWidget());
        });
        EXPECT_EQ(c.message == nullptr, passed);
        if (c.message != nullptr) {
            // An assert, since the next line reads the first entry. The count also shows that
            // pressing OK afterwards adds no second message.
            ASSERT_EQ(1u, boxes.shown().size());
            EXPECT_EQ(c.message, boxes.shown()[0].request.text);
            EXPECT_EQ(li::kStepEdit[c.focus], focused);
        } else {
            EXPECT_TRUE(boxes.shown().empty());
            EXPECT_EQ(c.stored, page.m_llProfitLevel);
        }
    }
}

// On a chart screen whose frame sits on the desktop the message comes in the program's own
// message dialog, not the standard box.
TEST(ContractLinePage, DesktopModeShowsTheProgramsMessageDialog) {
    // The scripted box runner is installed here too, so a standard message box would be recorded
    // and fail the test.
    kxtest::TestApp();
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scopedBoxes(boxes);
    chartpages::CContractLineSetupDlg page;
    page.m_nDispOption = 0x1 | 0x20;
    page.m_bDesktopMode = 1;
    platform::ui::PropertySheet sheet("注文・建玉表示設定");
    sheet.addPage(page);
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner scoped(runner);
    // Starts as true, so the test also fails if the sheet's step never runs.
    bool passed = true;
    QStringList shownTexts;
    // The two steps are nested, not one after the other: the first runs for the sheet, and the
    // message dialog opened inside CheckInputValues takes the second before the first has
    // returned.
    runner.then([&](QDialog& dialog) {
        dialog.show();
        kxtest::PumpUntil([&] { return dialog.isVisible(); });
        TypeOver(Edit(page, li::kStepEdit[0]), "");
        passed = page.CheckInputValues();
        return platform::ui::kIdCancelButton;
    });
    // The texts are copied while the message dialog still exists. All its labels are collected, so
    // the test does not depend on which one carries the message.
    runner.then([&](QDialog& message) {
        for (const QLabel* label : message.findChildren<QLabel*>())
            shownTexts << label->text();
        return platform::ui::kIdOkButton;
    });
    sheet.runModal();
    EXPECT_FALSE(passed);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(shownTexts.contains(QString::fromUtf8("「損益±1」項目に値が存在しません。")))
        << shownTexts.join("|").toStdString();
}

// Styles count from 1 and list entries from 0: style 5 is entry 4, style 3 is entry 2, and
// choosing entry 1 saves style 2. Side 0 of the table is sell and side 1 is buy.
TEST(StylePages, SideStylesGoThroughTheirControls) {
    chartpages::CContractStyleSetupDlg page;
    page.m_ContractLineProp.m_nDispOption = 0x33;  // carried along unchanged
    page.m_ContractLineProp.m_Sell.m_nStyle = 5;
    page.m_ContractLineProp.m_Buy.m_nStyle = 3;
    page.m_ContractLineProp.m_Buy.m_crLabelBack = 0x00102030;
    RunPage<chartpages::CContractStyleSetupDlg>(page, [](auto& p) {
        auto* sell = static_cast<CLineStyleCombo*>(ControlOf(p, li::kContractSides[0].lineStyle));
        EXPECT_EQ(5, sell->count());
        EXPECT_EQ(4, sell->currentIndex());  // the dotted line
        EXPECT_EQ(
            2,
            static_cast<QComboBox*>(ControlOf(p, li::kContractSides[1].lineStyle))->currentIndex());
        sell->setCurrentIndex(1);
        static_cast<CColourPicker*>(ControlOf(p, li::kContractSides[0].lineColour))
            ->SetColour(0x000000FF);
    });
    EXPECT_EQ(2, page.m_ContractLineProp.m_Sell.m_nStyle);
    EXPECT_EQ(0x000000FFu, page.m_ContractLineProp.m_Sell.m_crLine);
    // The buy side was loaded into its controls but not touched, so it has to come back as it was,
    // label background included.
    EXPECT_EQ(3, page.m_ContractLineProp.m_Buy.m_nStyle);
    EXPECT_EQ(0x00102030u, page.m_ContractLineProp.m_Buy.m_crLabelBack);
    EXPECT_EQ(0x33, page.m_ContractLineProp.m_nDispOption);
}

TEST(StylePages, TheFontDialogCarriesTheLabelColour) {
    kxtest::TestApp();
    // Both ways out of the font dialog: a queued choice is taken, and an empty queue ends the
    // dialog without one, which must leave font and colour alone.
    for (const bool chosen : {true, false}) {
        platform::ui::ScriptedCommonDialogs dialogs;
        platform::ui::ScopedCommonDialogs scoped(dialogs);
        platform::ui::FontChoice choice;
        choice.font = platform::ui::LogicalFont::fromPoints("メイリオ", 12, 700);
        choice.color = 0x000000C0;
        if (chosen)
            dialogs.fonts.push_back(choice);
        chartpages::COrderStyleSetupDlg page;
        page.m_OrderLineProp.m_SellSettle.m_crLabelText = 0x00336699;
        // A copy, because the page's own font may be replaced during the run.
        const CHARTLOGFONT before = page.m_OrderLineProp.m_SellSettle.m_Font;
        RunPage<chartpages::COrderStyleSetupDlg>(
            page, [](auto& p) { pages_test::Click(ControlOf(p, li::kOrderSides[2].font)); });
        // An assert, since the next lines read the first request. The dialog has to open with the
        // side's present colour and font, not with defaults.
        ASSERT_EQ(1u, dialogs.fontRequests.size());
        EXPECT_EQ(0x00336699u, dialogs.fontRequests[0].initialColor);
        EXPECT_EQ(chartpages::LogicalFontOf(before), dialogs.fontRequests[0].initial);
        const DLINEGROUP& side = page.m_OrderLineProp.m_SellSettle;
        if (chosen) {
            EXPECT_EQ(0x000000C0u, side.m_crLabelText);
            EXPECT_EQ(choice.font.face, chartpages::LogicalFontOf(side.m_Font).face);
            EXPECT_EQ(700, side.m_Font.lfWeight);
        } else {
            EXPECT_EQ(0x00336699u, side.m_crLabelText);
            EXPECT_EQ(before, side.m_Font);
        }
        // The other sides are left alone.
        EXPECT_EQ(DORDERLINEPROP().m_Buy, page.m_OrderLineProp.m_Buy);
    }
}

const kxtest::TestTheme kLineThemes[] = {kxtest::kLightTheme, kxtest::kDarkTheme};

// The level icons are drawn beside their captions while the lines and the icons are on, in
// either palette; the pictures are saved with KX_CONTROL_SHOTS set.
TEST(LinePageShots, LevelIconsAndEveryPageInBothThemes) {
    kxtest::TestApp();
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    for (const kxtest::TestTheme& theme : kLineThemes) {
        QPalette palette = kxtest::EnabledThemePalette(theme);
        // Disabled fields are given the window colour as their background.
        palette.setColor(QPalette::Disabled, QPalette::Base, theme.window);
        chartpages::COrderLineSetupDlg orderLine;
        // 414 has bit 0x1 clear, which would leave the lines off and the rows disabled in the
        // picture, so the bit is added.
        orderLine.m_nDispOption = 414 | 0x1;
        orderLine.m_nDispInfoItems = 4607;
        chartpages::COrderStyleSetupDlg orderStyle;
        chartpages::CContractLineSetupDlg contractLine;
        contractLine.m_nDispOption = 0x1 | 0x2 | 0x20;
        contractLine.m_nDispInfoItems = 3784;
        contractLine.m_nOpenScreen = 2001;
        chartpages::CContractStyleSetupDlg contractStyle;
        platform::ui::PropertySheet sheet("注文・建玉表示設定");
        sheet.setPalette(palette);
        // The order here gives the page numbers: it has to match the file names below, and page 2
        // has to stay the position-line page for the icon check.
        for (platform::ui::PropertyPage* page : std::initializer_list<platform::ui::PropertyPage*>{
                 &orderLine, &orderStyle, &contractLine, &contractStyle})
            sheet.addPage(*page);
        pages_test::RunSheet(
            sheet,
            [&](platform::ui::PropertySheet& shown) {
                const char* names[] = {"order_line", "order_style", "position_line",
                                       "position_style"};
                for (int32_t i = 0; i < 4; ++i) {
                    shown.setActivePage(i);
                    // The page is rendered even when no folder is set, so its painting code runs
                    // in each test run.
                    const QImage image = shown.grab().toImage();
                    if (const char* folder = std::getenv("KX_CONTROL_SHOTS"))
                        image.save(QString::fromStdString(std::string(folder) + "/chart_page_" +
                                                          names[i] + "_" + theme.name + ".png"));
                }
                // The profit icon of level 1 (a yellow disc) right of its caption, gone when the
                // icon box is cleared.
                shown.setActivePage(2);
                QWidget* window = contractLine.window();
                QWidget* caption = ControlOf(contractLine, li::kLevelCaption[0]);
                // Inside the disc, left of the level's dot.
                const QPoint centre = caption->geometry().topRight() + QPoint(2 + 4, -2 + 8);
                // Renders the window anew on each call, so the same point can be compared before
                // and after the click. The point lies 6 pixels right of and 6 below the caption's
                // top right corner.
                const auto at = [&] { return window->grab().toImage().pixelColor(centre); };
                const QColor disc = at();
                // Yellow is high in red and low in blue; limits are used instead of an exact
                // colour, so small differences in the icon's drawing do not matter.
                EXPECT_GT(disc.red(), 200) << theme.name;
                EXPECT_LT(disc.blue(), 100) << theme.name;
                // The box starts checked through 0x20, so one click clears it. The same point then
                // has to show the bare window colour, which proves that the icon's area was
                // repainted.
                ClickBox(ControlOf(contractLine, li::kProfitsDisp));
                EXPECT_EQ(theme.window, at()) << theme.name;
            },
            false);
    }
}

}  // namespace line_pages_test
