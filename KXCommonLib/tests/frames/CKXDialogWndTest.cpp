/*
 * Tests where a dialog screen is placed and how it runs from opening to the report its opener
 * gets. The placement tests feed plain rectangles to two functions and need no window. In the
 * other tests a callback is queued with `runner.then`, then `Run` opens a screen through
 * `RunDialogScreen`, and the callback acts as the user while the dialog is up. Callbacks are used
 * up in the order the dialogs open, so each must be queued before its `Run`. Results are checked
 * twice: as the return value of `Run` and as the calls logged by the opener form.
 */
#include "KXCommonLib/frames/CKXDialogWnd.h"

#include <gtest/gtest.h>

#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "forms/CKXFormViewTestSupport.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOps.h"

using formtest::CallsOf;
using formtest::LogForm;
using formtest::RecordingHost;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;

namespace {

TEST(DialogPlacementTest, NextToTheReferenceWindowInsideTheDesktop) {
    const Rect desktop{0, 0, 1000, 800};
    struct Case {
        Rect reference;
        Size size;
        Point expected;
        const char* why;
    };
    // All cases use a desktop of 1000 by 800. In the second, below would end at 720 + 150 = 870,
    // past 800, so the top becomes 700 - 150 = 550. In the third, 850 + 200 = 1050 passes 1000, so
    // the right edges are aligned: 950 - 200 = 750. In the last, above would be 50 - 900 = -850,
    // which is held at 0.
    const Case cases[] = {
        {{100, 100, 300, 120}, {200, 150}, {100, 120}, "below, left-aligned"},
        {{100, 700, 300, 720}, {200, 150}, {100, 550}, "above when below crosses the bottom"},
        {{850, 100, 950, 120}, {200, 150}, {750, 120}, "right-aligned when crossing the right"},
        {{850, 700, 950, 720}, {200, 150}, {750, 550}, "both"},
        {{100, 50, 300, 70}, {200, 900}, {100, 0}, "never above the top"},
    };
    for (const Case& c : cases) {
        const Point got = PlaceNextToReference(c.reference, c.size, desktop);
        EXPECT_EQ(got.x, c.expected.x) << c.why;
        EXPECT_EQ(got.y, c.expected.y) << c.why;
    }
}

TEST(DialogPlacementTest, GivenPointKeptInsideTheWorkArea) {
    const Rect work{0, 0, 1000, 760};
    struct Case {
        Point point;
        Point expected;
        const char* why;
    };
    // A point that does not fit moves by the dialog's whole size, not just far enough to fit: 700
    // + 150 = 850 passes 760, so y becomes 700 - 150 = 550 rather than 610. Likewise x goes from
    // 900 to 700, not to 800.
    const Case cases[] = {
        {{100, 100}, {100, 100}, "fits"},
        {{100, 700}, {100, 550}, "moved up by its height"},
        {{900, 100}, {700, 100}, "moved left by its width"},
        {{100, 60}, {100, 60}, "fits at the top"},
    };
    for (const Case& c : cases) {
        const Point got = KeepPointInWorkArea(c.point, {200, 150}, work);
        EXPECT_EQ(got.x, c.expected.x) << c.why;
        EXPECT_EQ(got.y, c.expected.y) << c.why;
    }
    // A dialog taller than the work area is never placed above 0.
    EXPECT_EQ(KeepPointInWorkArea({10, 100}, {200, 900}, work).y, 0);
}

// Fixture with a shown host window, an opener form inside it, and a scripted runner standing in
// for the modal loop.
class DialogScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        formtest::UseTestInstall();
        // The font manager is shared by the whole process, so the design entry is set again before
        // each test; the 200 by 100 sizes expected below hold only at that entry.
        FontManager()->ChangeFont(2);
        opener = new LogForm;
        opener->Create(&host, Rect{0, 0, 100, 100});
        host.setGeometry(200, 150, 600, 400);
        host.show();
    }

    // A missing record only records a failure here; the null still goes on to `RunDialogScreen`,
    // which answers it with 0.
    const tagMENU_INFO* Menu(const char* number) {
        const tagMENU_INFO* menu = MenuManager()->GetMenuInfo(number);
        EXPECT_NE(menu, nullptr) << number;
        return menu;
    }

    // The default point {-1, -1} means that no position is given, so the mode alone decides the
    // place.
    int32_t Run(const char* number, int32_t mode, const std::string& parameter = "p",
                QWidget* reference = nullptr, Point point = {-1, -1}) {
        // With ByMenuRecord the sizing field of the menu line picks the window class: 9906 has "1"
        // and gets CKXDialogWndEx, 9916 has "0" and gets the plain dialog.
        return RunDialogScreen(&host, Menu(number),
                               KXOpenDialogInfo::Make(opener->GetSafeHwnd(), number, parameter,
                                                      mode, reference, point.x, point.y),
                               DialogWindowKind::ByMenuRecord);
    }

    platform::QtMessagePump pump;
    platform::ui::ScriptedModalRunner runner;
    // Declared after `runner`, which it refers to, so that it is destroyed first.
    platform::ui::ScopedModalRunner useRunner{runner};
    RecordingHost host;
    LogForm* opener = nullptr;  // owned by host
};

