// The indicator line-style page in a sheet run through the scripted runner: rows per kind and
// mode, the Fibonacci order, the oscillator's three colours and the volume colour row.
#include <gtest/gtest.h>

#include <QLabel>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/dialogs/DJipyoGeneralAttPage.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/seams/SeriesPages.h"
#include "DialogPagesTestSupport.h"

namespace ja = chartpages::jipyo_att;
using pages_test::ControlOf;
using pages_test::RunSheet;

namespace {

// Checks the indicator line-style page: which of its five rows appear for a record, which line
// each row edits, and what OK and Cancel leave behind. Lines builds the sample records, filling
// all five lines whatever the count, so that only the count decides how many are in use. Most
// tests put a record into the page, add the page to the sheet and act in the RunSheet step. The
// last one runs the parameter and line-style pages together through the chart dialogs.
DJIPYOPROP Lines(int32_t count) {
    DJIPYOPROP record;
    record.m_LineProps.m_nLineCnt = count;
    for (int32_t i = 0; i < 5; ++i) {
        record.m_LineProps.m_Line[i].m_strName = "線" + std::to_string(i);
        record.m_LineProps.m_Line[i].m_crLine = static_cast<COLORREF>(0x10 * (i + 1));
        // The thicknesses run 1, 2, 3, 1, 2.
        record.m_LineProps.m_Line[i].m_nThickness = 1 + i % 3;
    }
    return record;
}

// The loading exchange the sheet runs when a page is opened, run again as the technical-settings
// dialog does after assigning a new record.
struct ExchangingAtt : chartpages::DJipyoGeneralAtt {
    using DJipyoGeneralAtt::exchange;
};

// Leaves adding the page to the test, which first fills in the kind, the flags and the record. The
// accessors take a row on the page, which is not always the index of the line it edits.
struct AttInSheet {
    AttInSheet() { kxtest::TestApp(); }
    ExchangingAtt page;
    platform::ui::PropertySheet sheet{"指標設定"};
    QString Label(int32_t row) {
        return static_cast<QLabel*>(ControlOf(page, ja::kLabel[row]))->text();
    }
    CColourPicker* Picker(int32_t row) {
        return static_cast<CColourPicker*>(ControlOf(page, ja::kColour[row]));
    }
    CLineStyleCombo* Width(int32_t row) {
        return static_cast<CLineStyleCombo*>(ControlOf(page, ja::kWidth[row]));
    }
};

// A row can show its colour without its width, so the two are checked separately. Volume by price
// and the oscillator show colours only, and the volume averages add the volume colour row.
TEST(JipyoGeneralAttPage, RowsShownPerKindAndMode) {
    struct Case {
        const char* name;
        int32_t kind, osc, lines;
        bool vma;
        std::array<bool, 5> colours, widths;
        bool volume;
    };
    const Case cases[] = {
        {"volume by price", 21, 0, 2, false, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, false},
        {"macd oscillator", 25, 1, 3, false, {1, 1, 1, 0, 0}, {0, 0, 0, 0, 0}, false},
        {"no lines", 28, 0, 0, false, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, false},
        {"three lines", 28, 0, 3, false, {1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}, false},
        {"volume averages", 1, 0, 0, true, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        AttInSheet s;
        s.page.m_nJipyoKind = c.kind;
        s.page.m_nOscFlag = c.osc;
        s.page.m_bVMA = c.vma;
        s.page.m_JipyoProp = Lines(c.lines);
        // The volume averages case has a count of 0 in m_JipyoProp and still expects five rows,
        // because that mode works on this record.
        s.page.m_MAJipyoProp[1] = Lines(5);
        s.sheet.addPage(s.page);
        RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
            for (int32_t r = 0; r < ja::kRows; ++r) {
                EXPECT_EQ(c.colours[r], s.Picker(r)->isVisible()) << c.name << " row " << r;
                EXPECT_EQ(c.widths[r], s.Width(r)->isVisible()) << c.name << " row " << r;
            }
            EXPECT_EQ(c.volume, ControlOf(s.page, ja::kVolumeColour)->isVisible()) << c.name;
            // With no lines there is no visible first row, so its label is not checked.
            if (c.colours[0]) {
                EXPECT_EQ(QString("線0"), s.Label(0)) << c.name;
            }
        });
    }
}

