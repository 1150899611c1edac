#include "KXCommonLib/controls/CCtrlManager.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <memory>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/controls/ControlMessages.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

using platform::ui::Rect;

namespace {

// A form 200 x 100 with a static (1001, kind 1), a plain widget (1002, kind 0) and a radio
// button (1003, kind 1).
struct Form {
    Form() {
        form.resize(200, 100);
        stat = new CKXStatic(&form);
        platform::ui::SetControlId(stat, 1001);
        platform::ui::MoveWindowTo(stat, {10, 10, 90, 30});
        plain = new QWidget(&form);
        platform::ui::SetControlId(plain, 1002);
        platform::ui::MoveWindowTo(plain, {150, 10, 190, 30});
        radio = new CKXRadioButton(&form);
        platform::ui::SetControlId(radio, 1003);
        platform::ui::MoveWindowTo(radio, {10, 50, 90, 70});
        manager.SetReferenceRect({0, 0, 200, 100});
    }
    CThemeManager* themes = ShippedThemes(0);
    QWidget form;
    CKXStatic* stat;
    QWidget* plain;
    CKXRadioButton* radio;
    CCtrlManager manager;
};

constexpr EdgeRule K(int32_t edge, int32_t ref = 0) {
    return {kModeKeepDistance, ref, edge};
}

TEST(CCtrlManager, RegistrationColoursLaysOutAndRefusesForwardReferences) {
    Form f;
    const CColorInfo colors[] = {{1001, 1, 16, 17, 20, -1, -1},
                                 {1002, 0, 14, 15, -1, 150, 40},
                                 {1003, 1, 29, 11, -1, -1, -1}};
    const CCtrlManager::CBorderInfo rules[] = {
        {1001, K(1), K(2), K(3), K(2)},
        {1002, K(3), K(2), K(3), K(2)},
        {1003, K(1, 1001), K(4, 1001), K(3, 1001), K(4, 1001)},
    };
    ASSERT_EQ("", f.manager.SetControlInfo(&f.form, colors, 3, nullptr, 0, rules, 3));
    // x, y moved the plain control before its rectangle was registered
    EXPECT_EQ((Rect{150, 40, 190, 60}), platform::ui::WindowRectInParent(f.plain));
    // self-colouring controls received their entries
    CThemeManager* themes = ThemeManager();
    EXPECT_EQ(themes->GetColor(16), f.stat->textColor());
    EXPECT_EQ(themes->GetColor(20), f.stat->borderColor());
    EXPECT_EQ(themes->GetColor(29), f.radio->textColor());
    // the form colours the plain control from its entry and brush
    const auto plain = f.manager.GetCtrlColor(1002);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(14, plain->textIndex);
    EXPECT_EQ(themes->GetColor(15), plain->brush.value());
    EXPECT_FALSE(f.manager.GetCtrlColor(1001).has_value());

    f.form.resize(300, 150);
    f.manager.RecalcLayout();
    EXPECT_EQ((Rect{10, 10, 190, 30}), platform::ui::WindowRectInParent(f.stat));
    EXPECT_EQ((Rect{250, 40, 290, 60}), platform::ui::WindowRectInParent(f.plain));
    EXPECT_EQ((Rect{10, 50, 190, 70}), platform::ui::WindowRectInParent(f.radio));

    // a table whose rule refers to a later control is refused and registers nothing
    const CCtrlManager::CBorderInfo backwards[] = {rules[2], rules[0]};
    EXPECT_EQ("layout rule 0 (control 1003) refers to control 1001, which has no earlier rule",
              f.manager.SetControlInfo(&f.form, colors, 3, nullptr, 0, backwards, 2));
    EXPECT_EQ(3u, f.manager.ComputedRects().size());
    const CCtrlManager::CBorderInfo unknown{1002, K(1, 4711), K(2), K(3), K(4)};
    EXPECT_NE("", f.manager.AddControlInfo(nullptr, &unknown));
    EXPECT_EQ(3u, f.manager.ComputedRects().size());
}

TEST(CCtrlManager, FontChangeScalesDesignRectanglesAndSendsTheFont) {
    Form f;
    const CColorInfo colors[] = {{1001, 1, 16, 17, -1, -1, -1}, {1002, 0, 14, 15, -1, -1, -1}};
    const CCtrlManager::CBorderInfo rules[] = {{1001, K(1), K(2), K(3), K(4)}};
    ASSERT_EQ("", f.manager.SetControlInfo(&f.form, colors, 2, nullptr, 0, rules, 1));
    platform::ui::Font font(platform::ui::LogicalFont::fromPoints("MS UI Gothic", 11));
    f.manager.ChangeFont(1.25, &font, 3);
    EXPECT_EQ((Rect{12, 12, 112, 37}), platform::ui::WindowRectInParent(f.stat));
    EXPECT_EQ((Rect{187, 12, 237, 37}), platform::ui::WindowRectInParent(f.plain));
    EXPECT_EQ(static_cast<platform::MessageResult>(font.handle()),
              SendToWidget(f.stat, kGetFontMessage, 0, 0));
    // later layout passes start from the scaled design
    f.manager.RecalcLayout();
    EXPECT_EQ((Rect{12, 12, 112, 37}), platform::ui::WindowRectInParent(f.stat));
}

TEST(CCtrlManager, ColourChangeRepaintsOnlyKindOneRadioAndCheckButtons) {
    Form f;
    const CColorInfo colors[] = {{1001, 1, 16, 17, -1, -1, -1}, {1003, 1, 29, 11, -1, -1, -1}};
    ASSERT_EQ("", f.manager.SetControlInfo(&f.form, colors, 2, nullptr, 0, nullptr, 0));
    CThemeManager* themes = ThemeManager();
    f.manager.SetCtrlColorInfo(1001, 24, 17, -1);
    EXPECT_EQ(themes->GetColor(16), f.stat->textColor()) << "a static waits for its caller";
    EXPECT_EQ(24, f.manager.GetColorInfo(1001)->nColor1);
    f.manager.SetCtrlColorInfo(1003, 26, 11, -1);
    EXPECT_EQ(themes->GetColor(26), f.radio->textColor());
    f.manager.SetCtrlColorInfo(4242, 1, 1, 1);  // not registered: nothing happens
    f.manager.ChangeTheme(1);
    EXPECT_EQ(themes->GetColor(24), f.stat->textColor());
    f.manager.DeleteControlInfo(1001);
    EXPECT_EQ(nullptr, f.manager.GetColorInfo(1001));
}

// The rows the open list of a combo box shows.
int32_t VisibleRows(QComboBox* combo) {
    QAbstractItemView* view = combo->view();
    const int32_t row = view->sizeHintForRow(0);
    return row > 0 ? view->viewport()->height() / row : 0;
}

// Before, a combo box was scaled by its closed rectangle: the box itself grew taller while its
// list kept the length the template gave it.
TEST(CCtrlManager, AComboBoxIsScaledAndLaidOutByItsDroppedDownList) {
    ShippedThemes(0);
    QWidget form;
    form.resize(200, 160);
    auto* combo = new QComboBox(&form);
    combo->setEditable(true);  // its list is as long as the rows it may show
    platform::ui::SetControlId(combo, 1004);
    for (int i = 0; i < 40; ++i)
        combo->addItem(QStringLiteral("USD/JPY %1").arg(i));
    // As a dialog template makes it: the closed box on screen, the template height its list.
    const int closed = combo->sizeHint().height();
    combo->setGeometry(10, 10, 100, closed);
    platform::ui::SetDroppedHeight(combo, 120);
    form.show();
    CCtrlManager manager;
    manager.SetReferenceRect({0, 0, 200, 160});
    const CColorInfo colors[] = {{1004, 0, -1, -1, -1, -1, -1}};
    const CCtrlManager::CBorderInfo rules[] = {{1004, K(1), K(2), K(3), K(2)}};
    ASSERT_EQ("", manager.SetControlInfo(&form, colors, 1, nullptr, 0, rules, 1));
    const int rowsBefore = combo->maxVisibleItems();

    // The larger font size: the dropped-down rectangle (10, 10, 110, 130) becomes
    // (12, 12, 137, 162); on screen the box keeps its height and its list is 150 long.
    manager.ChangeFont(1.25, nullptr, -1);
    EXPECT_EQ(QRect(12, 12, 125, closed), combo->geometry());
    EXPECT_EQ(150, platform::ui::DroppedHeightOf(combo));
    EXPECT_GT(combo->maxVisibleItems(), rowsBefore);

    // A wider form widens the box; its height and its list stay.
    form.resize(300, 160);
    manager.RecalcLayout();
    EXPECT_EQ(QRect(12, 12, 225, closed), combo->geometry());
    EXPECT_EQ(150, platform::ui::DroppedHeightOf(combo));

    // The user opens the list with its arrow: it shows the rows the scaled list holds.
    kxtest::MouseClick(combo, {combo->width() - 6, closed / 2});
    QWidget* popup = combo->view()->window();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return popup->isVisible(); }));
    EXPECT_EQ(combo->maxVisibleItems(), VisibleRows(combo));
    SaveShot(*popup, "combo_scaled_list");
    combo->hidePopup();
    SaveShot(form, "combo_scaled_form");
}

}  // namespace
