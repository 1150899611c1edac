// The Fibonacci and automatic trend-line parameter pages in a sheet run through the scripted
// runner.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>

#include "ChartEngineEx/dialogs/ChoiceParameterPages.h"
#include "DialogPagesTestSupport.h"

namespace ci = chartpages::choice_ids;
using pages_test::ControlOf;
using pages_test::RunSheet;
using pages_test::TypeOver;

namespace {

// Drives the Fibonacci and automatic trend-line pages inside a one-page sheet and checks that the
// controls and the page's m_Param.m_nValue agree. Each case builds a fresh page and sheet and sets
// its starting values before RunSheet, whose callback then works the controls as a user would.
// Checks inside the callback see the live controls; those after RunSheet read what the page's
// record holds once the run has ended.
TEST(JipyoFibonacciPage, RangeChoiceFollowsParameterZero) {
    kxtest::TestApp();
    struct Case {
        int32_t start;
        bool screenChecked;
        int32_t click;
        int32_t after;
    };
    // Each row starts from the opposite choice and clicks the other button, so both directions are
    // covered: 0 shows all data and becomes 1 after a click on the screen button, 1 goes back to
    // 0.
    const Case cases[] = {{0, false, ci::kScreen, 1}, {1, true, ci::kAllData, 0}};
    for (const Case& c : cases) {
        chartpages::DJipyoFibonacci page;
        page.m_JipyoProp.m_Param.m_nValue[0] = c.start;
        platform::ui::PropertySheet sheet("指標設定");
        sheet.addPage(page);
        RunSheet(sheet, [&](platform::ui::PropertySheet&) {
            auto* screen = static_cast<QRadioButton*>(ControlOf(page, ci::kScreen));
            auto* all = static_cast<QRadioButton*>(ControlOf(page, ci::kAllData));
            EXPECT_EQ(c.screenChecked, screen->isChecked());
            EXPECT_EQ(!c.screenChecked, all->isChecked());
            pages_test::ClickBox(ControlOf(page, c.click));
            EXPECT_EQ(c.after != 0, screen->isChecked());
            EXPECT_EQ(c.after == 0, all->isChecked());
        });
        EXPECT_EQ(c.after, page.m_JipyoProp.m_Param.m_nValue[0]);
    }
}

// The sheet is declared after the page, so it is destroyed first and the page it was given by
// reference outlives it.
struct TrendInSheet {
    TrendInSheet() {
        kxtest::TestApp();
        // Slot 0 starts with the automatic interval off, slot 1 holds the interval of 20, slot 2
        // holds a class of 7 that has no row, and the 1 in slot 3 is the draw range row the list
        // test expects.
        page.m_JipyoProp.m_Param.m_nValue = {0, 20, 7, 1, 0, 0};
        sheet.addPage(page);
    }
    QLineEdit* Interval() { return static_cast<QLineEdit*>(ControlOf(page, ci::kInterval)); }
    chartpages::DJipyoAutoTrend page;
    platform::ui::PropertySheet sheet{"指標設定"};
};

TEST(JipyoAutoTrendPage, IntervalIsHeldInTwoToOneHundredTwenty) {
    struct Case {
        QString typed;
        bool leave;
        QString shown;
        int32_t stored;
    };
    // The upper limit acts while typing, the lower one only on leaving the field: 500 becomes 120
    // at once, but 1 stays 1 until focus moves and then turns into 2. Raising it earlier would
    // make 15 impossible to type.
    const Case cases[] = {{"500", false, "120", 120},
                          {"1", true, "2", 2},
                          {"1", false, "1", 1},
                          {"45", true, "45", 45}};
    for (const Case& c : cases) {
        TrendInSheet s;
        RunSheet(
            s.sheet,
            [&](platform::ui::PropertySheet&) {
                TypeOver(s.Interval(), c.typed);
                if (c.leave)
                    ControlOf(s.page, ci::kDrawRange)->setFocus();
                EXPECT_EQ(c.shown, s.Interval()->text()) << c.typed.toStdString();
                EXPECT_EQ(c.stored, s.page.m_JipyoProp.m_Param.m_nValue[1]);
            },
            false);
    }
}

TEST(JipyoAutoTrendPage, SpinStaysInTwoToOneHundredTwenty) {
    struct Case {
        int32_t start;
        bool up;
        int32_t after;
    };
    const Case cases[] = {{120, true, 120}, {2, false, 2}, {20, true, 21}, {20, false, 19}};
    for (const Case& c : cases) {
        TrendInSheet s;
        s.page.m_JipyoProp.m_Param.m_nValue[1] = c.start;
        RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
            QWidget* spin = ControlOf(s.page, ci::kSpin);
            // Two pixels from the top hits the up arrow and three from the bottom the down arrow.
            kxtest::MouseClick(spin, QPoint(spin->width() / 2, c.up ? 2 : spin->height() - 3));
            EXPECT_EQ(QString::number(c.after), s.Interval()->text());
        });
        EXPECT_EQ(c.after, s.page.m_JipyoProp.m_Param.m_nValue[1]) << c.start;
    }
}

TEST(JipyoAutoTrendPage, ListsSelectTheirRowsAndTheAutomaticIntervalKeepsTheBars) {
    TrendInSheet s;
    RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        auto* autoClass = static_cast<QComboBox*>(ControlOf(s.page, ci::kAutoClass));
        // 7 is beyond the four classes: row 0 shows, the stored value stays.
        EXPECT_EQ(0, autoClass->currentIndex());
        EXPECT_FALSE(autoClass->isEnabled());
        EXPECT_EQ(1, static_cast<QComboBox*>(ControlOf(s.page, ci::kDrawRange))->currentIndex());
        pages_test::ClickBox(ControlOf(s.page, ci::kAuto));
        EXPECT_TRUE(autoClass->isEnabled());
        EXPECT_FALSE(s.Interval()->isEnabled());
        // Switching the list on must not write its visible row 0 over the stored 7; only a real
        // choice, the Down key below, replaces it with 1.
        EXPECT_EQ(7, s.page.m_JipyoProp.m_Param.m_nValue[2]);
        autoClass->setFocus();
        kxtest::KeyClick(autoClass, Qt::Key_Down);
    });
    EXPECT_EQ(1, s.page.m_JipyoProp.m_Param.m_nValue[0]);
    EXPECT_EQ(20, s.page.m_JipyoProp.m_Param.m_nValue[1]);
    EXPECT_EQ(1, s.page.m_JipyoProp.m_Param.m_nValue[2]);
}

}  // namespace