// The technical-settings dialog switches indicators while the sheet stays open: rows hidden for
// one record come back for the next.
TEST(JipyoGeneralAttPage, SwitchingRecordsShowsTheRowsOfTheNewOne) {
    // Starts with one line of a kind that shows no widths, so the second record has to bring back
    // both colour rows and width lists.
    AttInSheet s;
    s.page.m_nJipyoKind = 21;
    s.page.m_JipyoProp = Lines(1);
    s.sheet.addPage(s.page);
    RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        EXPECT_FALSE(s.Picker(1)->isVisible());
        EXPECT_FALSE(s.Width(0)->isVisible());
        s.page.m_nJipyoKind = 28;
        s.page.m_JipyoProp = Lines(3);
        // The exchange runs towards the controls only, so the old contents of the controls are not
        // written over the record just assigned.
        platform::ui::DataExchange dx(*s.page.window(),
                                      platform::ui::ExchangeDirection::ToControls);
        s.page.exchange(dx);
        for (int32_t r = 0; r < 3; ++r) {
            EXPECT_TRUE(s.Picker(r)->isVisible()) << r;
            EXPECT_TRUE(s.Width(r)->isVisible()) << r;
        }
        // The new record has three lines, so the fourth row must stay hidden.
        EXPECT_FALSE(s.Picker(3)->isVisible());
    });
}

TEST(JipyoGeneralAttPage, FibonacciListsItsFourthLineFirst) {
    AttInSheet s;
    s.page.m_nJipyoKind = 8;
    s.page.m_JipyoProp = Lines(4);
    s.sheet.addPage(s.page);
    const int32_t result = RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        EXPECT_EQ(QString("線3"), s.Label(0));
        EXPECT_EQ(QString("線0"), s.Label(1));
        EXPECT_EQ(COLORREF{0x40}, s.Picker(0)->GetColour());
        EXPECT_EQ(0, s.Width(0)->currentIndex());  // line 3 is 1 wide
        s.Picker(0)->SetColour(0x00123456);
        // List row n stands for thickness n + 1, so row 4 is stored as 5 and row 2 below as 3.
        s.Width(0)->setCurrentIndex(4);
        s.Width(1)->setCurrentIndex(2);
    });
    EXPECT_EQ(platform::ui::kIdOkButton, result);
    EXPECT_EQ(COLORREF{0x00123456}, s.page.m_JipyoProp.m_LineProps.m_Line[3].m_crLine);
    EXPECT_EQ(5, s.page.m_JipyoProp.m_LineProps.m_Line[3].m_nThickness);
    EXPECT_EQ(3, s.page.m_JipyoProp.m_LineProps.m_Line[0].m_nThickness);
    EXPECT_EQ(COLORREF{0x10}, s.page.m_JipyoProp.m_LineProps.m_Line[0].m_crLine);
}

TEST(JipyoGeneralAttPage, VolumeAveragesStoreTheirLinesAndTheVolumeColour) {
    AttInSheet s;
    s.page.m_nJipyoKind = 1;
    s.page.m_bVMA = true;
    s.page.m_crVolume = 0x00FFFF00;
    s.page.m_MAJipyoProp[1] = Lines(5);
    s.sheet.addPage(s.page);
    RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        EXPECT_EQ(COLORREF{0x00FFFF00},
                  static_cast<CColourPicker*>(ControlOf(s.page, ja::kVolumeColour))->GetColour());
        static_cast<CColourPicker*>(ControlOf(s.page, ja::kVolumeColour))->SetColour(0x000000AA);
        s.Picker(4)->SetColour(0x00BB0000);
        s.Width(4)->setCurrentIndex(3);
    });
    EXPECT_EQ(COLORREF{0x000000AA}, s.page.m_crVolume);
    EXPECT_EQ(COLORREF{0x00BB0000}, s.page.m_MAJipyoProp[1].m_LineProps.m_Line[4].m_crLine);
    EXPECT_EQ(4, s.page.m_MAJipyoProp[1].m_LineProps.m_Line[4].m_nThickness);
}