// The cast to a reference throws std::bad_cast for a dialog of another class, so callers need no
// null check.
CKXDialogWnd& AsDialog(QDialog& dialog) {
    return dynamic_cast<CKXDialogWnd&>(dialog);
}

TEST_F(DialogScreenTest, FormIsLoadedIntoTheDialogWithItsParameter) {
    bool checked = false;
    runner.then([&](QDialog& qdialog) {
        CKXDialogWnd& dialog = AsDialog(qdialog);
        CKXFormView* form = dialog.GetForm();
        EXPECT_NE(dynamic_cast<CKXDialogWndEx*>(&dialog), nullptr);
        // ASSERT macros cannot be used in a lambda that returns a value, hence the early return;
        // `checked` then stays false and fails the test at the end.
        if (!form)
            return 0;
        EXPECT_EQ(form->parentWidget(), &dialog);
        EXPECT_EQ(form->GetScreenParameter(), "USD/JPY");
        EXPECT_TRUE(form->IsInDialog());
        EXPECT_EQ(form->GetOpenerFrame(), &host);
        // The logged text carries the parameter, which shows that it was already set when
        // OnInitialUpdate ran.
        EXPECT_EQ(CallsOf(form), QStringList{"OnInitialUpdate:USD/JPY"});
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Dialog");
        EXPECT_EQ(dialog.size(), QSize(200, 100));
        checked = true;
        return 1;
    });
    // A fixed-size screen gets the plain dialog window.
    runner.then([&](QDialog& qdialog) {
        EXPECT_EQ(dynamic_cast<CKXDialogWndEx*>(&qdialog), nullptr);
        return 1;
    });
    Run("9906", kDialogCentred, "USD/JPY");
    Run("9916", kDialogCentred);
    EXPECT_TRUE(checked);
    EXPECT_EQ(runner.titles(), (std::vector<std::string>{"Dialog", "FixedDialog"}));
}

// At a font size other than the design one, the dialog's form is laid out for the program's font
// as an open screen is, not only enlarged: it takes the font entry and fills the dialog.
TEST_F(DialogScreenTest, FormTakesTheProgramsFontSize) {
    for (const int entry : {0, 3}) {
        SCOPED_TRACE(entry);
        FontManager()->ChangeFont(entry);
        const double ratio = FontManager()->GetFontRate(-1);
        runner.then([&](QDialog& qdialog) {
            CKXFormView* form = AsDialog(qdialog).GetForm();
            EXPECT_NE(form, nullptr);
            if (!form)
                return 1;
            EXPECT_EQ(form->GetFontEntry(), entry);
            // The scaled sizes are truncated, not rounded, so the expectation has to cast in the
            // same way.
            EXPECT_EQ(form->size(),
                      QSize(static_cast<int>(200 * ratio), static_cast<int>(100 * ratio)));
            EXPECT_EQ(qdialog.size(), form->size());
            return 1;
        });
        Run("9906", kDialogCentred);
    }
    // Puts the shared font manager back for tests that do not use this fixture.
    FontManager()->ChangeFont(CKXFormView::kDesignFontEntry);
}

