// The series style page in a sheet run through the scripted runner: the volume series without a
// style row, colours kept across a style switch, the current-price line box and other styles.
#include <gtest/gtest.h>

#include <QComboBox>

#include <QTabWidget>
#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/dialogs/DDrawObjectPropPage.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/SeriesPages.h"
#include "DialogPagesTestSupport.h"

namespace dop = chartpages::draw_object_prop;
using pages_test::ControlOf;
using pages_test::RunSheet;

namespace {

// Runs the series style page in a one-page property sheet and checks both what its controls show
// and what the page's members hold after OK. Each test builds the fixture with a chart style, acts
// on the open page in the step given to RunSheet, and reads the members once the sheet has closed.
// The last test takes another way in: it hands a plain settings record to the chart dialogs and
// drives the sheet they open.
struct StyleInSheet {
    explicit StyleInSheet(int32_t style) {
        kxtest::TestApp();
        page.m_nChartStyle = style;
        // The four seeded colours all differ, so the colour a picker shows tells which part of the
        // record it was loaded from.
        page.m_AllProp.m_JapanProp.m_crUp = 0x000000C0;
        page.m_AllProp.m_JapanProp.m_crDown = 0x00C00000;
        page.m_AllProp.m_BarProp.m_crBar = 0x0000C0C0;
        page.m_AllProp.m_LineProps.m_Line[0].m_crLine = 0x00101010;
        sheet.addPage(page);
    }
    CColourPicker* Picker(int32_t id) { return static_cast<CColourPicker*>(ControlOf(page, id)); }
    QComboBox* List() { return static_cast<QComboBox*>(ControlOf(page, dop::kStyleList)); }
    // Moves the style list one row with the arrow keys, as a person does.
    void Step(bool down) {
        // The arrow key moves from the current row, so the result depends on where the list
        // stands. From row 0, candlesticks, one step down reaches the line chart.
        List()->setFocus();
        kxtest::KeyClick(List(), down ? Qt::Key_Down : Qt::Key_Up);
    }
    chartpages::DDrawObjectProp page;
    // Declared after the page so that it is destroyed first and does not outlive the page added to
    // it.
    platform::ui::PropertySheet sheet{"指標設定"};
};

// Style 3 has no row in the style list, so the list must open without a selection and OK must
// still leave the style at 3.
TEST(DrawObjectPropPage, VolumeSeriesOpensWithoutARowAndStoresTheBarColour) {
    StyleInSheet s(3);
    RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        EXPECT_EQ(-1, s.List()->currentIndex());
        EXPECT_EQ(COLORREF{0x0000C0C0}, s.Picker(dop::kColour)->GetColour());
        EXPECT_TRUE(ControlOf(s.page, dop::kEffect)->isEnabled());
        EXPECT_FALSE(ControlOf(s.page, dop::kWidth)->isEnabled());
        // This changes the picker alone. The member is read after OK, which shows that the sheet
        // carried the colour over.
        s.Picker(dop::kColour)->SetColour(0x00ABCDEF);
        pages_test::ClickBox(ControlOf(s.page, dop::kEffect));
    });
    EXPECT_EQ(3, s.page.m_nChartStyle);
    EXPECT_EQ(COLORREF{0x00ABCDEF}, s.page.m_AllProp.m_BarProp.m_crBar);
    EXPECT_EQ(1, s.page.m_AllProp.m_BarProp.m_n3D);
}

// The rising and falling colours are edited before the style changes, so they have to survive the
// time in which their pickers are disabled.
TEST(DrawObjectPropPage, CandlesToLineAndBackKeepTheRisingAndFallingColours) {
    StyleInSheet s(1);
    RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        EXPECT_EQ(0, s.List()->currentIndex());
        s.Picker(dop::kUpColour)->SetColour(0x00000011);
        s.Picker(dop::kDownColour)->SetColour(0x00002200);
        s.Step(true);  // line chart
        // The style member follows the list at once, while the sheet is still open. Row and style
        // numbers differ: row 0 is style 1 and the row below it is style 0.
        EXPECT_EQ(0, s.page.m_nChartStyle);
        EXPECT_FALSE(ControlOf(s.page, dop::kUpColour)->isEnabled());
        EXPECT_TRUE(ControlOf(s.page, dop::kWidth)->isEnabled());
        EXPECT_EQ(COLORREF{0x00101010}, s.Picker(dop::kColour)->GetColour());
        s.Step(false);  // candlesticks again
        EXPECT_EQ(COLORREF{0x00000011}, s.Picker(dop::kUpColour)->GetColour());
        EXPECT_EQ(COLORREF{0x00002200}, s.Picker(dop::kDownColour)->GetColour());
    });
    EXPECT_EQ(1, s.page.m_nChartStyle);
    EXPECT_EQ(COLORREF{0x00000011}, s.page.m_AllProp.m_JapanProp.m_crUp);
    EXPECT_EQ(COLORREF{0x00002200}, s.page.m_AllProp.m_JapanProp.m_crDown);
}

