// The screens within the user's reach in the running program against the simulated broker: the
// main window's screen area has no scroll bars, so every window opens inside it and shows its
// controls whole there, whatever the font size, the tab chosen or the window that opened it.
// With KX_SCREEN_PICTURES set to a folder the windows are kept there as PNG files.

#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "ProgramBrokerFixture.h"
#include "frame/ShellMessages.h"
#include "kxtest/Contrast.h"
#include "kxtest/LayoutChecks.h"
#include "layout/CLayoutSetupDlg.h"

namespace programtest::reach {
namespace {

// The order entry screen's confirm buttons, by tab (the streaming tab has none).
constexpr int32_t kConfirmButtons[] = {12017, 15270, 12020, 15127};

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

class ScreensInReachTest : public ProgramBrokerTest {
protected:
    // Clicks the tab of the order entry screen as the pointer does.
    static void ClickTab(CKXFormView& host, int32_t tab) {
        auto* tabs = host.findChild<CKXTabCtrl*>();
        ASSERT_NE(nullptr, tabs);
        platform::ui::Rect r;
        ASSERT_TRUE(tabs->GetTabRect(tab, r));
        kxtest::MouseClick(tabs, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        kxtest::PumpUntil([] { return false; }, 50);
    }
    // The shown control of the id (another tab's form may have one of the same id).
    static QWidget* ShownControl(QWidget& form, int32_t id) {
        for (QWidget* child : form.findChildren<QWidget*>()) {
            if (platform::ui::ControlIdOf(child) == id && child->isVisible())
                return child;
        }
        return nullptr;
    }
    // 単一 chosen as the method, the first position with lots to settle ticked and 決済 pressed
    // in the position list: the order window it opened.
    static void SettleFirstPosition(CKXFormView& positions, CKXMDIChildWnd*& order) {
        auto* method = qobject_cast<QComboBox*>(Control(&positions, 12041));
        ASSERT_NE(nullptr, method);
        const int single = method->findText("単一", Qt::MatchStartsWith);
        ASSERT_GE(single, 0);
        method->setCurrentIndex(single);
        emit method->activated(single);
        auto* grid = dynamic_cast<CKXGrid*>(Control(&positions, 8005));
        ASSERT_NE(nullptr, grid);
        int row = 0;
        while (row < grid->GetBodyRows() && std::atoi(grid->GetCellValue(row, 6).c_str()) == 0)
            ++row;
        ASSERT_LT(row, grid->GetBodyRows());
        const auto cell = grid->cellRect(grid->GetHeaderRows() + row, 1);
        kxtest::MouseClick(grid->viewport(),
                           QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        QWidget* settle = Control(&positions, 12020);
        ASSERT_NE(nullptr, settle);
        CKXMDIChildWnd* before = ScreenManager()->GetChildFrm("2001", -1);
        kxtest::MouseClick(settle, settle->rect().center());
        kxtest::PumpUntil(
            [&] {
                CKXMDIChildWnd* now = ScreenManager()->GetChildFrm("2001", -1);
                return now != nullptr && now != before;
            },
            5000);
        order = ScreenManager()->GetChildFrm("2001", -1);
        ASSERT_TRUE(order != nullptr && order != before);
        kxtest::PumpUntil([] { return false; }, 300);
    }
    // The frame lies inside the screen area and every control of its screen is seen whole.
    static void ExpectInReach(CKXMDIChildWnd& frame, platform::ui::MdiClient& client) {
        EXPECT_TRUE(client.rect().contains(frame.geometry()))
            << "frame at " << Text(frame.geometry()) << " in the " << Text(client.rect())
            << " screen area";
        const std::vector<std::string> hidden = kxtest::OutOfSight(*frame.GetForm(), client);
        EXPECT_TRUE(hidden.empty()) << kxtest::JoinedFaults(hidden);
    }
};

// Guards the forms first shown by a tab switch at a font other than the design one: they were
// sized at their design size while their controls stood at the font's, so only the top-left of
// the form showed and 確認 could not be reached.
TEST_F(ScreensInReachTest, TheOrderEntryScreenShowsEachFormWholeThroughEveryTabSwitch) {
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* main = program.app.GetMainFrame();
    platform::ui::MdiClient* client = main->GetMdiClient();
    ASSERT_NE(nullptr, client);
    ASSERT_EQ(FontManager()->GetCount(), 4);
    for (const int theme : {0, 1}) {
        for (int font = 0; font < FontManager()->GetCount(); ++font) {
            ApplyDisplay(*main, theme, font);
            CKXMDIChildWnd* frame = OpenLoaded("2001");
            ASSERT_NE(nullptr, frame);
            CKXFormView* host = frame->GetForm();
            for (const int32_t tab : {1, 0, 2, 3, 4, 0, 3, 1}) {
                const std::string label = "reach_order_font" + std::to_string(font) + "_theme" +
                                          std::to_string(theme) + "_tab" + std::to_string(tab);
                SCOPED_TRACE(label);
                ASSERT_NO_FATAL_FAILURE(ClickTab(*host, tab));
                kxtest::KeepPicture(frame->grab().toImage(), label);
                const std::vector<std::string> faults = kxtest::LayoutFaults(*host, host->rect());
                EXPECT_TRUE(faults.empty()) << kxtest::JoinedFaults(faults);
                ExpectInReach(*frame, *client);
                if (tab < 4) {
                    EXPECT_TRUE(ShownControl(*host, kConfirmButtons[tab]) != nullptr)
                        << "no 確認 shown";
                }
            }
            CloseScreen(frame);
        }
    }
    ApplyDisplay(*main, 0, CKXFormView::kDesignFontEntry);
    EndProgram(program);
}

// Guards the windows that a screen opens beside itself: the place was chosen for the window's
// design size, and the window then grew with the font and its settlement list past the screen
// area's edge (the order window under the status bar, opened from the position list low in the
// area or from a maximised chart).
TEST_F(ScreensInReachTest, AWindowOpenedBesideAnotherOpensInsideTheScreenArea) {
    // The demo customer's positions, played into the broker.
    ASSERT_NO_FATAL_FAILURE(PlayDemoPortfolio());
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* main = program.app.GetMainFrame();
    platform::ui::MdiClient* client = main->GetMdiClient();
    ASSERT_NE(nullptr, client);
    ApplyDisplay(*main, 0, 0);

    // 決済 from the position list, which the user moved to the area's lower right corner.
    CKXMDIChildWnd* list = OpenLoaded("3004");
    ASSERT_NE(nullptr, list);
    platform::ui::MoveWindowPosition(
        list, {client->width() - list->width(), client->height() - list->height()});
    CKXMDIChildWnd* order = nullptr;
    ASSERT_NO_FATAL_FAILURE(SettleFirstPosition(*list->GetForm(), order));
    kxtest::PumpUntil([] { return false; }, 300);
    kxtest::KeepPicture(main->grab().toImage(), "reach_settle_from_list");
    {
        SCOPED_TRACE("settle from the position list");
        ExpectInReach(*order, *client);
    }
    CloseScreen(order);
    CloseScreen(list);

    // A new order from a chart maximised in the screen area.
    CKXMDIChildWnd* chart = OpenLoaded("3002");
    ASSERT_NE(nullptr, chart);
    chart->sendSysCommand(platform::ui::syscmd::kMaximize);
    ASSERT_TRUE(chart->isOwnMaximized());
    chart->GetForm()->OpenScreen("2001", std::string());
    CKXMDIChildWnd* fromChart = ScreenManager()->GetChildFrm("2001", -1);
    ASSERT_NE(nullptr, fromChart);
    kxtest::PumpUntil([] { return false; }, 300);
    kxtest::KeepPicture(main->grab().toImage(), "reach_order_from_maximised_chart");
    {
        SCOPED_TRACE("order from a maximised chart");
        ExpectInReach(*fromChart, *client);
    }
    CloseScreen(fromChart);
    CloseScreen(chart);

    ApplyDisplay(*main, 0, CKXFormView::kDesignFontEntry);
    EndProgram(program);
}

// Guards the settle window, the order window opened with the positions ticked in the position
// list: at the larger fonts its settlement list lay over the rows of the form above it, and the
// list's columns ran under its scroll bar, so that a price read cut (149.966 as "149.96").
TEST_F(ScreensInReachTest, TheSettleWindowShowsItsFormAndFiguresWholeAtEveryFontSize) {
    ASSERT_NO_FATAL_FAILURE(PlayDemoPortfolio());
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* main = program.app.GetMainFrame();
    platform::ui::MdiClient* client = main->GetMdiClient();
    for (int font = 0; font < FontManager()->GetCount(); ++font) {
        const std::string label = "reach_settle_font" + std::to_string(font);
        SCOPED_TRACE(label);
        ApplyDisplay(*main, 0, font);
        CKXMDIChildWnd* list = OpenLoaded("3004");
        ASSERT_NE(nullptr, list);
        CKXMDIChildWnd* order = nullptr;
        ASSERT_NO_FATAL_FAILURE(SettleFirstPosition(*list->GetForm(), order));
        kxtest::KeepPicture(order->grab().toImage(), label);
        CKXFormView* host = order->GetForm();
        const std::vector<std::string> faults = kxtest::LayoutFaults(*host, host->rect());
        EXPECT_TRUE(faults.empty()) << kxtest::JoinedFaults(faults);
        ExpectInReach(*order, *client);
        CloseScreen(order);
        CloseScreen(list);
    }
    ApplyDisplay(*main, 0, CKXFormView::kDesignFontEntry);
    EndProgram(program);
}

// Guards a saved layout applied to a maximised main window: the window was taken out of its
// maximise, laid out at the layout's 1280x900 and maximised again, and a window manager that kept
// it maximised all along left its content laid out at 1280x900, the rest of the window black.
TEST_F(ScreensInReachTest, AMaximisedLayoutLeavesAMaximisedMainWindowAsItIs) {
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* main = program.app.GetMainFrame();
    main->showMaximized();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return main->isMaximized(); }, 5000));
    kxtest::PumpUntil([] { return false; }, 200);
    const QSize maximised = main->size();
    const QRect area = main->GetMdiClient()->geometry();