// What the opener sees of each way a dialog screen ends: the dialog's own reports of applied
// values, then the final result its creator sends.
TEST_F(DialogScreenTest, OkCancelAndApplyFlowsReachTheOpener) {
    struct Case {
        const char* name;
        std::function<void(CKXFormView&)> act;
        int32_t result;
        std::vector<std::string> openerSees;
    };
    // An applied value reaches the opener at once, and the final result follows when the run ends.
    // Apply and close therefore reports 7 twice. When the form ends nothing, the end code is still
    // 0 and the run turns that into 2, the same as Cancel.
    const Case cases[] = {
        {"OK", [](CKXFormView& f) { f.OnOK(); }, 1, {"close:9906:1"}},
        {"Cancel", [](CKXFormView& f) { f.OnCancel(); }, 2, {"close:9906:2"}},
        {"apply and stay, then cancel",
         [](CKXFormView& f) {
             f.OnApply(0, 5);
             f.OnCancel();
         },
         2,
         {"close:9906:5", "close:9906:2"}},
        {"apply and close",
         [](CKXFormView& f) { f.OnApply(1, 7); },
         7,
         {"close:9906:7", "close:9906:7"}},
        {"closed without a word", [](CKXFormView&) {}, 2, {"close:9906:2"}},
    };
    for (const Case& c : cases) {
        opener->calls.clear();
        std::vector<int32_t> endCodes;
        runner.then([&](QDialog& qdialog) {
            CKXDialogWnd& dialog = AsDialog(qdialog);
            c.act(*dialog.GetForm());
            endCodes.push_back(dialog.endCode());
            return dialog.endCode();
        });
        EXPECT_EQ(Run("9906", kDialogCentred), c.result) << c.name;
        EXPECT_EQ(opener->calls, c.openerSees) << c.name;
    }
}

TEST_F(DialogScreenTest, ApplyWithoutCloseLeavesTheDialogRunning) {
    runner.then([&](QDialog& qdialog) {
        CKXDialogWnd& dialog = AsDialog(qdialog);
        dialog.GetForm()->OnApply(0, 5);
        // An end code of 0 means that the dialog is still running, while the applied 5 is already
        // its result and already known to the opener. The later OnOK replaces it, so `Run` returns
        // 1.
        EXPECT_EQ(dialog.endCode(), 0) << "the dialog ended";
        EXPECT_EQ(dialog.GetResult(), 5);
        EXPECT_EQ(opener->calls, std::vector<std::string>{"close:9906:5"});
        dialog.GetForm()->OnOK();
        EXPECT_EQ(dialog.endCode(), 1);
        return 1;
    });
    EXPECT_EQ(Run("9906", kDialogCentred), 1);
}

TEST_F(DialogScreenTest, ModesPlaceTheDialog) {
    QWidget reference;
    reference.setGeometry(100, 100, 120, 20);
    const Rect parent = platform::ui::WindowRectOnScreen(&host);
    std::vector<QPoint> places;
    // One callback for each of the four runs below, so `places` has the same order as the runs.
    for (int i = 0; i < 4; ++i) {
        runner.then([&](QDialog& dialog) {
            places.push_back(dialog.pos());
            return 1;
        });
    }
    Run("9916", kDialogNextToReference, "", &reference);
    // A given point wins over the reference window, even in the mode that places the dialog next
    // to it.
    Run("9916", kDialogNextToReference, "", &reference, {30, 40});
    Run("9916", kDialogCentred);
    Run("9916", kDialogCentredInWorkArea);
    ASSERT_EQ(places.size(), 4u);
    const Rect at = platform::ui::WindowRectOnScreen(&reference);
    EXPECT_EQ(places[0], QPoint(at.left, at.bottom));
    EXPECT_EQ(places[1], QPoint(30, 40));
    // For a host rectangle at 200,150 of 600 by 400, a 200 by 100 dialog lands at 200 + 400 / 2 =
    // 400 and 150 + 300 / 2 = 300.
    const QPoint centred(parent.left + (parent.width() - 200) / 2,
                         parent.top + (parent.height() - 100) / 2);
    EXPECT_EQ(places[2], centred);
    // Equal to plain centring only while the centred dialog fits in the work area.
    EXPECT_EQ(places[3], centred);
}