TEST(JipyoGeneralAttPage, CancelLeavesTheRecord) {
    AttInSheet s;
    s.page.m_nJipyoKind = 28;
    s.page.m_JipyoProp = Lines(2);
    s.sheet.addPage(s.page);
    // The false argument makes RunSheet click Cancel, so the new colour stays in the picker and
    // the record keeps 0x10.
    const int32_t result = RunSheet(
        s.sheet, [&](platform::ui::PropertySheet&) { s.Picker(0)->SetColour(0x00777777); }, false);
    EXPECT_EQ(platform::ui::kIdCancelButton, result);
    EXPECT_EQ(COLORREF{0x10}, s.page.m_JipyoProp.m_LineProps.m_Line[0].m_crLine);
}

}  // namespace

namespace {

// The series' settings command reaches both pages through the chart dialogs' door: OK brings
// the typed period and the chosen width back, Cancel nothing.
TEST(IndicatorSheet, RunsBothPagesThroughTheChartDialogsDoor) {
    kxtest::TestApp();
    for (const bool ok : {true, false}) {
        DJipyoSheet members;
        // Each page has its own part of the record with its own kind, so both parts are filled in.
        // One parameter and one line are enough to show the first row on each page.
        members.m_General.m_nDataKind = 28;
        members.m_General.m_JipyoProp.m_Param.m_nCount = 1;
        members.m_General.m_JipyoProp.m_Param.m_nValue[0] = 14;
        members.m_Attribute.m_nDataKind = 28;
        members.m_Attribute.m_JipyoProp = Lines(1);
        // Installed before DoModal, which runs the step below before it returns.
        platform::ui::ScriptedModalRunner runner;
        platform::ui::ScopedModalRunner scoped(runner);
        runner.then([&](QDialog& dialog) {
            auto& sheet = static_cast<platform::ui::PropertySheet&>(dialog);
            dialog.show();
            kxtest::PumpUntil([&] { return dialog.isVisible(); });
            auto* page = static_cast<platform::ui::TemplateDialog*>(sheet.page(0)->window());
            pages_test::TypeOver(static_cast<QLineEdit*>(page->control(5122)), "21");
            // A page's controls are loaded when it is opened, so the second page is opened before
            // a width is chosen on it.
            sheet.setActivePage(1);
            auto* att = static_cast<platform::ui::TemplateDialog*>(sheet.page(1)->window());
            static_cast<CLineStyleCombo*>(att->control(ja::kWidth[0]))->setCurrentIndex(2);
            pages_test::Click(ok ? sheet.okButton() : sheet.cancelButton());
            return dialog.result();
        });
        const int32_t result = CurrentChartDialogs().DoModal(chartdialogs::kJipyoGeneral, members);
        EXPECT_EQ(ok ? chartdialogs::kIdOk : chartdialogs::kIdCancel, result);
        // The two pages are checked separately: OK must store the period from the first and the
        // width from the second, where list row 2 means 3. Cancel leaves 14 and 1.
        EXPECT_EQ(ok ? 21 : 14, members.m_General.m_JipyoProp.m_Param.m_nValue[0]);
        EXPECT_EQ(ok ? 3 : 1, members.m_Attribute.m_JipyoProp.m_LineProps.m_Line[0].m_nThickness);
    }
}

}  // namespace