    // Every size the main window is laid out at, and every state it is put in, while the
    // layout is applied.
    struct MainWatch final : QObject {
        QWidget* main = nullptr;
        std::vector<std::string> changes;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Resize) {
                const QSize size = static_cast<QResizeEvent*>(event)->size();
                changes.push_back("laid out at " + std::to_string(size.width()) + "x" +
                                  std::to_string(size.height()));
            } else if (event->type() == QEvent::WindowStateChange && !main->isMaximized()) {
                changes.push_back("taken out of its maximise");
            }
            return false;
        }
    } watch;
    watch.main = main;
    main->installEventFilter(&watch);
    // The demo layout's main window line: "00 0000 0 0 1280 900 3 0", maximised.
    ASSERT_NO_FATAL_FAILURE(OpenDemoLayout());
    kxtest::PumpUntil([] { return false; }, 200);
    main->removeEventFilter(&watch);
    kxtest::KeepPicture(main->grab().toImage(), "reach_layout_on_maximised_main");

    EXPECT_TRUE(watch.changes.empty()) << ::testing::PrintToString(watch.changes);
    EXPECT_TRUE(main->isMaximized());
    EXPECT_EQ(maximised, main->size());
    EXPECT_EQ(area, main->GetMdiClient()->geometry());
    EXPECT_EQ(3u, ScreenManager()->GetOpenFrames().size());

    EndProgram(program);
}

