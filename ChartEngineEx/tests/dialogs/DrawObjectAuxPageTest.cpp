// The further chart options page in a sheet run through the scripted runner: the margins, the
// range basis and the check boxes go to the members on OK, the colour swap follows the reverse
// box, and the pointer over a group shows that group's help.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ChartEngineEx/dialogs/DDrawObjectPropPage.h"
#include "DialogPagesTestSupport.h"

namespace draw_object_aux_test {

namespace doa = chartpages::draw_object_aux;
using pages_test::ControlOf;
using pages_test::RunSheet;

struct AuxInSheet {
    AuxInSheet() {
        kxtest::TestApp();
        sheet.addPage(page);
    }
    QWidget* Control(int32_t id) { return ControlOf(page, id); }
    chartpages::DDrawObjectAux page;
    platform::ui::PropertySheet sheet{"チャート設定"};
};

TEST(DrawObjectAuxPage, ValuesTypedAndChosenReachTheMembers) {
    AuxInSheet s;
    s.page.m_nMarginRight = 5;
    RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        EXPECT_EQ(static_cast<QLineEdit*>(s.Control(doa::kMarginRight))->text(), "5");
        // No basis chosen yet; the colour swap waits for reverse display.
        EXPECT_FALSE(static_cast<QRadioButton*>(s.Control(doa::kRangeAll))->isChecked());
        EXPECT_FALSE(s.Control(doa::kReverseColor)->isEnabled());
        pages_test::ClickBox(s.Control(doa::kReverse));
        EXPECT_TRUE(s.Control(doa::kReverseColor)->isEnabled());
        pages_test::ClickBox(s.Control(doa::kReverseColor));  // checked at first: now off
        pages_test::ClickBox(s.Control(doa::kCandleFront));
        pages_test::TypeOver(static_cast<QLineEdit*>(s.Control(doa::kMarginTop)), "12");
        pages_test::TypeOver(static_cast<QLineEdit*>(s.Control(doa::kMarginBottom)), "8");
        pages_test::ClickBox(s.Control(doa::kRangeShownNoAverage));
    });
    EXPECT_EQ(s.page.m_nReverse, 1);
    EXPECT_EQ(s.page.m_nReverseColor, 0);
    EXPECT_EQ(s.page.m_nCandleFront, 1);
    EXPECT_EQ(s.page.m_nHighLow, 0);
    EXPECT_EQ(s.page.m_nMarginTop, 12);
    EXPECT_EQ(s.page.m_nMarginBottom, 8);
    EXPECT_EQ(s.page.m_nMarginRight, 5);
    EXPECT_EQ(s.page.m_nRangeBasis, 2);
}

TEST(DrawObjectAuxPage, PointerOverAGroupShowsItsHelp) {
    AuxInSheet s;
    RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        auto* help = static_cast<QLabel*>(s.Control(doa::kHelp));
        EXPECT_TRUE(help->text().endsWith(
            QString::fromUtf8("カーソルを移動する事でヘルプポップアップ画面が表示されます。")));
        const int32_t groups[3] = {doa::kSpaceGroup, doa::kRangeGroup, doa::kOtherGroup};
        for (int32_t g = 0; g < 3; ++g) {
            QWidget* box = s.Control(groups[g]);
            // Over the group's frame, beside its controls.
            kxtest::MouseMove(box, QPoint(box->width() - 4, box->height() / 2));
            EXPECT_EQ(s.page.m_nHelpIndex, g);
            EXPECT_EQ(help->text(), QString::fromUtf8(chartpages::DDrawObjectAux::HelpText(g)));
        }
        kxtest::MouseMove(help, help->rect().center());  // under the groups: the hint again
        EXPECT_EQ(s.page.m_nHelpIndex, 3);
        EXPECT_EQ(help->text(), QString::fromUtf8(chartpages::DDrawObjectAux::HelpText(3)));
    });
}

}  // namespace draw_object_aux_test