TEST_F(DialogScreenTest, PopupClosesItselfWhenAnotherWindowIsActivated) {
    runner.then([&](QDialog& qdialog) {
        CKXDialogWnd& dialog = AsDialog(qdialog);
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        dialog.OnNcActivate(false);  // not yet activated: stays
        EXPECT_EQ(dialog.GetCloseState(), 0);
        dialog.OnNcActivate(true);
        dialog.OnNcActivate(false);
        EXPECT_EQ(dialog.GetCloseState(), 2);
        // Deactivation only marks the popup as closing; the end code arrives once messages are
        // pumped.
        EXPECT_TRUE(kxtest::PumpUntil([&] { return dialog.endCode() != 0; }));
        return dialog.endCode();
    });
    EXPECT_EQ(Run("9916", kDialogPopup), 2);
    EXPECT_EQ(opener->calls, std::vector<std::string>{"close:9916:2"});
}

TEST_F(DialogScreenTest, NestedDialogScreenOpensFromAFormInADialog) {
    // Set by the first callback and read by the second, which runs while the first is still inside
    // `OpenDialog`.
    QWidget* outerDialog = nullptr;
    runner.then([&](QDialog& qdialog) {
        outerDialog = &qdialog;
        CKXFormView* outer = AsDialog(qdialog).GetForm();
        auto* inner =
            outer ? dynamic_cast<CKXFormView*>(outer->findChild<QWidget*>("inner")) : nullptr;
        if (!inner) {
            ADD_FAILURE() << "no nested form";
            return 2;
        }
        inner->OpenDialog("9906", "nested", kDialogCentred);
        // `OpenDialog` returns only after the second dialog has ended, so the nested form already
        // has its result, the 1 from OnOK.
        EXPECT_EQ(CallsOf(inner), QStringList{"OnCloseDialog:9906:1"});
        return 1;
    });
    runner.then([&](QDialog& qdialog) {
        // Always the plain dialog window, with the dialog as parent.
        EXPECT_EQ(dynamic_cast<CKXDialogWndEx*>(&qdialog), nullptr);
        EXPECT_EQ(qdialog.parentWidget(), outerDialog);
        EXPECT_EQ(AsDialog(qdialog).GetForm()->GetScreenParameter(), "nested");
        AsDialog(qdialog).GetForm()->OnOK();
        return 1;
    });
    Run("9907", kDialogCentred);
    EXPECT_EQ(runner.titles(), (std::vector<std::string>{"Nested", "Dialog"}));
}

TEST_F(DialogScreenTest, MissingLibraryIsReportedAndLeavesAnEmptyDialog) {
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes(boxes);
    bool empty = false;
    runner.then([&](QDialog& qdialog) {
        empty = AsDialog(qdialog).GetForm() == nullptr;
        return 2;
    });
    EXPECT_EQ(Run("9998", kDialogCentred), 2);
    EXPECT_TRUE(empty);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // rfind with position 0 finds the text only at the very start, so this checks the message's
    // prefix.
    EXPECT_EQ(boxes.shown()[0].request.text.rfind("ファイルが見つかりません: ", 0), 0u)
        << boxes.shown()[0].request.text;
    // The menu record names Scr9998.dll, but the message shows the library name the loader looks
    // for on this platform.
    EXPECT_NE(boxes.shown()[0].request.text.find("Scr9998.so"), std::string::npos);
    EXPECT_EQ(opener->calls, std::vector<std::string>{"close:9998:2"});
}

TEST_F(DialogScreenTest, UnknownScreenOpensNothing) {
    // A null menu record gives 0, which differs from the 1 of OK and the 2 of Cancel, and no
    // dialog is run.
    EXPECT_EQ(RunDialogScreen(&host, nullptr, KXOpenDialogInfo{}, DialogWindowKind::Plain), 0);
    EXPECT_TRUE(runner.titles().empty());
    EXPECT_TRUE(opener->calls.empty());
}

}  // namespace