// Guards a chart maximised in the screen area through a font change: its frame shrank to the
// form's size at the new font while its button still offered 元に戻す（縮小）, and the frame,
// hidden while its form was laid out again, gave its place on top to another window.
TEST_F(ScreensInReachTest, AMaximisedChartStaysMaximisedOnTopThroughAFontChange) {
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* main = program.app.GetMainFrame();
    platform::ui::MdiClient* client = main->GetMdiClient();
    ASSERT_NE(nullptr, OpenLoaded("3004"));
    CKXMDIChildWnd* chart = OpenLoaded("3002");
    ASSERT_NE(nullptr, chart);
    chart->activate();
    chart->sendSysCommand(platform::ui::syscmd::kMaximize);
    ASSERT_TRUE(chart->isOwnMaximized());
    const auto expectMaximisedOnTop = [&](const std::string& when) {
        SCOPED_TRACE(when);
        kxtest::PumpUntil([] { return false; }, 200);
        kxtest::KeepPicture(main->grab().toImage(), "reach_maximised_chart_" + when);
        EXPECT_TRUE(chart->isOwnMaximized());
        EXPECT_EQ(client->rect(), chart->geometry());
        EXPECT_EQ(chart->GetForm()->geometry().size(),
                  QSize(chart->width() - chart->borders().left - chart->borders().right,
                        chart->height() - chart->borders().top - chart->borders().bottom));
        EXPECT_EQ(static_cast<platform::ui::MdiChildFrame*>(chart), client->activeFrame());
        ASSERT_FALSE(client->frames().empty());
        EXPECT_EQ(static_cast<platform::ui::MdiChildFrame*>(chart), client->frames().front());
    };
    // The chart's own 文字サイズ ▸ 大.
    platform::SendWindowMessage(chart->handle(), kCommandMessage, kFontSizeLargeCommand, 0);
    expectMaximisedOnTop("own_font_large");
    // 大 for every screen from the settings.
    ApplyDisplay(*main, 0, 0);
    expectMaximisedOnTop("program_font_large");
    // The main window's screen tabs show their titles whole.
    CKXTabCtrl* tabs = ScreenManager()->GetScreenTabCtrl();
    ASSERT_NE(nullptr, tabs);
    std::vector<std::string> cut;
    kxtest::CheckTextFits(*tabs, cut);
    EXPECT_TRUE(cut.empty()) << kxtest::JoinedFaults(cut);
    ApplyDisplay(*main, 0, CKXFormView::kDesignFontEntry);
    EndProgram(program);
}

