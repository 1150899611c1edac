// The derived charts' settings dialogs run through the scripted runner: the range each holds on
// OK, the spins' steps and bounds, Swing's single colour, and Cancel after a width change.
#include <gtest/gtest.h>

#include <QComboBox>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/dialogs/DerivedChartDialogs.h"
#include "DialogPagesTestSupport.h"

namespace di = chartpages::derived_ids;
using pages_test::TypeOver;

namespace {

// Runs each derived chart dialog modally under a scripted runner and checks what its fields and
// records hold afterwards. RunOk is the shared path: it shows the dialog, performs the test's
// step, presses OK and fills an Outcome, cancelling if OK was refused. The table tests feed it
// typed text or spin clicks, and the Swing test a colour change. The Cancel test scripts its own
// run because it must never press OK.
struct Outcome {
    int32_t result;
    bool stillOpen;  // OK was pressed and the dialog stayed up
    QString shown;   // the field after OK
};

// Shows the dialog, runs the step, presses OK once and reports what stayed; a dialog kept open
// is then cancelled.
Outcome RunOk(platform::ui::TemplateDialog& dialog, int32_t field,
              const std::function<void()>& step) {
    Outcome outcome{};
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner scoped(runner);
    // The script is queued before runModal and runs only inside it, so the step can rely on a
    // dialog that is already up.
    runner.then([&](QDialog& shown) {
        shown.show();
        // Waiting for visibility first gives the later isVisible check its meaning: a hidden
        // dialog after OK has then really closed.
        kxtest::PumpUntil([&] { return shown.isVisible(); });
        step();
        pages_test::Click(dialog.control(platform::ui::kIdOkButton));
        outcome.stillOpen = shown.isVisible();
        // The text is read before any Cancel, so it is the value the dialog itself put back when
        // it refused OK.
        outcome.shown = static_cast<QLineEdit*>(dialog.control(field))->text();
        // A refused OK leaves the dialog running, and without this Cancel there would be no end
        // code to return. It also means a refused case reports the Cancel button as its result.
        if (outcome.stillOpen)
            pages_test::Click(dialog.control(platform::ui::kIdCancelButton));
        return dialog.endCode();
    });
    outcome.result = dialog.runModal();
    return outcome;
}

// Clicks the middle of the spin's width, close to its top edge for up and close to its bottom edge
// for down.
void ClickSpin(platform::ui::TemplateDialog& dialog, int32_t id, bool up) {
    QWidget* spin = dialog.control(id);
    kxtest::MouseClick(spin, QPoint(spin->width() / 2, up ? 2 : spin->height() - 3));
}

TEST(DerivedChartDialogs, CountsOutOfRangeArePutRightOnOkAndTheDialogStaysOpen) {
    kxtest::TestApp();
    struct Case {
        const char* dialog;
        QString typed;
        bool accepted;
        QString shownAfter;
        size_t boxes;
    };
    // The rows sit on both sides of the limits: 5 to 20 for meamul, 1 to 5 for pf, an upper limit
    // of 120 for revclk and 10000 for zigzag. What a refused value turns into differs: meamul
    // starts at 12 yet shows 10, zigzag returns to its starting 345, while kagi and renko start at
    // 10 and show 1. Only meamul also raises a message box.
    const Case cases[] = {
        {"meamul", "4", false, "10", 1},
        {"meamul", "21", false, "10", 1},
        {"meamul", "5", true, "5", 0},
        {"meamul", "20", true, "20", 0},
        {"pf", "0", false, "3", 0},
        {"pf", "6", false, "3", 0},
        {"pf", "1", true, "1", 0},
        {"pf", "5", true, "5", 0},
        {"revclk", "4", false, "10", 0},
        {"revclk", "121", false, "10", 0},
        {"revclk", "120", true, "120", 0},
        {"zigzag", "0", false, "345", 0},
        {"zigzag", "10001", false, "345", 0},
        {"zigzag", "10000", true, "10000", 0},
        {"kagi", "0", false, "1", 0},
        {"renko", "-3", false, "1", 0},
        {"renko", "7", true, "7", 0},
    };
    for (const Case& c : cases) {
        // A new box runner for each case keeps the count of boxes from carrying over from the row
        // before.
        platform::ui::ScriptedMessageBoxRunner boxes;
        platform::ui::ScopedMessageBoxRunner scopedBoxes(boxes);
        const std::string name = c.dialog;
        std::unique_ptr<platform::ui::TemplateDialog> dialog;
        int32_t field = 0;
        if (name == "meamul") {
            auto d = std::make_unique<chartpages::DMeamulSet>();
            // The start of 12 differs from the expected 10, which proves that the dialog falls
            // back to a fixed count and not to the value it opened with.
            d->m_Param.m_nValue = {12, 0, 0, 0, 0, 0};
            field = di::kMeamulCount;
            dialog = std::move(d);
        } else if (name == "pf") {
            dialog = std::make_unique<chartpages::DPFSet>();
            field = di::kPfCount;
        } else if (name == "revclk") {
            dialog = std::make_unique<chartpages::DRevclkSet>();
            field = di::kRevclkMa;
        } else if (name == "zigzag") {
            auto d = std::make_unique<chartpages::DZigZagSet>();
            d->m_Param.m_nValue[0] = 345;
            field = di::kZigZagRate;
            dialog = std::move(d);
        } else if (name == "kagi") {
            auto d = std::make_unique<chartpages::DKakiSwingSet>();
            d->m_Param.m_nValue[0] = 10;
            field = di::kChangeValue;
            dialog = std::move(d);
        } else {
            auto d = std::make_unique<chartpages::DRenkoSet>();
            d->m_Param.m_nValue[0] = 10;
            field = di::kChangeValue;
            dialog = std::move(d);
        }
        const Outcome o = RunOk(*dialog, field, [&] {
            TypeOver(static_cast<QLineEdit*>(dialog->control(field)), c.typed);
        });
        const std::string label = name + " " + c.typed.toStdString();
        // RunOk cancels a dialog that stayed open, so a refused value is expected to end with
        // Cancel, not OK.
        EXPECT_EQ(c.accepted ? platform::ui::kIdOkButton : platform::ui::kIdCancelButton, o.result)
            << label;
        EXPECT_EQ(!c.accepted, o.stillOpen) << label;
        EXPECT_EQ(c.shownAfter, o.shown) << label;
        EXPECT_EQ(c.boxes, boxes.shown().size()) << label;
    }
}

TEST(DerivedChartDialogs, SpinsStepAndStopAtTheirBounds) {
    kxtest::TestApp();
    struct Case {
        const char* dialog;
        int32_t start;
        bool up;
        QString after;
    };
    // Kagi moves in steps of 5 and ignores a step that would fall below 1: 6 goes down to 1, but 5
    // stays 5 because 0 is out of range. Meamul and renko move by 1.
    const Case cases[] = {
        {"meamul", 20, true, "20"}, {"meamul", 5, false, "5"}, {"meamul", 9, true, "10"},
        {"kagi", 10, true, "15"},   {"kagi", 6, false, "1"},   {"kagi", 5, false, "5"},
        {"renko", 1, false, "1"},   {"renko", 4, true, "5"},
    };
    for (const Case& c : cases) {
        const std::string name = c.dialog;
        std::unique_ptr<platform::ui::TemplateDialog> dialog;
        int32_t field = di::kChangeValue;
        int32_t spin = di::kChangeSpin;
        if (name == "meamul") {
            auto d = std::make_unique<chartpages::DMeamulSet>();
            d->m_Param.m_nValue[0] = c.start;
            field = di::kMeamulCount;
            spin = di::kMeamulSpin;
            dialog = std::move(d);
        } else if (name == "kagi") {
            auto d = std::make_unique<chartpages::DKakiSwingSet>();
            d->m_Param.m_nValue[0] = c.start;
            dialog = std::move(d);
        } else {
            auto d = std::make_unique<chartpages::DRenkoSet>();
            d->m_Param.m_nValue[0] = c.start;
            spin = di::kRenkoSpin;
            dialog = std::move(d);
        }
        // OK is pressed after the spin click too, so the expected text has to survive the dialog's
        // own range check.
        const Outcome o = RunOk(*dialog, field, [&] { ClickSpin(*dialog, spin, c.up); });
        EXPECT_EQ(c.after, o.shown) << name << " " << c.start;
    }
}

TEST(DerivedChartDialogs, SwingDisablesTheFallingColourAndKeepsIt) {
    kxtest::TestApp();
    chartpages::DKakiSwingSet dialog;
    dialog.m_bSwing = 1;
    // A change value of 10 is within range, so OK is accepted and the colours can be checked
    // afterwards.
    dialog.m_Param.m_nValue[0] = 10;
    dialog.m_AllProp.m_JapanProp.m_crDown = 0x00ABCDEF;
    const Outcome o = RunOk(dialog, di::kChangeValue, [&] {
        // These checks belong in the step, since they need the dialog on screen and before OK.
        EXPECT_FALSE(dialog.control(di::kDownColour)->isEnabled());
        EXPECT_FALSE(dialog.control(di::kDownLabel)->isEnabled());
        static_cast<CColourPicker*>(dialog.control(di::kUpColour))->SetColour(0x00000011);
    });
    EXPECT_EQ(platform::ui::kIdOkButton, o.result);
    EXPECT_EQ(COLORREF{0x00000011}, dialog.m_AllProp.m_JapanProp.m_crUp);
    // The falling colour was given a distinct value beforehand, so overwriting it with the new
    // rising colour or with a default would show here.
    EXPECT_EQ(COLORREF{0x00ABCDEF}, dialog.m_AllProp.m_JapanProp.m_crDown);
}

TEST(DerivedChartDialogs, CancelAfterAWidthChangeLeavesTheCallersRecord) {
    kxtest::TestApp();
    DALLPROP record;
    record.m_LineProps.m_Line[0].m_nThickness = 2;
    chartpages::DZigZagSet dialog;
    // The dialog gets its own copy of the record, and the last check of this test depends on that.
    dialog.m_AllProp = record;
    dialog.m_Param.m_nValue[0] = 50;
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner scoped(runner);
    runner.then([&](QDialog& shown) {
        shown.show();
        kxtest::PumpUntil([&] { return shown.isVisible(); });
        auto* width = static_cast<QComboBox*>(dialog.control(di::kWidth));
        // Row 0 stands for a width of 1, so the thickness of 2 selects row 1, and one Down key
        // gives 3.
        EXPECT_EQ(1, width->currentIndex());
        width->setFocus();
        kxtest::KeyClick(width, Qt::Key_Down);
        // The dialog writes the new width into its own record at once, without waiting for OK.
        // Cancel does not have to undo it, because the caller simply takes nothing back.
        EXPECT_EQ(3, dialog.m_AllProp.m_LineProps.m_Line[0].m_nThickness);
        pages_test::Click(dialog.control(platform::ui::kIdCancelButton));
        return dialog.endCode();
    });
    EXPECT_EQ(platform::ui::kIdCancelButton, dialog.runModal());
    // The caller takes nothing back after Cancel: its record is as it was.
    EXPECT_EQ(2, record.m_LineProps.m_Line[0].m_nThickness);
}

}  // namespace
