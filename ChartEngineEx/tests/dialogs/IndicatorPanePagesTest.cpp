// The base-line, Y-axis, line and oscillator pages in a sheet run through the scripted runner.
#include <gtest/gtest.h>

#include <QComboBox>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/dialogs/IndicatorPanePages.h"
#include "DialogPagesTestSupport.h"

namespace jb = chartpages::jipyo_base;
namespace jy = chartpages::jipyo_yaxis;
namespace lp = chartpages::line_pages;
using pages_test::ControlOf;
using pages_test::RunSheet;
using pages_test::TypeOver;

namespace {

// Runs four kinds of indicator page through one fixture that holds any page type in its own sheet.
// Tests set the page's members before RunSheet, work the controls by id inside the step, and read
// the members again after the sheet closes. The expectations cover how rows are packed on storing,
// which controls are hidden or disabled, and how list rows map to widths.
template <class Page>
struct InSheet {
    InSheet() {
        kxtest::TestApp();
        sheet.addPage(page);
    }
    Page page;
    // The sheet comes after the page in declaration order, so it is destroyed while the page still
    // exists.
    platform::ui::PropertySheet sheet{"指標設定"};
    // Looks the control up through the page's window, so the tests use it only inside a running
    // step.
    QWidget* operator[](int32_t id) { return ControlOf(page, id); }
};

// Rows 0 and 2 are switched on and row 1 is left off, so on OK row 2 has to move into slot 1 with
// its name, level, width and colour.
TEST(JipyoBasePage, UsedRowsArePackedToTheFront) {
    InSheet<chartpages::DJipyoBase> s;
    // The watched row counts from 0, so this is the second row, the one that stays unused.
    s.page.m_nWatchRow = 1;
    RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        EXPECT_FALSE(s[jb::kText[0]]->isEnabled());
        for (int32_t row : {0, 2}) {
            pages_test::ClickBox(s[jb::kUse[row]]);
            EXPECT_TRUE(s[jb::kText[row]]->isEnabled());
            TypeOver(static_cast<QLineEdit*>(s[jb::kText[row]]), QString("線%1").arg(row));
            // Row 0 gets 10 and row 2 gets 30, so the values tell the rows apart after packing.
            TypeOver(static_cast<QLineEdit*>(s[jb::kLevel[row]]), QString::number(10 * (row + 1)));
        }
        auto* width = static_cast<QComboBox*>(s[jb::kWidth[2]]);
        width->setFocus();
        // One step down from the first entry, width 1, picks width 2.
        kxtest::KeyClick(width, Qt::Key_Down);
    });
    const DBASELINE& base = s.page.m_JipyoProp.m_LineProps.m_BaseLine;
    EXPECT_EQ(2, base.m_nCount);
    EXPECT_EQ("線0", base.m_strName[0]);
    EXPECT_EQ("線2", base.m_strName[1]);
    EXPECT_FLOAT_EQ(10.0f, base.m_fValue[0]);
    EXPECT_FLOAT_EQ(30.0f, base.m_fValue[1]);
    EXPECT_EQ(2, base.m_nWidth[1]);
    EXPECT_EQ(DBASELINE::kDefaultColors[0], base.m_crLine[0]);
    EXPECT_EQ(DBASELINE::kDefaultColors[2], base.m_crLine[1]);  // row 3's colour moved along
    // Packing copies the colour forward without clearing its old place, so slots 1 and 2 both hold
    // default colour 2. The name in slot 2 is emptied.
    EXPECT_EQ(DBASELINE::kDefaultColors[2], base.m_crLine[2]);
    EXPECT_EQ(DBASELINE::kDefaultColors[3], base.m_crLine[3]);
    EXPECT_EQ("", base.m_strName[2]);
    EXPECT_EQ(1, s.page.m_nRowRemoved);  // the watched row 2 is not used
}

