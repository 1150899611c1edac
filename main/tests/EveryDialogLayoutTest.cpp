// The screens with displays of their own and the dialogs the screens open, in the running program
// against the simulated broker at every font size in both themes, with the layout checks of
// kxtest/LayoutChecks.h: each shown control inside its window, no sibling overlapped, each text
// fitting its control in the control's own font. A screen that stays open follows a font and theme
// change as the display page's Apply sends it, and then equals the same screen opened afterwards.
// With KX_SCREEN_PICTURES set to a folder the windows are kept there as PNG files.

#include "DisplayChangeChecks.h"

#include <utility>

#include "KXBizManager/lists/WorkingOrderListLayout.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "kxtest/LayoutChecks.h"
#include "platform/ui/WindowOps.h"

namespace programtest::dialoglayout {
namespace {

constexpr int32_t kBoardPanelButton = 8025;
// A rate panel's price buttons, and its spread badge laid between them.
constexpr int32_t kBidButton = 15014;
constexpr int32_t kAskButton = 15016;
constexpr int32_t kSpreadBadge = 15017;

struct ScreenCase {
    const char* screenNo;
    const char* name;
    // The rate board's display to show (its radio button's id), 0 for another screen.
    int32_t display;
    // Whether the screen shows what its first replies brought (null: once no request waits).
    bool (*loaded)(QWidget& form);
};

void PrintTo(const ScreenCase& screen, std::ostream* out) {
    *out << screen.name;
}

class EveryDialogLayoutTest : public DisplayChangeTest,
                              public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override {
        ProgramBrokerTest::SetUp();
        if (IsSkipped())
            return;
        const fs::path library =
            fs::path(KX_DIST_DIR) / "Screen" / ("Scr" + std::string(GetParam().screenNo) + ".so");
        if (!fs::exists(library))
            GTEST_SKIP() << library << " is not built";
    }

    // Every rate panel of the screen shows its prices (none for a screen without panels).
    static bool PricesShown(QWidget& form) {
        for (QWidget* child : form.findChildren<QWidget*>()) {
            auto* bid = dynamic_cast<CKXButton*>(child);
            if (bid != nullptr && platform::ui::ControlIdOf(bid) == kBidButton &&
                bid->GetBidAsk().empty())
                return false;
        }
        return true;
    }

    // The screen opened, showing the case's display, its panels loaded and their prices shown.
    static CKXMDIChildWnd* OpenShown(const ScreenCase& screen) {
        CKXMDIChildWnd* frame = OpenLoaded(screen.screenNo);
        if (frame == nullptr)
            return nullptr;
        if (screen.display == 0) {
            kxtest::PumpUntil(
                [&] {
                    return PricesShown(*frame->GetForm()) &&
                           (screen.loaded == nullptr || screen.loaded(*frame->GetForm()));
                },
                10000);
            kxtest::PumpUntil([] { return false; }, 100);
            return frame;
        }
        auto* radio = qobject_cast<QAbstractButton*>(Control(frame->GetForm(), screen.display));
        if (radio == nullptr)
            return nullptr;
        kxtest::PumpUntil([&] { return radio->isEnabled(); }, 10000);
        if (!radio->isChecked())
            kxtest::MouseClick(radio, radio->rect().center());
        CKXFormView* form = frame->GetForm();
        kxtest::PumpUntil(
            [&] {
                if (!radio->isChecked() || form->GetWaitCount() != 0 || !PricesShown(*form))
                    return false;
                // The board gives its display buttons back with its prices.
                for (const int32_t id : {8023, 8024, kBoardPanelButton}) {
                    if (!Control(form, id)->isEnabled())
                        return false;
                }
                if (screen.display != kBoardPanelButton)
                    return true;
                const auto hosted = platform::ui::ChildWindows(form);
                return std::any_of(hosted.begin(), hosted.end(), [](QWidget* child) {
                    return dynamic_cast<CKXFormView*>(child) && child->isVisible();
                });
            },
            10000);
        kxtest::PumpUntil([] { return false; }, 150);
        return frame;
    }

public:
    // The margin status's refresh button waits for the end of its first load.
    static bool RefreshEnabled(QWidget& form) {
        QWidget* refresh = Control(&form, 12017);
        return refresh != nullptr && refresh->isEnabled();
    }
    // The withdrawal screen shows its scheduled date once its first replies are in.
    static bool WithdrawalDateShown(QWidget& form) {
        auto* table = dynamic_cast<CKXGrid*>(Control(&form, 8005));
        return table != nullptr && !table->GetCellValue(0, 1).empty();
    }
};

const ScreenCase kScreens[] = {
    {"2006", "RatePanel", 0, nullptr},
    {"3001", "RateBoardOneRow", 8023, nullptr},
    {"3001", "RateBoardPanels", kBoardPanelButton, nullptr},
    {"3007", "MarginStatus", 0, EveryDialogLayoutTest::RefreshEnabled},
    {"4001", "Withdrawal", 0, EveryDialogLayoutTest::WithdrawalDateShown},
};

// The rate panel's spread badge lies between its two price buttons by design.
kxtest::LayoutRules Rules() {
    kxtest::LayoutRules rules;
    rules.overlapsByDesign = {{kBidButton, kSpreadBadge}, {kAskButton, kSpreadBadge}};
    return rules;
}

TEST_P(EveryDialogLayoutTest, FitsAndFollowsAChangeAsAFreshOpenAtEveryFontSizeInBothThemes) {
    const ScreenCase& screen = GetParam();
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* main = program.app.GetMainFrame();
    ASSERT_NE(nullptr, main);
    ASSERT_EQ(FontManager()->GetCount(), 4);

    CKXMDIChildWnd* open = OpenShown(screen);
    ASSERT_NE(nullptr, open) << ::testing::PrintToString(Boxes());
    DisplayChangeCheck check;
    check.picturePrefix = "dialog_";
    check.name = screen.name;
    check.rules = Rules();
    check.reopen = [&] { return OpenShown(screen); };
    CheckEveryDisplay(*main, open, check);
    ApplyDisplay(*main, 0, CKXFormView::kDesignFontEntry);
    EndProgram(program);
}

INSTANTIATE_TEST_SUITE_P(Screens, EveryDialogLayoutTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             return std::string(info.param.name);
                         });

