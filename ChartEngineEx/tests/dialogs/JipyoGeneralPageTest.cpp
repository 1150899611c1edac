// The indicator parameter page in a sheet run through the scripted runner: bounds of typing and
// the spins per kind, the cloud chart's box, band mode's use boxes and the moving-average
// families' five rows.
#include <gtest/gtest.h>

#include <QLabel>

#include "ChartEngineEx/dialogs/DJipyoGeneralPage.h"
#include "DialogPagesTestSupport.h"
#include "platform/ui/SpinButton.h"

namespace jg = chartpages::jipyo_general;
namespace kinds = chartpages::jipyo_kind;
using pages_test::ControlOf;
using pages_test::RunSheet;
using pages_test::TypeOver;

namespace {

// Checks the indicator parameter page: the range of its number fields, the rows it shows, and
// where its values and use boxes are stored. Tests build a record, set the kind and the mode
// flags, add the page to the fixture's sheet, and then type or click inside the RunSheet step.
// Field texts are compared while the sheet is open and the members after OK, so correcting a field
// and storing it are tested apart.
QLineEdit* Edit(chartpages::DJipyoGeneral& page, int32_t row) {
    return static_cast<QLineEdit*>(ControlOf(page, jg::kEdit[row]));
}

// Clicks near the top edge for up and near the bottom edge for down, in the middle of the width.
void ClickSpin(chartpages::DJipyoGeneral& page, int32_t row, bool up) {
    QWidget* spin = ControlOf(page, jg::kSpin[row]);
    kxtest::MouseClick(spin, QPoint(spin->width() / 2, up ? 2 : spin->height() - 3));
}

// All five values and names are filled in whatever the count, so a hidden row still has contents
// that a test can compare.
DJIPYOPROP Record(int32_t count, std::array<int32_t, 5> values) {
    DJIPYOPROP record;
    record.m_Param.m_nCount = count;
    for (int32_t i = 0; i < 5; ++i) {
        record.m_Param.m_nValue[i] = values[i];
        record.m_Param.m_strName[i] = "期間" + std::to_string(i + 1);
    }
    return record;
}

// Message boxes go to a scripted runner while the fixture lives. It is declared before the object
// that installs it, so it is destroyed after that object. The page is not added here, because its
// kind and record have to be set first.
struct PageInSheet {
    PageInSheet() { kxtest::TestApp(); }
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scopedBoxes{boxes};
    chartpages::DJipyoGeneral page;
    platform::ui::PropertySheet sheet{"指標設定"};
};

// The upper bound depends on the kind: 900 for 1, 2 and 73, and 150 for 13, 21 and 28 would be
// wrong to assume for 21, which is tested only at its lower end. Empty text and letters become the
// minimum, so "x" with a minimum of 5 gives 5.
TEST(JipyoGeneralPage, TypedValuesAreHeldInTheKindsRange) {
    struct Case {
        int32_t kind, minimum;
        QString typed;
        int32_t shown;
    };
    const Case cases[] = {
        {2, 1, "1000", 900}, {1, 1, "1000", 900}, {73, 1, "1000", 900}, {28, 1, "1000", 150},
        {2, 1, "37", 37},    {28, 1, "abc", 1},   {28, 1, "", 1},       {21, 5, "", 5},
        {21, 5, "3", 5},     {21, 5, "x", 5},     {13, 1, "151", 150},  {28, 1, "0", 1},
    };
    for (const Case& c : cases) {
        PageInSheet s;
        s.page.m_nJipyoKind = c.kind;
        s.page.m_JipyoProp = Record(2, {12, 26, 9, 0, 0});
        // The minimum is set for each case before the page is added; the cases use 1 and 5.
        s.page.SetMinJipyoParam(c.minimum);
        s.sheet.addPage(s.page);
        const int32_t result = RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
            TypeOver(Edit(s.page, 1), c.typed);
            // Read before OK is pressed, so the field must already show the corrected value.
            EXPECT_EQ(QString::number(c.shown), Edit(s.page, 1)->text())
                << c.kind << c.typed.toStdString();
        });
        EXPECT_EQ(platform::ui::kIdOkButton, result);
        EXPECT_EQ(c.shown, s.page.m_JipyoProp.m_Param.m_nValue[1])
            << c.kind << " " << c.typed.toStdString();
        EXPECT_EQ(12, s.page.m_JipyoProp.m_Param.m_nValue[0]);  // the untouched row
    }
}

