// The built plug-in Screen/Scr3002.so as the framework loads it, and the form's count edit and
// spin driven with keys and clicks as a person gives them.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "FormOnHost.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "Scr3002Form.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/ui/SpinButton.h"

namespace {

TEST(Scr3002Plugin, TheLibraryMakesAndDestroysTheChartScreen) {
    kxtest::TestApp();
    platform::SetAppPathForTesting(KX_DIST_DIR);
    QWidget host;
    ScreenLoader loader(std::string(KX_DIST_DIR) + "/Screen");
    ScreenLoadResult made = loader.CreateScreen("Scr3002.dll", &host, "");
    ASSERT_TRUE(made.ok()) << made.UserMessage() << made.detail;
    ASSERT_TRUE(made.library->hasDestroyScreen());
    auto* form = dynamic_cast<Scr3002Form*>(static_cast<CKXFormView*>(made.screen.form()));
    ASSERT_NE(nullptr, form);
    form->OnInitialUpdate();
    EXPECT_EQ(11, form->PeriodCombo()->count());
    EXPECT_EQ(QString::fromUtf8("日足   "), form->PeriodCombo()->currentText());
    EXPECT_EQ(13, form->StyleCombo()->count());  // five plain styles, eight derived charts
    EXPECT_EQ(2, form->RateCombo()->count());
    EXPECT_EQ(form, form->Chart().parentWidget());
    made.screen.Destroy();
    EXPECT_EQ(0, made.library->liveScreens());
}

struct FormOnHost : scr3002test::FormOnHost {
    void Type(const char* text) {
        QLineEdit* edit = form->CountEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);  // the first key replaces the selection
    }
};

// A count typed out of range is written back and applied at once; within the range it is only
// stored until Enter.
TEST(Scr3002Form, TypedCountsAreClampedAndEnterApplies) {
    FormOnHost f;
    struct Case {
        const char* typed;
        const char* shown;
        int32_t held;
        bool applied;
    };
    const Case cases[] = {
        {"0", "1", 1, true},
        {"5000", "3000", 3000, true},
        {"250", "250", 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int32_t before = f.form->CountApplications();
        f.Type(c.typed);
        EXPECT_EQ(c.shown, f.form->CountEdit()->text().toStdString());
        EXPECT_EQ(c.held, f.form->DisplayCount());
        EXPECT_EQ(c.applied ? before + 1 : before, f.form->CountApplications());
    }
    // Enter applies the stored value; the key goes no further.
    const int32_t applied = f.form->CountApplications();
    QTest::keyClick(f.form->CountEdit(), Qt::Key_Return);
    EXPECT_EQ(applied + 1, f.form->CountApplications());
    EXPECT_EQ(250, f.form->DisplayCount());
    EXPECT_EQ("250", f.form->CountEdit()->text().toStdString());
}

TEST(Scr3002Form, SpinStepsTheCountWithinTheRange) {
    FormOnHost f;
    platform::ui::SpinButton* spin = f.form->CountSpin();
    const QPoint upper(spin->width() / 2, spin->height() / 4);
    const QPoint lower(spin->width() / 2, spin->height() * 3 / 4);
    QTest::mouseClick(spin, Qt::LeftButton, {}, upper);
    EXPECT_EQ("101", f.form->CountEdit()->text().toStdString());
    EXPECT_EQ(101, f.form->DisplayCount());
    QTest::mouseClick(spin, Qt::LeftButton, {}, lower);
    QTest::mouseClick(spin, Qt::LeftButton, {}, lower);
    EXPECT_EQ("99", f.form->CountEdit()->text().toStdString());
    f.Type("3000");
    QTest::mouseClick(spin, Qt::LeftButton, {}, upper);
    EXPECT_EQ("3000", f.form->CountEdit()->text().toStdString());
    f.Type("1");
    QTest::mouseClick(spin, Qt::LeftButton, {}, lower);
    EXPECT_EQ("1", f.form->CountEdit()->text().toStdString());
    EXPECT_EQ(1, f.form->DisplayCount());
}

// Opened from the rate board's chart button (parameter "LINK_CURRENCY", the board's pair in the
// link item of that name), the chart shows the board's pair on its first open; opened from the
// menu it shows the default pair.
TEST(Scr3002Form, TheRateBoardsPairIsShownOnTheFirstOpen) {
    for (bool fromBoard : {true, false}) {
        SCOPED_TRACE(fromBoard);
        FormOnHost board;  // stands in for the rate board, which sets the item
        board.form->SetLinkDataItem("LINK_CURRENCY", "EUR/JPY", 1, 0);
        FormOnHost chart;
        chart.form->SetScreenParameter(fromBoard ? "LINK_CURRENCY" : "");
        chart.form->LoadScreenData("", "DATA");
        EXPECT_EQ(fromBoard ? "EUR/JPY" : "USD/JPY", chart.form->Pair());
        EXPECT_EQ(101, chart.form->Period());
        EXPECT_TRUE(chart.form->PeriodCombo()->isEnabled());
        // An item no screen read stays in the process's link store and would hand its pair to
        // the next screen opened in this test program (the rate panel then showed EUR/JPY).
        std::string unread;
        board.form->GetLinkDataItem("LINK_CURRENCY", unread);
    }
}

}  // namespace