// Width w sits in list row w - 1, so 3 opens on row 2, while 5 and 6 have no row and open on row
// 0. The shading level shows only when its use flag is set and the lock is off; the lock also
// disables the use box.
TEST(JipyoBasePage, WidthsOutsideTheListOpenAsOneAndShadingFollowsItsBox) {
    struct Case {
        int32_t width, shownRow;
        int32_t overUse, overLock;
        bool shading;
    };
    const Case cases[] = {{6, 0, 1, 0, true}, {3, 2, 0, 0, false}, {5, 0, 1, 1, false}};
    for (const Case& c : cases) {
        InSheet<chartpages::DJipyoBase> s;
        s.page.m_nOverLock = c.overLock;
        DBASELINE& base = s.page.m_JipyoProp.m_LineProps.m_BaseLine;
        // With one used row, the last row is an unused one and has to take over the width of row
        // 0.
        base.m_nCount = 1;
        base.m_nWidth[0] = c.width;
        base.m_nZoneFill = c.overUse;
        RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
            EXPECT_EQ(c.shownRow, static_cast<QComboBox*>(s[jb::kWidth[0]])->currentIndex());
            // The unused rows take the width of the last used one.
            EXPECT_EQ(c.shownRow, static_cast<QComboBox*>(s[jb::kWidth[3]])->currentIndex());
            EXPECT_EQ(c.shading, s[jb::kOverLevel]->isVisible()) << c.width;
            EXPECT_EQ(c.overLock == 0, s[jb::kOverUse]->isEnabled());
        });
    }
}

// The user box is clicked twice, so the flag ends at 0 again. The limits must come back unchanged
// even though their fields are hidden when OK is pressed.
TEST(JipyoYAxisPage, LimitsHideAndKeepTheirValues) {
    InSheet<chartpages::DJipyoYAxis> s;
    s.page.m_JipyoProp.m_Param.m_nFixMax = 250;
    s.page.m_JipyoProp.m_Param.m_nFixMin = -40;
    RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        EXPECT_FALSE(s[jy::kMax]->isVisible());
        pages_test::ClickBox(s[jy::kUser]);
        EXPECT_TRUE(s[jy::kMax]->isVisible());
        EXPECT_EQ(QString("250"), static_cast<QLineEdit*>(s[jy::kMax])->text());
        pages_test::ClickBox(s[jy::kUser]);
        EXPECT_FALSE(s[jy::kMin]->isVisible());
        pages_test::ClickBox(s[jy::kReverse]);
    });
    EXPECT_EQ(0, s.page.m_JipyoProp.m_Param.m_nFixFlag);
    EXPECT_EQ(250, s.page.m_JipyoProp.m_Param.m_nFixMax);
    EXPECT_EQ(-40, s.page.m_JipyoProp.m_Param.m_nFixMin);
    // The reverse flag is stored with the line properties, not with the axis limits in m_Param.
    EXPECT_EQ(1, s.page.m_JipyoProp.m_LineProps.m_nDataReverse);
}

TEST(LinePages, WidthAndShadowStoreAtOnceAndColoursOnOk) {
    InSheet<chartpages::DOscLineDlg> osc;
    osc.page.m_crUp = 0x11;
    osc.page.m_nThick = 2;
    RunSheet(osc.sheet, [&](platform::ui::PropertySheet&) {
        EXPECT_EQ(COLORREF{0x11}, static_cast<CColourPicker*>(osc[lp::kUpColour])->GetColour());
        // Row 1 is thickness 2. The down key below moves to row 2, which is stored as 3.
        EXPECT_EQ(1, static_cast<QComboBox*>(osc[lp::kWidth])->currentIndex());
        static_cast<CColourPicker*>(osc[lp::kFlatColour])->SetColour(0x33);
        auto* width = static_cast<QComboBox*>(osc[lp::kWidth]);
        width->setFocus();
        kxtest::KeyClick(width, Qt::Key_Down);
        pages_test::ClickBox(osc[lp::kEffect]);
    });
    EXPECT_EQ(COLORREF{0x33}, osc.page.m_crFlat);
    EXPECT_EQ(3, osc.page.m_nThick);
    EXPECT_EQ(1, osc.page.m_n3DEffect);

    // The single line page opens on its record's own default colour, as the test sets none.
    InSheet<chartpages::DJipyoProp> line;
    RunSheet(line.sheet, [&](platform::ui::PropertySheet&) {
        EXPECT_EQ(COLORREF{0x000000FF},
                  static_cast<CColourPicker*>(line[lp::kColour])->GetColour());
        pages_test::ClickBox(line[lp::kEffect]);
    });
    EXPECT_EQ(1, line.page.m_Line.m_nEffect);
}

}  // namespace