// A click at a bound changes nothing. Starting from 150, kind 28 stays there while kind 2 goes on
// to 151, so the spin has to use the bound of the kind.
TEST(JipyoGeneralPage, TheSpinStepsByOneAndStopsAtTheBounds) {
    struct Case {
        int32_t kind, start;
        bool up;
        int32_t after;
    };
    const Case cases[] = {{28, 20, true, 21}, {28, 20, false, 19}, {28, 150, true, 150},
                          {28, 1, false, 1},  {2, 900, true, 900}, {2, 150, true, 151}};
    for (const Case& c : cases) {
        PageInSheet s;
        s.page.m_nJipyoKind = c.kind;
        s.page.m_JipyoProp = Record(1, {c.start, 0, 0, 0, 0});
        s.sheet.addPage(s.page);
        RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
            ClickSpin(s.page, 0, c.up);
            EXPECT_EQ(QString::number(c.after), Edit(s.page, 0)->text());
        });
        EXPECT_EQ(c.after, s.page.m_JipyoProp.m_Param.m_nValue[0]) << c.kind << " " << c.start;
    }
}

// A row is visible when its index is below the count, so 0 hides all five. A count of 6 shows the
// same rows as 5, and the page must not look for a sixth.
TEST(JipyoGeneralPage, RowsShownByTheParameterCount) {
    // A record of five or more parameters shows and fills all five rows.
    for (int32_t count : {0, 1, 2, 3, 4, 5, 6}) {
        PageInSheet s;
        s.page.m_nJipyoKind = 28;
        s.page.m_JipyoProp = Record(count, {3, 4, 5, 6, 7});
        s.sheet.addPage(s.page);
        RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
            for (int32_t r = 0; r < jg::kRows; ++r) {
                const bool shown = r < count;
                EXPECT_EQ(shown, Edit(s.page, r)->isVisible()) << count << " row " << r;
                EXPECT_EQ(shown, ControlOf(s.page, jg::kLabel[r])->isVisible());
                // Neither band mode nor a moving-average mode is on, so the use boxes stay hidden.
                EXPECT_FALSE(ControlOf(s.page, jg::kUseCheck[r])->isVisible());
                if (shown) {
                    EXPECT_EQ(QString::number(3 + r), Edit(s.page, r)->text());
                    EXPECT_EQ(QString::fromStdString("期間" + std::to_string(r + 1)),
                              static_cast<QLabel*>(ControlOf(s.page, jg::kLabel[r]))->text());
                }
            }
        });
    }
}

// A fourth parameter of 0 opens the box checked and another value opens it unchecked. Clicking
// turns 0 into 1 and 26 into 0.
TEST(JipyoGeneralPage, CloudChartBoxFollowsParameterFour) {
    struct Case {
        int32_t fourth;
        bool checkedAtOpen;
        int32_t afterClick;
    };
    const Case cases[] = {{0, true, 1}, {26, false, 0}};
    for (const Case& c : cases) {
        PageInSheet s;
        s.page.m_nJipyoKind = kinds::kCloud;
        s.page.m_JipyoProp = Record(4, {9, 26, 52, c.fourth, 0});
        s.sheet.addPage(s.page);
        RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
            auto* box = static_cast<QCheckBox*>(ControlOf(s.page, jg::kCloudCheck));
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(c.checkedAtOpen, box->isChecked());
            // The record has four parameters, but for this kind the box stands in for the fourth
            // field.
            EXPECT_FALSE(Edit(s.page, 3)->isVisible());
            EXPECT_TRUE(Edit(s.page, 2)->isVisible());
            // Opening the page leaves the hidden fourth value as it was.
            EXPECT_EQ(c.fourth, s.page.m_JipyoProp.m_Param.m_nValue[3]);
            // The range check must pass over the hidden fourth value. Held to the usual minimum, 0
            // would become 1 and the meaning of the box would flip.
            s.page.InputCheck();
            EXPECT_EQ(c.fourth, s.page.m_JipyoProp.m_Param.m_nValue[3]);
            pages_test::ClickBox(box);
        });
        EXPECT_EQ(c.afterClick, s.page.m_JipyoProp.m_Param.m_nValue[3]);
        // The flag is the reverse of the stored value: 1 when the fourth parameter is 0, otherwise
        // 0.
        EXPECT_EQ(c.afterClick == 0 ? 1 : 0, s.page.m_nCloudLine);
    }
}