// Guards the layout dialog as the program opens it from its toolbar: its label took the black
// text of the toolbar's own style instead of the theme's label colour, black on the dark theme's
// near-black ground.
TEST_F(ScreensInReachTest, TheLayoutDialogsLabelReadsInBothThemes) {
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* main = program.app.GetMainFrame();
    for (const int theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ApplyDisplay(*main, theme, CKXFormView::kDesignFontEntry);
        double contrast = 0;
        bool shown = false;
        user_.other = [&](QDialog& dialog) {
            if (dynamic_cast<CLayoutSetupDlg*>(&dialog) == nullptr)
                return platform::ui::kIdOkButton;
            ShowActive(dialog);
            kxtest::PumpUntil([] { return false; }, 100);
            const QImage picture = dialog.grab().toImage();
            kxtest::KeepPicture(picture, "reach_layout_dialog_theme" + std::to_string(theme));
            QWidget* label = platform::ui::ChildWindowById(&dialog, CLayoutSetupDlg::kIdNameLabel);
            if (label != nullptr) {
                // The ground just above the label's text.
                const QRgb ground = picture.pixel(label->x() + 1, label->y() - 2);
                contrast = kxtest::TextContrastIn(picture, label->geometry(), ground);
                shown = true;
            }
            return platform::ui::kIdCancelButton;
        };
        platform::SendWindowMessage(main->handle(), kCommandMessage, kCmdLayout, 0);
        ASSERT_TRUE(shown) << ::testing::PrintToString(user_.seen);
        EXPECT_GE(contrast, 4.5) << "レイアウト名 against the dialog's ground";
    }
    ApplyDisplay(*main, 0, CKXFormView::kDesignFontEntry);
    EndProgram(program);
}

}  // namespace
}  // namespace programtest::reach