// The order change screen, opened as its user opens it: the change button of a waiting limit
// order in the working-order list. It follows every font size in both themes as a fresh one
// opens, and fits: its notes once lacked a pixel of their line at the design size, and at the
// other sizes the confirm button and the notes ran off the bottom of the form.
class OrderChangeLayoutTest : public DisplayChangeTest {
protected:
    static constexpr int32_t kListHeaderRows = 2;

    // The list's change button of its first single new limit order clicked, and the change
    // screen it opened (null when none opened).
    static CKXMDIChildWnd* OpenFromTheList(CKXMDIChildWnd& list) {
        CKXGrid* grid = nullptr;
        for (QWidget* child : list.GetForm()->findChildren<QWidget*>()) {
            if (auto* found = dynamic_cast<CKXGrid*>(child); found != nullptr && found->isVisible())
                grid = found;
        }
        if (grid == nullptr)
            return nullptr;
        // The list loads its orders after it opens.
        kxtest::PumpUntil([&] { return !grid->GetCellValue(0, workingorder::kColOrderNo).empty(); },
                          10000);
        int32_t row = -1;
        for (int32_t r = 0; r + 1 < grid->GetBodyRows() && row < 0; r += 2) {
            const COrderInfo* order = OrderInfoManager()->FindOrderInfo(
                grid->GetCellValue(static_cast<uint32_t>(r), workingorder::kColOrderNo));
            if (order != nullptr && order->compositeType == "0" && order->isCloseOrder == "0" &&
                order->orderType == "0")
                row = r;
        }
        if (row < 0)
            return nullptr;
        const int32_t gridRow = kListHeaderRows + row;
        const int32_t gridCol = workingorder::kColChange + 1;
        grid->setTopRow(gridRow);
        grid->viewport()->repaint();  // painted now: the button's picture is placed
        kxtest::PumpUntil([] { return false; }, 100);
        const tagGridCtrlInfo* button = grid->GetGridCellCtrlInfo(gridRow, gridCol);
        if (button == nullptr || button->rcImage.isEmpty())
            return nullptr;
        const platform::grid::Rect first = grid->cellRect(gridRow, gridCol);
        const platform::grid::Rect second = grid->cellRect(gridRow + 1, gridCol);
        kxtest::MouseClick(grid->viewport(),
                           QPoint((button->rcImage.left + button->rcImage.right) / 2,
                                  (first.top + second.bottom) / 2));
        kxtest::PumpUntil([] { return ScreenManager()->GetChildFrm("2007") != nullptr; }, 10000);
        CKXMDIChildWnd* change = ScreenManager()->GetChildFrm("2007");
        if (change == nullptr)
            return nullptr;
        // Shown with the order's latest rate.
        kxtest::PumpUntil([&] { return change->GetForm()->GetWaitCount() == 0; }, 10000);
        kxtest::PumpUntil([] { return false; }, 150);
        return change;
    }
};