// The box in row r belongs to slot r of m_nUseBand, without a shift. Row 0 holds a parameter but
// has no box. Clicking rows 1 and 2 turns {0, 1, 0, 1} into {0, 0, 1, 1}.
TEST(JipyoGeneralPage, BandModeUseBoxesLandInUseBand) {
    PageInSheet s;
    s.page.m_nJipyoKind = kinds::kBollinger;
    s.page.m_bBand = true;
    s.page.m_JipyoProp = Record(4, {20, 1, 2, 3, 0});
    s.page.m_nUseBand = {0, 1, 0, 1};
    s.sheet.addPage(s.page);
    RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        const bool shownRows[jg::kRows] = {false, true, true, true, false};
        for (int32_t r = 0; r < jg::kRows; ++r)
            EXPECT_EQ(shownRows[r], ControlOf(s.page, jg::kUseCheck[r])->isVisible()) << r;
        EXPECT_TRUE(static_cast<QCheckBox*>(ControlOf(s.page, jg::kUseCheck[1]))->isChecked());
        EXPECT_FALSE(static_cast<QCheckBox*>(ControlOf(s.page, jg::kUseCheck[2]))->isChecked());
        pages_test::ClickBox(ControlOf(s.page, jg::kUseCheck[1]));
        pages_test::ClickBox(ControlOf(s.page, jg::kUseCheck[2]));
    });
    EXPECT_TRUE(s.page.m_bBandInited);
    EXPECT_EQ((std::array<int32_t, 4>{0, 0, 1, 1}), s.page.m_nUseBand);
}

// The mode flag picks the record: 0 for m_bMA, 1 for m_bVMA and 2 for m_bEMA. Each family also has
// its own use array and its own flag that is set once the page has run.
TEST(JipyoGeneralPage, MovingAverageFamiliesFillFiveRowsAndStoreIntoTheirRecord) {
    struct Case {
        bool ma, vma, ema;
        int32_t kind, record;
    };
    const Case cases[] = {
        {true, false, false, 2, 0}, {false, true, false, 1, 1}, {false, false, true, 73, 2}};
    for (const Case& c : cases) {
        PageInSheet s;
        s.page.m_nJipyoKind = c.kind;
        s.page.m_bMA = c.ma;
        s.page.m_bVMA = c.vma;
        s.page.m_bEMA = c.ema;
        s.page.m_MAJipyoProp[c.record] = Record(5, {5, 25, 75, 100, 200});
        s.sheet.addPage(s.page);
        RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
            for (int32_t r = 0; r < jg::kRows; ++r)
                EXPECT_TRUE(Edit(s.page, r)->isVisible()) << r;
            EXPECT_EQ(QString("200"), Edit(s.page, 4)->text());
            // 850 fits the 900 bound of these kinds, so it has to be stored as typed.
            TypeOver(Edit(s.page, 4), "850");
            pages_test::ClickBox(ControlOf(s.page, jg::kUseCheck[4]));
        });
        const auto& use = c.ma ? s.page.m_nUseMA : (c.vma ? s.page.m_nUseVMA : s.page.m_nUseEMA);
        EXPECT_EQ(1, use[4]) << c.kind;
        EXPECT_EQ(850, s.page.m_MAJipyoProp[c.record].m_Param.m_nValue[4]) << c.kind;
        EXPECT_EQ(5, s.page.m_MAJipyoProp[c.record].m_Param.m_nValue[0]);
        // Only the flag of the family that was shown may be set; the other two must stay false.
        EXPECT_EQ(c.ma, s.page.m_bMAInited);
        EXPECT_EQ(c.vma, s.page.m_bVMAInited);
        EXPECT_EQ(c.ema, s.page.m_bEMAInited);
    }
}

TEST(JipyoGeneralPage, InputCheckCorrectsFieldsOutOfRange) {
    PageInSheet s;
    s.page.m_nJipyoKind = 28;
    s.page.m_JipyoProp = Record(3, {400, 0, 30, 0, 0});
    s.sheet.addPage(s.page);
    RunSheet(s.sheet, [&](platform::ui::PropertySheet&) {
        EXPECT_EQ(QString("400"), Edit(s.page, 0)->text());  // shown as given
        // Loading does not correct the record, so 400 is still in the field until this call. It
        // brings 400 down to 150 and 0 up to 1, and leaves 30 alone.
        s.page.InputCheck();
        EXPECT_EQ(QString("150"), Edit(s.page, 0)->text());
        EXPECT_EQ(QString("1"), Edit(s.page, 1)->text());
    });
    EXPECT_EQ(150, s.page.m_JipyoProp.m_Param.m_nValue[0]);
    EXPECT_EQ(1, s.page.m_JipyoProp.m_Param.m_nValue[1]);
    EXPECT_EQ(30, s.page.m_JipyoProp.m_Param.m_nValue[2]);
}

}  // namespace