TEST(DrawObjectPropPage, PriceLineBoxDisablesItsPickerAndKeepsTheColour) {
    StyleInSheet s(1);
    RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        EXPECT_TRUE(ControlOf(s.page, dop::kPriceLineColour)->isEnabled());
        pages_test::ClickBox(ControlOf(s.page, dop::kPriceLine));
        EXPECT_FALSE(ControlOf(s.page, dop::kPriceLineColour)->isEnabled());
    });
    // Clearing the box sets its slot to 0 but leaves the colour slot alone.
    EXPECT_EQ(0, s.page.m_AllProp.m_nReserved[dop::kPriceLineSlot]);
    EXPECT_EQ(0xC800, s.page.m_AllProp.m_nReserved[dop::kPriceLineColourSlot]);
}

TEST(DrawObjectPropPage, ColourRowPerStyle) {
    struct Case {
        int32_t style;
        COLORREF shown;
        bool colourEnabled;
    };
    // 7 is none of the named styles: white, and OK stores it as the bar colour.
    const Case cases[] = {{0, 0x00101010, true},
                          {2, 0x002068FF, true},
                          {7, 0x00FFFFFF, true},
                          {8, 0x00FFFFFF, false}};
    // Each style gets a page and sheet of its own, so nothing stored by one case reaches the next.
    for (const Case& c : cases) {
        StyleInSheet s(c.style);
        RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
            EXPECT_EQ(c.shown, s.Picker(dop::kColour)->GetColour()) << c.style;
            EXPECT_EQ(c.colourEnabled, ControlOf(s.page, dop::kColour)->isEnabled()) << c.style;
        });
        // The seeded bar colour was 0x0000C0C0, so finding white here proves that OK wrote it.
        if (c.style == 7) {
            EXPECT_EQ(COLORREF{0x00FFFFFF}, s.page.m_AllProp.m_BarProp.m_crBar);
        }
    }
}

}  // namespace

namespace {

// A price series' settings command reaches the page through the chart dialogs' door, with the
// background and price line that the record's assignment leaves out.
TEST(DrawObjectPropPage, RunsThroughTheChartDialogsDoor) {
    kxtest::TestApp();
    // The record is rebuilt for each answer, so the Cancel pass does not start from the colour
    // stored by OK.
    for (const bool ok : {true, false}) {
        ::DDrawObjectProp members;
        members.m_nChartStyle = 0;
        members.m_AllProp.m_nReserved = {0x00123456, 1, 0xC800};
        // The runner has to be in place before DoModal is called, because the step that closes the
        // sheet runs from inside that call.
        platform::ui::ScriptedModalRunner runner;
        platform::ui::ScopedModalRunner scoped(runner);
        runner.then([&](QDialog& dialog) {
            // The sheet is made behind DoModal, so the test can reach it only through the dialog
            // passed to the runner. The cast relies on that dialog being a property sheet.
            auto& sheet = static_cast<platform::ui::PropertySheet&>(dialog);
            dialog.show();
            kxtest::PumpUntil([&] { return dialog.isVisible(); });
            EXPECT_EQ(QString("一般設定"), sheet.tabs()->tabText(0));
            auto* page = static_cast<platform::ui::TemplateDialog*>(sheet.page(0)->window());
            EXPECT_EQ(COLORREF{0x00123456},
                      static_cast<CColourPicker*>(page->control(dop::kBackColour))->GetColour());
            static_cast<CColourPicker*>(page->control(dop::kBackColour))->SetColour(0x00654321);
            pages_test::Click(ok ? sheet.okButton() : sheet.cancelButton());
            return dialog.result();
        });
        const int32_t result =
            CurrentChartDialogs().DoModal(chartdialogs::kDrawObjectProp, members);
        EXPECT_EQ(ok ? chartdialogs::kIdOk : chartdialogs::kIdCancel, result);
        // OK brings back 0x00654321, while Cancel must leave the 0x00123456 set above.
        EXPECT_EQ(ok ? 0x00654321 : 0x00123456, members.m_AllProp.m_nReserved[dop::kBackSlot]);
    }
}

}  // namespace