TEST_F(OrderChangeLayoutTest, FitsAndFollowsAChangeAsAFreshOpenAtEveryFontSizeInBothThemes) {
    // The demo customer's waiting orders.
    ASSERT_NO_FATAL_FAILURE(PlayDemoPortfolio());
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* main = program.app.GetMainFrame();
    ASSERT_NE(nullptr, main);
    ASSERT_EQ(FontManager()->GetCount(), 4);

    CKXMDIChildWnd* list = OpenLoaded("3003");
    ASSERT_NE(nullptr, list);
    CKXMDIChildWnd* open = OpenFromTheList(*list);
    ASSERT_NE(nullptr, open) << ::testing::PrintToString(Boxes());
    DisplayChangeCheck check;
    check.picturePrefix = "dialog_";
    check.name = "OrderChange";
    check.reopen = [&] { return OpenFromTheList(*list); };
    CheckEveryDisplay(*main, open, check);
    ApplyDisplay(*main, 0, CKXFormView::kDesignFontEntry);
    EndProgram(program);
}

// The settings dialog on its display page, switched to the other theme with 適用, against the
// dialog opened afresh in that theme: the same controls at the same places, drawn alike, every
// control fitting; and the dialog's own ground (everything outside its controls) in one colour.
class SettingsDialogLayoutTest : public ProgramBrokerTest {
protected:
    static constexpr int32_t kThemeCombo = 1379;
    static constexpr int32_t kApplyButton = 1001;
    static constexpr int32_t kPageList = 1031;

    static void Press(QDialog& dialog, int32_t id) {
        for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (platform::ui::ControlIdOf(child) == id && child->isVisible())
                kxtest::MouseClick(child, child->rect().center());
        }
    }
    // The colour of the dialog's ground beside the page list, and the colour the page list
    // fills its own ground with.
    static std::pair<QRgb, QRgb> GroundColours(QDialog& dialog) {
        const QImage picture = dialog.grab().toImage();
        QWidget* list = platform::ui::ChildWindowById(&dialog, kPageList);
        if (list == nullptr)
            return {};
        const QRect area = list->geometry();
        return {picture.pixel(area.right() + 2, area.center().y()) & 0xFFFFFF,
                list->palette().color(QPalette::Base).rgb() & 0xFFFFFF};
    }
};

TEST_F(SettingsDialogLayoutTest, FollowsAThemeItAppliesAsAFreshOpenInEachTheme) {
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* frame = program.app.GetMainFrame();
    ASSERT_TRUE(frame->HasSettingsLibrary());

    for (const int theme : {1, 0}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        const std::string label = "settings_display_theme" + std::to_string(theme);
        std::vector<kxtest::ControlLook> followed;
        std::pair<QRgb, QRgb> followedGround;
        user_.settings = [&](QDialog& dialog) {
            ShowActive(dialog);
            auto* themes = dynamic_cast<QComboBox*>(PageControl(dialog, kThemeCombo));
            if (themes == nullptr)
                return 0;
            themes->setFocus();
            kxtest::KeyClick(themes, theme == 1 ? Qt::Key_Down : Qt::Key_Up);
            Press(dialog, kApplyButton);
            // The pointer leaves the button for the dialog's ground, as a fresh dialog has it.
            kxtest::MouseMove(&dialog, QPoint(dialog.width() / 2, dialog.height() - 4));
            kxtest::PumpUntil([] { return false; }, 200);
            kxtest::KeepPicture(dialog.grab().toImage(), label + "_changed");
            const std::vector<std::string> faults = kxtest::LayoutFaults(dialog, dialog.rect());
            EXPECT_TRUE(faults.empty()) << "changed" << kxtest::JoinedFaults(faults);
            kxtest::CollectLooks(dialog, "", followed);
            followedGround = GroundColours(dialog);
            Press(dialog, platform::ui::kIdCancelButton);
            return dialog.isVisible() ? 0 : dialog.result();
        };
        platform::SendWindowMessage(frame->handle(), kCommandMessage, 6001, 0);
        ASSERT_EQ(theme, ThemeManager()->GetCurrentTheme());
        ASSERT_FALSE(followed.empty());

        user_.settings = [&](QDialog& dialog) {
            ShowActive(dialog);
            kxtest::PumpUntil([] { return false; }, 200);
            kxtest::KeepPicture(dialog.grab().toImage(), label);
            const std::vector<std::string> faults = kxtest::LayoutFaults(dialog, dialog.rect());
            EXPECT_TRUE(faults.empty()) << "fresh" << kxtest::JoinedFaults(faults);
            const std::vector<std::string> differences = kxtest::LookDifferences(followed, dialog);
            EXPECT_TRUE(differences.empty()) << kxtest::JoinedFaults(differences);
            const std::pair<QRgb, QRgb> ground = GroundColours(dialog);
            EXPECT_EQ(ground.first, ground.second) << "the page list stands out of the ground";
            EXPECT_EQ(ground, followedGround);
            Press(dialog, platform::ui::kIdCancelButton);
            return dialog.isVisible() ? 0 : dialog.result();
        };
        platform::SendWindowMessage(frame->handle(), kCommandMessage, 6001, 0);
    }
    EndProgram(program);
}

}  // namespace
}  // namespace programtest::dialoglayout
